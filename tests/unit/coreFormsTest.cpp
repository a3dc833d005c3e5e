// Tests of the test printer of core forms on hand-built terms.
#include "tests/unit/coreForms.h"

#include "runtime/modules.h"
#include "runtime/text.h"
#include "tests/unit/testSupport.h"
#include "typecheck/wellKnown.h"

namespace {

// Builds core-form cells by hand and checks the exact text that coreForm prints for each of them.
// Small helpers make variable, two-argument application and tagged pair cells; the one test
// assembles bindings, compiled entries and case nodes from these and walks a table of terms and
// expected strings. The terms use invented texts that dropModulesFrom takes away again, so each
// comparison has to run before that call.
Cell var(const char* s) { return pair(TAG_VARID, findText(s)); }
Cell ap2(Cell f, Cell a, Cell b) { return ap(ap(f, a), b); }
Cell tagged(int tag, Cell a, Cell b) { return pair(tag, pair(a, b)); }

TEST(CoreForms, PrintsEveryForm) {
    ensureInstalled();
    int mark = startNewModule();   // the texts made here go again at the end
    BulkAllocation bulk;
    Cell x = var("x"), xs = var("xs");
    Cell fresh = pair(TAG_VARID, inventText()), fresh2 = pair(TAG_VARID, inventText());
    Cell consPat = ap2(nameCons, x, xs);
    Cell alt1 = pair(cons(nameNil, NIL), mkInt(0));
    Cell alt2 = pair(cons(consPat, NIL), ap(fresh, xs));
    Cell binding = pair(fresh, cons(alt1, cons(alt2, NIL)));
    Cell let = tagged(TAG_LET, cons(binding, NIL), ap(fresh, var("ys")));
    // An entry with an arity is (variable, (1, alternatives)); the next one has a list of free
    // offsets where the arity stands here. In the compiled case this entry prints as v$2/1,
    // because the text of fresh appears first and takes number 1.
    Cell entryBefore = pair(fresh2, pair(mkInt(1), cons(alt1, NIL)));
    Cell entryAfter = pair(fresh, pair(cons(mkOffset(2), NIL), pair(cons(entryBefore, NIL), mkOffset(1))));
    Cell compiled = tagged(TAG_LET, pair(cons(mkInt(7), NIL), cons(entryAfter, cons(entryBefore, NIL))), fresh);
    Cell caseNode = tagged(TAG_CASE, mkOffset(1),
                           cons(pair(nameNil, mkInt(1)), cons(pair(nameCons, mkOffset(3)), NIL)));
    Cell numeric = tagged(TAG_NUMERIC_CASE, mkOffset(1), pair(ap(pair(TAG_ADDPAT, 2), var("d")), mkOffset(2)));
    Cell guarded = pair(TAG_GUARDED, cons(pair(nameUnit, mkChar('a')), NIL));
    struct Case {
        Cell term;
        const char* expected;
    } cases[] = {
        {ap2(nameCons, mkInt(-3), nameNil), "(:) (-3) []"},
        {ap(ap(x, ap(xs, x)), mkTuple(2)), "x (xs x) (,)"},
        {pair(TAG_STRING, findText("ab")), "\"ab\""},
        {mkChar('\n'), "'\\n'"},
        {let, "let { v$1 [[]] = 0; v$1 [(:) x xs] = v$1 xs } in v$1 ys"},
        {compiled, "let { vals [7] fns [v$1 free [o2] fns [v$2] = o1; v$2/1 { [[]] = 0 }] } in v$1"},
        {caseNode, "case o1 of { [] -> 1; (:) -> o3 }"},
        {numeric, "ncase o1 ((+2) d) -> o2"},
        {tagged(TAG_FATBAR, guarded, tagged(TAG_IF, x, pair(x, x))), "fatbar { guarded { () -> 'a' }; if x then x else x }"},
        {pair(TAG_AS_PATTERN, pair(x, pair(TAG_LAZY_PATTERN, consPat))), "x@~((:) x xs)"},
        {ap(x, tagged(TAG_IF, x, pair(x, x))), "x (if x then x else x)"},
        {SPEC_WILDCARD, "_"},
    };
    // Each term gets a coreForm call of its own, so numbering starts afresh: fresh prints as v$1
    // in both let and compiled.
    for (const Case& c : cases) EXPECT_EQ(coreForm(c.term), c.expected);
    dropModulesFrom(mark);
}

}   // namespace
