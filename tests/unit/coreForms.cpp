// Test-only printer of the compiler's core forms and decision trees (notation in coreForms.h).
#include "tests/unit/coreForms.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

#include "runtime/nativeStack.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/machdep.h"

namespace {

// ------------------------------------------------ printer state

enum Level { TOP = 0, FUN = 1, ARG = 2 };

// Turns a core term into text by recursive descent, appending to out as it goes. term dispatches
// on the kind of cell and hands lets, applications, bindings and literals to helpers, which call
// it again for their parts. The level passed down says where a term stands, and so whether it
// needs parentheses. Invented names are numbered by first appearance within one print, so the
// result does not depend on their internal text values. Both entry points use a new printer, which
// restarts the numbering.
struct CorePrinter {
    std::string out;
    std::map<Text, int> invented;   // invented text -> its number in this print
    int nextVar = 0, nextDict = 0;

    void text(Text t, bool operatorParens);
    void term(Cell e, int level);
    void application(Cell e, int level);
    void integer(Cell n);
    void character(int c);
    void alternative(Cell alt);
    void bindings(List bs);
    void let(Cell e, int level);
    void entry(Cell entry);
    void cells(List xs, const char* separator, int level);
    void open(bool parens) { if (parens) out += '('; }
    void close(bool parens) { if (parens) out += ')'; }
};

// ------------------------------------------------ atoms

// An identifier's text; an operator symbol goes in parentheses where asked, as in source.
void CorePrinter::text(Text t, bool operatorParens) {
    if (inventedText(t)) {
        auto found = invented.find(t);
        bool dict = t < 0;
        // A name seen before keeps its number. A new one takes the next number of its own
        // sequence, so the first variable is v$1 and the first dictionary, whose text is negative,
        // is d$1.
        int k = found != invented.end() ? found->second : (invented[t] = dict ? ++nextDict : ++nextVar);
        out += dict ? "d$" : "v$";
        out += std::to_string(k);
        return;
    }
    const char* s = textToStr(t);
    // isalpha is undefined for negative values, which a plain char above 127 may have, so the
    // character is made unsigned first.
    unsigned char c0 = static_cast<unsigned char>(s[0]);
    // Names that begin with '[' or '(' stay bare, and so does an empty text, whose first character
    // is 0.
    bool symbol = c0 != 0 && !std::isalpha(c0) && c0 != '_' && c0 != '[' && c0 != '(';
    if (symbol && operatorParens) out += '(';
    out += s;
    if (symbol && operatorParens) out += ')';
}

void CorePrinter::character(int c) {
    out += '\'';
    switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        default:
            if (c >= 32 && c < 127) out += static_cast<char>(c);
            else out += "\\" + std::to_string(c);
    }
    out += '\'';
}

// An Integer's decimal digits (least significant big digit first in the list), then "I".
void CorePrinter::integer(Cell n) {
    if (n == SPEC_BIG_ZERO) {
        out += "0I";
        return;
    }
    std::string digits;
    for (Cell ds = snd(n); isPair(ds); ds = snd(ds)) {
        // List elements are stored shifted by MIN_SMALL_INT, so the shift is taken off first.
        int d = fst(ds) - MIN_SMALL_INT;
        // Every big digit gives its full count of decimal digits, which keeps inner zeros. If
        // bigBaseDigits were 4, the list 5, 12 would build "0005", then "00120005", which is cut
        // to "120005" below.
        for (int i = 0; i < model::bigBaseDigits; i++, d /= 10) digits.insert(digits.begin(), char('0' + d % 10));
    }
    size_t nonZero = digits.find_first_not_of('0');
    // A list of zeros or an empty list leaves no nonzero digit and prints as 0.
    digits = nonZero == std::string::npos ? "0" : digits.substr(nonZero);
    // The sign is added after the leading zeros are cut; a '-' in front would stop the search at
    // once and keep them.
    if (fst(n) == TAG_BIG_NEGATIVE) digits.insert(digits.begin(), '-');
    out += digits + "I";
}

// ------------------------------------------------ lists and bindings

void CorePrinter::cells(List xs, const char* separator, int level) {
    // The loop ends at the first cell that is no pair, so an empty list prints nothing.
    for (List l = xs; isPair(l); l = snd(l)) {
        if (l != xs) out += separator;
        term(fst(l), level);
    }
}

// An alternative (parameters, right-hand side) as "[p1, p2] = r".
void CorePrinter::alternative(Cell alt) {
    out += '[';
    cells(fst(alt), ", ", TOP);
    out += "] = ";
    term(snd(alt), TOP);
}

