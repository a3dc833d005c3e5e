// The reader's shared interface: input sources, literate scripts, the lexer and the layout rule.
//
// One source is open at a time (the typed line, a script file or a project file). The reader
// sees it through a window of two characters, currentChar and nextChar, and every character
// it consumes passes through advanceChar (or skipToProgramLine for a newline between tokens).
// The reader is not re-entrant: all of its state is global.
#pragma once

#include <cstdint>
#include <cstdio>

#include "frontend/tokens.h"
#include "runtime/config.h"
#include "runtime/storage.h"

// ================================================================ input sources (source.cpp)

enum ReadingMode { READ_NONE = 0, READ_KEYBOARD = 1, READ_SCRIPT = 2, READ_PROJECT = 3 };
enum LineKind { LINE_BLANK = 1, LINE_TEXT = 2, LINE_PROGRAM = 3 };

extern int readingMode;          // a ReadingMode
extern int currentChar;          // 0..255, or -1 at the end of the input
extern int nextChar;             // the character after it, 0..255 or -1
extern int currentRow;           // 1 for a file's first line; 0 on the typed line
extern int currentColumn;        // 1-based; 0 once the end of the input is reached
extern std::int32_t charsRead;   // steps taken through the current script (its progress count)
extern FILE* inputFile;          // the open script or project file
extern bool literateMode;        // the script being read is literate
extern int programLineCount;     // program lines met so far in the current literate script
extern int lastLineKind;         // a LineKind, or 0 at the start of a script

// Makes the line typed at the prompt the source; prints prompt (nothing when it is null) and
// flushes. Nothing is read yet. A line left over from an abandoned command is discarded first.
void consoleInput(const char* prompt);
// Opens a project file ("Unable to open project file \"%s\"" when it cannot be read).
void projInput(const char* file);
// Opens a script for the parser and starts the "Parsing" progress report over size bytes
// ("Unable to open file \"%s\"" when it cannot be read).
void openScriptFile(const char* file, long size);
// Whether a script of that name is literate (by its extension, else toggle l).
bool isLiterateName(const char* file);
// Moves the window on by one character.
void advanceChar();
// Steps over a newline; in a literate script also over every following non-program line.
void skipToProgramLine();
// Records the kind of a literate line and checks it against the previous one (toggle e).
void noteLineKind(int kind);
// Ends the current source. On the typed line the rest of an already fetched line is
// consumed; a line that was not begun is never started.
void closeInput();
// The break: nothing more of the typed line is read (the input control routine calls this
// for CTRL_BREAK; it does nothing while another source is open).
void breakInput();

// Where the typed line's characters come from: by default the console's standard input
// (WinGetc, which gives EOF at the end of a piped input) and the console's message pump
// (WinKbhit). Unit tests substitute a string.
extern int (*keyboardChar)();
extern void (*keyboardPump)();

// ================================================================ lexer (lexer.cpp)

// ---------------------------------------------------------------- character classes

enum CharClassBit {
    CC_DIGIT = 1,     // '0'..'9'
    CC_SMALL = 2,     // 'a'..'z', 223..246, 248..255
    CC_LARGE = 4,     // 'A'..'Z', 192..214, 216..222
    CC_SYMBOL = 8,    // ":!#$%&*+./<=>?@\\^|-~", 161..191, 215, 247
    CC_IDTAIL = 16,   // digits, letters, the single quote, the underscore
    CC_SPACE = 32,    // blank, 9..13, 160
    CC_PRINT = 64,    // 32..126 and 161..255
};

extern unsigned char charClasses[256];

// Whether c (a character 0..255, or -1 for the end of the input, which is in no class)
// has one of the class bits in cls.
inline bool isIn(int c, int cls) {
    return c >= 0 && c <= 255 && (charClasses[c] & cls) != 0;
}

void initCharClasses();

// The reader's install: the character classes and the keyword and reserved-operator texts.
// The input control routine calls it at CTRL_INSTALL (before making its keyword cells).
void lexerInstall();

