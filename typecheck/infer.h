// Expression inference: typing expressions and patterns, rewriting them for dictionary passing, and type-error reports.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// 0 for expressions, 1 for the patterns of lambdas, alternatives and generators, 2 for the
// left-hand side of a pattern binding.
extern int patternMode;

// ---------------------------------------------------------------- reports
// Each ends the command.

[[noreturn]] void typeMismatch(int line, Cell term, Cell expr, const char* context, Type t, int o);
[[noreturn]] void typeErrorReport(int line, Cell term, Cell expr, const char* context, Type type,
                                  Type expected);
[[noreturn]] void cantJustifyReport(int line, const char* context, Cell expr, Type type, List given);
[[noreturn]] void notGeneralReport(int line, Cell expr, Type expected, Type inferred);

// ---------------------------------------------------------------- inference
// Every routine leaves the type of what it typed in typeIs/typeOff and returns the rewritten form.

Cell typeExpr(int line, Cell e);
Cell typePattern(int line, Cell p);
Cell typeAp(int line, Cell e);
Cell checkAnnotated(int line, const char* context, Cell e, Type scheme, int o, int m, bool qualify);
void typeAlternative(const char* context, Cell subject, Cell alt, Type t, int o, int m);
int newArrowVars(int n);
void typeCaseAlt(int line, int v, Cell alt);
void typeQualifiers(int line, Type t, Cell node, List qualifiers);
void typeDoComp(int line, Cell e);
Cell monadClassFor(List qualifiers, int m);
void typeConFields(int line, Cell e);
void typeUpdFlds(int line, Cell e);
