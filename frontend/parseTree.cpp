// Parse-tree construction: the cell-stack mirror, syntax-error reports, the grammar's checks and builders, fixities and infix resolution.
#include "frontend/parseTree.h"

#include <cstdio>

#include "frontend/layout.h"
#include "frontend/lexer.h"
#include "frontend/parseEntry.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "runtime/bigInt.h"
#include "runtime/primitives.h"
#include "runtime/tables.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "typecheck/wellKnown.h"

namespace {

constexpr int MIN_PRECEDENCE = 0;
constexpr int MAX_PRECEDENCE = 9;
constexpr int MINUS_PRECEDENCE = 6;   // unary minus binds like the additive operators

}  // namespace

// ------------------------------------------------ the cell-stack mirror

bool checkParseMirror = false;

// Replaces the n entries of a finished rule with its value. n must be the exact number of entries
// those parts hold, since parseInput expects one entry to remain at the end. A negative yychar
// means no lookahead has been read, so the parts are on top. Otherwise the stack a b L with n = 2
// becomes value L.
Cell keepParseValue(int n, Cell value) {
    if (yychar < 0) {
        assert(sp + 1 >= n);
        sp -= n;
        push(value);
        return value;
    }
    // The lookahead's entry is on top: the value goes below it.
    assert(sp >= n);
    Cell lookahead = cellStack[sp];
    sp -= n + 1;
    push(value);
    push(lookahead);
    return value;
}

// Removes n entries without leaving a value. With a lookahead read, the stack a b L and n = 2
// becomes L: the lookahead moves down into the slot of the first dropped entry.
void dropParseValues(int n) {
    if (n == 0) return;
    if (yychar < 0) {
        assert(sp + 1 >= n);
        sp -= n;
        return;
    }
    assert(sp >= n);
    Cell lookahead = cellStack[sp];
    sp -= n;
    cellStack[sp] = lookahead;
}

// Discards one entry: the top one when the caller says it is the lookahead's, else the topmost
// value, which dropParseValues finds below a lookahead if one has been read.
void dropParseEntry(bool lookahead) {
    if (lookahead) drop();
    else dropParseValues(1);
}

// ------------------------------------------------ syntax errors

namespace {

// The words of the keyword tokens, as the messages name them.
const char* keywordWord(int token) {
    switch (token) {
        case TK_CASE: return "case";
        case TK_OF: return "of";
        case TK_DATA: return "data";
        case TK_TYPE: return "type";
        case TK_IF: return "if";
        case TK_THEN: return "then";
        case TK_ELSE: return "else";
        case TK_WHERE: return "where";
        case TK_LET: return "let";
        case TK_IN: return "in";
        case TK_INFIX: return "infix";
        case TK_INFIXL: return "infixl";
        case TK_INFIXR: return "infixr";
        case TK_PRIMITIVE: return "primitive";
        case TK_NEWTYPE: return "newtype";
        case TK_DEFAULT: return "default";
        case TK_DERIVING: return "deriving";
        case TK_CLASS: return "class";
        case TK_INSTANCE: return "instance";
        case TK_FORALL: return "forall";
        case TK_MODULE: return "module";
        case TK_IMPORT: return "import";
        // Null tells describeToken that the token is no keyword, so it falls back to a general
        // word.
        default: return nullptr;
    }
}

}  // namespace

