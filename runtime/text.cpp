// The text table of interned strings and invented names, the saved-text area, and the fixity table.
#include "runtime/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "runtime/modules.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"

// ---------------------------------------------------------------- state

char* textTable = nullptr;
int* textHash = nullptr;
int textMark = 0;
int savedTextStart = TEXT_SIZE;
int inventedTextMark = TEXT_SIZE;
int dictTextMark = -1;

FixityEntry* fixityTable = nullptr;
int fixityMark = 0;

static_assert(TEXT_SIZE <= model::maxCell, "every offset of the text table must fit a cell");

[[noreturn]] static void textsExhausted() {
    errorReport(0, "Character string storage space exhausted");
}

// True when a string of n characters (and its NUL) still fits between the two areas.
static bool textFits(std::size_t n) {
    return static_cast<std::size_t>(textMark) + n + 1 <= static_cast<std::size_t>(savedTextStart);
}

// ---------------------------------------------------------------- hash

int stringHash(const char* s) {
    // The sum wraps in the cell width of the build, as the table layout was fixed with it.
    UInt h = static_cast<UInt>(8 * static_cast<signed char>(s[0]));
    for (int i = 0; s[i] != '\0'; i++)
        h = static_cast<UInt>(h + static_cast<UInt>((i + 3) * static_cast<signed char>(s[i])));
    long long v = static_cast<Cell>(h);
    if (v < 0) v = -v;   // the magnitude, so even the most negative sum has a bucket
    return static_cast<int>(v % TEXT_HASH_SIZE);
}

// ---------------------------------------------------------------- interning

Text findText(const char* s) {
    int* bucket = textHash + stringHash(s) * TEXT_HASH_SLOTS;
    int j = 0;
    for (; j < TEXT_HASH_SLOTS && bucket[j] != -1; j++)
        if (std::strcmp(textTable + bucket[j], s) == 0) return bucket[j];

    if (j == TEXT_HASH_SLOTS) {
        // A full bucket: every later string of it lies after its last slot's string.
        int p = bucket[TEXT_HASH_SLOTS - 1];
        p += static_cast<int>(std::strlen(textTable + p)) + 1;
        while (p < textMark) {
            if (std::strcmp(textTable + p, s) == 0) return p;
            p += static_cast<int>(std::strlen(textTable + p)) + 1;
        }
    }

    std::size_t n = std::strlen(s);
    if (!textFits(n)) textsExhausted();
    Text t = textMark;
    std::memcpy(textTable + t, s, n + 1);
    textMark += static_cast<int>(n) + 1;

    if (j < TEXT_HASH_SLOTS) {
        bucket[j] = t;
        if (j + 1 < TEXT_HASH_SLOTS) bucket[j + 1] = -1;
    }
    return t;
}

const char* textToStr(Text t) {
    static char invented[24];
    if (t >= 0 && t < TEXT_SIZE) return textTable + t;
    if (t >= TEXT_SIZE)
        std::snprintf(invented, sizeof invented, "v%d", t - TEXT_SIZE);
    else
        std::snprintf(invented, sizeof invented, "d%d", -t);
    return invented;
}

bool inventedText(Text t) { return t < 0 || t >= TEXT_SIZE; }

// An invented text is stored in a cell, so the counters stop where a cell ends rather than wrap
// onto interned offsets or the other counter's range.
Text inventText() {
    if (inventedTextMark >= model::maxCell) textsExhausted();
    return inventedTextMark++;
}

Text inventDictText() {
    if (dictTextMark <= -model::maxCell) textsExhausted();
    return dictTextMark--;
}

Text saveTextAtTop(Text t) {
    const char* s = textToStr(t);
    std::size_t n = std::strlen(s);
    if (!textFits(n)) textsExhausted();
    savedTextStart -= static_cast<int>(n) + 1;
    std::memmove(textTable + savedTextStart, s, n + 1);
    return savedTextStart;
}

// ---------------------------------------------------------------- fixities

int syntaxOf(Text op) {
    for (int i = 0; i < fixityMark; i++)
        if (fixityTable[i].op == op) return fixityTable[i].fixity;
    return defaultSyntax(op);
}

void addSyntax(int line, Text op, int fixity) {
    for (int i = 0; i < fixityMark; i++)
        if (fixityTable[i].op == op)
            errorReport(line, "Attempt to redefine syntax of operator \"%s\"", textToStr(op));
    if (fixityMark >= NUM_FIXITIES) errorReport(line, "Too many fixity declarations");
    fixityTable[fixityMark].op = op;
    fixityTable[fixityMark].fixity = fixity;
    fixityMark++;
}

// ---------------------------------------------------------------- control

// Empties the text table, its hash and the saved-text area, and restarts the counters.
static void clearTexts() {
    textMark = 0;
    inventedTextMark = TEXT_SIZE;
    dictTextMark = -1;
    savedTextStart = TEXT_SIZE;
    for (int b = 0; b < TEXT_HASH_SIZE; b++) textHash[b * TEXT_HASH_SLOTS] = -1;
    fixityMark = 0;
}

void textStorage(int what) {
    switch (what) {
        case CTRL_INSTALL:
            // A second install (the unit tests start afresh) reuses the tables.
            if (textTable == nullptr)
                textTable = static_cast<char*>(allocTable(TEXT_SIZE, sizeof(char)));
            if (textHash == nullptr)
                textHash = static_cast<int*>(
                    allocTable(static_cast<std::size_t>(TEXT_HASH_SIZE) * TEXT_HASH_SLOTS, sizeof(int)));
            if (fixityTable == nullptr)
                fixityTable = static_cast<FixityEntry*>(allocTable(NUM_FIXITIES, sizeof(FixityEntry)));
            clearTexts();
            break;

        case CTRL_RESET:
            // The saved texts live only as long as the last expression they belong to.
            if (savedExpr == NIL) savedTextStart = TEXT_SIZE;
            break;

        default:
            break;   // nothing of the text table is a cell
    }
}
