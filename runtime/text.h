// The text table of interned strings and invented names, the saved-text area, and the fixity table.
#pragma once

#include "runtime/config.h"

// ---------------------------------------------------------------- texts
// A Text is an offset into textTable (0 .. textTableSize-1), an invented name
// (textTableSize and above, printed "v%d"), or an invented dictionary name (below 0,
// printed "d%d"). Equal strings always intern to the same Text.

constexpr int TEXT_SIZE = model::textTableSize;       // characters in the text table
constexpr int TEXT_HASH_SIZE = model::textHashSize;   // buckets of the text hash
constexpr int TEXT_HASH_SLOTS = model::textHashSlots; // slots in each bucket
constexpr int NUM_FIXITIES = model::numFixities;

extern char* textTable;        // TEXT_SIZE characters
extern int* textHash;          // TEXT_HASH_SIZE buckets of TEXT_HASH_SLOTS offsets; -1 ends a bucket
extern int textMark;           // first free offset at the bottom
extern int savedTextStart;     // lowest offset of the saved-text area at the top (TEXT_SIZE when empty)
extern int inventedTextMark;   // next invented text (from TEXT_SIZE upward)
extern int dictTextMark;       // next invented dictionary text (from -1 downward)

// The Text of s, interning it when new ("Character string storage space exhausted" when full).
Text findText(const char* s);
// The characters of t: a pointer into the table, or for an invented text its printed name in
// one static buffer that the next call for an invented text overwrites.
const char* textToStr(Text t);
// A fresh invented name; running out of texts that fit a cell is the text table's exhausted error.
Text inventText();
// A fresh invented dictionary name; the same limit as inventText, downward.
Text inventDictText();
// True for invented texts (from inventText or inventDictText).
bool inventedText(Text t);
// Copies the characters of t into the saved-text area and returns the copy's offset.
Text saveTextAtTop(Text t);
// The bucket of s.
int stringHash(const char* s);

// The characters of a saved-text offset (for the last expression's copy).
inline const char* savedTextAt(int offset) { return textTable + offset; }

// ---------------------------------------------------------------- fixities

constexpr int ASSOC_LEFT = 0x400;          // infixl
constexpr int ASSOC_RIGHT = 0x800;         // infixr
constexpr int ASSOC_NONE = 0xC00;          // infix
constexpr int ASSOC_MASK = 0xC00;
constexpr int DEFAULT_OP_SYNTAX = 0xC09;   // undeclared operator: non-associative, precedence 9

inline int assocOf(int fixity) { return fixity & ASSOC_MASK; }
inline int precOf(int fixity) { return fixity & ~ASSOC_MASK; }

struct FixityEntry {
    Text op;
    int fixity;
};

extern FixityEntry* fixityTable;   // NUM_FIXITIES entries in declaration order
extern int fixityMark;             // entries in use

// The fixity word of op: its declaration, else its default (defaultSyntax).
int syntaxOf(Text op);
// Records the fixity declaration of op found at line; refuses a second one and the 101st.
void addSyntax(int line, Text op, int fixity);

// The default fixity of an undeclared name: DEFAULT_OP_SYNTAX for an operator symbol, else 0
// (the parse-tree construction's routine).
int defaultSyntax(Text t);

// ---------------------------------------------------------------- control

// CTRL_INSTALL: allocate the text and fixity tables and set the text state;
// CTRL_RESET: empty the saved-text area when no last expression is saved.
void textStorage(int what);
