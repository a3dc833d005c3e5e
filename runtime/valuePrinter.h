// The built-in value printer's primitives, the output of a String to a stream, and the report of run-time errors.
#pragma once

#include <cstdio>

#include "runtime/storage.h"

// Writes the String on top of the control stack to the stream, evaluating it as it goes.
void outputString(FILE* stream);
// Reports a run-time error ("Program", "Program execution") about graph e and ends the command.
[[noreturn]] void abandon(const char* what, Cell e);
