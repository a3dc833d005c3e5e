// The token reader: white space and comments, the layout rule, and dispatch to the lexer's readers.
#include "frontend/layout.h"

#include "console/console.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "runtime/modules.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"

// ---------------------------------------------------------------- state

int layoutStack[MAX_LAYOUT_DEPTH];
int layoutTop = -1;
bool pendingLayoutOpen = false;
bool skipLayoutCheck = false;
bool parseStarting = false;
int startToken = TK_EXPR;
int tokenColumn = 0;
Text repeatText = 0;
bool repeatOn = false;
Cell yylval = NIL;

// ---------------------------------------------------------------- layout blocks

void pushLayout(int column) {
    if (layoutTop >= MAX_LAYOUT_DEPTH - 1) errorReport(currentRow, "Too many levels of program nesting");
    layoutStack[++layoutTop] = column;
}

void popLayout() {
    if (layoutTop >= 0) layoutTop--;
}

bool inImplicitLayout() { return layoutTop >= 0 && layoutStack[layoutTop] != -1; }

// ---------------------------------------------------------------- white space and comments

// Steps over a nested comment from its "{-"; an unclosed one is reported where it began.
static void skipNestedComment() {
    int row = currentRow;
    advanceChar();
    advanceChar();
    int depth = 1;
    while (depth > 0 && currentChar != -1) {
        if (currentChar == '{' && nextChar == '-') {
            advanceChar();
            advanceChar();
            depth++;
        } else if (currentChar == '-' && nextChar == '}') {
            advanceChar();
            advanceChar();
            depth--;
        } else if (currentChar == '\n') {
            skipToProgramLine();
        } else {
            advanceChar();
        }
    }
    if (depth > 0) errorReport(row, "Unterminated nested comment {- ...");
}

void skipSpaceAndComments() {
    for (;;) {
        if (currentChar == -1) return;
        if (currentChar == '\n') {
            skipToProgramLine();
        } else if (isIn(currentChar, CC_SPACE)) {
            advanceChar();
        } else if (currentChar == '{' && nextChar == '-') {
            skipNestedComment();
        } else if (currentChar == '-' && nextChar == '-') {
            // The newline that ends it goes through skipToProgramLine on the next round.
            while (currentChar != '\n' && currentChar != -1) advanceChar();
        } else {
            return;
        }
    }
}

// ---------------------------------------------------------------- token dispatch

// The value of the token in hand replaces its row entry on top of the cell stack.
static int placeValue(int token, Cell value) {
    top() = value;
    yylval = value;
    return token;
}

int repeatLastToken() {
    Cell e = getLastExpr();
    assert(repeatOn);
    // The repeat string's own Text names it: this parse began with it, whatever changed since.
    if (e == NIL)
        errorReport(currentRow, "Cannot use %s without any previous input", textToStr(repeatText));
    return placeValue(TK_REPEAT, e);
}

// An identifier beginning with a letter: a keyword, the repeat string, or a name.
static int identifierToken() {
    struct Keyword {
        const Text* text;
        int token;
    };
    static const Keyword keywords[] = {
        {&textCase, TK_CASE}, {&textOf, TK_OF}, {&textData, TK_DATA}, {&textType, TK_TYPE},
        {&textIf, TK_IF}, {&textThen, TK_THEN}, {&textElse, TK_ELSE}, {&textWhere, TK_WHERE},
        {&textLet, TK_LET}, {&textIn, TK_IN}, {&textInfix, TK_INFIX}, {&textInfixl, TK_INFIXL},
        {&textInfixr, TK_INFIXR}, {&textPrimitive, TK_PRIMITIVE}, {&textNewtype, TK_NEWTYPE},
        {&textDefault, TK_DEFAULT}, {&textDeriving, TK_DERIVING}, {&textDo, TK_DO},
        {&textClass, TK_CLASS}, {&textInstance, TK_INSTANCE}, {&textModule, TK_MODULE},
        {&textImport, TK_IMPORT}, {&textHiding, TK_HIDING}, {&textQualified, TK_QUALIFIED},
        {&textAs, TK_AS}, {&textForall, TK_FORALL},
    };
    Text t = readIdentToken();
    for (const Keyword& k : keywords) {
        if (t != *k.text) continue;
        if (k.token == TK_WHERE || k.token == TK_LET || k.token == TK_OF || k.token == TK_DO) {
            skipSpaceAndComments();
            pendingLayoutOpen = currentChar != '{';
        }
        return k.token;
    }
    if (repeatOn && t == repeatText) return repeatLastToken();
    if (identKind == TK_CONID) return placeValue(TK_CONID, pair(TAG_CONID, static_cast<Cell>(t)));
    return placeValue(TK_VARID, pair(TAG_VARID, static_cast<Cell>(t)));
}

