// The tables of type constructors, names, classes, instances and record labels, and their browse lists.
#include "runtime/tables.h"

#include <cstdlib>
#include <cstring>

#include "runtime/codeStore.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "toplevel/errors.h"

// ---------------------------------------------------------------- state

TyconRecord* tabTycon = nullptr;
NameRecord* tabName = nullptr;
ClassRecord* tabClass = nullptr;
InstanceRecord* tabInst = nullptr;
Text* tabExt = nullptr;
Tycon* tyconHash = nullptr;
Name* nameHash = nullptr;

// Each mark is the next index to hand out: the entries in use run from the minimum up to, but not
// including, the mark, and the loops below rely on that.
Tycon tyconMark = MIN_TYCON;
Name nameMark = MIN_NAME;
Class classMark = MIN_CLASS;
Inst instanceMark = MIN_INSTANCE;
Ext extHw = MIN_EXT;

// ---------------------------------------------------------------- creation

Tycon newTycon(Text t) {
    if (tyconMark > MAX_TYCON) errorReport(0, "Type constructor storage space exhausted");
    Tycon tc = tyconMark++;
    TyconRecord& r = tycon(tc);
    // The record is cleared before it is linked, because clearing also wipes its chain field.
    r = TyconRecord{};
    r.text = t;
    int h = tyconHashOf(t);
    // A new entry goes to the front of its hash chain, so of two type constructors with the same
    // text findTycon answers the later one.
    r.next = tyconHash[h];
    tyconHash[h] = tc;
    return tc;
}

Tycon addPrimTycon(Text t, Kind k, int arity, int what, Cell defn) {
    Tycon tc = newTycon(t);
    TyconRecord& r = tycon(tc);
    r.line = 0;
    r.kind = k;
    r.arity = arity;
    r.what = what;
    r.defn = defn;
    return tc;
}

Name newName(Text t) {
    // The test comes before the increment, so MAX_NAME itself can be handed out and the mark then
    // rests one above it.
    if (nameMark > MAX_NAME) errorReport(0, "Name storage space exhausted");
    Name n = nameMark++;
    NameRecord& r = name(n);
    r = NameRecord{};
    r.text = t;
    int h = nameHashOf(t);
    r.next = nameHash[h];
    nameHash[h] = n;
    return n;
}

// Searches the built-in primitives, a table ended by a null name, for prim and takes arity and
// routine from the match. A name that is not there is left to externalPrim.
void addPrim(int line, Name n, const char* prim, Type t) {
    NameRecord& r = name(n);
    r.line = line;
    r.type = t;
    r.defn = NIL;
    for (const PrimitiveEntry* p = primitives; p->name != nullptr; p++) {
        if (std::strcmp(p->name, prim) == 0) {
            r.arity = p->arity;
            r.primitive = p->routine;
            return;
        }
    }
    externalPrim(n, prim);
}

Name addPrimCfun(Text t, int arity, int k, Type type) {
    Name n = newName(t);
    NameRecord& r = name(n);
    r.arity = arity;
    // The constructor's index k is stored above NUMBER_CONSTRUCTOR_BASE, so k = 0 gives the base
    // itself.
    r.number = NUMBER_CONSTRUCTOR_BASE + k;
    r.type = type;
    return n;
}

Class newClass(Text t) {
    if (classMark > MAX_CLASS) errorReport(0, "Class storage space exhausted");
    Class c = classMark++;
    // Classes have no hash chain; findClass scans the table from the bottom and answers the oldest
    // match.
    ClassRecord& r = cclass(c);
    r = ClassRecord{};
    r.text = t;
    return c;
}

Inst newInst() {
    if (instanceMark > MAX_INSTANCE) errorReport(0, "Instance storage space exhausted");
    Inst i = instanceMark++;
    inst(i) = InstanceRecord{};
    return i;
}

