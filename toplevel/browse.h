// What the browsers show: their sorted lists, entry texts and pictures, notes and the scripts that define entities.
#pragma once

#include <string>
#include <vector>

#include "runtime/tables.h"

// ---------------------------------------------------------------- the open browser's list
// The name and type-constructor browsers hold a sorted list for as long as they are open, and
// their notes allocate: the list is a collector root, and consGC is set while a browser is
// open (one may open in the middle of an evaluation, when it is clear).

extern List browseList;   // the open browser's names or type constructors, NIL when none

// Sets consGC and fills browseList for the life of the object; gives both back at its end.
class BrowseSession {
public:
    enum Kind { names, tycons, none };
    explicit BrowseSession(Kind kind);
    ~BrowseSession();
    BrowseSession(const BrowseSession&) = delete;
    BrowseSession& operator=(const BrowseSession&) = delete;

private:
    int savedConsGC_;
    List savedList_;
};

int browseListLength();
Cell browseListAt(int position);   // NIL outside the list
// The entry text at position (the name's or type constructor's text), "" outside the list.
std::string browseEntryText(int position);
// The first entry from position 1 on, wrapping back to 0, whose text begins with prefix
// (ignoring the case of ASCII letters); -1 when none does.
int searchBrowseList(const char* prefix);

// CTRL_MARK marks browseList.
void browseStorage(int what);

// ---------------------------------------------------------------- texts
// Each is printed to the string stream and read back as one line.

std::string classEntryText(Class c);      // the class's head predicate
std::string instanceEntryText(Inst i);    // the instance's head predicate
std::string memberEntryText(Name m);      // "name :: type"
std::string superclassLine(Class c);      // the superclass predicates, ", " between them
std::string nameNotes(Name n);            // the name browser's one line of notes

// The type-constructor browser's notes: the heading, the definition, constructor and selector
// lines, then the instances; how many of the lines after the second are constructors and
// selectors.
struct TyconNotes {
    std::vector<std::string> lines;
    int constructors = 0;
    int selectors = 0;
};
TyconNotes tyconNotes(Tycon t);

// ---------------------------------------------------------------- pictures
// The names of the bitmap resources that go with an entry.

const char* namePicture(Name n);    // by the name's kind
const char* tyconPicture(Tycon t);  // by the type constructor's kind
// The picture of notes line k, null for a line of text only.
const char* tyconNotesPicture(const TyconNotes& notes, int k);

// ---------------------------------------------------------------- defining scripts

// The script that defines an entity: its index in scriptList, found above a temporary module
// mark dropped again at once (skipped when every mark is in use: the answer is the same).
int scriptDefiningClass(Class c);
int scriptDefiningInst(Inst i);
int scriptDefiningName(Name n);
int scriptDefiningTycon(Tycon t);
// The file name of script k, "" when there is none.
const char* scriptFileName(int k);

// Whether an editor is configured; the browsers tell the user when none is, instead of letting
// the launch's error end the dialog.
bool editorConfigured();
// Makes script k the editor's target at line and starts the editor.
void editScriptAt(int k, int line);
