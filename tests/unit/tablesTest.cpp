// Tests of the type-constructor, name, class, instance and record-label tables and their browse lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/gc.h"
#include "tests/unit/tablesSupport.h"

namespace {

using Tables = TablesTest;

// Walks the list through snd until NIL and turns each element's text into a string copy, keeping
// list order. The result can then be compared with a plain vector of expected strings; an empty
// list gives an empty vector.
std::vector<std::string> textsOf(List xs, Text (*textOf)(Cell)) {
    std::vector<std::string> out;
    for (; xs != NIL; xs = snd(xs)) out.push_back(textToStr(textOf(fst(xs))));
    return out;
}
// A plain function, and tyconText likewise, because textsOf takes a function pointer and a table
// field cannot be passed as one.
Text nameText(Cell n) { return name(n).text; }
Text tyconText(Cell t) { return tycon(t).text; }

// A name that the browse lists show: it has a type.
Name typedName(const char* s) {
    // The tests depend on mkInt(0) being a cell different from plain 0: a type of 0 counts as no
    // type, and such a name stays out of the browse lists.
    Name n = newName(findText(s));
    name(n).type = mkInt(0);
    return n;
}

// ---------------------------------------------------------------- entering and finding

TEST_F(Tables, EntriesAreFoundByTheirText) {
    Tycon list = newTycon(findText("List"));
    Tycon tree = newTycon(findText("Tree"));
    Name mapName = newName(findText("map"));
    Name foldName = newName(findText("foldr"));
    Class eq = newClass(findText("Eq"));
    EXPECT_EQ(findTycon(findText("List")), list);
    EXPECT_EQ(findTycon(findText("Tree")), tree);
    // A failed lookup gives 0, so 0 can never be the index of a real entry in these tables.
    EXPECT_EQ(findTycon(findText("NoSuchType")), 0);
    EXPECT_EQ(findName(findText("map")), mapName);
    EXPECT_EQ(findName(findText("foldr")), foldName);
    EXPECT_EQ(findName(findText("noSuchName")), 0);
    EXPECT_EQ(findClass(findText("Eq")), eq);
    EXPECT_EQ(findClass(findText("NoSuchClass")), 0);
    // classMax is one past the newest class. The sum holds here because eq is the last class
    // entered.
    EXPECT_EQ(classMax(), eq + 1);
    EXPECT_EQ(name(mapName).text, findText("map"));
    EXPECT_EQ(name(mapName).defn, NIL);
    // A kind of 0 means that no kind is known yet. The type-constructor browse list leaves such
    // entries out.
    EXPECT_EQ(tycon(list).kind, 0);
}

TEST_F(Tables, TheNewestEntryOfATextIsFoundFirst) {
    Tycon older = newTycon(findText("Shadowed"));
    Tycon newer = newTycon(findText("Shadowed"));
    Name olderName = newName(findText("shadowed"));
    Name newerName = newName(findText("shadowed"));
    // Entering a text again is no error: the new entry goes to the front of its chain and hides
    // the old one. The old entry stays reachable through next, which links the two directly here
    // because nothing else was entered on that chain in between.
    EXPECT_EQ(findTycon(findText("Shadowed")), newer);
    EXPECT_EQ(tycon(newer).next, older);
    EXPECT_EQ(findName(findText("shadowed")), newerName);
    EXPECT_EQ(name(newerName).next, olderName);
}

// Texts that share a chain, including invented dictionary texts, which are negative and
// must use the non-negative residue of the chain index.
TEST_F(Tables, TextsSharingAChainAreAllFound) {
    // Raw text numbers, not interned strings, chosen so that each has residue 255 modulo 256: 511
    // = 256 + 255, -257 + 512 = 255, and the last is TEXT_SIZE rounded down to a multiple of 256,
    // plus 255. A plain C++ remainder would give -1 for the text -1 and index before the start of
    // the chains.
    const Text texts[] = {255, 511, 255 + 256 * 7, -1, -257, TEXT_SIZE + 255 - TEXT_SIZE % 256};
    std::vector<Name> names;
    std::vector<Tycon> tycons;
    for (Text t : texts) names.push_back(newName(t));
    // The type constructors take just the last three texts, the two negative ones and the one at
    // or above TEXT_SIZE; hence the offset of 3 here and in the lookup below.
    for (int i = 0; i < 3; i++) tycons.push_back(newTycon(texts[i + 3]));
    for (std::size_t i = 0; i < std::size(texts); i++) {
        EXPECT_EQ(nameHashOf(texts[i]), 255) << texts[i];
        EXPECT_EQ(findName(texts[i]), names[i]) << texts[i];
    }
    for (int i = 0; i < 3; i++) EXPECT_EQ(findTycon(texts[i + 3]), tycons[static_cast<std::size_t>(i)]);
    // The ends of the range for negative texts: -256 is an exact multiple and gives 0, and -2
    // gives 256 - 2 = 254.
    EXPECT_EQ(nameHashOf(-256), 0);
    EXPECT_EQ(tyconHashOf(-2), 254);
}

TEST_F(Tables, BuiltInEntriesCarryTheirFields) {
    Tycon t = addPrimTycon(findText("Prim"), SPEC_STAR, 2, TYCON_DATATYPE, mkInt(5));
    EXPECT_EQ(tycon(t).line, 0);
    EXPECT_EQ(tycon(t).kind, SPEC_STAR);
    EXPECT_EQ(tycon(t).arity, 2);
    EXPECT_EQ(tycon(t).what, TYCON_DATATYPE);
    EXPECT_EQ(tycon(t).defn, mkInt(5));
    EXPECT_EQ(findTycon(findText("Prim")), t);

    struct Case { int k; int number; };
    // Constructor 0 stands for the only constructor of its type and has a number of its own; the
    // others count up from the base. The literal 7 for k = 4 also pins the base, since base + 4 =
    // 7 holds only for a base of 3.
    const Case cases[] = {{0, NUMBER_SOLE_CONSTRUCTOR}, {1, NUMBER_CONSTRUCTOR_BASE + 1}, {4, 7}};
    for (const Case& c : cases) {
        Name n = addPrimCfun(findText(("Con" + std::to_string(c.k)).c_str()), 3, c.k, mkInt(9));
        EXPECT_EQ(name(n).number, c.number) << c.k;
        EXPECT_EQ(name(n).arity, 3);
        EXPECT_EQ(name(n).type, mkInt(9));
        EXPECT_TRUE(isConstructorNumber(name(n).number));
    }
    // Member numbers are negative, which keeps them apart from the constructor numbers above.
    // Member 1 becomes -2, and memberOfNumber has to undo the mapping exactly.
    EXPECT_EQ(memberNumber(1), -2);
    EXPECT_EQ(memberOfNumber(memberNumber(3)), 3);
}

TEST_F(Tables, PrimitivesTakeArityAndRoutineFromThePrimitiveTable) {
    Name unknown = newName(findText("unknownPrim"));
    name(unknown).line = 0;
    // An unknown routine name must end in the jump back to the command loop. errorFrom catches
    // that jump and hands over the message.
    std::string shown = errorFrom([&] { addPrim(12, unknown, "noSuchPrimitiveRoutine", mkInt(1)); });
    EXPECT_TRUE(contains(shown, "Unknown primitive reference \"noSuchPrimitiveRoutine\"")) << shown;

    // An entry without a name ends the table. The unknown-routine check above has already run by
    // then, so an empty table skips just the lookup of a real primitive.
    if (primitives[0].name == nullptr) GTEST_SKIP() << "the primitive table is empty";
    const PrimitiveEntry& entry = primitives[0];
    Name n = newName(findText("knownPrim"));
    // A new name already has NIL as its definition, so a different value is put in first;
    // otherwise the check for NIL below could not show that addPrim clears it.
    name(n).defn = mkInt(3);
    addPrim(7, n, entry.name, mkInt(2));
    EXPECT_EQ(name(n).line, 7);
    EXPECT_EQ(name(n).type, mkInt(2));
    EXPECT_EQ(name(n).defn, NIL);
    EXPECT_EQ(name(n).arity, entry.arity);
    EXPECT_EQ(name(n).primitive, entry.routine);
}

TEST_F(Tables, RecordLabelsAreSharedByText) {
    int before = extHw;
    Ext a = mkExt(findText("x"));
    Ext b = mkExt(findText("y"));
    EXPECT_NE(a, b);
    EXPECT_EQ(mkExt(findText("x")), a);
    // Three calls of mkExt but two new labels: the repeated "x" must give back the existing entry
    // without taking another slot.
    EXPECT_EQ(extHw, before + 2);
    EXPECT_EQ(extText(b), findText("y"));
    EXPECT_EQ(whatIs(a), WHAT_EXT);
}

// Each table refuses the entry after its last with its own message; a known label is not new.
TEST_F(Tables, EveryTableReportsItsExhaustion) {
    // Interned before the inner module starts, so it outlives each drop below and can be entered
    // again and again. Entries may share a text, so one filler is enough for the type
    // constructors, names and classes.
    Text anyText = findText("filler");
    struct Case {
        const char* message;
        std::function<int()> left;
        std::function<void(int)> create;
    };
    // Each mark is the next free index and each maximum the last valid one, so MAX + 1 - mark
    // entries still fit. They are functions because the marks move while a table is being filled.
    const Case cases[] = {
        {"Type constructor storage space exhausted", [] { return MAX_TYCON + 1 - tyconMark; },
         [&](int) { newTycon(anyText); }},
        {"Name storage space exhausted", [] { return MAX_NAME + 1 - nameMark; },
         [&](int) { newName(anyText); }},
        {"Class storage space exhausted", [] { return MAX_CLASS + 1 - classMark; },
         [&](int) { newClass(anyText); }},
        {"Instance storage space exhausted", [] { return MAX_INSTANCE + 1 - instanceMark; },
         [](int) { newInst(); }},
        {"Ext storage space exhausted", [] { return MAX_EXT + 1 - extHw; },
         [](int i) { mkExt(findText(("label" + std::to_string(i)).c_str())); }},
    };
    for (const Case& c : cases) {
        // Every table is filled inside a module of its own. Dropping that module empties the table
        // again, so that the next case and the later tests have room.
        int inner = startNewModule();
        // Read once before the loop: c.left() shrinks with each entry, so using it as the loop's
        // bound would stop about half way.
        int left = c.left();
        for (int i = 0; i < left; i++) c.create(i);
        EXPECT_EQ(c.left(), 0) << c.message;
        // The loop used the numbers 0 to left - 1, so passing left makes a label that is still
        // new. A repeated label would be found in the full table and raise no error.
        std::string shown = errorFrom([&] { c.create(left); });
        EXPECT_TRUE(contains(shown, c.message)) << shown;
        dropModulesFrom(inner);
    }
    // With the label table full, a label it already holds is still given out.
    int inner = startNewModule();
    // The drop above removed the labels of the last case, so label0 is entered afresh before the
    // table is filled up again.
    Ext first = mkExt(findText("label0"));
    while (extHw <= MAX_EXT) mkExt(findText(("more" + std::to_string(extHw)).c_str()));
    EXPECT_EQ(mkExt(findText("label0")), first);
    dropModulesFrom(inner);
}

TEST_F(Tables, SelectorPositionsComeFromTheSelectorsDefinition) {
    Name conA = newName(findText("ConA"));
    Name conB = newName(findText("ConB"));
    Name other = newName(findText("ConC"));
    Name sel = newName(findText("field"));
    name(sel).number = NUMBER_SELECTOR;
    // A selector's definition is a list of pairs of a constructor and the field's position in it.
    // sfunPos searches it for the constructor, so the same field can be number 2 in ConA and
    // number 1 in ConB.
    name(sel).defn = cons(pair(conA, mkInt(2)), cons(pair(conB, mkInt(1)), NIL));
    EXPECT_EQ(sfunPos(sel, conA), 2);
    EXPECT_EQ(sfunPos(sel, conB), 1);
    // A constructor missing from the list has no position to return, so the call must leave
    // through the error jump.
    EXPECT_THROW(sfunPos(sel, other), RecoveryJump);
    // Takes the message of that error out of the captured console text, so that it is not left for
    // a later reader.
    consoleText();
}

TEST_F(Tables, CellOccursInEntersApplicationsOnly) {
    Tycon t = newTycon(findText("Occurs"));
    Tycon u = newTycon(findText("Other"));
    struct Case { Cell e; bool occurs; };
    // Either side of an application is searched, at any depth, and a match may be the whole cell.
    // In the last case the outer application is entered, but its argument has a tag in front, so
    // the t inside that list goes unseen.
    const Case cases[] = {
        {t, true},
        {u, false},
        {ap(u, t), true},
        {ap(ap(u, mkInt(1)), ap(u, t)), true},
        {ap(t, u), true},
        {pair(TAG_STRICT, t), false},   // a tagged node is not entered
        {ap(u, pair(TAG_LIST, cons(t, NIL))), false},
    };
    for (std::size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(cellOccursIn(cases[i].e, t), cases[i].occurs) << i;
}

TEST_F(Tables, InstancesAreFoundByTheTypesOfTheirHeads) {
    Class c = newClass(findText("Show"));
    Tycon a = newTycon(findText("A"));
    Tycon b = newTycon(findText("B"));
    Tycon unused = newTycon(findText("Unused"));
    Inst onA = newInst();
    inst(onA).head = ap(c, a);
    Inst onBA = newInst();
    // The head applies the class to B A, so this instance mentions both type constructors and must
    // turn up in the search for either one.
    inst(onBA).head = ap(c, ap(b, a));
    Inst onB = newInst();
    inst(onB).head = ap(c, b);
    EXPECT_EQ(findFirstInst(a), onA);
    // The search goes on in creation order after the instance it is given. For A it visits onA and
    // onBA and then gives 0, because onB mentions B alone.
    EXPECT_EQ(findNextInst(a, onA), onBA);
    EXPECT_EQ(findNextInst(a, onBA), 0);
    EXPECT_EQ(findFirstInst(b), onBA);
    EXPECT_EQ(findNextInst(b, onBA), onB);
    EXPECT_EQ(findFirstInst(unused), 0);
}

// ---------------------------------------------------------------- browse lists

TEST_F(Tables, NamesListSortedIgnoringCaseInCreationOrderOfEqualTexts) {
    // Created out of alphabetical order, with alpha before Alpha. Those two are equal when case is
    // ignored, so their order in the result shows that equal texts keep the order of insertion.
    Name zeta = typedName("zeta");
    Name lower = typedName("alpha");
    Name upper = typedName("Alpha");
    typedName("_hidden");
    newName(findText("untyped"));
    // The name gets a type as well, so its invented text is the one reason left for keeping it out
    // of the lists.
    Name invented = newName(inventText());
    name(invented).type = mkInt(0);
    Name beta = typedName("Beta");

    // Only this test's names: everything is added above the fixture's mark.
    List all = NIL;
    for (Name n = moduleMarks[mark].nameMark; n < nameMark; n++)
        if (name(n).type != 0 && !inventedText(name(n).text) && textToStr(name(n).text)[0] != '_')
            all = insertNameSorted(n, all);
    EXPECT_EQ(textsOf(all, nameText), (std::vector<std::string>{"alpha", "Alpha", "Beta", "zeta"}));
    // Inserting a name that is already in the list must give back the same list, so running over a
    // name twice cannot show it twice.
    EXPECT_EQ(insertNameSorted(upper, all), all);
    EXPECT_EQ(length(all), 4);

    List matched = addNamesMatching("?eta", NIL);
    std::vector<std::string> texts = textsOf(matched, nameText);
    EXPECT_EQ(texts, (std::vector<std::string>{"Beta", "zeta"}));
    // A null pattern accepts every text. Names from the installation may be listed too, so the
    // test looks for its own four and checks the rules on whatever else is there.
    List everything = addNamesMatching(nullptr, NIL);
    for (Name n : {zeta, lower, upper, beta}) EXPECT_NE(cellIsMember(n, everything), NIL);
    for (Cell xs = everything; xs != NIL; xs = snd(xs)) {
        EXPECT_NE(textToStr(name(fst(xs)).text)[0], '_');
        EXPECT_FALSE(inventedText(name(fst(xs)).text));
        EXPECT_NE(name(fst(xs)).type, 0);
    }
}

// Case folding is ASCII only: high characters keep their code order whatever the locale says.
TEST_F(Tables, CaseFoldingIsAsciiOnly) {
    struct Case { const char* a; const char* b; int sign; };
    // The two '[' cases fix the direction of folding: '[' is 91, and it sorts before "A" only if A
    // (65) is folded to a (97). The case of "z" before \xc4 needs characters compared as unsigned,
    // 122 against 196; as a signed char, \xc4 would be negative.
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"abc", "ABD", -1},
        {"Zeta", "alpha", 1},
        {"\xc4", "\xe4", -1},   // Latin-1 capital and small A with diaeresis: not folded
        {"z", "\xc4", -1},
        {"", "a", -1},
        {"[", "a", -1},   // '[' lies between the capitals and the small letters
        {"[", "A", -1},
    };
    for (const Case& c : cases) {
        int r = compareIgnoringCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the sign alone is part of the contract.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    List ts = NIL;
    for (const char* s : {"\xe4", "b", "\xc4", "A"}) ts = insertTyconSorted(newTycon(findText(s)), ts);
    EXPECT_EQ(textsOf(ts, tyconText), (std::vector<std::string>{"A", "b", "\xc4", "\xe4"}));
}

TEST_F(Tables, TyconsListOnlyThoseWithAKind) {
    Tycon maybe = newTycon(findText("MaybeT"));
    tycon(maybe).kind = SPEC_STAR;
    Tycon kindless = newTycon(findText("MKindless"));
    Tycon map = newTycon(findText("MapT"));
    tycon(map).kind = SPEC_STAR;
    Tycon other = newTycon(findText("Other"));
    tycon(other).kind = SPEC_STAR;
    // MKindless does not end in T, so this pattern would leave it out in any case. The null
    // pattern below accepts its text, and there the missing kind alone must exclude it.
    List ts = addTyconsMatching("M*T", NIL);
    EXPECT_EQ(textsOf(ts, tyconText), (std::vector<std::string>{"MapT", "MaybeT"}));
    EXPECT_EQ(cellIsMember(kindless, addTyconsMatching(nullptr, NIL)), NIL);
}

TEST_F(Tables, WildcardPatterns) {
    struct Case { const char* pattern; const char* text; bool matches; };
    // In a set, the hyphen of a range also matches itself, so [a-c] accepts "-" as well as a, b
    // and c. A set or a question mark needs a character and fails on empty text, while a star may
    // match nothing. The C++ literal "\\*" is the two-character pattern \*, which matches a real
    // star. Matching respects case, unlike the sorting of the lists.
    const Case cases[] = {
        {"*", "anything", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"?", "", false},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "-x", true},
        {"[a-c]x", "dx", false},
        {"[ab]", "", false},
        {"[a-]", "-", true},
        {"[xyz]1", "y1", true},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"a*b", "aXYb", true},
        {"a*b", "aXYc", false},
        {"*x*", "abxcd", true},
        {"Ab", "ab", false},
        {"map*", "mapM_", true},
        {"*_", "mapM_", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST_F(Tables, MalformedPatternsAreErrors) {
    struct Case { const char* pattern; const char* message; };
    const Case cases[] = {
        {"[abc", "missing `]' in pattern"},
        {"x*[a-", "missing `]' in pattern"},
        {"xa\\", "extra trailing `\\' in pattern"},
    };
    for (const Case& c : cases) {
        // The text begins with "xa" so that the good parts of the patterns, x* and xa, can match
        // and the matcher gets as far as the malformed end.
        std::string shown = errorFrom([&] { wildcardMatch(c.pattern, "xabc"); });
        EXPECT_TRUE(contains(shown, c.message)) << c.pattern << ": " << shown;
    }
}

// ---------------------------------------------------------------- collection

// The tables are roots: every cell their entries hold survives a collection.
TEST_F(Tables, CellsOfEveryTableEntrySurviveACollection) {
    Tycon t = newTycon(findText("Kept"));
    tycon(t).defn = cons(mkInt(1), NIL);
    tycon(t).kind = pair(SPEC_STAR, SPEC_STAR);
    Name n = newName(findText("kept"));
    name(n).defn = ap(mkInt(2), mkInt(3));
    name(n).type = cons(mkInt(4), NIL);
    Class c = newClass(findText("Kept"));
    ClassRecord& cr = cclass(c);
    // The fields are collected by address so that each can be given a list cell of its own. If the
    // collector missed one field, exactly that cell would be lost.
    Cell* classFields[] = {&cr.head, &cr.kinds, &cr.superSels, &cr.supers, &cr.members, &cr.defaults, &cr.instances};
    for (Cell* f : classFields) *f = cons(mkInt(5), NIL);
    Inst i = newInst();
    InstanceRecord& ir = inst(i);
    Cell* instFields[] = {&ir.kinds, &ir.head, &ir.specifics, &ir.implements};
    for (Cell* f : instFields) *f = cons(mkInt(6), NIL);
    // Held by this local variable alone, with no table entry pointing to it.
    Cell garbage = cons(mkInt(7), NIL);

    std::vector<Cell> roots = {tycon(t).defn, tycon(t).kind, name(n).defn, name(n).type};
    for (Cell* f : classFields) roots.push_back(*f);
    for (Cell* f : instFields) roots.push_back(*f);

    int scan = consGC;
    // With the native stack scan left on, the local variables of this test could keep the garbage
    // cell alive and hide a table field that is not marked. It is switched off only now, after the
    // last allocation, because cells under construction may be held by nothing but locals.
    consGC = 0;   // only the real roots count
    garbageCollect();
    // Put back at once, since later tests share this interpreter and need their locals scanned
    // again.
    consGC = scan;
    for (Cell r : roots) {
        // A live cell keeps its mark after the collection, and a reclaimed one has TAG_FREE in its
        // first half. Both are checked, and the garbage cell below proves that the collection
        // really freed something.
        EXPECT_TRUE(isMarked(r)) << r;
        EXPECT_NE(fst(r), TAG_FREE) << r;
    }
    EXPECT_EQ(fst(garbage), TAG_FREE);
}

}  // namespace
