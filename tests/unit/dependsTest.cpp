// Tests of the dependency analysis: name resolution and scopes, binding groups, records, and the grouping of types and classes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/unit/declSupport.h"

namespace {

// Analysed trees are written out with every variable cell named by its text and, from the
// second distinct cell of the same text on, a number: in "f x = (let {x2 = 1} in x2)" the
// body's x is the let's binding occurrence, not the argument.
class Depends : public DeclTest {
protected:
    static inline const std::string types = "data Int\ndata Bool = False | True\n";

    void SetUp() override {
        DeclTest::SetUp();
        // From here on dump asks analysedForm first and writes a form itself only when the hook
        // returns an empty string. The hook is global, so TearDown clears it before the base
        // fixture is torn down.
        dumpHook = analysedForm;
    }
    void TearDown() override {
        dumpHook = nullptr;
        DeclTest::TearDown();
    }

    // ------------------------------------------------ writing analysed trees out

    static inline std::map<Cell, std::string> cellNames;
    // Counts the distinct cells met so far for each text, while cellNames remembers the name given
    // to each cell. Both are static because the dump hook is a plain function without an object to
    // keep them in.
    static inline std::map<std::string, int> textCount;

    // Has to run before each tree is written; otherwise the numbers would carry on from the last
    // tree and a first x could print as x2.
    static void startNaming() {
        cellNames.clear();
        textCount.clear();
    }
    static std::string varName(Cell v) {
        // The lookup goes by cell and not by text, so two occurrences print alike only when the
        // analysis made them one and the same cell. For two cells with text x, the first met
        // prints as x and the second as x2.
        auto found = cellNames.find(v);
        if (found != cellNames.end()) return found->second;
        std::string t = text(v);
        int n = ++textCount[t];
        std::string shown = n == 1 ? t : t + std::to_string(n);
        cellNames[v] = shown;
        return shown;
    }

