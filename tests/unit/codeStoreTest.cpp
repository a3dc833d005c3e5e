// Tests of the code store: the peephole rules, labels and their fix-up, the store's limits and
// constructor tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/codeStore.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/broadcast.h"

namespace {

// Every test closes any sequence an error left open, as the command loop's reset does.
class CodeStore : public TablesTest {
protected:
    void TearDown() override {
        machine(CTRL_RESET);
        TablesTest::TearDown();
    }
};

// The index into this table is the opcode itself, so the names must stand in the order of the OP_
// values. A new opcode needs its name at the matching position, or disassemble prints wrong names
// for those after it.
const char* const opNames[] = {
    "LOAD", "CELL", "CHAR", "INT", "FLOAT", "STRING", "MKAP", "UPDATE", "UPDAP", "EVAL",
    "RETURN", "TEST", "GOTO", "SETSTK", "ROOT", "SLIDE", "STRICT", "TABLE", "LOAD_EVAL",
    "ROOTUPDAP", "ROOTUPD", "FAIL", "ALLOC"};

// The instructions from a to the mark, one "NAME operands" per instruction, joined by "; ".
// Addresses are shown relative to base, so a test need not know where its code starts.
std::string disassemble(int from, int base) {
    std::string out;
    // instrSize gives the number of cells in an instruction, opcode included, so the walk lands on
    // opcodes and not on operands. The end is codeMark, so a sequence has to be read before
    // anything else is put into the store.
    for (int p = from; p < codeMark; p += instrSize(p)) {
        int op = codeStore[p];
        if (!out.empty()) out += "; ";
        out += opNames[op];
        int size = instrSize(p);
        // The literal is left out of the text because the number of cells it fills depends on
        // KOLU_SMALL_MODEL. FloatLiteralBeforeAJump checks its bits directly.
        if (op == OP_FLOAT) continue;
        for (int i = 1; i < size; i++) {
            int w = codeStore[p + i];
            // Just two operands are addresses: the second of TEST and the first of GOTO. With base
            // 100 a target of 109 prints as 9. A 0 stays 0, since it means the shared failure at
            // the bottom of the store and not a place in this sequence.
            bool address = (op == OP_TEST && i == 2) || (op == OP_GOTO && i == 1);
            out += " " + std::to_string(address && w != 0 ? w - base : w);
        }
    }
    return out;
}

// Assembles one sequence and returns its instructions.
std::string assemble(const std::function<void()>& emit) {
    beginCode();
    // The start is taken before anything is emitted. It serves both as the first instruction to
    // print and as the base for the addresses.
    int start = codeStart;
    emit();
    // Until the fix-up has run, jump operands are label numbers, and taking the base from them
    // would print nonsense.
    fixAddrs();
    return disassemble(start, start);
}

// ---------------------------------------------------------------- install

TEST_F(CodeStore, SharedFailureSitsAtAddressZero) {
    // Other expectations rest on this address: a "GOTO 0" or a TEST ending in 0 means a jump to
    // this FAIL, and disassemble leaves that 0 unshifted.
    EXPECT_EQ(sharedFail, 0);
    EXPECT_EQ(codeStore[0], OP_FAIL);
    EXPECT_GT(codeMark, 0);
}

// ---------------------------------------------------------------- peephole rules

TEST_F(CodeStore, PeepholeRules) {
    struct Case {
        const char* what;
        std::function<void()> emit;
        std::string code;
        // In these rows LOAD and INT leave the depth alone, emitEval and emitUpdate take 1,
        // emitSlide(n) and emitMakeApplication(n) take n, and a root update takes nothing. The
        // merging of instructions does not change the sum: an application of 3 and an update give
        // -3 - 1 = -4, though the code becomes MKAP 2; UPDAP 4.
        int depth;   // stackDepth at the end, from 0
    };
    // An update after an application absorbs one argument of it: MKAP 3 and UPDATE 4 become MKAP
    // 2; UPDAP 4. With one argument no MKAP remains at all. The root update follows the same
    // pattern with ROOTUPDAP.
    const std::vector<Case> cases = {
        {"load then eval", [] { emitInstrInt(OP_LOAD, 2); emitEval(); }, "LOAD_EVAL 2", -1},
        {"eval after other", [] { emitInstrInt(OP_INT, 2); emitEval(); }, "INT 2; EVAL", -1},
        {"eval first", [] { emitEval(); }, "EVAL", -1},
        {"slides merge", [] { emitInstrInt(OP_LOAD, 1); emitSlide(2); emitSlide(3); }, "LOAD 1; SLIDE 5", -5},
        {"applications merge", [] { emitInstrInt(OP_LOAD, 1); emitMakeApplication(1); emitMakeApplication(2); },
         "LOAD 1; MKAP 3", -3},
        {"update of an application of 1", [] { emitInstrInt(OP_LOAD, 1); emitMakeApplication(1); emitUpdate(4); },
         "LOAD 1; UPDAP 4", -2},
        {"update of an application of 3", [] { emitInstrInt(OP_LOAD, 1); emitMakeApplication(3); emitUpdate(4); },
         "LOAD 1; MKAP 2; UPDAP 4", -4},
        {"update of other", [] { emitInstrInt(OP_LOAD, 1); emitUpdate(4); }, "LOAD 1; UPDATE 4", -1},
        {"root update of an application of 1", [] { emitInstrInt(OP_LOAD, 1); emitMakeApplication(1); emitRootUpdate(); },
         "LOAD 1; ROOTUPDAP", -1},
        {"root update of an application of 2", [] { emitInstrInt(OP_LOAD, 1); emitMakeApplication(2); emitRootUpdate(); },
         "LOAD 1; MKAP 1; ROOTUPDAP", -2},
        {"root update of a variable", [] { emitInstrInt(OP_LOAD, 1); emitRootUpdate(); }, "LOAD 1; ROOTUPD", 0},
        {"test of a tuple", [] { emitInstrInt(OP_LOAD, 1); emitTest(MIN_TUPLE + 2, 0); }, "LOAD 1", 0},
        {"test of a character", [] { emitInstrInt(OP_LOAD, 1); emitTest(MIN_CHAR + 65, 0); },
         "LOAD 1; TEST " + std::to_string(MIN_CHAR + 65) + " 0", 0},
        {"return", [] { emitInstrInt(OP_LOAD, 1); emitContinuation(LABEL_RETURN); }, "LOAD 1; RETURN", 0},
        {"root update continuation", [] { emitInstrInt(OP_LOAD, 1); emitContinuation(LABEL_UPDATE_ROOT); },
         "LOAD 1; ROOTUPD", 0},
        {"fall through", [] { emitInstrInt(OP_LOAD, 1); emitContinuation(LABEL_FALL_THROUGH); }, "LOAD 1", 0},
        {"goto the shared failure", [] { emitInstrInt(OP_LOAD, 1); emitContinuation(LABEL_SHARED_FAIL); },
         "LOAD 1; GOTO 0", 0},
        // A join label ends the window: the load before it belongs to another path.
        {"label ends the window", [] {
             emitInstrInt(OP_LOAD, 1);
             Label l = newLabel(LABEL_FALL_THROUGH);
             placeLabel(l);
             // In the first row the same pair, a load and an eval, becomes LOAD_EVAL. Here the
             // EVAL must stay separate, because a jump to the label has to find it.
             emitEval();
             emitMakeApplication(1);
         }, "LOAD 1; EVAL; MKAP 1", -2},
    };
    for (const Case& c : cases) {
        std::string code = assemble([&] { c.emit(); });
        EXPECT_EQ(code, c.code) << c.what;
        // assemble opens each sequence with beginCode, so the depth left here belongs to this row
        // alone.
        EXPECT_EQ(stackDepth, c.depth) << c.what;
    }
}

// A constructor without alternatives always matches, so a test of it would waste code, as with the
// tuple above. The choice is made by the number of the name: its neighbour, one higher, does get a
// TEST.
TEST_F(CodeStore, TestOfTheSoleConstructorEmitsNothing) {
    Name sole = newName(findText("Sole"));
    name(sole).number = NUMBER_SOLE_CONSTRUCTOR;
    Name other = newName(findText("Other"));
    name(other).number = NUMBER_SOLE_CONSTRUCTOR + 1;
    EXPECT_EQ(assemble([&] { emitInstrInt(OP_LOAD, 1); emitTest(sole, 0); }), "LOAD 1");
    EXPECT_EQ(assemble([&] { emitInstrInt(OP_LOAD, 1); emitTest(other, 0); }),
              "LOAD 1; TEST " + std::to_string(other) + " 0");
}

// ---------------------------------------------------------------- labels and fix-up

TEST_F(CodeStore, FixUpReplacesLabelsByAddresses) {
    std::string code = assemble([] {
        emitInstrInt(OP_LOAD, 1);
        emitEval();
        Label other = newLabel(LABEL_FALL_THROUGH);
        Label join = newLabel(LABEL_FALL_THROUGH);
        // The operand is a label number at this point; the address it stands for is not known
        // until placeLabel(other) below.
        emitTest(MIN_CHAR + 1, other);
        emitInstrInt(OP_INT, 7);
        emitContinuation(join);
        placeLabel(other);
        emitInstrInt(OP_INT, 8);
        placeLabel(join);
        emitContinuation(LABEL_RETURN);
    });
    // The addresses follow from the sizes: LOAD_EVAL at 0, TEST at 2, INT 7 at 5, GOTO at 7, INT 8
    // at 9 and RETURN at 11. So other becomes 9 and join becomes 11.
    EXPECT_EQ(code, "LOAD_EVAL 1; TEST " + std::to_string(MIN_CHAR + 1) + " 9; INT 7; GOTO 11; INT 8; RETURN");
}

// The literal is raw bits in the middle of the code. The jump behind it must count its cells
// correctly, and the fix-up must leave the bits as they were.
TEST_F(CodeStore, FloatLiteralBeforeAJump) {
    const float x = 2.5f;
    int start = 0;
    std::string code = assemble([&] {
        start = codeStart;
        emitInstrFloat(OP_FLOAT, x);
        Label l = newLabel(LABEL_FALL_THROUGH);
        emitContinuation(l);
        placeLabel(l);
        emitContinuation(LABEL_RETURN);
    });
    // With 3 cells the GOTO stands at 3 and the RETURN at 5; with 2 cells they stand at 2 and 4.
    // The target is therefore floatSize + 2, the GOTO taking two cells itself.
    const int floatSize = KOLU_SMALL_MODEL ? 3 : 2;
    EXPECT_EQ(code, "FLOAT; GOTO " + std::to_string(floatSize + 2) + "; RETURN");
    std::uint32_t bits;
    // The bits are copied rather than converted, since a cast would turn 2.5 into the integer 2.
    std::memcpy(&bits, &x, sizeof bits);
#if KOLU_SMALL_MODEL
    // The low half is in the first cell and the high half in the second. Each cell goes through a
    // 16-bit unsigned type first, otherwise the sign of a negative cell would spread into the
    // upper half. For 2.5 the bits are 0x40200000, so the cells hold 0 and 0x4020.
    std::uint32_t stored = static_cast<std::uint16_t>(codeStore[start + 1]) |
                           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(codeStore[start + 2])) << 16);