// Answers the existing entry when the label is already known, so equal labels share one Ext and
// can be compared as cells.
Ext mkExt(Text label) {
    for (Ext e = MIN_EXT; e < extHw; e++)
        if (extText(e) == label) return e;
    if (extHw > MAX_EXT) errorReport(0, "Ext storage space exhausted");
    tabExt[extHw - MIN_EXT] = label;
    return extHw++;
}

// ---------------------------------------------------------------- lookup

Tycon findTycon(Text t) {
    for (Tycon tc = tyconHash[tyconHashOf(t)]; tc != 0; tc = tycon(tc).next)
        if (tycon(tc).text == t) return tc;
    return 0;
}

Name findName(Text t) {
    for (Name n = nameHash[nameHashOf(t)]; n != 0; n = name(n).next)
        if (name(n).text == t) return n;
    return 0;
}

Class findClass(Text t) {
    for (Class c = MIN_CLASS; c < classMark; c++)
        if (cclass(c).text == t) return c;
    return 0;
}

// An exclusive bound: one past the last class in use.
Class classMax() { return classMark; }

// A selector's defn is a list of pairs (constructor, position). The caller must know that con has
// the field, since running off the list is an internal error.
int sfunPos(Name sel, Name con) {
    for (Cell fs = name(sel).defn; isPair(fs); fs = snd(fs))
        if (fst(fst(fs)) == con) return intOf(snd(fst(fs)));
    internal("sfunPos");
}

// A pair headed by a tag counts as a leaf: its second component may be a plain number, as in
// (TAG_INT, n), and must not be walked as a cell.
static bool isApplication(Cell c) { return isPair(c) && !isTag(fst(c)); }

bool cellOccursIn(Cell e, Cell c) {
    // Recursion follows the argument parts; the function parts of a spine are walked in the loop.
    checkNativeStack();
    for (;;) {
        // Identity is tested before the shape, so a tagged pair can match as a whole. For T a b
        // the order is the whole, b, T a, a, T.
        if (e == c) return true;
        if (!isApplication(e)) return false;
        if (cellOccursIn(snd(e), c)) return true;
        e = fst(e);
    }
}

// True when a type argument of instance i's head mentions t.
static bool instMentions(Inst i, Tycon t) {
    // The loop stops at the leftmost cell of the head without comparing it, so only arguments
    // count: for C (T a) it looks inside T a, not at C.
    for (Cell h = inst(i).head; isApplication(h); h = fst(h))
        if (cellOccursIn(snd(h), t)) return true;
    return false;
}

Inst findNextInst(Tycon t, Inst i) {
    // The search starts after i, so passing back the last answer continues the enumeration; 0 ends
    // it.
    for (Inst j = i + 1; j < instanceMark; j++)
        if (instMentions(j, t)) return j;
    return 0;
}

Inst findFirstInst(Tycon t) { return findNextInst(t, static_cast<Inst>(MIN_INSTANCE - 1)); }

// ---------------------------------------------------------------- browse lists