// Describes the lookahead from yychar and, for names and selectors, from the text in yylval, so
// both must still belong to the same token. The result stays in a static buffer that the next call
// overwrites.
const char* describeToken() {
    // The longest description is a symbol of MAX_TOKEN_LEN characters in its words.
    static char buffer[MAX_TOKEN_LEN + 32];
    const char* fixed = nullptr;
    switch (yychar) {
        case 0: fixed = "end of input"; break;
        case '!': case '(': case ')': case '-': case '.': case ';': case '=': case '@':
        case '[': case ']': case '_': case '|':
            std::snprintf(buffer, sizeof buffer, "`%c'", yychar);
            return buffer;
        case ',': fixed = "comma"; break;
        case '\\': fixed = "backslash (lambda)"; break;
        case '`': fixed = "backquote"; break;
        case '~': fixed = "tilde"; break;
        case TK_HIDING: fixed = "symbol \"hiding\""; break;
        case TK_QUALIFIED: fixed = "symbol \"qualified\""; break;
        case TK_AS: fixed = "symbol \"as\""; break;
        case TK_VARID: case TK_CONID: case TK_VAROP: case TK_CONOP:
            std::snprintf(buffer, sizeof buffer, "symbol \"%s\"", textToStr(snd(yylval)));
            return buffer;
        case TK_NUMLIT: fixed = "numeric literal"; break;
        case TK_CHARLIT: fixed = "character literal"; break;
        case TK_STRINGLIT: fixed = "string literal"; break;
        case TK_SELECTOR:
            std::snprintf(buffer, sizeof buffer, "selector \"#%s\"", textToStr(extText(snd(yylval))));
            return buffer;
        case TK_COLONCOLON: fixed = "`::'"; break;
        case TK_DOTDOT: fixed = "`..'"; break;
        case TK_LARROW: fixed = "`<-'"; break;
        case TK_RARROW: fixed = "`->'"; break;
        case TK_IMPLIES: fixed = "`=>'"; break;
        default:
            if (const char* word = keywordWord(yychar)) {
                std::snprintf(buffer, sizeof buffer, "%s \"%s\"", "keyword", word);
                return buffer;
            }
            fixed = "token";   // braces, do, the repeat string, no lookahead
            break;
    }
    std::snprintf(buffer, sizeof buffer, "%s", fixed);
    return buffer;
}

// Names the lookahead as the unexpected token and gives the row the reader has reached, which may
// lie after the start of the faulty construct.
void reportSyntaxError(const char* context) {
    errorReport(currentRow, "Syntax error in %s (unexpected %s)", context, describeToken());
}

// ------------------------------------------------ checks

Cell checkPrecedence(Cell precedence) {
    if (isInt(precedence)) {
        Int p = intOf(precedence);
        if (p >= MIN_PRECEDENCE && p <= MAX_PRECEDENCE) return precedence;
    }
    errorReport(currentRow, "Precedence value must be an integer in the range [%d..%d]", MIN_PRECEDENCE,
                MAX_PRECEDENCE);
}

// Accepts a constructor applied to at least one argument, or an extension applied to exactly one.
// A bare constructor is a syntax error. argCount belongs to the getHead call just made, so no
// other call may come between.
Cell checkClassExpr(Cell e) {
    Cell head = getHead(e);
    bool lacks = isExt(head) && argCount == 1;
    bool predicate = isCon(head) && argCount >= 1;
    if (!lacks && !predicate) reportSyntaxError("class expression");
    return e;
}

Cell checkContextClasses(Cell predicates) {
    for (Cell ps = predicates; ps != NIL; ps = snd(ps)) checkClassExpr(fst(ps));
    return predicates;
}

// The list arrives last statement first, so its head must be the result expression; an empty block
// fails too. The head loses its tag and the rest is put in source order: e, s2, s1 becomes e, s1,
// s2.
Cell checkDoBlock(Cell statements) {
    if (statements == NIL || !isTagged(fst(statements), TAG_DO_EXPRESSION))
        errorReport(currentRow, "Last generator in do {...} must be an expression");
    fst(statements) = snd(fst(statements));
    snd(statements) = revOnto(snd(statements), NIL);
    return statements;
}

// Peels type variables off the right of the application until something else is left, which must
// be a constructor name. T a b loses b, then a, and passes with T; T Int stops at once and is
// refused.
Cell checkTypeLhs(Cell lhs) {
    Cell t = lhs;
    while (whatIs(t) == WHAT_APPLICATION && isTagged(snd(t), TAG_VARID)) t = fst(t);
    if (!isTagged(t, TAG_CONID)) errorReport(currentRow, "Illegal left hand side in type definition");
    return lhs;
}

