// The built-in value printer's primitives, the output of a String to a stream, and the report of run-time errors.
#pragma once

#include <cstdio>

#include "runtime/storage.h"

// Writes the String on top of the control stack to the stream, evaluating it as it goes.
void outputString(FILE* stream);
// Reports a run-time error ("Program", "Program execution") about graph e and ends the command.
[[noreturn]] void abandon(const char* what, Cell e);

// ---------------------------------------------------------------- the printer's primitives
// Each step prints one weak head normal form and overwrites its root with the first cell of
// the text, leaving the rest as applications of these primitives to the parts not yet shown.

void primPrint(int b);     // _print d e rest: e evaluated, at precedence d
void primNPrint(int b);    // _nprint d e rest: e only taken apart
void primLPrint(int b);    // _lprint xs rest: the rest of a list display
void primNLPrint(int b);
void primSPrint(int b);    // _sprint xs rest: the rest of a string display
void primNSPrint(int b);
void primShows(int b);     // primShowsInt, primShowsInteger, primShowsFloat, primShowsDouble d x rest

// The text of the step being built, the last character first; a collector root, emptied
// after each step and at reset (the primitives' control routine marks and clears it).
extern Cell printAccumulator;
