// What the browsers show: their sorted lists, entry texts and pictures, notes and the scripts that define entities.
#include "toplevel/browse.h"

#include <cctype>

#include "console/console.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

// ---------------------------------------------------------------- the open browser's list

List browseList = NIL;

// The old values are saved in the initializer list, before the body overwrites them. A session of
// kind none leaves the list empty but still sets consGC.
BrowseSession::BrowseSession(Kind kind) : savedConsGC_(consGC), savedList_(browseList) {
    consGC = 1;
    browseList = NIL;
    if (kind == names) browseList = addNamesMatching(nullptr, NIL);
    if (kind == tycons) browseList = addTyconsMatching(nullptr, NIL);
}

// Sessions that overlap must end in the reverse of the order they began, or an outer list and
// consGC setting would be put back too early.
BrowseSession::~BrowseSession() {
    browseList = savedList_;
    consGC = savedConsGC_;
}

int browseListLength() { return length(browseList); }

Cell browseListAt(int position) {
    if (position < 0) return NIL;
    List xs = browseList;
    // Stops early when the list runs out: in a list of three, position 3 steps to the end and
    // gives NIL. Every call walks from the head, so the cost grows with the position.
    for (; position > 0 && isPair(xs); position--) xs = snd(xs);
    return isPair(xs) ? fst(xs) : NIL;
}

// The text an entry of the list shows: a name's or a type constructor's own text.
static const char* entryTextOf(Cell x) {
    if (isName(x)) return textToStr(name(x).text);
    if (isTycon(x)) return textToStr(tycon(x).text);
    return "";
}

std::string browseEntryText(int position) { return entryTextOf(browseListAt(position)); }