    // Written out in tree order, left to right (the names are given as they are met).
    static std::string joined(List xs, std::string (*each)(Cell), const char* between) {
        std::string out;
        for (Cell l = xs; l != NIL; l = snd(l)) {
            if (l != xs) out += between;
            // Each element is appended in a statement of its own, in list order, because writing a
            // variable may give it its number.
            out += each(fst(l));
        }
        return out;
    }
    // A pattern list, wrapped or not: the scoped type variables come first, as "(scoped a) ".
    static std::string patterns(Cell ps) {
        std::string scoped;
        // A wrapped list is (TAG_BOUNDTYVARS, (frame, patterns)), and each frame entry starts with
        // its type variable. The prefix is built from the frame, then ps moves on to the bare
        // patterns, so that both shapes end in the same call of joined.
        if (isTagged(ps, TAG_BOUNDTYVARS)) {
            for (Cell f = fst(snd(ps)); f != NIL; f = snd(f)) scoped += " " + text(fst(fst(f)));
            scoped = "(scoped" + scoped + ") ";
            ps = snd(snd(ps));
        }
        return scoped + joined(ps, dumpArg, " ");
    }
    static std::string pattern(Cell p) {
        Cell one = cons(p, NIL);
        // The wrapper of a single pattern holds the pattern itself and not a list. It is rebuilt
        // around a list of one, so that patterns can write both kinds; (x :: c) in a generator
        // comes out as (scoped c) (:: x c).
        if (!isTagged(p, TAG_BOUNDTYVARS)) return patterns(one);
        Cell inner = cons(snd(snd(p)), NIL);
        Cell frame = pair(fst(snd(p)), inner);
        return patterns(pair(TAG_BOUNDTYVARS, frame));
    }
    static std::string rhs(Cell r) {
        if (isTagged(r, TAG_LET)) {
            // The body is written before the where groups, in its own statement: C++ does not fix
            // the order in which the operands of + are evaluated, and varName numbers cells as it
            // meets them. In one expression the numbers could change with the compiler. Other
            // writers here split their strings for the same reason.
            std::string inner = rhs(snd(snd(r)));
            return inner + " where " + groupsText(fst(snd(r)));
        }
        if (isTagged(r, TAG_GUARDED)) {
            std::string out;
            // Each guarded alternative is a pair whose second half is (guard, expression); the
            // first half is left out of the text.
            for (Cell gs = snd(r); gs != NIL; gs = snd(gs)) {
                out += (gs == snd(r) ? "| " : " | ") + top(fst(snd(fst(gs))));
                out += " = " + top(snd(snd(fst(gs))));
            }
            return out;
        }
        return "= " + top(snd(r));
    }
    // An argument pattern or a spine's part: an application in parentheses, as dump writes it.
    static std::string dumpArg(Cell e) { return dump(e); }
    // An expression at the top of a right-hand side: an application without parentheses.
    static std::string top(Cell e) {
        // Parentheses are removed just from an ordinary application, which dump writes as (g x)
        // and which becomes g x. An application headed by a record label keeps them, as in f = (#x
        // 1 %EmptyRec). The condition must stay in step with the forms that get outer parentheses,
        // as substr cuts the first and last character unseen.
        if (whatIs(e) != WHAT_APPLICATION || isExt(getHead(e))) return dump(e);
        std::string d = dump(e);
        return d.substr(1, d.size() - 2);
    }
    // A binding as its equations, "f x = e; f y = e2", or a pattern binding as "p = e".
    static std::string binding(Cell b) {
        // A pattern binding has a list of variables where a variable binding has its variable, and
        // its last part is (pattern, rhs) in place of a list of alternatives.
        if (!isVar(fst(b))) {
            std::string p = top(fst(snd(snd(b))));
            return p + " " + rhs(snd(snd(snd(b))));
        }
        std::string out;
        for (Cell as = snd(snd(b)); as != NIL; as = snd(as)) {
            if (as != snd(snd(b))) out += "; ";
            out += varName(fst(b));
            std::string ps = patterns(fst(fst(as)));
            // A binding without arguments yields an empty pattern text, and leaving out the space
            // then gives k = 1 with a single blank.
            out += (ps.empty() ? "" : " " + ps) + " ";
            out += rhs(snd(fst(as)));
        }
        return out;
    }
    static std::string group(Cell g) { return "{" + joined(g, binding, "; ") + "}"; }
    static std::string groupsText(List gs) { return joined(gs, group, " "); }

    static std::string statement(Cell s) {
        switch (whatIs(s)) {
            case TAG_GENERATOR: {
                // The pattern is written before the expression, so its variables are numbered
                // first, in the order they are read on the line.
                std::string p = pattern(fst(snd(s)));
                return p + " <- " + dump(snd(snd(s)));
            }
            case TAG_LET_QUALIFIER: return "let " + groupsText(snd(s));
            default: return dump(snd(s));
        }
    }

