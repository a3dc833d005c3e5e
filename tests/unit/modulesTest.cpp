// Tests of module marks (dropping every table back to a mark) and of the saved last expression.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/codeStore.h"
#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "tests/unit/tablesSupport.h"

namespace {

using Modules = TablesTest;

// All heights a mark saves, for comparing the tables before and after.
std::vector<int> heights() {
    return {textMark, inventedTextMark, dictTextMark, fixityMark, codeMark,
            tyconMark, nameMark, classMark, instanceMark, extHw};
}

// A readable rendering of an expression: texts by their characters, labels by their text.
std::string render(Cell e) {
    if (isExt(e)) return "#" + std::string(textToStr(extText(e)));
    if (!isPair(e)) return std::to_string(e);
    Cell tag = fst(e);
    if (tag >= TAG_VARID && tag <= TAG_STRING)
        return "<" + std::to_string(tag) + ":" + (inventedText(snd(e)) ? "invented" : textToStr(snd(e))) + ">";
    if (tag >= 1 && tag <= MAX_BOX_TAG) return "[" + std::to_string(tag) + ":" + std::to_string(snd(e)) + "]";
    return "(" + render(fst(e)) + " " + render(snd(e)) + ")";
}

Cell var(const char* s) { return pair(TAG_VARID, static_cast<Cell>(findText(s))); }

Cell keep(Cell c) {
    push(c);
    return c;
}

// ---------------------------------------------------------------- marks

TEST_F(Modules, MarksAreNumberedFromTheFirstFree) {
    int first = startNewModule();
    int second = startNewModule();
    EXPECT_EQ(first, mark + 1);
    EXPECT_EQ(second, mark + 2);
    EXPECT_EQ(marksInUse, mark + 3);
}

TEST_F(Modules, AtMostSixtyFourMarks) {
    while (marksInUse < NUM_MODULES) startNewModule();
    std::string shown = errorFrom([] { startNewModule(); });
    EXPECT_TRUE(contains(shown, "Too many script/module files in use")) << shown;
    EXPECT_EQ(marksInUse, NUM_MODULES);
    dropModulesFrom(NUM_MODULES - 1);   // the last one can be dropped and set again
    EXPECT_EQ(startNewModule(), NUM_MODULES - 1);
}

TEST_F(Modules, DroppingFromAnIndexWithoutAMarkChangesNothing) {
    Name n = newName(findText("survivor"));
    startNewModule();
    newTycon(findText("AlsoSurvives"));
    std::vector<int> before = heights();
    int inUse = marksInUse;
    for (int k : {-1, -64, inUse, inUse + 1, NUM_MODULES, 1000}) {
        dropModulesFrom(k);
        EXPECT_EQ(marksInUse, inUse) << k;
        EXPECT_EQ(heights(), before) << k;
    }
    EXPECT_EQ(findName(findText("survivor")), n);
    EXPECT_NE(findTycon(findText("AlsoSurvives")), 0);
}

TEST_F(Modules, DroppingRestoresEveryHeight) {
    std::vector<int> before = heights();
    int k = startNewModule();
    findText("droppedText");
    inventText();
    inventDictText();
    addSyntax(1, findText("<dropped>"), ASSOC_LEFT | 1);
    codeMark += 17;
    newTycon(findText("DroppedT"));
    newName(findText("droppedName"));
    newClass(findText("DroppedC"));
    newInst();
    mkExt(findText("droppedLabel"));
    dropModulesFrom(k);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(marksInUse, k);
    // What was dropped can be entered again.
    addSyntax(2, findText("<dropped>"), ASSOC_RIGHT | 2);
    EXPECT_EQ(syntaxOf(findText("<dropped>")), ASSOC_RIGHT | 2);
}

TEST_F(Modules, ATextOfADroppedModuleIsInternedAgainAtTheRestoredMark) {
    int height = textMark;
    int k = startNewModule();
    Text t = findText("onlyInTheDroppedModule");
    EXPECT_EQ(t, height);
    dropModulesFrom(k);
    Text other = findText("somethingElse");   // takes the dropped offset
    EXPECT_EQ(other, height);
    EXPECT_STREQ(textToStr(other), "somethingElse");
    // The bucket no longer lists the dropped offset, so the string is new again.
    Text again = findText("onlyInTheDroppedModule");
    EXPECT_NE(again, other);
    EXPECT_STREQ(textToStr(again), "onlyInTheDroppedModule");
}

TEST_F(Modules, FullBucketsAreCutBackToo) {
    // Strings of one bucket, half below the mark and half above, beyond what the bucket holds.
    std::vector<std::string> group;
    int bucket = stringHash("bucketSeed");
    for (int i = 0; static_cast<int>(group.size()) < 2 * TEXT_HASH_SLOTS + 2; i++) {
        std::string s = "b" + std::to_string(i);
        if (stringHash(s.c_str()) == bucket) group.push_back(s);
    }
    std::size_t half = group.size() / 2;
    std::vector<Text> kept;
    for (std::size_t i = 0; i < half; i++) kept.push_back(findText(group[i].c_str()));
    int k = startNewModule();
    for (std::size_t i = half; i < group.size(); i++) findText(group[i].c_str());
    dropModulesFrom(k);
    int height = textMark;
    for (std::size_t i = 0; i < half; i++) EXPECT_EQ(findText(group[i].c_str()), kept[i]) << group[i];
    EXPECT_EQ(textMark, height);
    for (std::size_t i = half; i < group.size(); i++) {
        Text t = findText(group[i].c_str());
        EXPECT_GE(t, height) << group[i];
        EXPECT_STREQ(textToStr(t), group[i].c_str());
        EXPECT_EQ(findText(group[i].c_str()), t);   // and only once
    }
}

TEST_F(Modules, AfterADropTheOlderEntryOfATextIsFoundAgain) {
    Tycon olderT = newTycon(findText("Again"));
    Name olderN = newName(findText("again"));
    // Entries on the same chains, some below the mark and some above.
    Name sameChainBelow = newName(findText("again") + NAME_HASH_SIZE);
    int k = startNewModule();
    Tycon newerT = newTycon(findText("Again"));
    Name newerN = newName(findText("again"));
    Name sameChainAbove = newName(findText("again") + 2 * NAME_HASH_SIZE);
    Name onlyAbove = newName(findText("onlyAbove"));
    EXPECT_EQ(findTycon(findText("Again")), newerT);
    EXPECT_EQ(findName(findText("again")), newerN);
    EXPECT_EQ(findName(name(sameChainAbove).text), sameChainAbove);
    EXPECT_NE(onlyAbove, 0);
    Text onlyAboveText = findText("onlyAbove");

    dropModulesFrom(k);
    EXPECT_EQ(findTycon(findText("Again")), olderT);
    EXPECT_EQ(findName(findText("again")), olderN);
    EXPECT_EQ(findName(name(sameChainBelow).text), sameChainBelow);
    EXPECT_EQ(findName(findText("again") + 2 * NAME_HASH_SIZE), 0);
    EXPECT_EQ(findName(onlyAboveText), 0);
    EXPECT_EQ(nameHash[nameHashOf(findText("again"))], sameChainBelow);
}

TEST_F(Modules, DroppedInstancesLeaveTheirClassesInstanceLists) {
    Class c = newClass(findText("Listed"));
    Inst i1 = newInst();
    Inst i2 = newInst();
    cclass(c).instances = cons(i1, cons(i2, NIL));
    int k = startNewModule();
    Inst i3 = newInst();
    Inst i4 = newInst();
    // A newer instance between older ones: the order of the survivors is kept.
    cclass(c).instances = cons(i3, cons(i1, cons(i4, cons(i2, NIL))));
    Class newer = newClass(findText("NewerClass"));
    cclass(newer).instances = cons(i3, NIL);
    dropModulesFrom(k);
    Cell is = cclass(c).instances;
    ASSERT_EQ(length(is), 2);
    EXPECT_EQ(fst(is), i1);
    EXPECT_EQ(fst(snd(is)), i2);
}

TEST_F(Modules, EntriesTellWhichScriptDefinedThem) {
    // The fixture's mark stands for script 1's and two more marks for scripts 2 and 3;
    // what lies below the fixture's mark belongs to the scripts before.
    std::vector<Name> names;
    std::vector<Tycon> tycons;
    std::vector<Class> classes;
    std::vector<Inst> insts;
    for (int script = 0; script < 3; script++) {
        if (script > 0) startNewModule();
        names.push_back(newName(findText("fromScript")));
        tycons.push_back(newTycon(findText("FromScript")));
        classes.push_back(newClass(findText("FromScript")));
        insts.push_back(newInst());
    }
    for (int script = 0; script < 3; script++) {
        std::size_t s = static_cast<std::size_t>(script);
        EXPECT_EQ(moduleThisName(names[s]), mark + script + 1);
        EXPECT_EQ(moduleThisTycon(tycons[s]), mark + script + 1);
        EXPECT_EQ(moduleThisClass(classes[s]), mark + script + 1);
        EXPECT_EQ(moduleThisInst(insts[s]), mark + script + 1);
    }
    if (moduleMarks[mark].nameMark > MIN_NAME) {
        Name below = moduleMarks[mark].nameMark - 1;
        EXPECT_LE(moduleThisName(below), mark);
        EXPECT_FALSE(nameThisModule(below));
    }
    EXPECT_TRUE(nameThisModule(names[2]));
    EXPECT_FALSE(nameThisModule(names[1]));

    // An evaluation's mark above the scripts' marks: dropping it keeps the scripts.
    int evaluation = startNewModule();
    EXPECT_EQ(marksInUse, mark + 4);
    Name temporary = newName(findText("temporary"));
    EXPECT_TRUE(nameThisModule(temporary));
    dropModulesFrom(evaluation);
    EXPECT_EQ(findName(findText("temporary")), 0);
    EXPECT_EQ(findName(findText("fromScript")), names[2]);
    EXPECT_EQ(marksInUse, mark + 3);
}

TEST_F(Modules, WithoutAnyMarkEveryNameIsThisModules) {
    if (mark != 0) GTEST_SKIP() << "marks below the fixture's";
    dropModulesFrom(0);
    Name n = newName(findText("unmarked"));
    EXPECT_TRUE(nameThisModule(n));
    EXPECT_EQ(moduleThisName(n), 0);
    // Mark 0's record is still there: take it back and drop to it, forgetting the name.
    marksInUse = 1;
    dropModulesFrom(0);
    mark = startNewModule();
    EXPECT_EQ(findName(findText("unmarked")), 0);
}

// ---------------------------------------------------------------- the last expression

// The expression outlives the drop of everything it names: its texts and its label come back
// interned afresh, and the tree has the same shape.
TEST_F(Modules, TheLastExpressionSurvivesADropAndAReset) {
    int k = startNewModule();
    Cell e = ap(ap(var("lastFunction"), pair(TAG_STRING, static_cast<Cell>(findText("a string")))),
                pair(TAG_CONID, static_cast<Cell>(findText("LastCon"))));
    e = ap(e, pair(TAG_LIST, cons(mkInt(42), cons(mkExt(findText("lastLabel")), cons(mkChar('c'), NIL)))));
    e = ap(e, pair(TAG_INT, static_cast<Cell>(7)));
    push(e);
    setLastExpr(e);
    std::string before = render(e);
    drop();
    dropModulesFrom(k);
    EXPECT_EQ(findName(findText("lastFunction")), 0);
    textStorage(CTRL_RESET);   // the saved texts outlive the command too

    for (int round = 0; round < 2; round++) {   // each restore is a fresh copy
        Cell back = getLastExpr();
        EXPECT_EQ(render(back), before);
        EXPECT_NE(back, savedExpr);
    }
    // With something else interned over the dropped offsets, the copy still reads the same.
    startNewModule();
    findText("overwritesTheDroppedTexts");
    EXPECT_EQ(render(getLastExpr()), before);
}

TEST_F(Modules, TheLastExpressionSurvivesACollection) {
    Cell e = ap(var("collected"), cons(mkInt(1), cons(mkInt(2), NIL)));
    push(e);
    setLastExpr(e);
    std::string before = render(e);
    drop();
    int scan = consGC;
    consGC = 0;
    garbageCollect();
    consGC = scan;
    EXPECT_TRUE(isMarked(savedExpr));
    EXPECT_EQ(render(getLastExpr()), before);
}

// A pair's second component is copied before its first: the saved texts lie in the area in
// that order (the first saved highest), and a restore interns them again in the same order.
TEST_F(Modules, TheCopiesTakeSecondComponentsFirst) {
    int k = startNewModule();
    Cell list = pair(TAG_LIST, cons(var("orderX"), cons(var("orderY"), NIL)));
    Cell e = ap(ap(var("orderF"), var("orderA")), list);
    push(e);
    setLastExpr(e);
    std::string before = render(e);
    drop();
    std::vector<std::string> area;
    for (int p = savedTextStart; p < TEXT_SIZE; p += static_cast<int>(std::strlen(savedTextAt(p))) + 1)
        area.push_back(savedTextAt(p));
    EXPECT_EQ(area, (std::vector<std::string>{"orderF", "orderA", "orderX", "orderY"}));

    dropModulesFrom(k);
    int height = textMark;
    Cell back = getLastExpr();
    std::vector<std::string> interned;
    for (int p = height; p < textMark; p += static_cast<int>(std::strlen(textTable + p)) + 1)
        interned.push_back(textTable + p);
    EXPECT_EQ(interned, (std::vector<std::string>{"orderY", "orderX", "orderA", "orderF"}));
    EXPECT_EQ(render(back), before);
}

// A "_" of the expression is an invented variable: it must come back invented (and fresh),
// never as the ordinary identifier its printed form spells, which could capture a global.
TEST_F(Modules, InventedVariablesComeBackInventedAndFresh) {
    Text wild = inventText();
    Text wild2 = inventText();
    Text dict = inventDictText();
    std::string printed = textToStr(wild);
    Name global = newName(findText(printed.c_str()));   // a global spelled like the "_"
    Cell e = ap(ap(ap(pair(TAG_VARID, static_cast<Cell>(wild)), pair(TAG_VARID, static_cast<Cell>(wild))),
                   pair(TAG_VARID, static_cast<Cell>(wild2))),
                pair(TAG_DICT_VAR, static_cast<Cell>(dict)));
    push(e);
    setLastExpr(e);
    drop();

    Cell back = getLastExpr();
    Cell args = getArgs(back);
    Cell head = getHead(back);
    ASSERT_EQ(length(args), 3);
    Text first = snd(head);
    Text second = snd(fst(args));
    Text third = snd(fst(snd(args)));
    Text fourth = snd(fst(snd(snd(args))));
    EXPECT_TRUE(inventedText(first));
    EXPECT_NE(first, name(global).text);
    EXPECT_EQ(second, first);    // one variable stays one variable
    EXPECT_NE(third, first);     // and two stay two
    EXPECT_TRUE(inventedText(third));
    EXPECT_EQ(fst(fst(snd(snd(args)))), TAG_DICT_VAR);
    EXPECT_LT(fourth, 0);
    EXPECT_GE(first, inventedTextMark - 2);   // fresh: from the counter as it is now
    Cell again = getLastExpr();
    EXPECT_NE(snd(getHead(again)), first);
}

// A long list in the last expression costs neither native recursion nor control-stack entries.
TEST_F(Modules, ALongListIsCopiedIteratively) {
#ifdef KOLU_GC_EVERY_ALLOC
    const int count = 2000;   // every allocation collects: long enough for the small model's stack
#else
    const int count = model::stackSize + 1000;
#endif
    Cell xs = NIL;
    push(NIL);
    for (int i = 0; i < count; i++) top() = cons(mkInt(i), top());
    xs = top();
    Cell e = pair(TAG_LIST, xs);
    top() = e;
    setLastExpr(e);
    drop();
    Cell back = getLastExpr();
    ASSERT_EQ(fst(back), TAG_LIST);
    EXPECT_EQ(length(snd(back)), count);
    EXPECT_EQ(intOf(fst(snd(back))), count - 1);
    EXPECT_EQ(sp, -1);
}

TEST_F(Modules, SavedTextsThatDoNotFitAreTheTextTablesError) {
    Cell e = var("tooLongForTheRest");
    std::string filler(static_cast<std::size_t>(savedTextStart - textMark - 4), 'q');
    findText(filler.c_str());   // three characters of room are left
    push(e);
    std::string shown = errorFrom([&] { setLastExpr(e); });
    drop();
    EXPECT_TRUE(contains(shown, "Character string storage space exhausted")) << shown;
    EXPECT_EQ(savedExpr, NIL);
    textStorage(CTRL_RESET);
    EXPECT_EQ(savedTextStart, TEXT_SIZE);
}

// A new last expression whose copy fails leaves the previous one in place, texts and all, so
// that the repeat string still stands for it; the next copy that works replaces it as usual.
TEST_F(Modules, AFailedCopyKeepsThePreviousLastExpression) {
    struct Case {
        const char* failure;
        Cell (*make)();   // the new expression, made above the case's own mark
        const char* message;
    };
    const Case cases[] = {
        {"control stack overflow",
         [] {
             // Two control-stack entries for each level of nesting in first components.
             BulkAllocation bulk;
             push(var("deep"));
             for (int i = 0; i < model::stackSize; i++) top() = ap(top(), mkInt(i));
             return pop();
         },
         "Control stack overflow"},
        {"saved texts that do not fit",
         [] {
             int previousArea = TEXT_SIZE - savedTextStart;
             std::string name(static_cast<std::size_t>(previousArea + 10), 'n');
             Cell e = var(name.c_str());
             std::string filler(static_cast<std::size_t>(savedTextStart - textMark - 4), 'q');
             findText(filler.c_str());   // three characters of room, and the old area's
             return e;
         },
         "Character string storage space exhausted"},
        {"an exhausted heap",
         [] {
             // A list that the copy must take more cells for than the collector can find.
             Cell e = NIL;
             {
                 BulkAllocation bulk;
                 push(NIL);
                 for (int i = 0; i < 3 * model::minRecovered; i++) top() = cons(mkInt(i), top());
                 top() = pair(TAG_LIST, top());
                 e = ap(var("wide"), top());
                 top() = e;
                 garbageCollect();
                 push(NIL);   // everything else but a few hundred cells
                 for (int i = cellsRecovered - model::minRecovered / 2; i > 0; i--) top() = cons(NIL, top());
             }
             return e;
         },
         "Garbage collection fails to reclaim sufficient space"},
    };
    // Every cell of the test is rooted on the control stack or in the saved expression: a
    // stale native word naming a filler would keep a full heap full.
    ConsGCScope noScan(0);
    for (const Case& c : cases) {
        Cell text = keep(pair(TAG_STRING, static_cast<Cell>(findText("previous text"))));
        Cell previous = ap(var("previousFunction"), text);
        push(previous);
        setLastExpr(previous);
        std::string before = render(previous);
        Cell saved = savedExpr;
        int start = savedTextStart;
        sp = -1;

        int k = startNewModule();
        Cell e = keep(c.make());
        std::string shown = errorFrom([&] { setLastExpr(e); });
        EXPECT_TRUE(contains(shown, c.message)) << c.failure << ": " << shown;
        EXPECT_EQ(savedExpr, saved) << c.failure;
        EXPECT_EQ(savedTextStart, start) << c.failure;
        sp = -1;
        dropModulesFrom(k);
        textStorage(CTRL_RESET);   // the reset before the next command keeps it
        EXPECT_EQ(render(getLastExpr()), before) << c.failure;

        Cell next = keep(var("nextExpression"));
        setLastExpr(next);
        EXPECT_EQ(render(getLastExpr()), render(next)) << c.failure;
        sp = -1;
    }
}

TEST_F(Modules, ANewLastExpressionReusesTheSavedArea) {
    Cell e = var("firstExpression");
    push(e);
    setLastExpr(e);
    int used = TEXT_SIZE - savedTextStart;
    setLastExpr(e);
    EXPECT_EQ(TEXT_SIZE - savedTextStart, used);
    drop();
    EXPECT_EQ(render(getLastExpr()), render(e));
}

}  // namespace