// ---------------------------------------------------------------- keyword texts
// Interned at install; a token is a keyword exactly when its Text equals one of these.

extern Text textCase, textOf, textData, textType, textIf, textThen, textElse, textWhere,
    textLet, textIn, textInfix, textInfixl, textInfixr, textPrimitive, textNewtype,
    textDefault, textDeriving, textDo, textClass, textInstance;
extern Text textCoco,      // "::"
    textEq,                // "="
    textDotDot,            // ".."
    textAt,                // "@"
    textLambda,            // "\\"
    textBar,               // "|"
    textMinus,             // "-"
    textFrom,              // "<-"
    textArrow,             // "->"
    textLazy,              // "~"
    textBang,              // "!"
    textDot,               // "."
    textImplies,           // "=>"
    textPlus;              // "+" (n+k patterns)
extern Text textModule, textImport, textHiding, textQualified, textAs, textForall;

// ---------------------------------------------------------------- token buffer

constexpr int MAX_TOKEN_LEN = 250;

// The text of the token (or file name, or line) being read, NUL-terminated by finishToken.
extern char tokenBuffer[MAX_TOKEN_LEN + 1];
// Characters offered to the buffer since it was emptied. It saturates just above
// MAX_TOKEN_LEN, so it never wraps, and only positions 0..MAX_TOKEN_LEN are ever written.
extern int tokenLength;

// Offers one character to the token buffer: stored while there is room, always counted.
inline void storeTokenChar(int c) {
    if (tokenLength <= MAX_TOKEN_LEN) tokenBuffer[tokenLength++] = static_cast<char>(c);
    else tokenLength = MAX_TOKEN_LEN + 1;
}
// "Maximum token length (%d) exceeded" for an over-long token, else terminates the buffer.
void finishToken();

// ---------------------------------------------------------------- token readers
// Each starts on the first character of what it reads and leaves currentChar on the first
// character after it. Errors are reported at currentRow and do not return.

extern int identKind;    // TK_CONID or TK_VARID, set by readIdentToken
extern int symbolKind;   // TK_CONOP or TK_VAROP, set by readSymbolToken

Text readIdentToken();
Text readSymbolToken();
Cell readNumberToken();            // an Int, an Integer or a Float cell
Cell readBasedNumber(int base);    // 16 or 8, on the '0' of "0x" or "0o"
Cell readCharLiteral();            // a character cell
Cell readStringLiteral();          // (TAG_STRING, text of the stored form)
// One character of a literal: its cell, or 0 for the empty escape and a gap (in strings).
// Also reads the quoted parts of file names (with inString true).
Cell readLiteralChar(bool inString);
// Appends a string character in its stored form (NUL as backslash '0', backslash doubled).
void storeStringChar(int code);
Cell readEscapeSequence(bool inString);
Cell readControlEscape();
Cell readOctalEscape();
Cell readHexEscape();
Cell readDecimalEscape();
void skipStringGap();
bool matchEscapeName(const char* name);
int digitValue(int c);   // 0..15 for a hexadecimal digit of either case, else -1

// ---------------------------------------------------------------- rendering characters

// The source form of character c (negative c is taken as c + 256) inside a literal quoted
// by quote: itself, escaped when it is quote or a backslash, else a named or decimal escape.
// The result lives in a static buffer until the next call.
const char* unlexChar(int c, int quote);
// Whether "\\&" must stand between the forms of previous and c inside a string literal, so
// that the printed string reads back as the same characters: after an escape ending in a
// digit when c is a digit, and after the SO escape when c is 'H'. previous < 0: none.
bool needsEmptyEscape(int previous, int c);
// Prints a setting on the standard output: bare when it needs no quotes, else as a string
// literal. Prints nothing for a null or empty string.
void printString(const char* s);

// ================================================================ layout and tokens (layout.cpp)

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
