// The fixture of the type-declaration, kind and signature tests: reads a script and runs the static checks of its types.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "frontend/analysis.h"
#include "frontend/bindings.h"
#include "frontend/classes.h"
#include "frontend/defaultPrim.h"
#include "frontend/depends.h"
#include "frontend/kinds.h"
#include "frontend/typeDecls.h"
#include "frontend/typeExprs.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "tests/unit/typeSupport.h"
#include "toplevel/broadcast.h"
#include "toplevel/options.h"
#include "typecheck/groups.h"
#include "typecheck/subst.h"
#include "typecheck/wellKnown.h"

class DeclTest : public TypeTest {
protected:
    void SetUp() override {
        TypeTest::SetUp();
        staticAnalysis(CTRL_RESET);
        kindExpert = 0;
    }
    void TearDown() override {
        kindExpert = 0;
        staticAnalysis(CTRL_RESET);
        emptySubstitution();
        TypeTest::TearDown();
    }

    // Starts over for the next case of a table: what the last script entered is dropped,
    // and the classes are made again.
    void again() {
        input(CTRL_RESET);
        staticAnalysis(CTRL_RESET);
        emptySubstitution();
        tyconDefns = typeInDefns = selDefns = NIL;
        dropModulesFrom(mark);
        mark = startNewModule();
        classEval = makeClass("Eval");
        classC = makeClass("C");
    }

    // ------------------------------------------------ the driver's steps

