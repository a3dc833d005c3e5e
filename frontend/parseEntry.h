// The reader's entry points: parsing scripts and expressions, reading command words, file
// names and lines, the parse results, and the input module's control routine.
#pragma once

#include "runtime/storage.h"

// ---------------------------------------------------------------- parse results
// Set by the parser and static analysis; emptied at every reset (evalDefaults only at install).

extern Cell tyconDefns;     // type, data and newtype declarations
extern Cell typeInDefns;    // type constructors whose declarations are being checked
extern Cell valDefns;       // value declarations and type signatures (last first)
extern Cell opDefns;        // operators named in fixity declarations
extern Cell classDefns;
extern Cell instDefns;
extern Cell selDefns;       // field selectors
extern Cell genDefns;       // generated (derived) definitions
extern Cell primDefns;
extern Cell defaultDefns;
extern int defaultLine;     // line of the script's default declaration
extern Cell inputExpr;      // the expression parsed from the prompt line
extern Cell evalDefaults;   // default types for evaluations at the prompt (survives resets)
extern Cell scriptImports;  // module names of the script's import declarations, last first

// The value cells of tokens that the grammar also reads as ordinary names: the (TAG_VARID,
// text) pairs of "-", "!", ".", "hiding", "qualified" and "as", made once at install.
extern Cell minusVarCell, bangVarCell, dotVarCell, hidingVarCell, qualifiedVarCell, asVarCell;

// ---------------------------------------------------------------- parsing

// Runs the parser once from start (TK_EXPR or TK_SCRIPT) and returns the one value it leaves
// on the cell stack ("Parser overflow" when its stacks overflow).
Cell parseInput(int start);
// Reads one script (size is the file's length in bytes, for the progress report).
void parseScript(const char* file, long size);
// Parses the rest of the prompt line into inputExpr and keeps a copy for the repeat string.
void parseExp();

// The file name that a module name of an import declaration stands for: the text of an
// identifier, or the characters of a string literal (decoded from its stored form, so the
// same file is always spelt the same way). A NUL or another control character is an error.
// A decoded string lives in a static buffer until the next call.
const char* moduleFileName(Cell moduleName, int line);

// ---------------------------------------------------------------- command lines

// One command of a table for readCommand: the word that names it and the code it gives.
struct CommandEntry {
    const char* text;   // null ends the table
    int code;
};

// Reads the command word of the prompt line and returns the code of the first matching entry
// of table (ended by a null text): a word equal to an entry, or start and one letter equal to
// the second character of an entry that begins with start. A line that does not begin with
// start is left whole for the parser and matches only the empty entry; sys or start and sys
// is CMD_SHELL; an empty line CMD_EMPTY; the end of the input CMD_QUIT; otherwise CMD_UNKNOWN.
int readCommand(const CommandEntry* table, char start, char sys);
// The next file name of the current line (in a project file: of the whole file), or null when
// none is left. Double-quoted parts may hold blanks and escapes. Valid until the next token.
char* readFilename();
// The rest of the current line without its leading blanks. Valid until the next token.
char* readLine();

// ---------------------------------------------------------------- control

void input(int what);
