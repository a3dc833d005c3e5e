// Tests of the shipped prelude's compiled form: every definition has code, the store is well formed, and the small model holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/codeStore.h"
#include "runtime/config.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/prelude/compileSupport.h"

namespace {

class CompiledPrelude : public CompileTest {
protected:
    // The first words of the code sequences: every name's code that is not a constructor table.
    static std::vector<int> sequenceStarts() {
        std::vector<int> starts;
        for (Name n = MIN_NAME; n < nameMark; n++) {
            int a = name(n).code;
            if (a != 0 && codeStore[a] != OP_TABLE) starts.push_back(a);
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        return starts;
    }

    // Walks the store from the shared failure to the mark, one instruction at a time, and
    // returns what is wrong with it: a word that is not an opcode, a sequence that runs into
    // the next, a test or jump to anything but 0 or an instruction start of its own sequence.
    static std::vector<std::string> storeFaults(int& jumps) {
        std::vector<std::string> faults;
        std::vector<int> starts = sequenceStarts();
        std::vector<bool> isStart(static_cast<std::size_t>(codeMark) + 1, false);
        std::vector<int> sequenceOf(static_cast<std::size_t>(codeMark) + 1, -1);
        int sequence = -1;
        std::size_t next = 0;
        for (int p = sharedFail + 1; p < codeMark;) {
            int op = codeStore[p];
            if (op < 0 || op > lastOpcode) {
                faults.push_back("word " + std::to_string(p) + " is not an opcode");
                return faults;
            }
            while (next < starts.size() && starts[next] < p) {
                faults.push_back("sequence at " + std::to_string(starts[next]) + " starts inside an instruction");
                next++;
            }
            if (next < starts.size() && starts[next] == p) {
                sequence = static_cast<int>(next++);
            } else if (op == OP_TABLE) {
                sequence = -1;   // a constructor table stands between sequences
            }
            isStart[p] = true;
            sequenceOf[p] = op == OP_TABLE ? -1 : sequence;
            p += instrSize(p);
            if (p > codeMark) faults.push_back("the last instruction runs past the mark");
        }
        for (int p = sharedFail + 1; p < codeMark; p += instrSize(p)) {
            int op = codeStore[p];
            if (op != OP_TEST && op != OP_GOTO) continue;
            jumps++;
            int target = codeStore[op == OP_TEST ? p + 2 : p + 1];
            if (target == 0) continue;
            bool inside = target > 0 && target < codeMark && isStart[target] && sequenceOf[target] == sequenceOf[p];
            if (!inside || sequenceOf[p] < 0)
                faults.push_back("the jump at " + std::to_string(p) + " goes to " + std::to_string(target));
        }
        return faults;
    }
};

// Every function, member, dictionary and selector the prelude defines got its code, and the
// names compiled as functions keep no definition (the evaluator caches constants there).
TEST_F(CompiledPrelude, EveryDefinitionHasCode) {
    for (const char* f : {"map", "foldr", "++", "show", "showsPrec", "fromInteger", "lines", "putStrLn", "zip3"}) {
        Name n = findName(findText(f));
        ASSERT_NE(n, 0) << f;
        EXPECT_NE(name(n).code, 0) << f << " has no code";
    }
    int compiled = 0;
    for (Name n = MIN_NAME; n < nameMark; n++) {
        const NameRecord& r = name(n);
        if (r.code == 0 || codeStore[r.code] == OP_TABLE) continue;
        compiled++;
        if (r.number != NUMBER_SELECTOR)
            EXPECT_EQ(r.defn, NIL) << textToStr(r.text) << " keeps a definition after compilation";
    }
    EXPECT_GT(compiled, 300);
}

TEST_F(CompiledPrelude, StoreIsWellFormed) {
    int jumps = 0;
    std::vector<std::string> faults = storeFaults(jumps);
    EXPECT_GT(jumps, 100);
    std::string shown;
    for (std::size_t i = 0; i < faults.size() && i < 10; i++) shown += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << shown;
}

// The small model loads the prelude at every start; it must fit the store and the name table
// (the table test of the prelude's requirements asks for room beyond it).
TEST_F(CompiledPrelude, FitsTheCodeStoreAndTheNameTable) {
    int words = codeMark, names = nameMark - MIN_NAME;
    std::printf("compiled prelude: %d words of %d, %d names of %d\n", words, model::codeSize, names, NUM_NAME);
    EXPECT_LT(words, model::codeSize);
    EXPECT_LE(names, NUM_NAME);
}

// An n+k pattern needs an Integral instance, which only the full prelude has: its
// discriminator (the adder applied to the dictionary) passes lifting and renumbering in a
// local function, where the dictionary is a free variable; so do number literals.
TEST_F(CompiledPrelude, LiftsNPlusKPatternsAndNumberLiterals) {
    EXPECT_EQ(compiled("f :: Integral a => a -> a -> a\n"
                       "f y = g where g (n+1) = n + y\n"
                       "              g _ = y\n"),
              "");
    EXPECT_NE(codeOf("f"), 0);
    again();
    // Float and Integer literals, which the small prelude has no instances for.
    EXPECT_EQ(compiled("f y = g where g 'a' = (2.5 :: Double, 12 :: Integer, y)\n"), "");
}

}  // namespace