// ------------------------------------------------ tuples

namespace {

// Tuple constructors exist up to maxTupleComponents components; a wider one is refused
// before any cell changes, since the cells above the tuple range are record labels.
void checkTupleWidth(int components) {
    if (components > model::maxTupleComponents)
        errorReport(currentRow, "Tuple with more than %d components", model::maxTupleComponents);
}

}  // namespace

// Turns the component list into an application by rewriting its own cells. The list is last
// component first: z, y, x becomes ((tuple3 x) y) z, with the old first cell as the outermost
// application.
Cell makeTuple(Cell components) {
    int n = length(components);
    assert(n >= 2);
    checkTupleWidth(n);
    // Each cell (c, next) becomes (next, c): the first is then the tuple applied to them all.
    Cell last = NIL;
    for (Cell c = components; c != NIL;) {
        // The link must be saved before snd(c) is overwritten, or the rest of the list would be
        // lost.
        Cell next = snd(c);
        snd(c) = fst(c);
        fst(c) = next;
        last = c;
        c = next;
    }
    fst(last) = mkTuple(n);
    return components;
}

// Tuple constructors of neighbouring widths are neighbouring cells, so the next width is one cell
// up. The check comes first because the cell after the widest tuple is no tuple.
Cell widerTuple(Cell tuple) {
    checkTupleWidth(tupleOf(tuple) + 1);
    return static_cast<Cell>(tuple + 1);
}

// ------------------------------------------------ fixities

void declareFixities(int assoc, int line, Cell precedence, Cell ops) {
    // Associativity and precedence share one integer, which precOf and assocOf take apart again.
    // The precedence must be an Int cell here, as checkPrecedence ensures.
    int fixity = assoc | static_cast<int>(intOf(precedence));
    for (; ops != NIL; ops = snd(ops)) declareFixity(line, fixity, fst(ops));
}

void declareFixity(int line, int fixity, Cell op) {
    addSyntax(line, static_cast<Text>(snd(op)), fixity);
    opDefns = cons(op, opDefns);
}

// Gives a symbolic name the default operator syntax and other names 0. The cast to unsigned char
// matters for symbols above 127: where char is signed, 215 would arrive as -41 and isIn would
// reject it.
int defaultSyntax(Text t) {
    unsigned char first = static_cast<unsigned char>(textToStr(t)[0]);
    return isIn(first, CC_SYMBOL) ? DEFAULT_OP_SYNTAX : 0;
}

// ------------------------------------------------ infix resolution

namespace {

// The parts of an operator node ((op, left), right) of an unresolved chain.
Cell operatorOf(Cell node) { return fst(fst(node)); }
// Returns a reference, so resolveInfix can relink nodes in place. In an unresolved chain the left
// field holds the rest of the chain; on the stack it holds the next stacked node.
Cell& leftOf(Cell node) { return snd(fst(node)); }
Cell& rightOf(Cell node) { return snd(node); }

// A 0 from syntaxOf means no syntax of its own, so a name used as an operator without a fixity
// declaration gets the default.
int fixityOf(Cell op) {
    int fixity = syntaxOf(static_cast<Text>(snd(op)));
    return fixity == 0 ? DEFAULT_OP_SYNTAX : fixity;
}

const char* operatorText(Cell op) { return textToStr(static_cast<Text>(snd(op))); }

bool isNumericLiteral(Cell x) { return isInt(x) || isBignum(x) || isTagged(x, TAG_FLOAT); }

Cell negateLiteral(Cell x) {
    // Subtracting as unsigned wraps around, whereas negating the smallest Int directly would be
    // signed overflow, which is undefined.
    if (isInt(x)) return mkInt(static_cast<Int>(UInt{0} - static_cast<UInt>(intOf(x))));
    if (isBignum(x)) return bigNeg(x);
    return mkFloat(-static_cast<double>(floatOf(x)));
}

}  // namespace