// Whether text begins with prefix, ignoring the case of ASCII letters.
static bool beginsIgnoringCase(const char* text, const char* prefix) {
    // Running out of prefix is a match, so an empty prefix matches every text; running out of text
    // first is not.
    for (; *prefix != '\0'; text++, prefix++) {
        if (*text == '\0') return false;
        // The casts matter: tolower is undefined for a negative char other than EOF.
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

int searchBrowseList(const char* prefix) {
    int count = browseListLength();
    // With three entries the positions tried are 1, 2, 0, and with one entry just 0. An empty list
    // never enters the loop, so the remainder by zero is not reached.
    for (int k = 1; k <= count; k++) {
        int position = k % count;
        if (beginsIgnoringCase(entryTextOf(browseListAt(position)), prefix)) return position;
    }
    return -1;
}

void browseStorage(int what) {
    // A reset leaves the list alone, since setting and restoring it belongs to BrowseSession.
    if (what == CTRL_MARK) browseList = markExpr(browseList);
}

// ---------------------------------------------------------------- texts

// The line the string stream collected, after the newline that ends it.
static std::string finishedLine() {
    TextWinFprintf(stdstr, "\n");
    // Returned as a std::string, a copy that stays intact when the next text reuses the buffer.
    return stdstrbuff;
}

std::string classEntryText(Class c) {
    // Starts the stream's buffer afresh; each line built here begins so and ends with
    // finishedLine.
    StrInx = 0;
    printPred(stdstr, cclass(c).head);
    return finishedLine();
}

std::string instanceEntryText(Inst i) {
    StrInx = 0;
    printPred(stdstr, inst(i).head);
    return finishedLine();
}

// A name, " :: " and its type (or "<Unknown type>") on the string stream.
static void printNameAndType(Name n) {
    // Leaves StrInx alone, so a caller can print a prefix on the same line first, as nameNotes
    // does.
    printExp(stdstr, n);
    TextWinFprintf(stdstr, " :: ");
    if (name(n).type == 0) {
        TextWinFprintf(stdstr, "<Unknown type>");
    } else {
        printType(stdstr, name(n).type);
    }
}

std::string memberEntryText(Name m) {
    StrInx = 0;
    printNameAndType(m);
    return finishedLine();
}

std::string superclassLine(Class c) {
    StrInx = 0;
    for (List ps = cclass(c).supers; isPair(ps); ps = snd(ps)) {
        printPred(stdstr, fst(ps));
        // The separator goes out only when another predicate follows, so none trails the last one.
        if (isPair(snd(ps))) TextWinFprintf(stdstr, ", ");
    }
    return finishedLine();
}

std::string nameNotes(Name n) {
    const NameRecord& r = name(n);
    StrInx = 0;
    // The first test that holds decides: a constructor that also has a primitive is noted as a
    // constructor. namePicture tests in the same order, which keeps note and picture in agreement.
    if (isConstructorNumber(r.number)) {
        TextWinFprintf(stdstr, "Data constructor, ");
    } else if (r.number < 0) {
        TextWinFprintf(stdstr, "Class member, ");
    } else if (r.number == NUMBER_SELECTOR) {
        TextWinFprintf(stdstr, "Selector function, ");
    } else if (r.primitive != nullptr) {
        TextWinFprintf(stdstr, "Primitive, ");
    }
    printNameAndType(n);
    if (name(n).line != 0) TextWinFprintf(stdstr, "   (%s,%d)", scriptFileName(moduleThisName(n)), name(n).line);
    return finishedLine();
}

// The order of the lines is relied on elsewhere: tyconNotesPicture expects the heading at 0, the
// definition at 1 and the constructors and selectors straight after.
TyconNotes tyconNotes(Tycon t) {
    TyconNotes notes;
    StrInx = 0;
    switch (tycon(t).what) {
        case TYCON_DATATYPE: TextWinFprintf(stdstr, "Datatype constructor"); break;
        case TYCON_NEWTYPE: TextWinFprintf(stdstr, "Newtype constructor"); break;
        case TYCON_SYNONYM:
        case TYCON_SYNONYM_RESTRICTED: TextWinFprintf(stdstr, "Type synonym"); break;
        default: TextWinFprintf(stdstr, "Type constructor"); break;
    }
    if (kindExpert && tycon(t).kind != 0) {
        TextWinFprintf(stdstr, " with kind ");
        printKind(stdstr, tycon(t).kind);
    }
    TextWinFprintf(stdstr, ":");
    notes.lines.push_back(finishedLine());

    // t applied to as many type variables as its arity, built and held on the control stack.
    push(t);
    for (int k = 0; k < tycon(t).arity; k++) {
        // For arity 2 the stack top ends as ap(ap(t, mkOffset(0)), mkOffset(1)). The new cell goes
        // into a local first, so the partial application stays on the stack while ap allocates.
        Cell applied = ap(top(), mkOffset(k));
        top() = applied;
    }
    switch (tycon(t).what) {
        case TYCON_DATATYPE:
        case TYCON_NEWTYPE:
            StrInx = 0;
            TextWinFprintf(stdstr, "%s", tycon(t).what == TYCON_NEWTYPE ? "newtype " : "data ");
            printType(stdstr, top());
            TextWinFprintf(stdstr, " = ...");
            notes.lines.push_back(finishedLine());
            for (List entries = tycon(t).defn; isPair(entries); entries = snd(entries)) {
                Name n = fst(entries);
                StrInx = 0;
                printNameAndType(n);
                notes.lines.push_back(finishedLine());
                // Only totals are kept, so the pictures come out right only if defn lists its
                // constructors before its selectors.
                if (isConstructorNumber(name(n).number)) {
                    notes.constructors++;
                } else {
                    notes.selectors++;
                }
            }
            break;
        case TYCON_SYNONYM:
            StrInx = 0;
            TextWinFprintf(stdstr, "type ");
            printType(stdstr, top());
            TextWinFprintf(stdstr, " = ");
            printType(stdstr, tycon(t).defn);
            notes.lines.push_back(finishedLine());
            break;
        case TYCON_SYNONYM_RESTRICTED:
            StrInx = 0;
            TextWinFprintf(stdstr, "type ");
            printType(stdstr, top());
            // The definition of a restricted synonym is not printed, only this placeholder.
            TextWinFprintf(stdstr, " = <restricted>");
            notes.lines.push_back(finishedLine());
            break;
        // Any other kind gets no definition line; both counts stay 0, so no line of its notes has
        // a picture.
        default: break;
    }
    // Balances the push above; every case has to leave by break, not return, to reach it.
    drop();

    for (Inst i = findFirstInst(t); i != 0; i = findNextInst(t, i)) {
        StrInx = 0;
        TextWinFprintf(stdstr, "instance ");
        // The context and its arrow appear only for an instance that has one.
        if (isPair(inst(i).specifics)) {
            printContext(stdstr, inst(i).specifics);
            TextWinFprintf(stdstr, " => ");
        }
        printPred(stdstr, inst(i).head);
        notes.lines.push_back(finishedLine());
    }
    return notes;
}

// ---------------------------------------------------------------- pictures

const char* namePicture(Name n) {
    const NameRecord& r = name(n);
    if (isConstructorNumber(r.number)) return "DATACONSBMP";
    if (r.number < 0) return "MEMBERBMP";
    if (r.number == NUMBER_SELECTOR) return "SELECTORBMP";
    if (r.primitive != nullptr) return "PRIMBMP";
    return "NAMEBMP";
}

const char* tyconPicture(Tycon t) {
    switch (tycon(t).what) {
        case TYCON_NEWTYPE: return "NEWTYPEBMP";
        case TYCON_SYNONYM:
        case TYCON_SYNONYM_RESTRICTED: return "TYPESINBMP";
        default: return "TYPECONSBMP";
    }
}

const char* tyconNotesPicture(const TyconNotes& notes, int k) {
    if (k < 2 || k >= 2 + notes.constructors + notes.selectors) return nullptr;
    return k < 2 + notes.constructors ? "DATACONSBMP" : "SELECTORBMP";
}

// ---------------------------------------------------------------- defining scripts

// Runs a lookup above a temporary mark, dropped again at once; without a free mark, the
// lookup alone (a mark above every entry changes no count).
template <typename F>
static int aboveTemporaryMark(F lookup) {
    if (marksInUse >= NUM_MODULES) return lookup();
    int mark = startNewModule();
    // The lookup has to run while the mark is in place and must come back by returning, or the
    // mark would stay in use.
    int k = lookup();
    dropModulesFrom(mark);
    return k;
}

int scriptDefiningClass(Class c) { return aboveTemporaryMark([c] { return moduleThisClass(c); }); }
int scriptDefiningInst(Inst i) { return aboveTemporaryMark([i] { return moduleThisInst(i); }); }
int scriptDefiningName(Name n) { return aboveTemporaryMark([n] { return moduleThisName(n); }); }
int scriptDefiningTycon(Tycon t) { return aboveTemporaryMark([t] { return moduleThisTycon(t); }); }

const char* scriptFileName(int k) {
    // The list and the range are tested before the element is read; an entry that is itself null
    // also gives "".
    if (scriptList == nullptr || k < 0 || k >= scriptCount || scriptList[k] == nullptr) return "";
    return scriptList[k];
}

bool editorConfigured() { return koluEdit != nullptr && koluEdit[0] != '\0'; }

void editScriptAt(int k, int line) {
    // The target is set first because launchEditor takes no arguments. An index without a script
    // passes on an empty file name.
    setEditTarget(scriptFileName(k), line);
    launchEditor();
}
