// Default and primitive declarations of scripts: recorded while the script is parsed, checked by the static-analysis driver.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// The parser's callbacks, defaultDefn and primDefn, are declared with the others in
// frontend/parseTree.h; the declarations they record are the parse results defaultDefns,
// defaultLine and primDefns (frontend/parseEntry.h).

// Resolves the script's default types (or takes the standard ones) and checks that each is
// an instance of Num.
void checkDefaultDefns();
// Checks one primitive declaration, (line, (names, type)), and binds each of its names.
void checkPrimDefn(Cell p);
// Binds text t to the primitive table's entry named external, with the checked type.
void declarePrimitive(int line, Text t, const char* external, Type type);