// Walks the chain from its right end with a stack of the operator nodes passed, linked
// through their left fields. Both working cells live on the cell stack, since negating a
// literal allocates while the chain is half rebuilt.
Cell resolveInfix(Cell chain) {
    push(chain);
    push(NIL);
    // e is the part of the chain still to be read, and stack holds operators waiting for their
    // left operand. The tightest is on top, as an operator is pushed only onto an empty stack or
    // one that binds less tightly, or equally when both associate to the left.
    Cell& e = cellStack[sp - 1];
    Cell& stack = cellStack[sp];
    auto popStack = [&stack]() {
        Cell t = stack;
        stack = leftOf(t);
        return t;
    };
    auto pushStack = [&e, &stack]() {
        Cell rest = leftOf(e);
        leftOf(e) = stack;
        stack = e;
        e = rest;
    };
    for (;;) {
        // The leftmost operand ends the walk. It becomes the left operand of the top node, that
        // result the left operand of the next, and so on: a - b - c gives (a - b) - c.
        if (isTagged(e, TAG_OPERATOR_CHAIN)) {
            Cell r = snd(e);
            while (stack != NIL) {
                Cell t = popStack();
                leftOf(t) = r;
                r = t;
            }
            sp -= 2;
            return r;
        }
        if (isTagged(e, TAG_NEGATE)) {
            Cell m = snd(e);
            // The top of the stack is the operator to the right of the minus. One that binds
            // tighter takes the operand first, so - a * b with * at 7 becomes -(a * b). At 6 it
            // must associate to the left, giving (-a) + b; lower ones also leave the minus with a
            // alone.
            if (stack != NIL) {
                int fs = fixityOf(operatorOf(stack));
                if (precOf(fs) == MINUS_PRECEDENCE && assocOf(fs) != ASSOC_LEFT)
                    errorReport(currentRow, "Ambiguous use of unary minus with \"%s\"",
                                operatorText(operatorOf(stack)));
                if (precOf(fs) > MINUS_PRECEDENCE) {
                    Cell t = popStack();
                    leftOf(t) = rightOf(m);
                    rightOf(m) = t;
                    continue;
                }
            }
            // rightOf reads the operand in both cases, since m is either an operator node or the
            // tagged first operand, and both keep it in snd. A literal is replaced by its
            // negative; otherwise the minus cell itself is reused as the application of
            // nameNegate.
            Cell x = rightOf(m);
            if (isNumericLiteral(x)) {
                rightOf(m) = negateLiteral(x);
            } else {
                fst(e) = nameNegate;
                snd(e) = x;
                rightOf(m) = e;
            }
            e = m;
            continue;
        }
        if (stack == NIL) {
            pushStack();
            continue;
        }
        int fe = fixityOf(operatorOf(e));
        int fs = fixityOf(operatorOf(stack));
        // Equal precedence is resolved only when both operators associate the same way, to the
        // left or to the right. Two non-associative operators of one precedence, as in a == b ==
        // c, are an error.
        if (precOf(fe) == precOf(fs) && (assocOf(fe) != assocOf(fs) || assocOf(fe) == ASSOC_NONE))
            errorReport(currentRow, "Ambiguous use of operator \"%s\" with \"%s\"", operatorText(operatorOf(e)),
                        operatorText(operatorOf(stack)));
        if (precOf(fe) > precOf(fs) || (precOf(fe) == precOf(fs) && assocOf(fe) == ASSOC_LEFT)) {
            pushStack();
        } else {
            // The stacked operator binds tighter, or equally to the right, so it takes e's right
            // operand as its left one and becomes e's new right operand. In a + b * c, b * c moves
            // under the +. The loop then compares the same e with the next stacked operator.
            Cell t = popStack();
            leftOf(t) = rightOf(e);
            rightOf(e) = t;
        }
    }
}