#else
    std::uint32_t stored = static_cast<std::uint32_t>(codeStore[start + 1]);
#endif
    EXPECT_EQ(stored, bits);
}

TEST_F(CodeStore, NinetyNineFreshLabelsButNotAHundred) {
    beginCode();
    // Fresh labels count up from 1, so none of them is 0, the operand that stands for the shared
    // failure. This loop uses up the whole supply.
    for (int i = 1; i <= numLabels - 1; i++) EXPECT_EQ(newLabel(LABEL_FALL_THROUGH), i);
    // This works even though no number is left, so passing a label through claims nothing.
    EXPECT_EQ(newLabel(5), 5);   // a label already given is passed through
    std::string shown = errorFrom([] { newLabel(LABEL_FALL_THROUGH); });
    EXPECT_TRUE(contains(shown, "Compiled code too complex")) << shown;
}

TEST_F(CodeStore, NegativeLabelIsAnInternalError) {
    auto saved = errorBox;
    // An internal error is also reported through errorBox. A handler that does nothing stands in
    // for it during the test, and the saved one is put back at the end.
    errorBox = [](const char*, const char*) {};
    // LABEL_SHARED_FAIL is not in this list because a jump to it is valid code, as the peephole
    // row ending in GOTO 0 shows.
    for (Label l : {LABEL_NO_FAILURE, LABEL_FALL_THROUGH, LABEL_UPDATE_ROOT, LABEL_RETURN}) {
        beginCode();
        std::string shown = errorFrom([&] { emitInstrLabel(OP_GOTO, l); });
        EXPECT_TRUE(contains(shown, "INTERNAL ERROR: bad Label")) << l;
        // The error has left the sequence open, so it is closed here before the second way of
        // emitting a label starts a new one.
        machine(CTRL_RESET);
        beginCode();
        shown = errorFrom([&] { emitInstrCellLabel(OP_TEST, MIN_CHAR, l); });
        EXPECT_TRUE(contains(shown, "INTERNAL ERROR: bad Label")) << l;
        machine(CTRL_RESET);
    }
    // A failed EXPECT does not leave the function, so the handler is restored even when a check
    // above has failed.
    errorBox = saved;
}

