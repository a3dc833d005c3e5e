// The reader's entry points: the parser runs, command words, file names and lines, and input control.
#include "frontend/parseEntry.h"

#include <cstring>

#include "frontend/layout.h"
#include "frontend/lexer.h"
#include "frontend/parseTree.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"

// ------------------------------------------------ parse results

Cell tyconDefns = NIL;
Cell typeInDefns = NIL;
Cell valDefns = NIL;
Cell opDefns = NIL;
Cell classDefns = NIL;
Cell instDefns = NIL;
Cell selDefns = NIL;
Cell genDefns = NIL;
Cell primDefns = NIL;
Cell defaultDefns = NIL;
int defaultLine = 0;
Cell inputExpr = NIL;
Cell evalDefaults = NIL;
Cell scriptImports = NIL;

Cell minusVarCell = NIL;
Cell bangVarCell = NIL;
Cell dotVarCell = NIL;
Cell hidingVarCell = NIL;
Cell qualifiedVarCell = NIL;
Cell asVarCell = NIL;

// The roots this module hands to the collector, in one place for reset and mark.
static Cell* const parseLists[] = {&tyconDefns, &typeInDefns, &valDefns, &opDefns, &classDefns,
                                   &instDefns,  &selDefns,    &genDefns, &primDefns, &defaultDefns};
static Cell* const keywordCells[] = {&minusVarCell,  &bangVarCell,      &dotVarCell,
                                     &hidingVarCell, &qualifiedVarCell, &asVarCell};

// ------------------------------------------------ parsing

// Reading is never part of an evaluation: the parser's actions hold cells in native
// variables, so the collector must scan the native stack while it runs.
Cell parseInput(int start) {
    ConsGCScope scanning(1);
    parseStarting = true;
    startToken = start;
    sp = -1;
    if (yyparse() != 0) errorReport(currentRow, "Parser overflow");
    if (sp != 0) internal("parseInput");   // a parse leaves exactly its value
    return pop();
}

void parseScript(const char* file, long size) {
    input(CTRL_RESET);
    openScriptFile(file, size);
    parseInput(TK_SCRIPT);
}

void parseExp() {
    parseInput(TK_EXPR);
    setLastExpr(inputExpr);
}

// ------------------------------------------------ file names

// Control characters have no place in a file name (a NUL would even cut it short).
static bool controlChar(int c) { return c < 32 || c == 127; }

[[noreturn]] static void badFileNameChar(int line, int c) {
    errorReport(line, "Illegal character `\\%d' in file name", c);
}

const char* moduleFileName(Cell moduleName, int line) {
    if (!isTagged(moduleName, TAG_STRING)) return textToStr(snd(moduleName));
    // The stored form keeps a backslash doubled and a NUL as a backslash and '0'.
    static char decoded[MAX_TOKEN_LEN + 1];
    const char* s = textToStr(snd(moduleName));
    std::size_t n = 0;
    for (; *s != '\0'; s++) {
        int c = static_cast<unsigned char>(*s);
        if (c == '\\') {
            if (s[1] != '\\') badFileNameChar(line, 0);
            s++;
        }
        if (controlChar(c)) badFileNameChar(line, c);
        if (n < MAX_TOKEN_LEN) decoded[n++] = static_cast<char>(c);
    }
    decoded[n] = '\0';
    return decoded;
}

static void skipBlanks() {
    while (currentChar == ' ' || currentChar == '\t') advanceChar();
}

// Stores one character of a file name as it was read.
static void storeNameChar(int c) {
    if (controlChar(c)) badFileNameChar(currentRow, c);
    storeTokenChar(c);
}

char* readFilename() {
    if (readingMode == READ_PROJECT) skipSpaceAndComments();
    else skipBlanks();
    if (currentChar == '\n' || currentChar == -1) return nullptr;

    tokenLength = 0;
    while (currentChar != -1 && !isIn(currentChar, CC_SPACE)) {
        if (currentChar != '"') {
            storeNameChar(currentChar);
            advanceChar();
            continue;
        }
        advanceChar();   // the opening quote
        while (currentChar != '"') {
            // A newline is read like any other character: inside quotes it is not printable.
            if (currentChar == -1) errorReport(currentRow, "a closing quote, '\"', was expected");
            Cell c = readLiteralChar(true);
            if (c != 0) storeNameChar(charOf(c));   // the empty escape and gaps give nothing
        }
        advanceChar();   // the closing quote
    }
    finishToken();
    return tokenBuffer;
}

char* readLine() {
    skipBlanks();
    tokenLength = 0;
    while (currentChar != '\n' && currentChar != -1) {
        storeTokenChar(currentChar);
        advanceChar();
    }
    finishToken();
    return tokenBuffer;
}

// ------------------------------------------------ command words

// Whether entry matches the command word of length n. The abbreviation (start and one letter)
// only stands for entries that are commands themselves, so the expression entry "" can match
// nothing but the empty word of a line that is no command.
static bool commandMatches(const char* entry, const char* word, int n, char start) {
    if (std::strcmp(entry, word) == 0) return true;
    return n == 2 && word[0] == start && entry[0] == start && entry[1] != '\0' &&
           entry[1] == word[1];
}

int readCommand(const CommandEntry* table, char start, char sys) {
    skipBlanks();
    if (currentChar == '\n') return CMD_EMPTY;
    if (currentChar == -1) return CMD_QUIT;
    if (currentChar == sys) {
        advanceChar();
        return CMD_SHELL;
    }
    if (currentChar == start && nextChar == sys) {
        advanceChar();
        advanceChar();
        return CMD_SHELL;
    }

    tokenLength = 0;
    if (currentChar == start) {
        while (currentChar != -1 && !isIn(currentChar, CC_SPACE)) {
            storeTokenChar(currentChar);
            advanceChar();
        }
    }
    finishToken();

    for (const CommandEntry* e = table; e->text != nullptr; e++)
        if (commandMatches(e->text, tokenBuffer, tokenLength, start)) return e->code;
    return CMD_UNKNOWN;
}

// ------------------------------------------------ control

void input(int what) {
    switch (what) {
        case CTRL_RESET:
            for (Cell* list : parseLists) *list = NIL;
            defaultLine = 0;
            inputExpr = NIL;
            scriptImports = NIL;
            closeInput();
            break;

        case CTRL_MARK:
            for (Cell* list : parseLists) *list = markExpr(*list);
            evalDefaults = markExpr(evalDefaults);
            inputExpr = markExpr(inputExpr);
            for (Cell* cell : keywordCells) *cell = markExpr(*cell);
            scriptImports = markExpr(scriptImports);
            break;

        case CTRL_INSTALL:
            lexerInstall();   // the character classes and the keyword texts
            minusVarCell = pair(TAG_VARID, textMinus);
            bangVarCell = pair(TAG_VARID, textBang);
            dotVarCell = pair(TAG_VARID, textDot);
            hidingVarCell = pair(TAG_VARID, textHiding);
            qualifiedVarCell = pair(TAG_VARID, textQualified);
            asVarCell = pair(TAG_VARID, textAs);
            evalDefaults = NIL;
            input(CTRL_RESET);
            break;

        case CTRL_BREAK: breakInput(); break;

        default: break;
    }
}