    // The forms that the analysis changes; empty for the others, which dump writes.
    static std::string analysedForm(Cell e) {
        switch (whatIs(e)) {
            case TAG_VARID:
            case TAG_VAROP: return varName(e);
            case TAG_LET: {
                // Here the groups come before the body, the reverse of a where in rhs, so the
                // binding occurrence takes its number first. In f x = let x = 1 in x the argument
                // is x, the bound variable x2, and the body prints x2 because it shares that cell.
                std::string bs = groupsText(fst(snd(e)));
                return "(let " + bs + " in " + top(snd(snd(e))) + ")";
            }
            case TAG_LAMBDA: {
                std::string ps = patterns(fst(snd(e)));
                // What follows the patterns is a right-hand side pair, so one more snd steps over
                // its first half to the expression.
                return "(\\" + ps + " -> " + top(snd(snd(snd(e)))) + ")";
            }
            case TAG_CASE: {
                std::string out = "(case " + top(fst(snd(e))) + " of";
                for (Cell as = snd(snd(e)); as != NIL; as = snd(as)) {
                    out += " {" + pattern(fst(fst(as)));
                    out += " " + rhs(snd(fst(as))) + "}";
                }
                return out + ")";
            }
            case TAG_COMPREHENSION: {
                // The head of a comprehension is written and numbered before the qualifiers that
                // bind its variables. For f x = [x | x <- x] the head prints x2, the generator's
                // pattern repeats x2, and its source is x, the argument.
                std::string first = top(fst(snd(e)));
                return "[" + first + " | " + joined(snd(snd(e)), statement, ", ") + "]";
            }
            case TAG_DO: {
                // The closing expression is stored in front of the statements but written after
                // them, so the statements have to be turned into text first.
                std::string ss = joined(snd(snd(e)), statement, "; ");
                return "(do " + ss + "; " + top(fst(snd(e))) + ")";
            }
            case WHAT_APPLICATION: {   // as dump writes a spine, but left to right
                std::vector<Cell> args;
                // Walking down the spine meets the last argument first: f a b collects b, then a,
                // and leaves e at the head f. The loop below runs backwards to write (f a b),
                // which also numbers the variables from left to right.
                for (; whatIs(e) == WHAT_APPLICATION; e = fst(e)) args.push_back(snd(e));
                std::string out = "(" + dump(e);
                for (auto a = args.rbegin(); a != args.rend(); ++a) out += " " + dump(*a);
                return out + ")";
            }
            case TAG_FIELD_UPDATE: {
                Cell u = snd(e);   // (expression, (constructors, fields))
                std::string updated = dump(fst(u));
                std::string fields = joined(snd(snd(u)), dumpBind, ", ");
                // The list at the end shows the constructors that the analysis found to have all
                // the updated fields, as [%A, %B] for an update of x alone.
                return "(" + updated + " {" + fields + "} " + dumpList(fst(snd(u)), dump) + ")";
            }
            default: return "";
        }
    }

    // ------------------------------------------------ results

