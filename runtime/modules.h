// Module marks (the saved heights of every table) and the last expression typed at the prompt.
#pragma once

#include "runtime/config.h"
#include "runtime/storage.h"

constexpr int NUM_MODULES = model::numModules;

// The heights of every shared table at one moment, in this order.
struct ModuleMarks {
    int textMark;
    int inventedTextMark;
    int dictTextMark;
    int fixityMark;
    int codeMark;
    int tyconMark;
    int nameMark;
    int classMark;
    int instanceMark;
    int extHw;
    Cell defaults;   // the default types for evaluations when the mark was made (marked)
};

extern ModuleMarks* moduleMarks;   // NUM_MODULES marks
extern int marksInUse;
extern Cell savedExpr;             // copy of the last expression, NIL when none (a collector root)

// Records the current heights as the next mark and returns its index ("Too many
// script/module files in use" beyond NUM_MODULES).
int startNewModule();
// Forgets marks k and above and everything added since mark k, and gives back the default
// types for evaluations that were in force at mark k; no change unless 0 <= k < marksInUse.
void dropModulesFrom(int k);
// True when n was created after the latest mark (or there is no mark).
bool nameThisModule(Cell n);
// True when the script being read may define name n although n exists: n is declared but not
// yet defined (SPEC_DEFN_PENDING) and was made by this script. The prelude, read before any
// mark exists, so also takes the names that the install left pending; a later script may
// not, since no drop of its mark would give such a name back.
bool pendingForThisModule(Cell n);
// The number of marks whose saved height of that table is not above the entry.
int moduleThisName(Cell n);
int moduleThisTycon(Cell t);
int moduleThisClass(Cell c);
int moduleThisInst(Cell i);

// Keeps a copy of e as the last expression, its texts in the saved-text area.
void setLastExpr(Cell e);
// A fresh copy of the last expression with its texts interned again (NIL when none).
Cell getLastExpr();
Cell saveExprCopy(Cell e);
Cell restoreExprCopy(Cell e);

// CTRL_INSTALL: allocate the marks, none in use, no last expression;
// CTRL_MARK: mark the saved last expression and the defaults saved in the marks in use.
void moduleStorage(int what);
