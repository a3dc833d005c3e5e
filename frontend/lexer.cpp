// The lexer: character classes, the token buffer, identifiers, operators, literals and escapes.
#include "frontend/lexer.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "runtime/bigInt.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"


// ---------------------------------------------------------------- character classes

unsigned char charClasses[256];

void initCharClasses() {
    std::memset(charClasses, 0, sizeof charClasses);
    for (int c = '0'; c <= '9'; c++) charClasses[c] |= CC_DIGIT;
    for (int c = 'a'; c <= 'z'; c++) charClasses[c] |= CC_SMALL;
    // In Latin-1, 223 to 255 are lower-case letters and 192 to 222 upper-case ones, except 247 and
    // 215, the division and multiplication signs, which become symbols below.
    for (int c = 223; c <= 255; c++)
        if (c != 247) charClasses[c] |= CC_SMALL;
    for (int c = 'A'; c <= 'Z'; c++) charClasses[c] |= CC_LARGE;
    for (int c = 192; c <= 222; c++)
        if (c != 215) charClasses[c] |= CC_LARGE;
    for (int c = 161; c <= 191; c++) charClasses[c] |= CC_SYMBOL;
    charClasses[215] |= CC_SYMBOL;
    charClasses[247] |= CC_SYMBOL;
    for (const char* s = ":!#$%&*+./<=>?@\\^|-~"; *s; s++)
        charClasses[static_cast<unsigned char>(*s)] |= CC_SYMBOL;

    charClasses[static_cast<unsigned char>('\'')] |= CC_IDTAIL;
    charClasses[static_cast<unsigned char>('_')] |= CC_IDTAIL;
    // Letters and digits are taken over from the classes set above, so this loop has to follow
    // them. The last loop, for CC_PRINT, depends on the earlier classes in the same way.
    for (int c = 0; c < 256; c++)
        if (charClasses[c] & (CC_DIGIT | CC_SMALL | CC_LARGE)) charClasses[c] |= CC_IDTAIL;

    charClasses[static_cast<unsigned char>(' ')] |= CC_SPACE;
    charClasses[160] |= CC_SPACE;
    for (int c = 9; c <= 13; c++) charClasses[c] |= CC_SPACE;

    for (const char* s = "(),;[]_`{} '\""; *s; s++)
        charClasses[static_cast<unsigned char>(*s)] |= CC_PRINT;
    for (int c = 0; c < 256; c++)
        if (charClasses[c] & (CC_DIGIT | CC_SMALL | CC_LARGE | CC_SYMBOL)) charClasses[c] |= CC_PRINT;
}

// ---------------------------------------------------------------- keyword texts

Text textCase, textOf, textData, textType, textIf, textThen, textElse, textWhere, textLet,
    textIn, textInfix, textInfixl, textInfixr, textPrimitive, textNewtype, textDefault,
    textDeriving, textDo, textClass, textInstance;
Text textCoco, textEq, textDotDot, textAt, textLambda, textBar, textMinus, textFrom,
    textArrow, textLazy, textBang, textDot, textImplies, textPlus;
Text textModule, textImport, textHiding, textQualified, textAs, textForall;

// findText gives equal spellings the same Text, so the token reader can recognise a keyword by
// comparing Texts. This has to run before the first token is read.
void lexerInstall() {
    initCharClasses();
    struct Keyword {
        Text* text;
        const char* chars;
    };
    static const Keyword keywords[] = {
        {&textCase, "case"}, {&textOf, "of"}, {&textData, "data"}, {&textType, "type"},
        {&textIf, "if"}, {&textThen, "then"}, {&textElse, "else"}, {&textWhere, "where"},
        {&textLet, "let"}, {&textIn, "in"}, {&textInfix, "infix"}, {&textInfixl, "infixl"},
        {&textInfixr, "infixr"}, {&textPrimitive, "primitive"}, {&textNewtype, "newtype"},
        {&textDefault, "default"}, {&textDeriving, "deriving"}, {&textDo, "do"},
        {&textClass, "class"}, {&textInstance, "instance"},
        {&textCoco, "::"}, {&textEq, "="}, {&textDotDot, ".."}, {&textAt, "@"},
        {&textLambda, "\\"}, {&textBar, "|"}, {&textMinus, "-"}, {&textFrom, "<-"},
        {&textArrow, "->"}, {&textLazy, "~"}, {&textBang, "!"}, {&textDot, "."},
        {&textImplies, "=>"}, {&textPlus, "+"},
        {&textModule, "module"}, {&textImport, "import"}, {&textHiding, "hiding"},
        {&textQualified, "qualified"}, {&textAs, "as"}, {&textForall, "forall"},
    };
    for (const Keyword& k : keywords) *k.text = findText(k.chars);
}