    // The top-level groups, each binding by its equations.
    static std::string groups() {
        startNaming();
        return groupsText(valDefns);
    }
    // The groups by the names they bind: "[f g] [h]", a pattern binding as its variables.
    static std::string groupNames() {
        std::string out;
        for (Cell gs = valDefns; gs != NIL; gs = snd(gs))
            out += (gs == valDefns ? "[" : " [") + joined(fst(gs), bindingName, " ") + "]";
        return out;
    }
    static std::string bindingName(Cell b) {
        // Names come from text and not from varName, so looking up or listing bindings leaves the
        // numbering alone.
        if (isVar(fst(b))) return text(fst(b));
        return "(" + joined(fst(b), text, ",") + ")";
    }
    // The top-level binding of variable v.
    static Cell bindingOf(const char* v) {
        // This walk expects valDefns to be a list of groups, which it is only after analyse; bind
        // alone leaves a flat list of bindings. A pattern binding is found under its variables, as
        // in (a,b).
        for (Cell gs = valDefns; gs != NIL; gs = snd(gs))
            for (Cell bs = fst(gs); bs != NIL; bs = snd(bs))
                if (bindingName(fst(bs)) == v) return fst(bs);
        return NIL;
    }
    // A variable binding's type slot: "implicit [g, f]" or the declared type.
    static std::string typeSlot(const char* v) {
        Cell b = bindingOf(v);
        if (b == NIL || !isVar(fst(b))) return "no such binding";
        Cell t = fst(snd(b));
        // The implicit type carries a list of whole bindings, not of variables, hence bindingName
        // for each entry.
        if (isTagged(t, TAG_IMPLICIT_TYPE)) return "implicit " + dumpList(snd(t), [](Cell d) { return bindingName(d); });
        return printed(printType, t);
    }
    static std::string expression() {
        startNaming();
        return dump(inputExpr);
    }
};

// ------------------------------------------------ binding groups

TEST_F(Depends, BindingsAreGroupedDependenciesFirst) {
    // In the fourth case x needs y, the pattern binding of y and z needs w, and w needs x, so all
    // three form one group. In the second, b moves in front of a because a uses it.
    const struct {
        const char* script;
        const char* groups;
    } cases[] = {
        {"f x = g x\ng x = f x\nh = h\nk = 1", "[f g] [h] [k]"},
        {"a = b\nb = 1\nc = 2", "[b] [a] [c]"},
        {"f = g\ng = h\nh = f\nk = g", "[f g h] [k]"},
        {"x = y\n(y, z) = (1, w)\nw = x", "[x (y,z) w]"},
        {"f :: Int\nf = g\ng = 1", "[g] [f]"},
        {"p = q 1\nq x = x\nr = p", "[q] [p] [r]"},
    };
    for (const auto& c : cases) {
        analyse(types + c.script + "\n");
        EXPECT_EQ(groupNames(), c.groups) << c.script;
        again();
    }
}

TEST_F(Depends, BindingsWithoutSignaturesGetTheirDependencies) {
    // Both mutual and self recursion occur here: f and g call each other and g also calls itself,
    // so g is expected in its own dependency list, as is h.
    analyse(types + "f x = g x\ng x = f (g x)\nh = h\nk :: Int\nk = h\n(a, b) = (k, h)\nm = a\n");
    EXPECT_EQ(typeSlot("f"), "implicit [g]");
    EXPECT_EQ(typeSlot("g"), "implicit [f, g]") << "newest first, each once";
    EXPECT_EQ(typeSlot("h"), "implicit [h]");
    EXPECT_EQ(typeSlot("k"), "Int") << "a declared type stays";
    EXPECT_EQ(typeSlot("m"), "implicit [(a,b)]");
    EXPECT_EQ(fst(snd(bindingOf("(a,b)"))), NIL) << "a pattern binding gets no implicit type";
    EXPECT_EQ(groupNames(), "[f g] [h] [k] [(a,b)] [m]");
    // The slots of the analysis are gone: every binding has its final shape.
    EXPECT_EQ(groups(), "{f x = g x; g x2 = f (g x2)} {h = h} {k = h} {(,) a b = (,) k h} {m = a2}");
}

// ------------------------------------------------ scopes

TEST_F(Depends, NamesResolveToTheirInnermostBinding) {
    // A shared number shows which binding a use was resolved to, and a name with % is not a
    // variable cell but something like a constructor, type or predefined function. In the last
    // case x, x2 and x3 are three cells: a use of a variable bound by a pattern binding does not
    // share the cell in the pattern, unlike a use of an argument or of a variable in a case
    // pattern.
    const struct {
        const char* script;
        const char* analysed;
    } cases[] = {
        {"f x = let x = 1 in x", "{f x = (let {x2 = 1} in x2)}"},
        {"f = let y = 1 in \\y -> y", "{f = (let {y = 1} in (\\y2 -> y2))}"},
        {"f x = g where g = x", "{f x = g where {g = x}}"},
        {"f x = g where { g = h x; h y = y }", "{f x = g where {h y = y} {g = h x}}"},
        {"f x = [x | x <- x]", "{f x = [x2 | x2 <- x]}"},
        {"f xs = [(x, y) | x <- xs, let { y = x }, y]", "{f xs = [(,) x y | x <- xs, let {y = x}, y]}"},
        {"f m = do { x <- m; let { y = x }; m y }", "{f m = (do x <- m; let {y = x}; m y)}"},
        {"f x = case x of { (x, y) -> x; z | z -> f z }", "{f x = (case x of {((,) x2 y) = x2} {z | z = f z})}"},
        {"f = \\x -> \\x -> x", "{f = (\\x -> (\\x2 -> x2))}"},
        {"f (x :: a) = (x :: a)", "{f (scoped a) (:: x a) = (:: x a)}"},
        {"f = \\(x :: b) y -> y", "{f = (\\(scoped b) (:: x b) y -> y)}"},
        {"f = [x | (x :: c) <- []]", "{f = [x | (scoped c) (:: x c) <- %[]]}"},
        {"f = 1 :: Int", "{f = (:: 1 %Int)}"},
        {"f | True = negate 1\n  | False = 0", "{f | %True = %negate 1 | %False = 0}"},
        {"f = x where (x, y) = (1, x)", "{f = x where {(,) x2 y = (,) 1 x3}}"},
    };
    for (const auto& c : cases) {
        analyse(types + c.script + "\n");
        EXPECT_EQ(groups(), c.analysed) << c.script;
        again();
    }
}

TEST_F(Depends, LocalBindingsAreGroupedToo) {
    analyse(types + "f = a where { a = b; b = c; c = b; d = 1 }\n");
    EXPECT_EQ(groups(), "{f = a where {b = c; c = b} {a = b} {d = 1}}");
    Cell f = bindingOf("f");
    // A variable binding is (variable, (type, alternatives)) and an alternative is (arguments,
    // right-hand side), so this reaches the TAG_LET node that holds the where groups.
    Cell where = snd(fst(snd(snd(f))));   // f's only alternative's right-hand side
    Cell localGroups = fst(snd(where));
    // The groups are {b; c}, {a} and {d}, so the second group's first binding is a.
    Cell a = fst(fst(snd(localGroups)));
    Cell type = fst(snd(a));
    ASSERT_TRUE(isTagged(type, TAG_IMPLICIT_TYPE));
    EXPECT_EQ(dumpList(snd(type), bindingName), "[b]") << "a local binding's dependencies are bindings of its level";
}

TEST_F(Depends, PromptExpressionsAreAnalysedInAnEmptyScope) {
    // One declare serves all the lines: analyseExp replaces inputExpr and opens and closes its own
    // scope, so nothing has to be reset between cases.
    declare(types);
    const struct {
        const char* line;
        const char* analysed;
    } cases[] = {
        {"\\x -> x", "(\\x -> x)"},
        {"let { f x = g x; g y = f y } in f True", "(let {f x = g x; g y = f y} in f %True)"},
        {"[x | x <- [True], x]", "[x | x <- [%True], x]"},
        {"(True :: Bool)", "(:: %True %Bool)"},
        {"if True then negate else id", "(if %True %negate %id)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orError([&] {
                      analyseExp(c.line);
                      return expression();
                  }),
                  c.analysed)
            << c.line;
    }
}