int compareIgnoringCase(const char* a, const char* b) {
    // Folds only A to Z. Going through unsigned char keeps bytes above 127 positive, so they sort
    // after the ASCII characters.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
    for (;; a++, b++) {
        int ca = fold(static_cast<unsigned char>(*a));
        int cb = fold(static_cast<unsigned char>(*b));
        // A shorter text sorts first: "ab" against "abc" gives 0 - 99. The test for 0 stops the
        // walk at a common end.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Compares two texts case-insensitively; an invented text is copied first, since the printed
// form of the next one would overwrite it.
static int compareTexts(Text a, Text b) {
    char first[24];
    const char* sa = textToStr(a);
    if (inventedText(a)) {
        std::strncpy(first, sa, sizeof first - 1);
        // strncpy writes no terminator when the text fills the space, so at most 23 characters are
        // compared.
        first[sizeof first - 1] = '\0';
        sa = first;
    }
    return compareIgnoringCase(sa, textToStr(b));
}

// Inserts entry into the sorted list xs after every entry whose text is not greater; xs is
// returned unchanged when the entry is already in it.
static List insertSorted(Cell entry, List xs, Text (*textOf)(Cell)) {
    Text t = textOf(entry);
    Cell prev = NIL;
    Cell c = xs;
    // Walking past equal texts is what lets the duplicate test below reach an entry that is
    // already there; a different entry with the same text lands behind it.
    for (; c != NIL && compareTexts(t, textOf(fst(c))) >= 0; c = snd(c)) {
        if (fst(c) == entry) return xs;
        prev = c;
    }
    push(xs);   // the list stays a root while the new cell is allocated
    Cell cell = cons(entry, c);
    xs = pop();
    // With no predecessor the new cell is the new first link, so callers must keep the returned
    // list in place of their own.
    if (prev == NIL) return cell;
    snd(prev) = cell;
    return xs;
}

static Text tyconTextOf(Cell t) { return tycon(t).text; }
static Text nameTextOf(Cell n) { return name(n).text; }

List insertTyconSorted(Tycon t, List ts) { return insertSorted(t, ts, tyconTextOf); }
List insertNameSorted(Name n, List ns) { return insertSorted(n, ns, nameTextOf); }

List addTyconsMatching(const char* pattern, List ts) {
    // The growing list lives in one stack slot, where the collector sees it. insertSorted leaves
    // the stack balanced, so top() is that same slot throughout.
    push(ts);
    for (Tycon t = MIN_TYCON; t < tyconMark; t++) {
        // A type constructor whose kind is not set is not listed.
        if (tycon(t).kind == 0) continue;
        if (pattern == nullptr || wildcardMatch(pattern, textToStr(tycon(t).text)))
            top() = insertTyconSorted(t, top());
    }
    return pop();
}

List addNamesMatching(const char* pattern, List ns) {
    push(ns);
    for (Name n = MIN_NAME; n < nameMark; n++) {
        const NameRecord& r = name(n);
        if (inventedText(r.text) || r.type == 0) continue;
        const char* s = textToStr(r.text);
        // Names that start with an underscore are left out even when the pattern would match them.
        if (s[0] == '_') continue;
        if (pattern == nullptr || wildcardMatch(pattern, s)) top() = insertNameSorted(n, top());
    }
    return pop();
}

// The pattern must cover the whole text. Both pointers advance together; only a star recurses. For
// "f*o" on "foo", the rest "o" fails at "oo", then matches at the last "o".
bool wildcardMatch(const char* pattern, const char* text) {
    const char* p = pattern;
    const char* s = text;
    for (;;) {
        switch (*p) {
            case '\0':
                return *s == '\0';

            case '*':
                // The nearest rest first, down to the empty rest at the end of the text.
                for (p++;; s++) {
                    if (wildcardMatch(p, s)) return true;
                    // Tested after the attempt, so a star can also stand for nothing: "a*" matches
                    // "a".
                    if (*s == '\0') return false;
                }

            case '?':
                if (*s == '\0') return false;
                p++;
                s++;
                break;

            case '[': {
                bool admitted = false;
                // The set is read to its closing bracket even after a match, which leaves p on the
                // bracket and still reports a missing one.
                for (p++; *p != ']'; p++) {
                    if (*p == '\0') patternError("missing `]'");
                    if (*s != '\0' && *p == *s) admitted = true;
                    // A minus right before the closing bracket is no range: "[a-]" admits a and
                    // the minus itself.
                    if (p[1] == '-' && p[2] != ']' && p[2] != '\0') {
                        signed char lo = static_cast<signed char>(p[0]);
                        signed char hi = static_cast<signed char>(p[2]);
                        signed char c = static_cast<signed char>(*s);
                        if (*s != '\0' && lo <= c && c <= hi) admitted = true;
                    }
                }
                // At the end of the text nothing was admitted, so s never steps past the
                // terminator.
                if (!admitted) return false;
                p++;
                s++;
                break;
            }

            case '\\':
                if (p[1] == '\0') patternError("extra trailing `\\'");
                // The escaped character stands for itself. It is not the terminator here, so
                // equality also proves that the text has a character left.
                if (p[1] != *s) return false;
                p += 2;
                s++;
                break;

            default:
                if (*p != *s) return false;
                p++;
                s++;
                break;
        }
    }
}

// Control does not come back from here; the set loop in wildcardMatch depends on that, or it would
// run past the end of the pattern.
void patternError(const char* what) { errorReport(0, "%s in pattern", what); }

// ---------------------------------------------------------------- control

// Allocates a table once, or clears it when a second install reuses it.
template <typename T>
static void installTable(T*& table, std::size_t count) {
    // A reused table keeps its address, and count must be the same at every install.
    if (table == nullptr)
        table = static_cast<T*>(allocTable(count, sizeof(T)));
    else
        std::memset(static_cast<void*>(table), 0, count * sizeof(T));
}

static void installInstances() {
    if (tabInst == nullptr) {
        tabInst = static_cast<InstanceRecord*>(std::calloc(NUM_INSTS, sizeof(InstanceRecord)));
        if (tabInst == nullptr) errorReport(0, "Cannot allocate instance tables");
    } else {
        std::memset(static_cast<void*>(tabInst), 0, NUM_INSTS * sizeof(InstanceRecord));
    }
}

template <typename T>
static void markCell(T& field) {
    // The answer of markExpr is stored back, since it may differ from the cell passed in.
    field = static_cast<T>(markExpr(static_cast<Cell>(field)));
}

static void markTables() {
    // Only entries below the marks are visited. Hash buckets and chain fields hold table indices,
    // not pairs, and are skipped. A record field that can hold a pair must be listed here, or its
    // cells are freed while still in use.
    for (Tycon t = MIN_TYCON; t < tyconMark; t++) {
        TyconRecord& r = tycon(t);
        markCell(r.defn);
        markCell(r.kind);
        markCell(r.what);
    }
    for (Name n = MIN_NAME; n < nameMark; n++) {
        NameRecord& r = name(n);
        markCell(r.defn);
        markCell(r.type);
    }
    for (Class c = MIN_CLASS; c < classMark; c++) {
        ClassRecord& r = cclass(c);
        markCell(r.head);
        markCell(r.kinds);
        markCell(r.superSels);
        markCell(r.supers);
        markCell(r.members);
        markCell(r.defaults);
        markCell(r.instances);
    }
    for (Inst i = MIN_INSTANCE; i < instanceMark; i++) {
        InstanceRecord& r = inst(i);
        markCell(r.kinds);
        markCell(r.head);
        markCell(r.specifics);
        markCell(r.implements);
        markCell(r.known);
    }
}

void tableStorage(int what) {
    switch (what) {
        case CTRL_INSTALL:
            // The hash tables are cleared together with the marks below; a bucket left over would
            // lead to entries that are no longer in use.
            installTable(tyconHash, TYCON_HASH_SIZE);
            installTable(tabTycon, NUM_TYCON);
            installTable(nameHash, NAME_HASH_SIZE);
            installTable(tabName, NUM_NAME);
            installTable(tabClass, NUM_CLASSES);
            installTable(tabExt, NUM_EXT);
            codeMark = 0;   // the code store itself is the abstract machine's
            tyconMark = MIN_TYCON;
            extHw = MIN_EXT;
            nameMark = MIN_NAME;
            classMark = MIN_CLASS;
            instanceMark = MIN_INSTANCE;
            installInstances();
            break;

        case CTRL_MARK:
            markTables();
            break;

        // A reset arrives here too and changes nothing: the tables and their marks survive it.
        default:
            break;
    }
}