// ---------------------------------------------------------------- token buffer

char tokenBuffer[MAX_TOKEN_LEN + 1];
int tokenLength = 0;

void finishToken() {
    // The check comes before the terminator is written, so the highest index used is
    // MAX_TOKEN_LEN, the extra last place of the buffer.
    if (tokenLength > MAX_TOKEN_LEN)
        errorReport(currentRow, "Maximum token length (%d) exceeded", MAX_TOKEN_LEN);
    assert(tokenLength >= 0 && tokenLength <= MAX_TOKEN_LEN);
    tokenBuffer[tokenLength] = '\0';
}

// ---------------------------------------------------------------- identifiers and operators

int identKind = TK_VARID;
int symbolKind = TK_VAROP;

Text readIdentToken() {
    tokenLength = 0;
    while (isIn(currentChar, CC_IDTAIL)) {
        storeTokenChar(currentChar);
        advanceChar();
    }
    finishToken();
    // The first character alone decides: Foo is a TK_CONID, foo a TK_VARID. The result is left in
    // identKind for the caller, and the next identifier overwrites it.
    identKind = isIn(static_cast<unsigned char>(tokenBuffer[0]), CC_LARGE) ? TK_CONID : TK_VARID;
    return findText(tokenBuffer);
}

Text readSymbolToken() {
    tokenLength = 0;
    // Takes the longest run of symbol characters, so <- followed directly by - is read as the one
    // operator <-- and not as two.
    while (isIn(currentChar, CC_SYMBOL)) {
        storeTokenChar(currentChar);
        advanceChar();
    }
    symbolKind = tokenBuffer[0] == ':' ? TK_CONOP : TK_VAROP;
    finishToken();
    return findText(tokenBuffer);
}

// ---------------------------------------------------------------- numbers