TEST_F(Depends, PromptErrorsHaveNoLine) {
    EXPECT_EQ(reported([&] { analyseExp("\\x -> y"); }), errorLine("Undefined variable \"y\""));
    EXPECT_EQ(reported([&] { analyseExp("(a = 1, a = 2)"); }), errorLine("Repeated label \"a\" in record (a=1, a=2)\n"));
    EXPECT_EQ(reported([&] { analyseExp("let { f = g } in f"); }), errorLine("Undefined variable \"g\""));
}

TEST_F(Depends, ExpressionErrors) {
    // The second case shows that qualifiers take effect from left to right: y in the first
    // generator's source comes before the generator that binds it. The third shows that a let's g
    // is out of scope in the next declaration.
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"f = 1\ng x = h x", 4, "Undefined variable \"h\""},
        {"f x = [y | x <- [y], y <- [x]]", 3, "Undefined variable \"y\""},
        {"f = let { g = 1 } in g\nh = g", 4, "Undefined variable \"g\""},
        {"f x y = x@y", 3, "Illegal `@' in expression"},
        {"f x = ~x", 3, "Illegal `~' in expression"},
        {"f = _", 3, "Illegal `_' in expression"},
        {"f x | x = 1\n    | y = 0", 4, "Undefined variable \"y\""},
        {"f = Maybe", 3, "Undefined constructor function \"Maybe\""},
        {"f = (1 :: Maybe)", 3, "Undefined type constructor \"Maybe\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analyseError(types + c.script + "\n"), errorAt(c.line, c.message)) << c.script;
        again();
    }
}

