// The fixture of the type-declaration, kind and signature tests: reads a script and runs the static checks of its types.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "frontend/classes.h"
#include "frontend/kinds.h"
#include "frontend/typeDecls.h"
#include "frontend/typeExprs.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "tests/unit/typeSupport.h"
#include "toplevel/broadcast.h"
#include "toplevel/options.h"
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

    // An error report at a line of the test's script.
    static std::string errorAt(int line, const std::string& message) {
        return "ERROR \"t.hs\" (line " + std::to_string(line) + "): " + message + "\n";
    }

    // ------------------------------------------------ results

    static Tycon tc(const char* s) { return findTycon(findText(s)); }
    static Name nm(const char* s) { return findName(findText(s)); }

    static std::string printed(void (*print)(FILE*, Cell), Cell x) {
        StrInx = 0;
        print(stdstr, x);
        std::string s(stdstrbuff, StrInx);
        StrInx = 0;
        return s;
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
