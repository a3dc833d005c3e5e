// The fixture of the grammar and parse-tree tests: parses typed lines and scripts and writes the trees out.
#pragma once

#include <string>

#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"
#include "runtime/printer.h"
#include "tests/unit/inputSupport.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

// Turns source text into a parse tree and the tree into a compact string, so that a test can
// compare a whole parse as text. Input is typed or opened as a script, parseInput leaves its
// results in globals such as inputExpr, valDefns and tyconDefns, and the dump functions write
// those out, calling one another recursively. A parse that ends in an error can come back as its
// report instead of a tree. The parser's state is global, so SetUp resets it and declares fixities
// before a test runs, and TearDown puts the flags back and drops the loaded scripts.
class ParseTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        input(CTRL_RESET);
        checkParseMirror = true;
        chaseImports = 0;   // imports are parsed, not chased, unless a test asks for it
        // The fixities of the usual operators (the prelude's, which is not read here).
        const struct {
            const char* op;
            int fixity;
        } fixities[] = {
            {"+", ASSOC_LEFT | 6},  {"-", ASSOC_LEFT | 6},   {"*", ASSOC_LEFT | 7},  {"^", ASSOC_RIGHT | 8},
            {"==", ASSOC_NONE | 4}, {"++", ASSOC_RIGHT | 5}, {":", ASSOC_RIGHT | 5}, {"$", ASSOC_RIGHT | 0},
            {".", ASSOC_RIGHT | 9}, {"+++", ASSOC_RIGHT | 6}, {"<^>", ASSOC_NONE | 6},
        };
        // A fixity is one int, associativity | precedence, so ASSOC_LEFT | 6 is infixl 6. Without
        // these entries the operators would count as undeclared, non-associative at 9, and a chain
        // such as a + b * c would be ambiguous.
        for (const auto& f : fixities) addSyntax(0, findText(f.op), f.fixity);
    }
    void TearDown() override {
        // The flags are globals that outlive the fixture object, so they are set back here, or the
        // next test would inherit them. The base class is torn down last, the reverse of SetUp.
        checkParseMirror = false;
        chaseImports = 1;
        dropScriptsFrom(1);
        input(CTRL_RESET);
        InputTest::TearDown();
    }

    // ------------------------------------------------ parsing

    // Parses a typed line as an expression; the tree is inputExpr.
    Cell parseLine(const std::string& line) {
        typeLine(line + "\n");
        Cell result = parseInput(TK_EXPR);
        // sp is the index of the top entry, so -1 means an empty stack: by the time parseInput
        // returns, the entry of the result has been taken off as well.
        EXPECT_EQ(sp, -1) << "the parse leaves exactly one entry";
        return result;
    }
    // The parse and the dump both run inside orError, so a line that fails to parse yields its
    // report as the string, and the test's comparison shows that message.
    std::string expr(const std::string& line) {
        return orError([&] {
            parseLine(line);
            return dump(inputExpr);
        });
    }

    // Parses a script; its value declarations are valDefns.
    Cell parseText(const std::string& text) {
        openScript("t.hs", text);
        Cell result = parseInput(TK_SCRIPT);
        EXPECT_EQ(sp, -1) << "the parse leaves exactly one entry";
        return result;
    }
    // Dumps the value declarations only, so a script of nothing but type or class declarations
    // gives "[]"; those are read with tycons and dumpHeaded.
    std::string script(const std::string& text) {
        return orError([&] {
            parseText(text);
            return dumpList(valDefns, dumpDecl);
        });
    }

    // What f returns, or the error report that ended it.
    template <typename F>
    static std::string orError(F&& f) {
        consoleText();
        try {
            // Only a RecoveryJump is turned into text; another exception passes through to the
            // test framework.
            return f();
        } catch (const RecoveryJump&) {
            std::string shown = consoleText();
            // Whatever the console shows before the word ERROR is cut off. If the word is missing,
            // the whole output is returned, so the failure still leaves something to read.
            std::size_t at = shown.find("ERROR");
            return at == std::string::npos ? shown : shown.substr(at);
        }
    }

    std::string lineError(const std::string& line) {
        typeLine(line + "\n");
        return reported([] { parseInput(TK_EXPR); });
    }
    std::string scriptError(const std::string& text) {
        return reported([&] { parseText(text); });
    }

    // ------------------------------------------------ writing trees out
    // Applications print as (f x y), names of the tables with a leading %, record labels
    // with #, and each tagged node in a form of its own; lines are left out.

    static std::string text(Cell varOrCon) { return textToStr(static_cast<Text>(snd(varOrCon))); }

    static std::string dumpList(Cell xs, std::string (*each)(Cell)) {
        std::string out = "[";
        for (Cell l = xs; l != NIL; l = snd(l)) {
            // The separator depends on the cell's identity, not on its contents: only the first
            // list cell equals xs, so repeated elements still get their commas.
            if (l != xs) out += ", ";
            out += each(fst(l));
        }
        return out + "]";
    }
    static std::string dumpSpine(Cell e) {
        std::string args;
        // Curried application nests to the left, so the walk meets the last argument first and
        // puts each one in front of those already written. For ((+ a) b) args grows from " b" to "
        // a b", and the head then gives "(+ a b)".
        while (whatIs(e) == WHAT_APPLICATION) {
            args = " " + dump(snd(e)) + args;
            e = fst(e);
        }
        return "(" + dump(e) + args + ")";
    }
    static std::string dumpRhs(Cell r) {
        // A where block is a pair of declarations and an inner right-hand side, which may be
        // guarded, hence the recursion.
        if (isTagged(r, TAG_LET)) return "(where " + dumpList(fst(snd(r)), dumpDecl) + " " + dumpRhs(snd(snd(r))) + ")";
        if (isTagged(r, TAG_GUARDED)) {
            std::string out = "(|";
            // Each alternative is (line, (guard, body)); the line is skipped. An unguarded
            // right-hand side is just (line, expression).
            for (Cell gs = snd(r); gs != NIL; gs = snd(gs))
                out += " (" + dump(fst(snd(fst(gs)))) + " = " + dump(snd(snd(fst(gs)))) + ")";
            return out + ")";
        }
        return "(= " + dump(snd(r)) + ")";
    }
    static std::string dumpDecl(Cell d) {
        // The signature has to be recognised first, since it keeps its names and type behind a
        // line number, while a binding is simply (left side, right-hand side).
        if (isTagged(d, SPEC_TYPE_SIGNATURE))
            return "(:: " + dumpList(fst(snd(snd(d))), dump) + " " + dump(snd(snd(snd(d)))) + ")";
        return "(" + dump(fst(d)) + " " + dumpRhs(snd(d)) + ")";
    }
    static std::string dumpAlt(Cell a) { return "(" + dump(fst(a)) + " -> " + dumpRhs(snd(a)) + ")"; }
    static std::string dumpStmt(Cell s) {
        switch (whatIs(s)) {
            case TAG_GENERATOR: return "(<- " + dump(fst(snd(s))) + " " + dump(snd(snd(s))) + ")";
            case TAG_LET_QUALIFIER: return "(let " + dumpList(snd(s), dumpDecl) + ")";
            case TAG_GUARD_QUALIFIER: return "(guard " + dump(snd(s)) + ")";
            case TAG_DO_EXPRESSION: return "(exp " + dump(snd(s)) + ")";
            default: return "?stmt";
        }
    }
    static std::string dumpBind(Cell b) {
        // A field with a value is a pair and prints as x=1; a field standing alone prints as
        // itself.
        if (whatIs(b) == WHAT_APPLICATION) return dump(fst(b)) + "=" + dump(snd(b));
        return dump(b);
    }
    static std::string dumpField(Cell f) { return "(" + dumpList(fst(f), dump) + " :: " + dump(snd(f)) + ")"; }

    // A test may write some forms its own way (trees after static analysis, say): a non-empty
    // result of the hook stands for dump's own.
    static inline std::string (*dumpHook)(Cell) = nullptr;

    static std::string dump(Cell e) {
        if (e == NIL) return "NIL";
        // NIL is dealt with before the hook, which therefore never receives it. As subtrees are
        // printed through dump too, the hook is also offered the nodes inside a form that it left
        // alone by returning "". The pointer is static and stays set until it is assigned again.
        if (dumpHook != nullptr) {
            std::string own = dumpHook(e);
            if (!own.empty()) return own;
        }
        switch (whatIs(e)) {
            case TAG_INT: return std::to_string(intOf(e));
            case WHAT_CHAR: return std::string("'") + static_cast<char>(charOf(e)) + "'";
            // A constructor of n components has n - 1 commas, so a triple prints as (,,).
            case WHAT_TUPLE: return "(" + std::string(static_cast<std::size_t>(tupleOf(e) - 1), ',') + ")";
            case WHAT_NAME: return std::string("%") + textToStr(name(e).text);
            case WHAT_TYCON: return std::string("%") + textToStr(tycon(e).text);
            case WHAT_EXT: return std::string("#") + textToStr(extText(e));
            case SPEC_WILDCARD: return "_";
            case TAG_VARID: case TAG_VAROP: case TAG_CONID: case TAG_CONOP: return text(e);
            case TAG_STRING: return "\"" + text(e) + "\"";
            case TAG_FLOAT: return std::string(floatToString(floatOf(e)));
            case TAG_LET: return "(let " + dumpList(fst(snd(e)), dumpDecl) + " " + dump(snd(snd(e))) + ")";
            case TAG_IF:
                return "(if " + dump(fst(snd(e))) + " " + dump(fst(snd(snd(e)))) + " " + dump(snd(snd(snd(e)))) + ")";
            // The body is held as (line, expression), hence one snd more than in a let.
            case TAG_LAMBDA: return "(\\ " + dumpList(fst(snd(e)), dump) + " " + dump(snd(snd(snd(e)))) + ")";
            case TAG_LIST: return dumpList(snd(e), dump);
            // The final expression is stored ahead of the statement list, so the two are swapped
            // to print in source order.
            case TAG_DO: return "(do " + dumpList(snd(snd(e)), dumpStmt) + " " + dump(fst(snd(e))) + ")";
            case TAG_COMPREHENSION: return "[" + dump(fst(snd(e))) + " | " + dumpList(snd(snd(e)), dumpStmt) + "]";
            case TAG_CASE: return "(case " + dump(fst(snd(e))) + " " + dumpList(snd(snd(e)), dumpAlt) + ")";
            case TAG_AS_PATTERN: return dump(fst(snd(e))) + "@" + dump(snd(snd(e)));
            case TAG_LAZY_PATTERN: return "~" + dump(snd(e));
            case TAG_TYPE_ANNOTATION: return "(:: " + dump(fst(snd(e))) + " " + dump(snd(snd(e))) + ")";
            case TAG_FIELD_CONSTRUCTION: return "(" + dump(fst(snd(e))) + " {" + dumpList(snd(snd(e)), dumpBind) + "})";
            case TAG_FIELD_UPDATE:
                return "(" + dump(fst(snd(e))) + " {" + dumpList(snd(snd(snd(e))), dumpBind) + "})";
            case TAG_LABEL_SELECTOR: return "(select " + dump(snd(e)) + ")";
            case TAG_STRICT: return "!" + dump(snd(e));
            case TAG_QUALIFIED_TYPE: return "(=> " + dumpList(fst(snd(e)), dump) + " " + dump(snd(snd(e))) + ")";
            case TAG_FORALL: return "(forall " + dumpList(fst(snd(e)), dump) + " " + dump(snd(snd(e))) + ")";
            case TAG_LABELLED_FIELDS: return "(" + dump(fst(snd(e))) + " {" + dumpList(snd(snd(e)), dumpField) + "})";
            case TAG_NEGATE: return "(NEGATE " + dump(snd(e)) + ")";
            // Here snd(e) is the number itself and not a cell, so it must not go through dump.
            case TAG_ADDPAT: return "(+" + std::to_string(snd(e)) + ")";   // applied to the n of (n+k)
            case TAG_OPERATOR_CHAIN: return "(CHAIN " + dump(snd(e)) + ")";
            case WHAT_APPLICATION: return dumpSpine(e);
            default: return "?" + std::to_string(whatIs(e));
        }
    }

    // The type declarations recorded while parsing (tyconDefns, last first), in source order.
    static std::string tycons() {
        std::string out;
        for (Cell l = tyconDefns; l != NIL; l = snd(l)) {
            Tycon t = fst(l);
            Cell d = tycon(t).defn;   // (lhs, rhs) until the declaration is checked
            // Indexed by the distance from TYCON_DATATYPE, so the order of the strings must follow
            // the order of the TYCON_ constants.
            static const char* const kinds[] = {"data", "newtype", "type", "restricted"};
            // Each declaration goes in front of the text so far, which undoes the last-first
            // order: B, then "A; B". The brackets around " " + dump(...) make a std::string first,
            // as two C strings cannot be added.
            out = kinds[tycon(t).what - TYCON_DATATYPE] + (" " + dump(fst(d))) + " = " + dumpTyconRhs(t, snd(d)) +
                  (out.empty() ? "" : "; ") + out;
        }
        return out;
    }
    static std::string dumpTyconRhs(Tycon t, Cell rhs) {
        if (tycon(t).what == TYCON_SYNONYM) return dump(rhs);
        if (tycon(t).what == TYCON_SYNONYM_RESTRICTED) {
            // The restrictions of a restricted synonym are kept apart from its definition, in
            // typeInDefns, as pairs of tycon and list. A synonym without an entry there prints "in
            // ?".
            for (Cell l = typeInDefns; l != NIL; l = snd(l))
                if (fst(fst(l)) == t) return dump(rhs) + " in " + dumpList(snd(fst(l)), dumpRestriction);
            return dump(rhs) + " in ?";
        }
        Cell constrs = fst(rhs);
        std::string context;
        // A context wraps the constructor list rather than the whole right-hand side, so it is
        // peeled off before the constructors are printed; the deriving list stays in snd(rhs).
        if (isTagged(constrs, TAG_QUALIFIED_TYPE)) {
            context = dumpList(fst(snd(constrs)), dump) + " => ";
            constrs = snd(snd(constrs));
        }
        return context + dumpList(constrs, dump) + " deriving " + dumpList(snd(rhs), dump);
    }
    static std::string dumpRestriction(Cell r) { return isTagged(r, SPEC_TYPE_SIGNATURE) ? dumpDecl(r) : dump(r); }
    // The classes or instances recorded by the parse (last first), as the parser handed them over.
    static std::string dumpHeaded(Cell l) {
        std::string out;
        for (; l != NIL; l = snd(l)) {
            Cell x = fst(l);
            // Classes and instances keep the same three parts under different field names, and
            // isClass picks the right table for each element.
            Cell context = isClass(x) ? cclass(x).supers : inst(x).specifics;
            Cell head = isClass(x) ? cclass(x).head : inst(x).head;
            Cell decls = isClass(x) ? cclass(x).members : inst(x).implements;
            out = dumpList(context, dump) + " => " + dump(head) + " where " + dumpList(decls, dumpDecl) +
                  (out.empty() ? "" : "; ") + out;
        }
        return out;
    }
};