TEST_F(Depends, FormsThatNoScriptWritesAreRefused) {
    ConsGCScope scanning(1);
    // depExpr is called directly on hand-made cells, so the empty local scope that analyseExp
    // would open is set up here.
    clearScopes();
    enterBindings(NIL);
    Cell label = mkExt(findText("a"));
    EXPECT_EQ(reported([&] { depExpr(0, label); }), errorLine("Illegal application of record"));
    Cell applied = ap(label, mkInt(1));
    EXPECT_EQ(reported([&] { depExpr(0, applied); }), errorLine("Illegal application of record"))
        << "a label applied to a value alone";
    Cell strange = pair(TAG_NUMERIC_CASE, NIL);
    std::string box;
    // The function put in errorBox captures nothing, so it reaches the local string through this
    // static pointer.
    static std::string* shownBox;
    shownBox = &box;
    errorBox = [](const char* text, const char* caption) { *shownBox = std::string(caption) + ": " + text; };
    EXPECT_EQ(errorFrom([&] { depExpr(0, strange); }), "INTERNAL ERROR: in depExpr\n");
    // The usual box must be back before the test returns, since the pointer refers to a local
    // string that ends with it.
    errorBox = consoleMessageBox;
    EXPECT_EQ(box, std::string(appName) + ": INTERNAL ERROR: in depExpr");
}

// ------------------------------------------------ records

class Records : public Depends {
protected:
    static inline const std::string records = types +
                                              "data R = A { x :: Int, y :: Int } | B { x :: Int }\n"   // line 3
                                              "data S = C { z :: Int }\n"                              // line 4
                                              "data T = T !Int Bool\n"                                 // line 5
                                              "data P = P Bool !Int (forall a. a -> a)\n"              // line 6
                                              "data Eval a => Q a = Q !a\n";                           // line 7
};

TEST_F(Records, ConstructionsAndUpdatesResolveTheirFields) {
    // An update lists the constructors that have all its fields: x occurs in A and B, while x
    // together with y leaves only A. Fields keep their source order, and the short form A { x }
    // becomes x=x with the local x as its value.
    const struct {
        const char* script;
        const char* analysed;
    } cases[] = {
        {"f = A { y = 1, x = 2 }", "{f = (%A {[%y=1, %x=2]})}"},
        {"f x = A { x }", "{f x = (%A {[%x=x]})}"},
        {"f = A {}", "{f = (%A {[]})}"},
        {"f r = r { x = 1 }", "{f r = (r {%x=1} [%A, %B])}"},
        {"f r = r { x = 1, y = 2 }", "{f r = (r {%x=1, %y=2} [%A])}"},
        {"f r = r { y = 2, x = 1 }", "{f r = (r {%y=2, %x=1} [%A])}"},
        {"f (A { x = 1, y = v }) = v", "{f (%A {[%x=1, %y=v]}) = v}"},
        {"f (T {}) = True", "{f (%T {[]}) = %True}"},
        {"f y = case y of { B { x } -> x }", "{f y = (case y of {(%B {[%x=x]}) = x})}"},
    };
    for (const auto& c : cases) {
        analyse(records + c.script + "\n");
        EXPECT_EQ(groups(), c.analysed) << c.script;
        again();
    }
}