// Variable bindings (var, alternatives): every alternative repeats the variable.
void CorePrinter::bindings(List bs) {
    out += "{ ";
    for (List l = bs; isPair(l); l = snd(l)) {
        for (List alts = snd(fst(l)); isPair(alts); alts = snd(alts)) {
            // Only the first alternative of the first binding has no separator before it. A
            // function f with two alternatives prints as "{ f [x] = a; f [y] = b }".
            if (l != bs || alts != snd(fst(l))) out += "; ";
            term(fst(fst(l)), FUN);
            out += ' ';
            alternative(fst(alts));
        }
    }
    out += " }";
}

// A function entry before its compilation (var, (arity, alternatives)) or after it
// (var, (free offsets, (free local functions, body))).
void CorePrinter::entry(Cell e) {
    term(fst(e), FUN);
    Cell rest = snd(e);
    // A small integer in this place is the arity and marks an entry not yet compiled; otherwise
    // the place holds the list of free offsets.
    if (isSmallInt(fst(rest))) {
        out += "/" + std::to_string(intOf(fst(rest))) + " { ";
        for (List alts = snd(rest); isPair(alts); alts = snd(alts)) {
            if (alts != snd(rest)) out += "; ";
            alternative(fst(alts));
        }
        out += " }";
        return;
    }
    out += " free [";
    cells(fst(rest), ", ", TOP);
    out += "] fns [";
    for (List fs = fst(snd(rest)); isPair(fs); fs = snd(fs)) {
        if (fs != fst(snd(rest))) out += ", ";
        // An element is either a variable or a pair that starts with one. A variable is itself a
        // pair of tag and text, so isVar must be asked before the pair is taken apart.
        term(isPair(fst(fs)) && !isVar(fst(fs)) ? fst(fst(fs)) : fst(fs), FUN);
    }
    out += "] = ";
    term(snd(snd(rest)), TOP);
}

// Whether a let's bindings are the translated list of (var, alternatives), rather than the
// compiled (values, function entries): its first element is then a binding whose alternatives
// are (parameter list, right-hand side) pairs.
static bool translatedBindings(Cell bs) {
    // Each isPair test comes before the fst it protects, so an unexpected shape gives false and no
    // invalid access.
    if (!isPair(bs) || !isPair(fst(bs)) || !isVar(fst(fst(bs)))) return false;
    Cell alts = snd(fst(bs));
    if (!isPair(alts) || !isPair(fst(alts))) return false;
    Cell params = fst(fst(alts));
    // A tagged cell is a pair as well, so a list of parameters is recognised by a first element
    // that is not a tag. An empty list is accepted for a binding without parameters.
    return params == NIL || (isPair(params) && !isTag(fst(params)) && (snd(params) == NIL || isPair(snd(params))));
}

void CorePrinter::let(Cell e, int level) {
    // The body of a let runs as far right as it can, so anywhere but at the top the whole let
    // needs parentheses.
    open(level > TOP);
    out += "let ";
    Cell bs = fst(snd(e));
    if (translatedBindings(bs)) {
        bindings(bs);
    } else {
        out += "{ vals [";
        cells(fst(bs), "; ", TOP);
        out += "] fns [";
        for (List l = snd(bs); isPair(l); l = snd(l)) {
            if (l != snd(bs)) out += "; ";
            entry(fst(l));
        }
        out += "] }";
    }
    out += " in ";
    term(snd(snd(e)), TOP);
    close(level > TOP);
}

// ------------------------------------------------ terms

void CorePrinter::application(Cell e, int level) {
    // Application groups to the left, so only one that is itself an argument is enclosed, as in f
    // (g x).
    open(level == ARG);
    // Walk the spine: the arguments come out last first, so collect them (no recursion on
    // the function side, which may be long).
    std::vector<Cell> args;
    Cell h = e;
    // For f a b the spine is ((f a) b): the loop collects b, then a, and leaves f in h. The output
    // loop therefore runs backwards.
    for (; whatIs(h) == WHAT_APPLICATION; h = fst(h)) args.push_back(snd(h));
    term(h, FUN);
    for (auto a = args.rbegin(); a != args.rend(); ++a) {
        out += ' ';
        term(*a, ARG);
    }
    close(level == ARG);
}