// ---------------------------------------------------------------- store limits

TEST_F(CodeStore, StoreFullAtItsSize) {
    const int saved = codeMark;
    struct Case {
        int newMark;
        bool fits;
    };
    // The mark may go up to codeSize - 1; a reservation that would bring it to codeSize itself is
    // already refused.
    for (Case c : {Case{model::codeSize - 1, true}, Case{model::codeSize, false}, Case{model::codeSize + 5, false}}) {
        // Both outcomes can move the mark, so every row starts again from the saved one. That
        // makes n exactly the distance to the mark wanted.
        codeMark = saved;
        int n = c.newMark - saved;
        if (c.fits) {
            EXPECT_EQ(getMem(n), saved);
            EXPECT_EQ(codeMark, c.newMark);
        } else {
            std::string shown = errorFrom([&] { getMem(n); });
            EXPECT_TRUE(contains(shown, "Program code storage space exhausted")) << c.newMark;
        }
    }
    // The mark goes back before the test ends, so that later code does not find the store full. A
    // request for 0 cells then returns the current mark.
    codeMark = saved;
    EXPECT_EQ(getMem(0), saved);
}

TEST_F(CodeStore, DropToAModuleMarkRestoresTheMark) {
    const int before = codeMark;
    int inner = startNewModule();
    assemble([] { emitInstrInt(OP_LOAD, 1); emitRootUpdate(); });
    EXPECT_GT(codeMark, before);
    // A failed reservation leaves the mark beyond the store until the drop.
    errorFrom([] { getMem(model::codeSize); });
    // The error is cleared before the module is dropped; the drop itself has to bring the mark
    // back.
    machine(CTRL_RESET);
    dropModulesFrom(inner);
    EXPECT_EQ(codeMark, before);
    // Assembling once more shows that the store is usable again, not merely that the mark has the
    // right value.
    EXPECT_EQ(assemble([] { emitInstrInt(OP_LOAD, 1); emitRootUpdate(); }), "LOAD 1; ROOTUPD");
}