TEST_F(Records, RecordErrors) {
    // A strict field without a selector is reported by its position from 1: T !Int Bool gives 1
    // and P Bool !Int gives 2. The update with y and z fails because y belongs to A alone and z to
    // C alone.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"f = B { y = 1 }", "Constructor \"B\" does not have selected fields in B{y = 1}\n"},
        {"f = A { w = 1 }", "\"w\" is not a selector function/field name"},
        {"f = A { negate = 1 }", "\"negate\" is not a selector function/field name"},
        {"f r = r { x = 1, x = 2 }", "Repeated field name \"x\" in field list"},
        {"f r = r { x = 1, y = 2, x = 3 }", "Repeated field name \"x\" in field list"},
        {"f r = r { y = 1, z = 2 }", "No constructor has all of the fields specified in r{y = 1, z = 2}\n"},
        {"f r = r {}", "Empty field list in update"},
        {"f = (a = 1, b = 2, a = 3)", "Repeated label \"a\" in record (a=1, b=2, a=3)\n"},
        {"f = T {}", "Construction does not define strict field\nExpression : T{}\nField      : 1\n"},
        {"f = P {}", "Construction does not define strict field\nExpression : P{}\nField      : 2\n"},
        {"f = Q {}", "Construction does not define strict field\nExpression : Q{}\nField      : 1\n"},
        {"f = T { x = 1 }", "Constructor \"T\" does not have selected fields in T{x = 1}\n"},
        {"f = C { x = 1 }", "Constructor \"C\" does not have selected fields in C{x = 1}\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analyseError(records + c.script + "\n"), errorAt(8, c.message)) << c.script;
        again();
    }
}

TEST_F(Records, AStrictFieldWithASelectorIsNamedByIt) {
    // Field labels cannot be strict in a script; a constructor made strict by hand stands in.
    declare(records);
    Name a = nm("A");
    // The list holds positions of strict fields. A has x first and y second, so 2 makes y strict
    // and the report names y.
    List strict = cons(mkInt(2), NIL);
    name(a).defn = pair(strict, a);
    EXPECT_EQ(analyseError("f = A { x = 1 }\n"),
              errorAt(1, "Construction does not define strict field\nExpression : A{x = 1}\nField      : y\n"));
    again();
    // The reset dropped the constructor changed by hand, so it is declared and made strict once
    // more. Now y is given and x is missing, which passes, and the pattern A {} passes too, since
    // the strictness check applies to constructions.
    declare(records);
    name(nm("A")).defn = pair(cons(mkInt(2), NIL), nm("A"));
    analyse("f = A { y = 1 }\ng (A {}) = 1\n");
    EXPECT_EQ(groups(), "{f = (%A {[%y=1]})} {g (%A {[]}) = 1}");
}

TEST_F(Records, ExtensionsAreRebuiltInLabelOrder) {
    // Labels are ordered by their text, so a comes before ab and ab before b. Nested extensions
    // join into one chain: b = 1 over (a = 2 | r) becomes a, then b, then r. Without a tail the
    // chain ends in EmptyRec.
    const struct {
        const char* script;
        const char* analysed;
    } cases[] = {
        {"f = (b = 1, a = True, c = 3)", "{f = (#a %True (#b 1 (#c 3 %EmptyRec)))}"},
        {"f r = (b = 1, a = r | r)", "{f r = (#a r (#b 1 r))}"},
        {"f r = (b = 1 | (a = 2 | r))", "{f r = (#a 2 (#b 1 r))}"},
        {"f = (x = 1)", "{f = (#x 1 %EmptyRec)}"},
        {"f = (ab = 1, a = 2, b = 3)", "{f = (#a 2 (#ab 1 (#b 3 %EmptyRec)))}"},
    };
    for (const auto& c : cases) {
        analyse(types + c.script + "\n");
        EXPECT_EQ(groups(), c.analysed) << c.script;
        again();
    }
}

// ------------------------------------------------ member bindings

