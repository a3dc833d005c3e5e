// Parse-tree construction: the cell-stack mirror of parser values, syntax-error reports, the checks and builders of the grammar's actions, fixity declarations and infix resolution.
#pragma once

#include "runtime/storage.h"
#include "runtime/text.h"

// ------------------------------------------------ the generated parser (frontend/grammar.y)

// Parses one input from the start token on: 0 when it was accepted (or abandoned for the
// import chase), 1 when the parser's stacks overflow or error recovery gives up.
int yyparse();
// The parser's lookahead token; negative while none is held.
extern int yychar;

// ------------------------------------------------ the cell-stack mirror

// Replaces the top n parse entries of the cell stack by value (n may be 0). A lookahead's
// entry, when one is held, stays on top. Returns value.
Cell keepParseValue(int n, Cell value);
// Removes the top n parse entries, keeping a held lookahead's entry on top.
void dropParseValues(int n);
// Error recovery discards a symbol: the lookahead itself, or a value below the lookahead.
void dropParseEntry(bool lookahead);
// When set, every reduction first checks that the cell stack mirrors the parser's value
// stack entry for entry (the internal error "parse mirror" when not); for the tests.
extern bool checkParseMirror;

// ------------------------------------------------ syntax errors

// "Syntax error in <context> (unexpected <lookahead>)" at the reader's current row.
[[noreturn]] void reportSyntaxError(const char* context);
// Describes the lookahead token, in one static buffer valid until the next call.
const char* describeToken();

// ------------------------------------------------ checks and builders

// The precedence cell of a fixity declaration, when it is an Int from 0 to 9.
Cell checkPrecedence(Cell precedence);
// Declares every operator of ops (last written first) with assoc and the precedence cell.
void declareFixities(int assoc, int line, Cell precedence, Cell ops);
void declareFixity(int line, int fixity, Cell op);
// The tuple of a list of two or more components, last first, built from the list's cells.
Cell makeTuple(Cell components);
// The tuple constructor with one component more than tuple (one more comma in "(,,)").
Cell widerTuple(Cell tuple);
// Checks that e is a class applied to types (or a lacks predicate); returns e.
Cell checkClassExpr(Cell e);
// checkClassExpr on every predicate of a list, in place.
Cell checkContextClasses(Cell predicates);
// (last expression, earlier statements in order) from a do block's statements, last first.
Cell checkDoBlock(Cell statements);
// Checks a type declaration's left-hand side: a constructor applied to type variables.
Cell checkTypeLhs(Cell lhs);
// Resolves an operator chain by the operators' fixities (with unary minus).
Cell resolveInfix(Cell chain);

// ------------------------------------------------ callbacks during a parse
// Static analysis takes each declaration as it is parsed; the top level chases imports.

void tyconDefn(int line, Cell lhs, Cell rhs, Cell what);
void classDefn(int line, Cell head, Cell decls);
void instDefn(int line, Cell head, Cell decls);
void defaultDefn(int line, Cell types);
void primDefn(Cell line, Cell names, Cell type);
// True when the script must wait until its imports are loaded.
bool chase(Cell imports);