// Appends e to out. Forms that enclose themselves in brackets or braces ignore the level, forms
// open at the right end take parentheses at any level above TOP, and applications, field forms and
// negative numbers only as arguments.
void CorePrinter::term(Cell e, int level) {
    // Nested terms recurse here, so the native stack is checked before each descent.
    checkNativeStack();
    bool compound = level > TOP;
    switch (whatIs(e)) {
        case NIL: out += "<nil>"; break;
        case SPEC_WILDCARD: out += '_'; break;
        case SPEC_BIG_ZERO: integer(e); break;
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE: integer(e); break;
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR:
        case TAG_CONID:
        case TAG_CONOP: text(snd(e), true); break;
        case WHAT_NAME: text(name(e).text, true); break;
        // A tuple constructor shows one comma fewer than its size: size 3 gives "(,,)".
        case WHAT_TUPLE: out += "(" + std::string(tupleOf(e) - 1, ',') + ")"; break;
        case WHAT_OFFSET: out += "o" + std::to_string(offsetOf(e)); break;
        case WHAT_CHAR: character(charOf(e)); break;
        case WHAT_EXT: out += '#'; text(extText(e), false); break;
        case TAG_INT: {
            Int n = intOf(e);
            // A negative argument is enclosed so that f (-1) can't be read as a subtraction.
            open(n < 0 && level == ARG);
            out += std::to_string(n);
            close(n < 0 && level == ARG);
            break;
        }
        case TAG_FLOAT: {
            double x = floatOf(e);
            open(x < 0 && level == ARG);
            out += floatToString(x);
            close(x < 0 && level == ARG);
            break;
        }
        case TAG_STRING: out += '"'; out += textToStr(snd(e)); out += '"'; break;
        // The second half is the number itself and not a cell, so it is cast and not passed to
        // term.
        case TAG_ADDPAT: out += "(+" + std::to_string(static_cast<Int>(snd(e))) + ")"; break;
        case TAG_AS_PATTERN:
            term(fst(snd(e)), ARG);
            out += '@';
            term(snd(snd(e)), ARG);
            break;
        case TAG_LAZY_PATTERN: out += '~'; term(snd(e), ARG); break;
        case TAG_FIELD_CONSTRUCTION:
        case TAG_FIELD_UPDATE: {
            bool construction = fst(e) == TAG_FIELD_CONSTRUCTION;
            open(level == ARG);
            term(fst(snd(e)), FUN);
            out += " {";
            // An update holds one more element between its expression and its fields than a
            // construction does, hence the extra step.
            List fs = construction ? snd(snd(e)) : snd(snd(snd(e)));
            for (List l = fs; isPair(l); l = snd(l)) {
                out += l == fs ? "" : ",";
                out += ' ';
                term(fst(fst(l)), FUN);
                out += " = ";
                term(snd(fst(l)), TOP);
            }
            out += " }";
            close(level == ARG);
            break;
        }
        case TAG_LET: let(e, level); break;
        case TAG_IF:
            open(compound);
            out += "if ";
            term(fst(snd(e)), TOP);
            out += " then ";
            term(fst(snd(snd(e))), TOP);
            out += " else ";
            term(snd(snd(snd(e))), TOP);
            close(compound);
            break;
        case TAG_GUARDED:
            out += "guarded { ";
            for (List l = snd(e); isPair(l); l = snd(l)) {
                Cell g = fst(l);
                // Removing the line number makes a guard print the same before and after
                // translation.
                if (isSmallInt(fst(g)) && isPair(snd(g))) g = snd(g);   // (line, (guard, e)) before translation
                if (l != snd(e)) out += "; ";
                term(fst(g), TOP);
                out += " -> ";
                term(snd(g), TOP);
            }
            out += " }";
            break;
        case TAG_CASE:
            open(compound);
            out += "case ";
            term(fst(snd(e)), TOP);
            out += " of { ";
            for (List l = snd(snd(e)); isPair(l); l = snd(l)) {
                if (l != snd(snd(e))) out += "; ";
                term(fst(fst(l)), TOP);
                out += " -> ";
                term(snd(fst(l)), TOP);
            }
            out += " }";
            close(compound);
            break;
        case TAG_NUMERIC_CASE:
        case TAG_RECORD_CASE:
            open(compound);
            // Both forms are nested alike, (a, (b, c)), and differ only in the printed keyword.
            out += fst(e) == TAG_NUMERIC_CASE ? "ncase " : "rcase ";
            term(fst(snd(e)), ARG);
            out += ' ';
            term(fst(snd(snd(e))), ARG);
            out += " -> ";
            term(snd(snd(snd(e))), TOP);
            close(compound);
            break;
        case TAG_FATBAR:
            out += "fatbar { ";
            term(fst(snd(e)), TOP);
            out += "; ";
            term(snd(snd(e)), TOP);
            out += " }";
            break;
        case TAG_LAMBDA:
            open(compound);
            out += '\\';
            // A lambda holds a single alternative, so it prints as "\[x] = e".
            alternative(snd(e));
            close(compound);
            break;
        case TAG_LIST:
            out += '[';
            cells(snd(e), ", ", TOP);
            out += ']';
            break;
        case WHAT_APPLICATION: application(e, level); break;
        // An unexpected kind prints its number, so it shows up in the compared text and the print
        // goes on.
        default: out += "<?" + std::to_string(whatIs(e)) + ">";
    }
}

}   // namespace

// ------------------------------------------------ entry points

std::string coreForm(Cell e) {
    CorePrinter p;
    p.term(e, TOP);
    return p.out;
}

// All bindings go through one printer, so an invented name shared by two of them has the same
// number in both.
std::string coreBindings(List bindings) {
    CorePrinter p;
    p.bindings(bindings);
    return p.out;
}