TEST_F(Depends, MemberBindingsSeeTheTopLevel) {
    declare(types + "g = True\nm x = g\nd y = m y\n");
    ConsGCScope scanning(1);
    List bs = declsToBindings(valDefns);
    Cell mb = fst(snd(bs));   // m x = g
    Cell db = fst(snd(snd(bs)));
    // A member binding is (variable, alternatives), without the type slot, so that slot is left
    // out of the top-level binding's parts.
    Cell member = pair(fst(mb), snd(snd(mb)));
    Cell defaultOne = pair(fst(db), snd(snd(db)));
    Class c = makeClass("K");
    // The NIL entry stands for a member without a default. One is put before the real member here
    // and one after it in the instance, so the analysis has to step over both.
    cclass(c).defaults = cons(NIL, cons(member, NIL));
    Inst i = addInstance(c, typeList, NIL, NIL, "K.List");
    inst(i).implements = cons(defaultOne, cons(NIL, NIL));
    clearScopes();
    // The two calls below must run while this top-level scope is open, or g and m would not be
    // found.
    enterBindings(bs);
    depClassBindings(c);
    depInstBindings(i);
    leaveBindings();
    // From the member the path is first alternative, right-hand side, expression. The checks
    // compare cells by identity: a resolved use is the binding's own variable cell.
    Cell gBody = snd(snd(fst(snd(member))));   // m's only alternative's expression
    EXPECT_EQ(gBody, fst(fst(bs))) << "a class default refers to the top-level binding of g";
    Cell dAlt = fst(snd(defaultOne));
    Cell dBody = snd(snd(dAlt));   // m y
    EXPECT_EQ(fst(dBody), fst(mb)) << "an instance member refers to the top-level binding of m";
    EXPECT_EQ(snd(dBody), fst(fst(dAlt))) << "and to its own argument";
}

// ------------------------------------------------ type constructors and classes

TEST_F(Depends, TypesAndClassesAreGroupedForKindInference) {
    ConsGCScope scanning(1);
    parseText(types + "data A = A B\ndata B = B A\ndata E = E A\ndata D = D D\n");
    for (Cell ts = tyconDefns; ts != NIL; ts = snd(ts)) checkTyconDefn(fst(ts));
    Class k1 = makeClass("K1"), k2 = makeClass("K2");
    // Before the grouping the kinds slot of a class holds the list of what it depends on. K1 and
    // K2 are made to need each other, and K2 also needs E, so they must end in one group that
    // comes after E.
    cclass(k1).kinds = cons(k2, NIL);
    cclass(k2).kinds = cons(tc("E"), cons(k1, NIL));
    // tyconDefns has the newest declaration first; reversing a copy gives source order and leaves
    // the global list as it was.
    List ts = revOnto(dupList(tyconDefns), NIL);
    List cs = cons(k1, cons(k2, NIL));
    List gs = tyconClassGroups(ts, cs);
    std::string out;
    for (Cell g = gs; g != NIL; g = snd(g)) {
        out += out.empty() ? "[" : " [";
        for (Cell xs = fst(g); xs != NIL; xs = snd(xs))
            out += (xs == fst(g) ? "" : " ") +
                   std::string(textToStr(isTycon(fst(xs)) ? tycon(fst(xs)).text : cclass(fst(xs)).text));
        out += "]";
    }
    EXPECT_EQ(out, "[Int] [Bool] [A B] [E] [D] [K1 K2]");
    EXPECT_EQ(tycon(tc("A")).kind, mkInt(0)) << "a finished node is marked 0";
    EXPECT_EQ(cclass(k2).kinds, mkInt(0));
    EXPECT_EQ(sp, -1) << "the grouping leaves the control stack empty";
}

TEST_F(Depends, ADeepChainOfBindingsOverflowsTheControlStack) {
    // Every binding depends on all the later ones: the search goes as deep as the chain.
    ConsGCScope scanning(1);
    List chain = NIL;
    // Makes one binding more than model::stackSize. Each one's dependency slot is the chain built
    // so far, so the newest, at the front, depends on all the others, and the search goes one
    // level deeper for each binding.
    for (int k = 0; k <= model::stackSize; k++) {
        Cell slot = pair(chain, NIL);
        Cell b = pair(NIL, slot);
        chain = cons(b, chain);
    }
    EXPECT_EQ(reported([&] { bindingGroups(chain); }), errorLine("Control stack overflow"));
}

}  // namespace
