// Module marks (the saved heights of every table) and the last expression typed at the prompt.
#include "runtime/modules.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frontend/parseEntry.h"
#include "runtime/codeStore.h"
#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"

// ---------------------------------------------------------------- state

ModuleMarks* moduleMarks = nullptr;
int marksInUse = 0;
Cell savedExpr = NIL;

// ---------------------------------------------------------------- marks

int startNewModule() {
    if (marksInUse >= NUM_MODULES) errorReport(0, "Too many script/module files in use");
    ModuleMarks& m = moduleMarks[marksInUse];
    m.textMark = textMark;
    m.inventedTextMark = inventedTextMark;
    m.dictTextMark = dictTextMark;
    m.fixityMark = fixityMark;
    m.codeMark = codeMark;
    m.tyconMark = tyconMark;
    m.nameMark = nameMark;
    m.classMark = classMark;
    m.instanceMark = instanceMark;
    m.extHw = extHw;
    m.defaults = evalDefaults;
    return marksInUse++;
}

// Cuts every text-hash bucket at its first slot that lies at or above the restored textMark.
static void cutTextHash() {
    for (int b = 0; b < TEXT_HASH_SIZE; b++) {
        int* bucket = textHash + b * TEXT_HASH_SLOTS;
        for (int j = 0; j < TEXT_HASH_SLOTS; j++) {
            if (bucket[j] == -1) break;
            if (bucket[j] >= textMark) {
                bucket[j] = -1;
                break;
            }
        }
    }
}

// Removes from a class's instance list every instance at or above the restored instanceMark.
static List keepOlderInstances(List is) {
    List kept = NIL, last = NIL;
    for (Cell next; is != NIL; is = next) {
        next = snd(is);
        if (fst(is) >= instanceMark) continue;
        snd(is) = NIL;
        if (last == NIL) kept = is; else snd(last) = is;
        last = is;
    }
    return kept;
}

void dropModulesFrom(int k) {
    if (k < 0 || k >= marksInUse) return;   // also a negative index: nothing to forget
    const ModuleMarks& m = moduleMarks[k];
    textMark = m.textMark;
    inventedTextMark = m.inventedTextMark;
    dictTextMark = m.dictTextMark;
    fixityMark = m.fixityMark;
    codeMark = m.codeMark;
    tyconMark = m.tyconMark;
    nameMark = m.nameMark;
    classMark = m.classMark;
    instanceMark = m.instanceMark;
    extHw = m.extHw;
    // Each script sets the defaults; those of the last script still loaded come back.
    evalDefaults = m.defaults;

    cutTextHash();
    // New entries always go to the head of their chain, so only heads are dropped.
    for (int h = 0; h < TYCON_HASH_SIZE; h++)
        while (tyconHash[h] != 0 && tyconHash[h] >= tyconMark) tyconHash[h] = tycon(tyconHash[h]).next;
    for (int h = 0; h < NAME_HASH_SIZE; h++)
        while (nameHash[h] != 0 && nameHash[h] >= nameMark) nameHash[h] = name(nameHash[h]).next;
    for (Class c = MIN_CLASS; c < classMark; c++)
        cclass(c).instances = keepOlderInstances(cclass(c).instances);

    marksInUse = k;
}

bool nameThisModule(Cell n) {
    return marksInUse == 0 || n >= moduleMarks[marksInUse - 1].nameMark;
}

bool pendingForThisModule(Cell n) { return name(n).defn == SPEC_DEFN_PENDING && nameThisModule(n); }

// The number of marks, from mark 0, whose saved height of a table is not above entry.
template <typename Height>
static int moduleOf(Cell entry, Height height) {
    int i = 0;
    while (i < marksInUse && entry >= moduleMarks[i].*height) i++;
    return i;
}

int moduleThisName(Cell n) { return moduleOf(n, &ModuleMarks::nameMark); }
int moduleThisTycon(Cell t) { return moduleOf(t, &ModuleMarks::tyconMark); }
int moduleThisClass(Cell c) { return moduleOf(c, &ModuleMarks::classMark); }
int moduleThisInst(Cell i) { return moduleOf(i, &ModuleMarks::instanceMark); }

// ---------------------------------------------------------------- the last expression
// The copy keeps its texts in the saved-text area, which no drop touches. An invented text
// (a "_" variable, a fresh variable) is kept as it is and given a fresh invented text on
// every restore, so it never comes back as an ordinary identifier that could capture a
// global of the same printed name.
//
// Both copies take a pair's second component before its first, so the saved texts lie in
// the area (and a restore interns them) in that order. They recurse along first components
// only: a chain of second components is first listed, last pair first, in cells that then
// become the copy's own, so a long list costs neither native frames nor control-stack
// entries. The list and the copy being built stay on the control stack while further cells
// are allocated.

