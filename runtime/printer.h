// The printers of expressions, types, contexts, predicates and kinds in source syntax.
//
// They write to one stream (printStream) through WinPutc, so the same tree prints in the
// console, on the error stream or into the one-line string stream of the browsers. They never
// evaluate and allocate nothing, which makes them safe inside error reports.
#pragma once

#include <cstdio>

#include "runtime/storage.h"

// ---------------------------------------------------------------- shared state

extern FILE* printStream;   // where every printer writes; set by each entry point
extern int printDepth;      // printExpr calls active; deeper than PRINT_DEPTH_LIMIT prints "..."

constexpr int PRINT_DEPTH_LIMIT = 16;

// Precedences handed down the expression printer.
constexpr int PREC_TOP = -4;        // nothing is parenthesised
constexpr int PREC_LAMBDA = -3;     // a lambda needs parentheses from here on
constexpr int PREC_LET = -2;
constexpr int PREC_IF = -1;
constexpr int PREC_SECTION = 10;    // the operand of a section
constexpr int PREC_ARG = 11;        // the argument of an application

// ---------------------------------------------------------------- character output

void printChars(const char* s);              // the characters of s on printStream
void printNumber(long n);                    // n in decimal ("%d")
void printStringLiteral(const char* stored); // a string in its stored form, as a literal

// ---------------------------------------------------------------- expressions

// Prints expression e on stream, at the top precedence.
void printExp(FILE* stream, Cell e);
// Prints e at precedence d on printStream (the recursive step; other printers call it).
void printExpr(int d, Cell e);

// ---------------------------------------------------------------- types, contexts, kinds

void printType(FILE* stream, Cell t);       // a type or a type scheme
void printContext(FILE* stream, Cell ps);   // a list of predicates
void printPred(FILE* stream, Cell p);       // one predicate
void printKind(FILE* stream, Cell k);
void printKinds(FILE* stream, Cell ks);     // a list of kinds

// The steps on printStream, for printers that embed types (type annotations, :info).
void printSigType(Cell t);                          // a scheme prints as its body
void printTypeExpr(Cell t, int d, int base);        // base: number of the first bound letter
void printContextList(Cell ps, int base);
void printPredicate(Cell p, int base);
void printKindExpr(Cell k);
void printKindList(Cell ks);
void printTypeVar(int k);                           // a, .., z, a1, .., z1, a2, ..