// ---------------------------------------------------------------- constructor tables

// A data type whose definition list holds the given constructors, numbered in order.
Tycon dataType(const char* tname, const std::vector<const char*>& cons) {
    Tycon t = newTycon(findText(tname));
    tycon(t).what = TYCON_DATATYPE;
    List cs = NIL;
    // pair puts a cell at the front, so the constructors are made from last to first to leave the
    // list in the order of definition.
    for (int i = static_cast<int>(cons.size()) - 1; i >= 0; i--) {
        Name c = newName(findText(cons[static_cast<size_t>(i)]));
        // P, Q and R get 4, 5 and 6. A lone constructor gets the special number that
        // TestOfTheSoleConstructorEmitsNothing relies on.
        name(c).number = cons.size() == 1 ? NUMBER_SOLE_CONSTRUCTOR : 4 + i;
        cs = pair(c, cs);
    }
    tycon(t).defn = cs;
    return t;
}

// i counts from 0 and must be below the number of constructors, as the walk does not look for the
// end of the list.
Name con(Tycon t, int i) {
    List cs = tycon(t).defn;
    while (i-- > 0) cs = snd(cs);
    return fst(cs);
}

TEST_F(CodeStore, ConstructorTableOfThree) {
    Tycon t = dataType("PQR", {"P", "Q", "R"});
    addCfunTable(t);
    Name p = con(t, 0), q = con(t, 1), r = con(t, 2);
    // An ASSERT, because the code field is used as an index into the store below, and 0 means that
    // there is no table.
    ASSERT_NE(name(p).code, 0);
    // The constructors share one table, so a lookup can start from whichever of them is at hand.
    EXPECT_EQ(name(q).code, name(p).code);
    EXPECT_EQ(name(r).code, name(p).code);
    EXPECT_EQ(codeStore[name(p).code], OP_TABLE);
    int mark = codeMark;
    addCfunTable(t);   // a second request adds nothing
    EXPECT_EQ(codeMark, mark);

    struct Case {
        const char* what;
        Name got, want;
    };
    // cfunByNum counts from 0 in definition order, whichever constructor it is given: q with 2
    // yields r. nextCfun continues the step between its two arguments. P, Q is 0, 1 and goes on to
    // 2, which is R; R, Q is 2, 1 and goes down to 0, which is P; P, R would need 4, so the answer
    // is NIL.
    const Case cases[] = {
        {"cfunByNum 0", cfunByNum(p, 0), p},
        {"cfunByNum 2", cfunByNum(q, 2), r},
        {"cfunByNum 3", cfunByNum(p, 3), NIL},
        {"cfunByNum -1", cfunByNum(p, -1), NIL},
        {"succCfun P", succCfun(p), q},
        {"succCfun Q", succCfun(q), r},
        {"succCfun R", succCfun(r), NIL},
        {"nextCfun P Q", nextCfun(p, q), r},
        {"nextCfun Q P", nextCfun(q, p), NIL},
        {"nextCfun R Q", nextCfun(r, q), p},
        {"nextCfun P R", nextCfun(p, r), NIL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(CodeStore, NoTableForOneConstructor) {
    Tycon t = dataType("Only", {"Only"});
    int mark = codeMark;
    addCfunTable(t);
    EXPECT_EQ(codeMark, mark);
    Name c = con(t, 0);
    EXPECT_EQ(name(c).code, 0);
    // The lookups must also answer without a table. The constructor is number 0 of its type and
    // has no successor, and a step of zero from c to c gives c again.
    EXPECT_EQ(succCfun(c), NIL);
    EXPECT_EQ(nextCfun(c, c), c);
    EXPECT_EQ(cfunByNum(c, 0), c);
    EXPECT_EQ(cfunByNum(c, 1), NIL);

    // Two constructors would otherwise call for a table, so it is the kind of the type, not the
    // count, that prevents one here.
    Tycon nt = dataType("New", {"A", "B"});
    tycon(nt).what = TYCON_NEWTYPE;
    addCfunTable(nt);
    EXPECT_EQ(codeMark, mark);
}

}  // namespace