static bool isTextTag(Cell tag) { return tag >= TAG_VARID && tag <= TAG_STRING; }

static bool isGeneralPair(Cell e) { return isPair(e) && !(fst(e) >= 1 && fst(e) <= MAX_BOX_TAG); }

// The copy of a non-pair or a boxed pair (whose second component is raw data).
static Cell saveAtom(Cell e) {
    if (isExt(e)) return pair(TAG_SAVED_EXT, static_cast<Cell>(saveTextAtTop(extText(e))));
    if (!isPair(e)) return e;
    Cell tag = fst(e);
    Cell raw = snd(e);
    if (isTextTag(tag) && !inventedText(raw)) raw = static_cast<Cell>(saveTextAtTop(raw));
    return pair(tag, raw);
}

// Copies e with atom for every part that is not a general pair (see above).
template <typename Atom>
static Cell copyTree(Cell e, Atom& atom) {
    if (!isGeneralPair(e)) return atom(e);
    checkNativeStack();   // one frame for each level of nesting in first components
    push(NIL);   // the chain's pairs still to copy, each held by a cell, the last pair first
    Cell tail = e;
    for (; isGeneralPair(tail); tail = snd(tail)) top() = pair(tail, top());
    push(atom(tail));   // the copy of the chain from the pair after the next one to copy
    for (;;) {
        Cell todo = stackAt(sp - 1);
        if (todo == NIL) break;
        Cell f = copyTree(fst(fst(todo)), atom);
        stackAt(sp - 1) = snd(todo);
        fst(todo) = f;   // the listing cell becomes the copy of its pair
        snd(todo) = top();
        top() = todo;
    }
    Cell copy = pop();
    drop();
    return copy;
}

Cell saveExprCopy(Cell e) {
    auto atom = [](Cell x) { return saveAtom(x); };
    return copyTree(e, atom);
}

// The invented texts met by one restore and the fresh texts that replace them.
using InventedMap = std::vector<std::pair<Text, Text>>;

static Text freshFor(Text old, InventedMap& fresh) {
    for (const auto& [from, to] : fresh)
        if (from == old) return to;
    Text t = old < 0 ? inventDictText() : inventText();
    fresh.emplace_back(old, t);
    return t;
}

static Cell restoreAtom(Cell e, InventedMap& fresh) {
    if (!isPair(e)) return e;
    Cell tag = fst(e);
    Cell raw = snd(e);
    if (tag == TAG_SAVED_EXT) return mkExt(findText(savedTextAt(raw)));
    if (isTextTag(tag))
        raw = static_cast<Cell>(inventedText(raw) ? freshFor(raw, fresh) : findText(savedTextAt(raw)));
    return pair(tag, raw);
}

Cell restoreExprCopy(Cell e) {
    InventedMap fresh;
    auto atom = [&fresh](Cell x) { return restoreAtom(x, fresh); };
    return copyTree(e, atom);
}

// The new copy reuses the whole saved-text area. Until it is complete the previous copy stays
// a root and its texts are kept aside, so that a copy that fails (a control-stack or text
// overflow, an exhausted heap) leaves the previous last expression as it was.
void setLastExpr(Cell e) {
    Cell previous = savedExpr;
    int previousStart = savedTextStart;
    std::string previousTexts(textTable + previousStart, static_cast<std::size_t>(TEXT_SIZE - previousStart));
    push(previous);
    push(e);   // e stays a root while its copy is built
    savedExpr = NIL;
    savedTextStart = TEXT_SIZE;
    Cell copy;
    try {
        copy = saveExprCopy(e);
    } catch (...) {
        // Only saved texts were written, and only into the area, which nothing else had reached.
        assert(textMark <= previousStart);
        std::memcpy(textTable + previousStart, previousTexts.data(), previousTexts.size());
        savedTextStart = previousStart;
        savedExpr = previous;
        throw;
    }
    drop();
    drop();
    savedExpr = copy;
}

Cell getLastExpr() { return restoreExprCopy(savedExpr); }

// ---------------------------------------------------------------- control

void moduleStorage(int what) {
    switch (what) {
        case CTRL_INSTALL:
            if (moduleMarks == nullptr)
                moduleMarks = static_cast<ModuleMarks*>(allocTable(NUM_MODULES, sizeof(ModuleMarks)));
            marksInUse = 0;
            savedExpr = NIL;
            break;

        case CTRL_MARK:
            savedExpr = markExpr(savedExpr);
            for (int k = 0; k < marksInUse; k++) moduleMarks[k].defaults = markExpr(moduleMarks[k].defaults);
            break;

        default:
            break;
    }
}