int digitValue(int c) {
    // Letters up to F get a value whatever the base, so callers also test the value against their
    // base. The -1 ends a run of digits at any other character, the end of the input included.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The digits of a decimal literal, then (after a point and a digit) its fraction and exponent.
Cell readNumberToken() {
    if (currentChar == '0' && (nextChar == 'x' || nextChar == 'X')) return readBasedNumber(16);
    if (currentChar == '0' && (nextChar == 'o' || nextChar == 'O')) return readBasedNumber(8);

    tokenLength = 0;
    long value = 0;
    bool overflow = false;
    while (isIn(currentChar, CC_DIGIT)) {
        int d = currentChar - '0';
        storeTokenChar(currentChar);
        // Tests whether value * 10 + d would pass maxInt without computing it. If the limit were
        // 127, value 12 with digit 7 gives 120 / 10 = 12 and is accepted, while digit 8 gives 119
        // / 10 = 11, less than 12, and sets overflow.
        if ((model::maxInt - d) / 10 < value) overflow = true;
        if (!overflow) value = value * 10 + d;   // beyond the bound the text makes an Integer
        advanceChar();
    }

    // A point counts only with a digit after it, so in [1..5] the number ends at 1. The exponent
    // is read only inside this branch, so 1e5 is the number 1 followed by the name e5.
    if (currentChar == '.' && isIn(nextChar, CC_DIGIT)) {
        storeTokenChar('.');
        advanceChar();
        while (isIn(currentChar, CC_DIGIT)) {
            storeTokenChar(currentChar);
            advanceChar();
        }
        if (currentChar == 'e' || currentChar == 'E') {
            storeTokenChar('e');
            advanceChar();
            if (currentChar == '-') {
                storeTokenChar('-');
                advanceChar();
            } else if (currentChar == '+') {
                advanceChar();
            }
            // The e has been consumed and is not given back, so digits must follow: 1.5e-3 is a
            // number, 1.5e an error.
            if (!isIn(currentChar, CC_DIGIT)) errorReport(currentRow, "Missing digits in exponent");
            while (isIn(currentChar, CC_DIGIT)) {
                storeTokenChar(currentChar);
                advanceChar();
            }
        }
        finishToken();
        return mkFloat(stringToFloat(tokenBuffer));
    }

    finishToken();
    // Digits went on being stored after the overflow, so the buffer holds the whole number for
    // bigStr.
    return overflow ? bigStr(tokenBuffer) : mkInt(static_cast<Int>(value));
}

// A hexadecimal or octal literal; it needs no token buffer, so its length is unlimited.
Cell readBasedNumber(int base) {
    advanceChar();   // over the '0'; the 'x' or 'o' is current
    // Looks one character ahead before consuming the letter, so 0xg is the number 0 followed by
    // the name xg.
    int d = digitValue(nextChar);
    if (d < 0 || d >= base) return mkInt(0);   // the letter begins the next token
    advanceChar();

    long value = 0;
    bool big = false;   // the Integer under construction sits on the cell stack
    while ((d = digitValue(currentChar)) >= 0 && d < base) {
        if (big) {
            top() = bigShift(top(), d, base);
        } else if ((model::maxInt - d) / base < value) {
            // The value so far still fits an Int, so it becomes an Integer and the digit that did
            // not fit is shifted in. It sits above the token's own stack entry and must be popped
            // before placeValue writes to top().
            push(bigInt(static_cast<int>(value)));
            top() = bigShift(top(), d, base);
            big = true;
        } else {
            value = value * base + d;
        }
        advanceChar();
    }
    return big ? pop() : mkInt(static_cast<Int>(value));
}

// ---------------------------------------------------------------- character and string literals

Cell readCharLiteral() {
    advanceChar();
    if (currentChar == '\'' || currentChar == '\n' || currentChar == -1)
        errorReport(currentRow, "Illegal character constant");
    Cell c = readLiteralChar(false);
    if (currentChar != '\'') errorReport(currentRow, "Improperly terminated character constant");
    advanceChar();
    return c;
}

Cell readStringLiteral() {
    tokenLength = 0;
    advanceChar();
    // A line end or the end of the input stops the loop and is reported below. A string goes on to
    // another line only through a gap, which readLiteralChar consumes whole.
    while (currentChar != '"' && currentChar != '\n' && currentChar != -1) {
        Cell c = readLiteralChar(true);
        // A result of 0 means that the escape stood for nothing, as \& and a gap do. A NUL
        // character comes as a cell of its own and is stored.
        if (c != 0) storeStringChar(charOf(c));
    }
    if (currentChar != '"') errorReport(currentRow, "Improperly terminated string");
    advanceChar();
    finishToken();
    return pair(TAG_STRING, static_cast<Cell>(findText(tokenBuffer)));
}

// Interned texts end at a NUL, so a NUL is kept as backslash '0' and a backslash doubled.
void storeStringChar(int code) {
    // A NUL and a backslash each take two places in the buffer, so they count double towards
    // MAX_TOKEN_LEN.
    if (code == 0) {
        storeTokenChar('\\');
        storeTokenChar('0');
    } else if (code == '\\') {
        storeTokenChar('\\');
        storeTokenChar('\\');
    } else {
        storeTokenChar(code);
    }
}

Cell readLiteralChar(bool inString) {
    if (currentChar == '\\') return readEscapeSequence(inString);
    // Tabs and other control characters are not in CC_PRINT, so in a literal they have to be
    // written as escapes.
    if (!isIn(currentChar, CC_PRINT))
        errorReport(currentRow, "Non printable character `\\%d' in constant", currentChar);
    Cell c = mkChar(currentChar);
    advanceChar();
    return c;
}

// ---------------------------------------------------------------- escapes

namespace {

struct EscapeName {
    const char* name;
    int code;
};

// Order matters: a name that is a prefix of a later one comes after the longer one, and
// unlexChar uses the first entry with a given code.
const EscapeName escapeNames[] = {
    {"a", 7}, {"b", 8}, {"f", 12}, {"n", 10}, {"r", 13}, {"t", 9}, {"\\", 92}, {"\"", 34},
    {"'", 39}, {"v", 11}, {"NUL", 0}, {"SOH", 1}, {"STX", 2}, {"ETX", 3}, {"EOT", 4},
    {"ENQ", 5}, {"ACK", 6}, {"BEL", 7}, {"BS", 8}, {"HT", 9}, {"LF", 10}, {"VT", 11},
    {"FF", 12}, {"CR", 13}, {"SO", 14}, {"SI", 15}, {"DLE", 16}, {"DC1", 17}, {"DC2", 18},
    {"DC3", 19}, {"DC4", 20}, {"NAK", 21}, {"SYN", 22}, {"ETB", 23}, {"CAN", 24}, {"EM", 25},
    {"SUB", 26}, {"ESC", 27}, {"FS", 28}, {"GS", 29}, {"RS", 30}, {"US", 31}, {"SP", 32},
    {"DEL", 127}, {nullptr, 0},
};

constexpr int ESCAPE_NAME_SIZE = 12;
// Kept apart from tokenBuffer, which holds the string literal read so far while an escape inside
// it is being matched.
char escapeNameBuffer[ESCAPE_NAME_SIZE];   // the characters of an escape name consumed so far
int escapeNameLength = 0;

// The position of a character is its control code: @ is 0, A is 1, [ is 27 and _ is 31.
const char controlChars[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

// The first escape name of code, or null.
const char* escapeNameOf(int code) {
    for (const EscapeName* e = escapeNames; e->name != nullptr; e++)
        if (e->code == code) return e->name;
    return nullptr;
}

// An octal, hexadecimal or decimal escape of at most 255, starting on its first digit.
Cell readNumericEscape(int base, const char* empty, const char* outOfRange) {
    int d = digitValue(currentChar);
    if (d < 0 || d >= base) errorReport(currentRow, "%s", empty);
    int value = 0;
    while ((d = digitValue(currentChar)) >= 0 && d < base) {
        // Refuses the digit that would take the value past 255. For decimal 256, value 25 and
        // digit 6 give 249 / 10 = 24, less than 25, so it is out of range; for 255, 250 / 10 = 25
        // and the digit is accepted.
        if ((255 - d) / base < value) errorReport(currentRow, "%s", outOfRange);
        value = value * base + d;
        advanceChar();
    }
    return mkChar(value);
}

}  // namespace

Cell readEscapeSequence(bool inString) {
    advanceChar();   // over the backslash
    switch (currentChar) {
        case '&':
            if (!inString) errorReport(currentRow, "Illegal use of `\\&' in character constant");
            advanceChar();
            return 0;
        case '^':
            return readControlEscape();
        case 'o':
            return readOctalEscape();
        case 'x':
            return readHexEscape();
        case -1:
            errorReport(currentRow, "Illegal escape sequence");
        default:
            break;
    }
    if (isIn(currentChar, CC_SPACE)) {
        if (!inString) errorReport(currentRow, "Illegal use of gap in character constant");
        skipStringGap();
        return 0;
    }
    if (isIn(currentChar, CC_DIGIT)) return readDecimalEscape();

    escapeNameLength = 0;
    for (const EscapeName* e = escapeNames; e->name != nullptr; e++)
        if (matchEscapeName(e->name)) return mkChar(e->code);
    if (currentChar >= 0 && escapeNameLength < ESCAPE_NAME_SIZE - 1)
        escapeNameBuffer[escapeNameLength++] = static_cast<char>(currentChar);
    escapeNameBuffer[escapeNameLength] = '\0';
    errorReport(currentRow, "Illegal character escape sequence \"\\%s\"", escapeNameBuffer);
}

// Consumed characters stay consumed for the later names, so the table order decides
// between a name and its longer extensions.
bool matchEscapeName(const char* name) {
    int n = escapeNameLength;
    // The name must start with what earlier attempts consumed. For \SO before a quote, SOH takes S
    // and O and fails on the quote; STX is then rejected because it does not start with SO, and SO
    // matches with nothing left to read.
    if (static_cast<int>(std::strlen(name)) < n || std::strncmp(escapeNameBuffer, name, n) != 0)
        return false;
    while (name[n] != '\0' && static_cast<unsigned char>(name[n]) == currentChar) {
        assert(escapeNameLength < ESCAPE_NAME_SIZE - 1);   // no name is longer than 3
        escapeNameBuffer[escapeNameLength++] = name[n++];
        advanceChar();
    }
    return name[n] == '\0';
}

Cell readControlEscape() {
    advanceChar();   // over the '^'
    if (currentChar == -1) errorReport(currentRow, "Illegal escape sequence");
    // strchr also finds the terminating NUL, which would turn a zero character into position 32,
    // so zero is ruled out first.
    const char* p = currentChar == 0 ? nullptr : std::strchr(controlChars, currentChar);
    if (p == nullptr) errorReport(currentRow, "Unrecognised escape sequence `\\^%c'", currentChar);
    advanceChar();
    return mkChar(static_cast<int>(p - controlChars));
}

Cell readOctalEscape() {
    advanceChar();   // over the 'o'
    return readNumericEscape(8, "Empty octal character escape", "Octal character escape out of range");
}

Cell readHexEscape() {
    advanceChar();   // over the 'x'
    return readNumericEscape(16, "Empty hexadecimal character escape",
                             "Hexadecimal character escape out of range");
}

Cell readDecimalEscape() {
    return readNumericEscape(10, "Decimal character escape out of range",
                             "Decimal character escape out of range");
}

// White space between two backslashes inside a string stands for nothing; it may cross lines.
void skipStringGap() {
    // The caller has checked that the current character is white space, so the first round can
    // consume it untested. A line end goes through skipToProgramLine, as it does between tokens.
    do {
        if (currentChar == '\n') skipToProgramLine();
        else advanceChar();
    } while (isIn(currentChar, CC_SPACE));
    if (currentChar != '\\') errorReport(currentRow, "Missing `\\' terminating string literal gap");
    advanceChar();
}

// ---------------------------------------------------------------- rendering characters

static char unlexBuffer[12];

// The result points into one static buffer, so it must be used before the next call overwrites it.
const char* unlexChar(int c, int quote) {
    // A code taken from a signed char may be negative: -23 becomes 233.
    if (c < 0) c += 256;
    if (isIn(c, CC_PRINT)) {
        char* p = unlexBuffer;
        if (c == quote || c == '\\') *p++ = '\\';
        *p++ = static_cast<char>(c);
        *p = '\0';
    } else if (const char* name = escapeNameOf(c)) {
        std::snprintf(unlexBuffer, sizeof unlexBuffer, "\\%s", name);
    } else {
        std::snprintf(unlexBuffer, sizeof unlexBuffer, "\\%u", static_cast<unsigned>(c & 0xFF));
    }
    return unlexBuffer;
}

bool needsEmptyEscape(int previous, int c) {
    if (previous < 0) return false;
    if (previous == 14 && c == 'H') return true;   // "\SO" then H would read as "\SOH"
    if (isIn(previous, CC_PRINT) || !isIn(c, CC_DIGIT)) return false;
    const char* name = escapeNameOf(previous);
    // No name means that a decimal escape was written: code 150 followed by the digit 1 would read
    // as \1501, so \& has to separate them. Names ending in a digit, DC1 to DC4, are separated
    // too.
    return name == nullptr || isIn(static_cast<unsigned char>(name[std::strlen(name) - 1]), CC_DIGIT);
}

void printString(const char* s) {
    if (s == nullptr) return;
    bool bare = true;
    for (const char* p = s; *p && bare; p++) {
        int c = static_cast<unsigned char>(*p);
        // Only ASCII text free of blanks and double quotes is shown without quotes; one other
        // character sends the whole string to the quoted form. An empty string keeps bare true and
        // prints nothing.
        bare = c < 128 && isIn(c, CC_PRINT) && c != '"' && !isIn(c, CC_SPACE);
    }
    if (bare) {
        TextWinPrintf("%s", s);
        return;
    }
    TextWinPrintf("\"");
    int previous = -1;
    for (const char* p = s; *p; p++) {
        int c = static_cast<unsigned char>(*p);
        // The separator goes between the two characters, so codes 14 and 72 come out as \SO\&H,
        // which the literal reader turns back into the same two.
        if (needsEmptyEscape(previous, c)) TextWinPrintf("\\&");
        TextWinPrintf("%s", unlexChar(c, '"'));
        previous = c;
    }
    TextWinPrintf("\"");
}
