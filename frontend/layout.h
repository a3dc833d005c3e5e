// The token reader: white space and comments, the layout rule and the parser's token source.
#pragma once

#include "runtime/config.h"

constexpr int MAX_LAYOUT_DEPTH = 101;   // blocks open at once (indexes 0..100)

extern int layoutStack[MAX_LAYOUT_DEPTH];   // column of an implicit block, -1 for an explicit one
extern int layoutTop;                       // innermost block; -1 when none is open
extern bool pendingLayoutOpen;   // the next call opens an implicit block
extern bool skipLayoutCheck;     // the next call skips the column check
extern bool parseStarting;       // set by parseInput: the next call is the first of a parse
extern int startToken;           // TK_EXPR or TK_SCRIPT, set by parseInput
extern int tokenColumn;          // column of the first character of the last token read
extern Text repeatText;          // the repeat string's Text for this parse (when repeatOn)
extern bool repeatOn;            // a keyboard parse with a non-empty repeat string

// The semantic value of the last token. It is defined here, by the token reader; the
// parser reads it from here (a generated parser must not define a yylval of its own).
extern Cell yylval;

// The parser's token source: the next token code, 0 at the end of the input. Every token
// except the start token pushes exactly one entry on the cell stack: its value, or the
// int cell of its row.
int nextToken();
// Steps over blanks, newlines and both kinds of comment.
void skipSpaceAndComments();
// Opens a block at column (-1: explicit); "Too many levels of program nesting" beyond 101.
void pushLayout(int column);
// Closes the innermost block (no check).
void popLayout();
// A block is open and the innermost one is implicit.
bool inImplicitLayout();
// The repeat string read on a keyboard line: the last expression typed becomes the value.
int repeatLastToken();
