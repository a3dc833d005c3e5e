// Tests of unification on the types of signatures read from scripts: f :: t -> u with f x = x.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/declSupport.h"

namespace {

class UnifySignature : public DeclTest {
protected:
    static inline const std::string types = "data Int\ndata Bool = False | True\ndata Char\n";

    // Whether the argument and the result of the script's last signature unify, as a body
    // f x = x asks; the reason when they do not.
    std::string identity(const std::string& script) {
        return orError([&] {
            declare(types + script);
            ConsGCScope scanning(1);
            Cell s = snd(fst(valDefns));   // (line, (variables, type))
            Type scheme = checkSigType(intOf(fst(s)), "type declaration", NIL, snd(snd(s)));
            emptySubstitution();
            instantiate(scheme);
            Type t = typeIs;
            int o = typeOff;
            if (unify(snd(fst(t)), o, snd(t), o)) return std::string("accepted: ") + copied(snd(t), o);
            return std::string("refused: ") + (unifyFails == nullptr ? "(no reason)" : unifyFails);
        });
    }
};

TEST_F(UnifySignature, ArgumentAgainstResult) {
    const struct {
        const char* script;
        const char* outcome;
    } cases[] = {
        {"type K a = Int\nf :: K Bool -> K Char\n", "accepted: K Char"},
        {"type K a = Int\ntype P a = K a\nf :: P Bool -> P Char\n", "accepted: P Char"},
        {"type K a = Int\nf :: K Bool -> Int\n", "accepted: Int"},
        {"type L a = [a]\nf :: L Bool -> L Char\n", "refused: (no reason)"},
        {"type L a = [a]\nf :: L a -> [Bool]\n", "accepted: [Bool]"},
        {"type F a b = a -> b\nf :: F Int Bool -> Int -> Bool\n", "accepted: Int -> Bool"},
        {"f :: a -> [a]\n", "refused: unification would give infinite type"},
        {"f :: a -> b\n", "accepted: a"},
        {"f :: (Int, a) -> (b, Bool)\n", "accepted: (Int,Bool)"},
        {"f :: m Int -> [a]\n", "accepted: [Int]"},
        {"f :: Rec (a::Int, b::Bool) -> Rec (b::Bool, a::Int)\n", "accepted: Rec (b::Bool, a::Int)"},
        {"f :: Rec (a::Int | r) -> Rec (b::Bool, a::Int)\n", "accepted: Rec (b::Bool, a::Int)"},
        {"f :: Rec (a::Int) -> Rec (b::Int)\n", "refused: field mismatch"},
        {"f :: Rec (a::Int | r) -> Rec (b::Bool | r)\n", "refused: rows are not compatible"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identity(c.script), c.outcome) << c.script;
        again();
    }
}

}  // namespace
