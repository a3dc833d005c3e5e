// The lexer: character classes, keyword texts, the token buffer and the readers of tokens and literals.
#pragma once

#include "runtime/config.h"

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