// An operator symbol: a reserved operator, the repeat string, or an operator name.
static int symbolToken() {
    struct Reserved {
        const Text* text;
        int token;
    };
    static const Reserved reserved[] = {
        {&textCoco, TK_COLONCOLON}, {&textEq, '='}, {&textDotDot, TK_DOTDOT}, {&textAt, '@'},
        {&textLambda, '\\'}, {&textBar, '|'}, {&textFrom, TK_LARROW}, {&textMinus, '-'},
        {&textBang, '!'}, {&textDot, '.'}, {&textArrow, TK_RARROW}, {&textLazy, '~'},
        {&textImplies, TK_IMPLIES},
    };
    Text t = readSymbolToken();
    for (const Reserved& r : reserved)
        if (t == *r.text) return r.token;
    if (repeatOn && t == repeatText) return repeatLastToken();
    if (symbolKind == TK_CONOP) return placeValue(TK_CONOP, pair(TAG_CONOP, static_cast<Cell>(t)));
    return placeValue(TK_VAROP, pair(TAG_VAROP, static_cast<Cell>(t)));
}

int nextToken() {
    if (parseStarting) {
        parseStarting = false;
        layoutTop = -1;
        pendingLayoutOpen = false;
        skipLayoutCheck = false;
        // A null or empty repeat string turns the feature off for this parse.
        repeatOn = readingMode == READ_KEYBOARD && repeatStr != nullptr && repeatStr[0] != '\0';
        if (repeatOn) repeatText = findText(repeatStr);
        return startToken;
    }

    if (pendingLayoutOpen) {
        // A virtual brace at the column of the token after the layout keyword.
        pendingLayoutOpen = false;
        skipLayoutCheck = true;
        pushLayout(currentColumn);
        push(mkInt(currentRow));
        yylval = top();
        return '{';
    }

    skipSpaceAndComments();
    tokenColumn = currentColumn;
    push(mkInt(currentRow));
    yylval = top();

    if (layoutTop >= 0) {
        if (skipLayoutCheck) {
            skipLayoutCheck = false;
        } else if (layoutStack[layoutTop] != -1) {
            int column = layoutStack[layoutTop];
            if (currentColumn < column) {
                popLayout();
                return '}';
            }
            if (currentColumn == column && currentChar != -1) {
                skipLayoutCheck = true;
                return ';';
            }
        }
    }

    int c = currentChar;
    switch (c) {
        case -1:
            return 0;
        case '"': {
            Cell s = readStringLiteral();
            return placeValue(TK_STRINGLIT, s);
        }
        case '\'': {
            Cell ch = readCharLiteral();
            return placeValue(TK_CHARLIT, ch);
        }
        case '(': case ')': case ',': case ';': case '[': case ']': case '_': case '`':
            advanceChar();
            return c;
        case '{':
            pushLayout(-1);
            advanceChar();
            return '{';
        case '}':
            if (layoutTop < 0) errorReport(currentRow, "Misplaced `}'");
            // An implicit block is closed by a '}' without consuming it; the next call
            // meets the brace again for the enclosing block.
            if (layoutStack[layoutTop] == -1) advanceChar();
            popLayout();
            return '}';
        default:
            break;
    }

    if (c == '#' && isIn(nextChar, CC_SMALL)) {
        advanceChar();
        Text label = readIdentToken();
        Cell selector = pair(TAG_LABEL_SELECTOR, mkExt(label));
        return placeValue(TK_SELECTOR, selector);
    }
    if (isIn(c, CC_LARGE)) {
        Text t = readIdentToken();
        if (currentChar == '.' && isIn(nextChar, CC_SMALL | CC_LARGE | CC_SYMBOL)) {
            // One qualifier is dropped: M.x reads as x, M.+ as +.
            advanceChar();
            return isIn(currentChar, CC_SMALL | CC_LARGE) ? identifierToken() : symbolToken();
        }
        return placeValue(TK_CONID, pair(TAG_CONID, static_cast<Cell>(t)));
    }
    if (isIn(c, CC_SMALL)) return identifierToken();
    if (isIn(c, CC_SYMBOL)) return symbolToken();
    if (isIn(c, CC_DIGIT)) {
        Cell n = readNumberToken();
        return placeValue(TK_NUMLIT, n);
    }
    errorReport(currentRow, "Unrecognised character `\\%d' in column %d", c, currentColumn);
}