    // Reads script and runs the static-analysis driver's steps for its type, class and
    // instance declarations: each type declaration checked, the synonyms expanded, the class
    // heads, kinds inferred group by group, the classes' members and levels, the instances in
    // source order, then the Eval instances and the strict fields. groups names the kind
    // groups, dependencies first, as "T U; V" (type constructors or classes); without it
    // every type is a group of its own in source order, then every class.
    void declare(const std::string& script, const std::string& groups = "") {
        ConsGCScope scanning(1);
        parseText(script);
        for (Cell ts = tyconDefns; ts != NIL; ts = snd(ts)) checkTyconDefn(fst(ts));
        checkSynonyms(tyconDefns);
        for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) checkClassHead(fst(cs));
        for (const std::vector<Cell>& group : groupsOf(groups)) {
            Cell g = NIL;
            for (auto t = group.rbegin(); t != group.rend(); ++t) g = cons(*t, g);
            inferGroupKinds(g);
        }
        for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) checkClassMembers(fst(cs));
        for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) classLevel(fst(cs));
        instDefns = revOnto(instDefns, NIL);
        for (Cell is = instDefns; is != NIL; is = snd(is)) checkInstDefn(fst(is));
        checkDataTypes(tyconDefns);
        tyconDefns = NIL;
    }
    std::string declError(const std::string& script, const std::string& groups = "") {
        return reported([&] { declare(script, groups); });
    }

    // Reads script and runs the driver's steps up to its bindings: the type declarations as
    // declare does, each primitive declaration (newest first), the default check, and the
    // value declarations turned into bindings, which valDefns then holds.
    void bind(const std::string& script) {
        declare(script);
        ConsGCScope scanning(1);
        for (Cell ps = primDefns; ps != NIL; ps = snd(ps)) checkPrimDefn(fst(ps));
        primDefns = NIL;
        checkDefaultDefns();
        valDefns = declsToBindings(valDefns);
    }
    std::string bindError(const std::string& script) {
        return reported([&] { bind(script); });
    }
    // What the dependency analysis does with the argument patterns of every alternative of
    // the variable bindings in valDefns: each list checked in one scope of its own, in a frame
    // of scoped type variables that wraps the list when an annotation scoped any.
    void bindArguments() {
        ConsGCScope scanning(1);
        for (Cell bs = valDefns; bs != NIL; bs = snd(bs)) {
            if (!isVar(fst(fst(bs)))) continue;
            for (Cell as = snd(snd(fst(bs))); as != NIL; as = snd(as)) {
                scopeVars = cons(NIL, NIL);
                enterScopedTyvars();
                bindPats(rhsLine(snd(fst(as))), fst(fst(as)));
                fst(fst(as)) = leaveScopedTyvars(fst(fst(as)));
            }
        }
        scopeVars = NIL;
    }
    std::string bindings(const std::string& script) {
        return orError([&] {
            bind(script);
            bindArguments();
            return dumpList(valDefns, bindingText);
        });
    }

    // A binding written out: "f :: type = args rhs | args rhs" for a variable binding,
    // "[x, y] :: [type, NIL] = pattern rhs" for a pattern binding; the types only when given.
    static std::string bindingText(Cell b) {
        if (isVar(fst(b))) {
            std::string out = dump(fst(b)) + declaredText(fst(snd(b))) + " =";
            for (Cell as = snd(snd(b)); as != NIL; as = snd(as))
                out += (as == snd(snd(b)) ? " " : " | ") + argsText(fst(fst(as))) + " " + dumpRhs(snd(fst(as)));
            return out;
        }
        std::string types;
        if (fst(snd(b)) != NIL) types = " :: " + dumpList(fst(snd(b)), [](Cell t) { return t == NIL ? std::string("NIL") : printed(printType, t); });
        Cell definition = snd(snd(b));
        return dumpList(fst(b), dump) + types + " = " + dump(fst(definition)) + " " + dumpRhs(snd(definition));
    }
    static std::string declaredText(Type t) { return t == NIL ? "" : " :: " + printed(printType, t); }
    // An argument list, "scoped [a] " in front when its annotations scoped type variables.
    static std::string argsText(Cell args) {
        if (!isTagged(args, TAG_BOUNDTYVARS)) return dumpList(args, dump);
        return "scoped " + dumpList(fst(snd(args)), [](Cell e) { return dump(fst(e)); }) + " " +
               dumpList(snd(snd(args)), dump);
    }

    // The resolved scheme of the script's last type signature, its layers and its type.
    std::string sig(const std::string& script, Cell entity = NIL) {
        return orError([&] {
            declare(script);
            ConsGCScope scanning(1);
            Cell s = snd(fst(valDefns));   // (line, (variables, type))
            Type t = checkSigType(intOf(fst(s)), "type declaration", entity, snd(snd(s)));
            return layers(t) + printed(printType, t);
        });
    }

    // Reads script, checks its type declarations as declare does, and runs the driver's last
    // steps on its value declarations: they become bindings, then binding groups; the
    // classes' defaults and the instances' members are analysed in the same scope.
    void analyse(const std::string& script) {
        declare(script);
        ConsGCScope scanning(1);
        valDefns = declsToBindings(valDefns);
        dependencyPhase();
    }
    std::string analyseError(const std::string& script) {
        return reported([&] { analyse(script); });
    }

    // Parses line as an expression at the prompt and analyses it as the driver does, in an
    // empty local scope at line 0.
    void analyseExp(const std::string& line) {
        ConsGCScope scanning(1);
        parseLine(line);
        clearScopes();
        enterBindings(NIL);
        inputExpr = depExpr(0, inputExpr);
        leaveBindings();
    }

    // An error report at a line of the test's script.
    static std::string errorAt(int line, const std::string& message) {
        return "ERROR \"t.hs\" (line " + std::to_string(line) + "): " + message + "\n";
    }

    // ------------------------------------------------ results

    static Tycon tc(const char* s) { return findTycon(findText(s)); }
    static Name nm(const char* s) { return findName(findText(s)); }

    static std::string printed(void (*print)(FILE*, Cell), Cell x) { return printedWith(print, x); }
    // A list of names as their texts.
    static std::string namesOf(List ns) {
        std::string out = "[";
        for (; ns != NIL; ns = snd(ns)) {
            if (out.size() > 1) out += ", ";
            out += textToStr(name(fst(ns)).text);
        }
        return out + "]";
    }
    static std::string kindOf(const char* t) { return printed(printKind, tycon(tc(t)).kind); }
    static std::string typeOf(const char* n) { return layers(name(nm(n)).type) + printed(printType, name(nm(n)).type); }

    // The markers around a type, outermost first, as "forall [*, *] / => / exists 1 / rank2 2 / ".
    static std::string layers(Cell t) {
        std::string out;
        for (;; t = snd(snd(t))) {
            if (isTagged(t, TAG_FORALL)) out += "forall " + kindsList(fst(snd(t)));
            else if (isTagged(t, TAG_QUALIFIED_TYPE)) out += "=>";
            else if (isTagged(t, TAG_EXISTENTIAL)) out += "exists " + std::to_string(intOf(fst(snd(t))));
            else if (isTagged(t, TAG_RANK2)) out += "rank2 " + std::to_string(intOf(fst(snd(t))));
            else return out;
            out += " / ";
        }
    }
    // A kinds list: its kinds, and whether it is still open (NIL) or reads as a kind (ends in *).
    static std::string kindsList(Cell ks) {
        std::string out = "[";
        for (; isPair(ks); ks = snd(ks)) {
            if (out.size() > 1) out += ", ";
            out += fst(ks) == NIL ? "NIL" : printed(printKind, fst(ks));
        }
        return out + (ks == SPEC_STAR ? "]" : ks == NIL ? " open]" : " ?]");
    }

    // The context of the Eval instance of type t, or "none" when it has no instance.
    static std::string evalContext(const char* t) {
        for (Cell is = cclass(classEval).instances; is != NIL; is = snd(is)) {
            Cell head = inst(fst(is)).head;   // Eval (t a ..)
            if (getHead(snd(head)) == tc(t)) return printed(printContext, inst(fst(is)).specifics);
        }
        return "none";
    }

private:
    static std::vector<std::vector<Cell>> groupsOf(const std::string& groups) {
        std::vector<std::vector<Cell>> result;
        if (groups.empty()) {
            std::vector<Cell> all;
            for (Cell ts = tyconDefns; ts != NIL; ts = snd(ts)) all.insert(all.begin(), fst(ts));
            std::vector<Cell> classes;
            for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) classes.insert(classes.begin(), fst(cs));
            all.insert(all.end(), classes.begin(), classes.end());
            for (Cell t : all) result.push_back({t});
            return result;
        }
        result.emplace_back();
        std::string word;
        for (std::size_t i = 0; i <= groups.size(); i++) {
            char c = i < groups.size() ? groups[i] : ';';
            if (c == ' ' || c == ';') {
                if (!word.empty()) {
                    Cell x = tc(word.c_str());
                    result.back().push_back(x != 0 ? x : findClass(findText(word.c_str())));
                }
                word.clear();
                if (c == ';') result.emplace_back();
            } else {
                word += c;
            }
        }
        result.pop_back();
        return result;
    }
};
