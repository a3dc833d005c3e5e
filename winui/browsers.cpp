// The class, name and type-constructor browsers: modal dialogs over the interpreter's tables.
#include "winui/browsers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/browse.h"
#include "toplevel/errors.h"
#include "winui/classHierarchy.h"
#include "winui/mainWindow.h"
#include "winui/systemRoutines.h"

namespace {

// ---------------------------------------------------------------- dialog state

constexpr int pictureControl = 6000;
constexpr int textIndent = 21;      // an entry's text, from the entry's left edge
constexpr int pictureIndent = 4;    // an entry's picture
constexpr int notesIndent = 15;     // a constructor or selector line of the notes

// The two tinted copies of one entry picture, each selected in a memory context.
struct TintedPicture {
    // The context's bitmap has its key colour replaced by the list background: normal by the
    // window colour, selected by the highlight colour, so a plain copy blends into either state of
    // an entry.
    HDC normal = nullptr, selected = nullptr;
    // The bitmaps the fresh contexts held. They must be selected back before the tinted ones are
    // deleted, because GDI does not delete a bitmap that is still selected in a context.
    HBITMAP oldNormal = nullptr, oldSelected = nullptr;
};

// One per open dialog, allocated by openState at WM_INITDIALOG and freed by closeState at
// WM_DESTROY. The dialog's DWLP_USER slot holds the owning pointer between the two.
struct BrowserState {
    std::unique_ptr<BrowseSession> session;
    // Keyed by bitmap resource name, the same string that drawEntry receives as its picture.
    std::map<std::string, TintedPicture> pictures;
    HBITMAP dialogPicture = nullptr;
    // drawEntry copies this extent for every picture, whichever resource it came from, so the
    // pictures of one dialog are expected to share the measuring picture's size.
    SIZE measure = {};        // the measuring picture's size
    Class selectedClass = NIL;
    TyconNotes notes;         // the type-constructor browser's notes as shown
};

// Set by guarded inside a dialog procedure and consumed by takeBrowserError after the dialog has
// gone. It is global because the dialog's state has been deleted by the time the opener asks.
bool errorEndedBrowser = false;

// Null before openState and after closeState. The message functions test for that before they
// touch the state.
BrowserState* stateOf(HWND dialog) { return reinterpret_cast<BrowserState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The size of the bitmap resource called name ({0, 0} when there is none).
SIZE bitmapSize(const char* name) {
    SIZE size = {0, 0};
    // LoadBitmapA makes a new bitmap object on each call, so the handle is deleted below once its
    // size is read.
    HBITMAP bitmap = LoadBitmapA(hThisInstance, name);
    if (bitmap == nullptr) return size;
    BITMAP b = {};
    GetObjectA(bitmap, sizeof b, &b);
    size.cx = b.bmWidth;
    size.cy = b.bmHeight;
    DeleteObject(bitmap);
    return size;
}

// Makes the state of a dialog that opens: the session (consGC, the list), the tinted copies of
// its entry pictures and its own picture.
BrowserState* openState(HWND dialog, BrowseSession::Kind kind, const char* measuring,
                        const std::vector<const char*>& pictures, const char* dialogPicture) {
    auto* state = new BrowserState;
    // Stored before the session and pictures are made: if a later step throws, guarded ends the
    // dialog and WM_DESTROY still finds the state, so closeState releases what exists.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    state->session = std::make_unique<BrowseSession>(kind);
    state->measure = bitmapSize(measuring);
    // Each picture is loaded twice because the tint is written into the pixels. The system colours
    // are read here once, so a colour change while the dialog is open does not reach the pictures.
    for (const char* name : pictures) {
        TintedPicture& p = state->pictures[name];
        p.oldNormal = loadTintedBitmap(dialog, &p.normal, name, GetSysColor(COLOR_WINDOW));
        p.oldSelected = loadTintedBitmap(dialog, &p.selected, name, GetSysColor(COLOR_HIGHLIGHT));
    }
    state->dialogPicture = LoadBitmapA(hThisInstance, dialogPicture);
    return state;
}

// Releases what openState made; the session gives back consGC and the list.
void closeState(HWND dialog) {
    BrowserState* state = stateOf(dialog);
    if (state == nullptr) return;
    // Cleared first, so messages that still arrive after WM_DESTROY see a null state and are
    // turned away instead of reaching freed memory.
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    for (auto& [name, p] : state->pictures) {
        // SelectObject hands back the bitmap it replaces, which is the tinted one. That is how its
        // handle is recovered for DeleteObject, as TintedPicture keeps only the old one.
        HGDIOBJ normal = SelectObject(p.normal, p.oldNormal);
        HGDIOBJ selected = SelectObject(p.selected, p.oldSelected);
        DeleteObject(normal);
        DeleteObject(selected);
        DeleteDC(p.normal);
        DeleteDC(p.selected);
    }
    if (state->dialogPicture != nullptr) DeleteObject(state->dialogPicture);
    delete state;
}

// ---------------------------------------------------------------- drawing

// Draws one owner-drawn entry: the state's background, the text at textLeft (clipped to the
// entry) and, unless picture is null, the tinted picture at pictureLeft; a focus rectangle
// for the selected entry with the focus.
void drawEntry(const DRAWITEMSTRUCT* item, BrowserState* state, const std::string& text, const char* picture,
               int pictureLeft, int textLeft) {
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    // The device context belongs to the list box, so the previous colours are kept and put back at
    // the end.
    COLORREF oldText = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // ETO_OPAQUE fills the whole entry with the background colour as it writes the text, which
    // also wipes the entry's former look. The picture must therefore be drawn after this call, or
    // the fill would cover it.
    ExtTextOutA(dc, r.left + textLeft, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(), UINT(text.size()), nullptr);
    if (picture != nullptr) {
        auto found = state->pictures.find(picture);
        // A name that openState was not given has no tinted copy; the entry is then drawn with its
        // text alone.
        if (found != state->pictures.end()) {
            HDC source = selected ? found->second.selected : found->second.normal;
            BitBlt(dc, r.left + pictureLeft, r.top, state->measure.cx, state->measure.cy, source, 0, 0, SRCCOPY);
        }
    }
    // DrawFocusRect works by XOR, so it comes last, over freshly filled pixels. Drawing it twice
    // on the same ones would erase it.
    if (selected && (item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

// The text of entry k of a list box that holds strings.
std::string listText(HWND list, int k) {
    // The length excludes the terminating zero that LB_GETTEXT writes, hence one extra byte in the
    // buffer and the resize afterwards. An index outside the list gives LB_ERR and so an empty
    // string.
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, WPARAM(k), 0);
    if (n == LB_ERR) return "";
    std::string text(size_t(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, WPARAM(k), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(n));
    return text;
}

// After the standard painting, the dialog's picture at the top-left corner of control 6000.
void paintPicture(HWND dialog, BrowserState* state) {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region; without the pair Windows would go on sending
    // WM_PAINT.
    BeginPaint(dialog, &ps);
    EndPaint(dialog, &ps);
    if (state == nullptr) return;
    RECT r;
    GetWindowRect(GetDlgItem(dialog, pictureControl), &r);
    // GetWindowRect answers in screen coordinates. The null source window means the screen, and
    // the count of 2 treats the rectangle as its two corner points, giving positions relative to
    // the dialog's client area.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    blitBitmap(state->dialogPicture, dialog, r.left, r.top, SRCCOPY);
}

// The entry height of every owner-drawn list: the measuring picture's height + 1.
void measureEntry(LPARAM lParam, const char* measuring) {
    // A fixed-height owner-drawn list asks for its height while the dialog is being created,
    // before WM_INITDIALOG. No BrowserState exists yet, so the size is read from the resource
    // again instead of from state->measure.
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // A picture 16 pixels high gives entries of 17; a missing resource gives height 0 and so
    // entries of 1.
    measure->itemHeight = UINT(bitmapSize(measuring).cy + 1);
}

// ---------------------------------------------------------------- editing

// Makes script k the editor's target at line and runs the editor; with none configured the
// user is told and the dialog stays.
void editAt(HWND dialog, int k, int line) {
    if (!editorConfigured()) {
        messageBoxRoutine(dialog, "Kolu is not configured to use an editor", appName, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    editScriptAt(k, line);
}

// The selected index, or -1 without a selection; callers test for a negative value.
int selectionOf(HWND dialog, int list) {
    LRESULT k = SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0);
    return k == LB_ERR ? -1 : int(k);
}

// Reads back the cell that was passed as the LPARAM of LB_ADDSTRING. This fits lists that hold
// cells instead of strings, and k must be a valid index, since LB_ERR would be converted to a Cell
// like any other value.
Cell itemData(HWND dialog, int list, int k) {
    return Cell(SendDlgItemMessageA(dialog, list, LB_GETITEMDATA, WPARAM(k), 0));
}

// Runs a dialog procedure's work; an error it reports ends the dialog and is kept for the
// opener, so that no jump unwinds through the system's dialog code.
template <typename F>
INT_PTR guarded(HWND dialog, F work) {
    // The catch takes every exception type and keeps only the fact that one occurred. EndDialog
    // lets the dialog close in the normal way, so WM_DESTROY still runs closeState before
    // runBrowser looks at the flag.
    try {
        return work();
    } catch (...) {
        errorEndedBrowser = true;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
}

// What every browser does with the messages they share; true when message was handled.
bool commonMessage(HWND dialog, UINT message, WPARAM wParam, INT_PTR& result) {
    switch (message) {
        case WM_PAINT: paintPicture(dialog, stateOf(dialog)); result = TRUE; return true;
        case WM_DESTROY: closeState(dialog); result = FALSE; return true;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // EndDialog only marks the dialog for closing; the window and its state last until
                // the current message has been handled.
                EndDialog(dialog, LOWORD(wParam));
                result = TRUE;
                return true;
            }
            // Other commands are left to the browser's own switch, which runs when this function
            // returns false.
            return false;
        default: return false;
    }
}

// ---------------------------------------------------------------- class browser

void showClassListsOf(HWND dialog, Class c) {
    HWND instances = GetDlgItem(dialog, 1002), members = GetDlgItem(dialog, 1003), supers = GetDlgItem(dialog, 1004);
    SendMessageA(instances, LB_RESETCONTENT, 0, 0);
    SendMessageA(members, LB_RESETCONTENT, 0, 0);
    SendMessageA(supers, LB_RESETCONTENT, 0, 0);
    // Tested after the three resets, so NIL leaves the lists empty instead of showing the previous
    // class.
    if (!isClass(c)) return;
    // The cell itself is the entry. WM_DRAWITEM gets it back as itemData and works out the text at
    // drawing time.
    for (List is = cclass(c).instances; isPair(is); is = snd(is))
        SendMessageA(instances, LB_ADDSTRING, 0, LPARAM(fst(is)));
    for (List ms = cclass(c).members; isPair(ms); ms = snd(ms))
        SendMessageA(members, LB_ADDSTRING, 0, LPARAM(fst(ms)));
    // Unlike the two lists above, this one receives real text, so its entry is passed as a string
    // pointer.
    std::string line = superclassLine(c);
    SendMessageA(supers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void editClassEntry(HWND dialog) {
    int k = selectionOf(dialog, 1001);
    if (k < 0) return;
    // The list entry is the class cell, so no lookup by text is needed here, unlike in the name
    // and type-constructor browsers.
    Class c = itemData(dialog, 1001, k);
    editAt(dialog, scriptDefiningClass(c), cclass(c).line);
}

void editInstanceEntry(HWND dialog) {
    int k = selectionOf(dialog, 1002);
    if (k < 0) return;
    // The instance's own script and line are used, which may differ from those of the class it is
    // listed under.
    Inst i = itemData(dialog, 1002, k);
    editAt(dialog, scriptDefiningInst(i), inst(i).line);
}

INT_PTR classMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    // Messages can arrive before WM_INITDIALOG and after WM_DESTROY, when there is no state. The
    // two exempted ones do without it: the first creates it, and measuring reads the resource
    // directly.
    if (message != WM_INITDIALOG && message != WM_MEASUREITEM && stateOf(dialog) == nullptr) return FALSE;
    if (commonMessage(dialog, message, wParam, result)) return result;
    switch (message) {
        case WM_INITDIALOG: {
            // The session is of kind none because this browser walks the class table itself and
            // does not use the browse list.
            openState(dialog, BrowseSession::none, "CLASSBMP", {"CLASSBMP", "INSTANCEBMP", "MEMBERBMP"},
                      "CLASSESDLGBMP");
            HWND classes = GetDlgItem(dialog, 1001);
            // Classes are numbered from MIN_CLASS up to but not including classMax(), and the
            // number serves as the list entry.
            for (Class c = MIN_CLASS; c < classMax(); c++) SendMessageA(classes, LB_ADDSTRING, 0, LPARAM(c));
            // LB_SETCURSEL sends no LBN_SELCHANGE, so the dependent lists are filled explicitly
            // below. Without any class, first is NIL and they stay empty.
            SendMessageA(classes, LB_SETCURSEL, 0, 0);
            Class first = classMax() > MIN_CLASS ? Class(MIN_CLASS) : Class(NIL);
            stateOf(dialog)->selectedClass = first;
            showClassListsOf(dialog, first);
            return TRUE;
        }
        case WM_MEASUREITEM: measureEntry(lParam, "CLASSBMP"); return TRUE;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // An item number of -1 comes from an empty list that has the focus; there is no entry
            // to draw and itemData means nothing.
            if (item->itemID == UINT(-1)) return TRUE;
            Cell x = Cell(item->itemData);
            switch (item->CtlID) {
                case 1001: drawEntry(item, stateOf(dialog), classEntryText(x), "CLASSBMP", pictureIndent, textIndent); break;
                case 1002: drawEntry(item, stateOf(dialog), instanceEntryText(x), "INSTANCEBMP", pictureIndent, textIndent); break;
                case 1003: drawEntry(item, stateOf(dialog), memberEntryText(x), "MEMBERBMP", pictureIndent, textIndent); break;
                default: return FALSE;
            }
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case 1001:
                    if (HIWORD(wParam) == LBN_SELCHANGE) {
                        int k = selectionOf(dialog, 1001);
                        // Losing the selection yields NIL, which makes showClassListsOf clear the
                        // lists.
                        Class c = k < 0 ? Class(NIL) : itemData(dialog, 1001, k);
                        stateOf(dialog)->selectedClass = c;
                        showClassListsOf(dialog, c);
                    } else if (HIWORD(wParam) == LBN_DBLCLK) {
                        editClassEntry(dialog);
                    }
                    return TRUE;
                case 1002:
                    if (HIWORD(wParam) == LBN_DBLCLK) editInstanceEntry(dialog);
                    return TRUE;
                case 5001: createClassesWindow(); return TRUE;
                case 5002: editClassEntry(dialog); return TRUE;
                case 5003: editInstanceEntry(dialog); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// ---------------------------------------------------------------- name browser

void showNameNotesAt(HWND dialog, int k) {
    HWND notes = GetDlgItem(dialog, 1003);
    SendMessageA(notes, LB_RESETCONTENT, 0, 0);
    // k is a position in the session's browse list as well as in the list box. The two agree
    // because WM_INITDIALOG adds the entries in browse order, so the box must not sort them.
    Name n = browseListAt(k);
    if (!isName(n)) return;
    std::string line = nameNotes(n);
    SendMessageA(notes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

// The name found by the selected entry's text, NIL without a selection.
Name selectedName(HWND dialog) {
    int k = selectionOf(dialog, 1001);
    if (k < 0) return NIL;
    std::string text = listText(GetDlgItem(dialog, 1001), k);
    // The lookup goes by the entry's text, not by its position. Callers check the result with
    // isName before using it.
    return findName(findText(text.c_str()));
}

void editNameEntry(HWND dialog) {
    Name n = selectedName(dialog);
    if (!isName(n)) return;
    // A primitive is built into the interpreter and has no script line to open, so this test must
    // come before editAt.
    if (name(n).primitive != nullptr) {
        messageBoxRoutine(dialog, "Primitive function:\nNo definition available.", appName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    editAt(dialog, scriptDefiningName(n), name(n).line);
}

// Selects the first entry of list 1001 that begins with the edit's text, keeping the
// selection when none does, and shows the selected entry's notes.
template <typename Show>
void searchList(HWND dialog, int edit, Show show) {
    // The length excludes the terminating zero, while GetDlgItemTextA counts it in its buffer
    // size, hence n + 1 in both places and the resize after the call.
    int n = GetWindowTextLengthA(GetDlgItem(dialog, edit));
    std::string text(size_t(n) + 1, '\0');
    GetDlgItemTextA(dialog, edit, text.data(), n + 1);
    text.resize(size_t(n));
    int found = searchBrowseList(text.c_str());
    if (found < 0) return;
    // found indexes the browse list and is used unchanged for the list box, relying on their
    // common order. Selecting by message sends no LBN_SELCHANGE, so show is called by hand.
    SendDlgItemMessageA(dialog, 1001, LB_SETCURSEL, WPARAM(found), 0);
    show(dialog, found);
}

INT_PTR nameMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    if (message != WM_INITDIALOG && message != WM_MEASUREITEM && stateOf(dialog) == nullptr) return FALSE;
    if (commonMessage(dialog, message, wParam, result)) return result;
    switch (message) {
        case WM_INITDIALOG: {
            // Opening the state creates the session, so it must precede browseListLength and
            // browseEntryText, which read the session's list.
            openState(dialog, BrowseSession::names, "PRIMBMP",
                      {"PRIMBMP", "DATACONSBMP", "MEMBERBMP", "NAMEBMP", "SELECTORBMP"}, "NAMESDLGBMP");
            HWND names = GetDlgItem(dialog, 1001);
            SendMessageA(names, LB_SETCOLUMNWIDTH, 100, 0);
            int count = browseListLength();
            // Adding in ascending k keeps each entry's list box index equal to its browse index,
            // which showNameNotesAt and searchList depend on.
            for (int k = 0; k < count; k++) {
                std::string text = browseEntryText(k);
                SendMessageA(names, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
            SendMessageA(names, LB_SETCURSEL, 0, 0);
            showNameNotesAt(dialog, 0);
            return TRUE;
        }
        case WM_MEASUREITEM: measureEntry(lParam, "PRIMBMP"); return TRUE;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (item->CtlID != 1001) return FALSE;
            if (item->itemID == UINT(-1)) return TRUE;
            std::string text = listText(item->hwndItem, int(item->itemID));
            // The name is looked up again from the text on each drawing; text that leads to no
            // name falls back to the NAMEBMP picture.
            Name n = findName(findText(text.c_str()));
            drawEntry(item, stateOf(dialog), text, isName(n) ? namePicture(n) : "NAMEBMP", pictureIndent, textIndent);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case 1001:
                    if (HIWORD(wParam) == LBN_SELCHANGE) showNameNotesAt(dialog, selectionOf(dialog, 1001));
                    if (HIWORD(wParam) == LBN_DBLCLK) editNameEntry(dialog);
                    return TRUE;
                case 1004:
                    // EN_CHANGE comes after each edit of the text, so the selection follows the
                    // typing.
                    if (HIWORD(wParam) == EN_CHANGE) searchList(dialog, 1004, showNameNotesAt);
                    return TRUE;
                case 5001: editNameEntry(dialog); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// ---------------------------------------------------------------- type-constructor browser

void showTyconNotesAt(HWND dialog, int k) {
    HWND notes = GetDlgItem(dialog, 1002);
    SendMessageA(notes, LB_RESETCONTENT, 0, 0);
    BrowserState* state = stateOf(dialog);
    // Emptied along with the list, so that the stored notes never describe an earlier entry when
    // the function returns early.
    state->notes = TyconNotes();
    Tycon t = browseListAt(k);
    if (!isTycon(t)) return;
    // Stored before the lines are added, because WM_DRAWITEM picks the picture of note k from
    // state->notes. Line k of the notes and entry k of the list must stay the same thing.
    state->notes = tyconNotes(t);
    for (const std::string& line : state->notes.lines)
        SendMessageA(notes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // An index of -1 removes the selection, so no note starts out highlighted.
    SendMessageA(notes, LB_SETCURSEL, WPARAM(-1), 0);
}

void editTyconEntry(HWND dialog) {
    int k = selectionOf(dialog, 1001);
    if (k < 0) return;
    std::string text = listText(GetDlgItem(dialog, 1001), k);
    Tycon t = findTycon(findText(text.c_str()));
    if (!isTycon(t)) return;
    if (tycon(t).line == 0) {
        messageBoxRoutine(dialog, "Primitive type:\nNo definition available.", appName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    editAt(dialog, scriptDefiningTycon(t), tycon(t).line);
}

INT_PTR tyconMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    if (message != WM_INITDIALOG && message != WM_MEASUREITEM && stateOf(dialog) == nullptr) return FALSE;
    if (commonMessage(dialog, message, wParam, result)) return result;
    switch (message) {
        case WM_INITDIALOG: {
            // CLASSBMP only supplies the size here and is not among the tinted pictures.
            // WM_MEASUREITEM below must name the same bitmap, or the entry height and the height
            // copied by drawEntry would disagree.
            openState(dialog, BrowseSession::tycons, "CLASSBMP",
                      {"TYPECONSBMP", "DATACONSBMP", "TYPESINBMP", "NEWTYPEBMP", "SELECTORBMP"}, "TYCONSDLGBMP");
            HWND tycons = GetDlgItem(dialog, 1001);
            SendMessageA(tycons, LB_SETCOLUMNWIDTH, 100, 0);
            int count = browseListLength();
            for (int k = 0; k < count; k++) {
                std::string text = browseEntryText(k);
                SendMessageA(tycons, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
            SendMessageA(tycons, LB_SETCURSEL, 0, 0);
            showTyconNotesAt(dialog, 0);
            return TRUE;
        }
        case WM_MEASUREITEM: measureEntry(lParam, "CLASSBMP"); return TRUE;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (item->itemID == UINT(-1)) return TRUE;
            std::string text = listText(item->hwndItem, int(item->itemID));
            BrowserState* state = stateOf(dialog);
            if (item->CtlID == 1001) {
                // Here the type constructor comes from the browse list by index, whereas
                // editTyconEntry finds it by its text.
                Tycon t = browseListAt(int(item->itemID));
                drawEntry(item, state, text, isTycon(t) ? tyconPicture(t) : "TYPECONSBMP", pictureIndent, textIndent);
                return TRUE;
            }
            if (item->CtlID == 1002) {
                const char* picture = tyconNotesPicture(state->notes, int(item->itemID));
                if (picture == nullptr) {
                    // A line without a picture starts at the left, with its text at 4 where a
                    // picture would otherwise begin.
                    drawEntry(item, state, text, nullptr, 0, pictureIndent);
                } else {
                    // The picture moves right to 15 and the text to 15 + 21 - 4 = 32. The distance
                    // of 17 between them is the same as in the other lists, where they stand at 4
                    // and 21.
                    drawEntry(item, state, text, picture, notesIndent, notesIndent + textIndent - pictureIndent);
                }
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case 1001:
                    if (HIWORD(wParam) == LBN_SELCHANGE) showTyconNotesAt(dialog, selectionOf(dialog, 1001));
                    if (HIWORD(wParam) == LBN_DBLCLK) editTyconEntry(dialog);
                    return TRUE;
                case 1007: searchList(dialog, 1007, showTyconNotesAt); return TRUE;
                case 5001: editTyconEntry(dialog); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// Runs dialog number id modally, then takes the jump of an error that ended it.
void runBrowser(HWND owner, int id, DLGPROC procedure) {
    // Reset before opening, so an error left from an earlier dialog cannot be taken for one of
    // this dialog.
    errorEndedBrowser = false;
    DialogBoxParamA(hThisInstance, MAKEINTRESOURCEA(id), owner, procedure, 0);
    // DialogBoxParamA returns once the dialog is destroyed, so closeState has already released the
    // session and the pictures. Only now, with no system dialog code left on the stack, is the
    // jump made.
    if (takeBrowserError()) jumpToRecovery();
}

}  // namespace

// ---------------------------------------------------------------- procedures and openers

INT_PTR CALLBACK BrowseClassesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The lambda may capture by reference because guarded runs it before returning. The same holds
    // for the two procedures below.
    return guarded(dialog, [&] { return classMessage(dialog, message, wParam, lParam); });
}

INT_PTR CALLBACK BrowseNamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return guarded(dialog, [&] { return nameMessage(dialog, message, wParam, lParam); });
}

INT_PTR CALLBACK BrowseTyconsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return guarded(dialog, [&] { return tyconMessage(dialog, message, wParam, lParam); });
}

// The number is the dialog's resource identifier and must go with the matching procedure, since
// each procedure expects its own dialog's control numbers.
void showClassBrowser(HWND owner) { runBrowser(owner, 3, BrowseClassesDlgProc); }
void showNameBrowser(HWND owner) { runBrowser(owner, 4, BrowseNamesDlgProc); }
void showTyconBrowser(HWND owner) { runBrowser(owner, 5, BrowseTyconsDlgProc); }

// Reading clears the flag, so one error is reported once; a second call gives false until guarded
// catches another.
bool takeBrowserError() {
    bool ended = errorEndedBrowser;
    errorEndedBrowser = false;
    return ended;
}

// ---------------------------------------------------------------- pictures

HBITMAP loadTintedBitmap(HWND window, HDC* context, const char* name, COLORREF colour) {
    // On return the caller owns *context and the tinted bitmap selected in it. The result is the
    // bitmap the context held before, which closeState needs in order to take the tinted one out
    // again.
    HDC screen = GetDC(window);
    *context = CreateCompatibleDC(screen);
    // The memory context does not depend on the window's context after its creation, so the latter
    // is given back at once.
    ReleaseDC(window, screen);
    HBITMAP bitmap = LoadBitmapA(hThisInstance, name);
    HBITMAP previous = static_cast<HBITMAP>(SelectObject(*context, bitmap));
    // Without the resource there is nothing to tint, but *context has still been created and must
    // still be deleted by the caller.
    if (bitmap == nullptr) return previous;
    BITMAP size = {};
    GetObjectA(bitmap, sizeof size, &size);
    // Replaces each pixel that is exactly RGB(0, 128, 128), the pictures' key colour, by the
    // wanted background; near shades stay. The pixels are changed in the loaded bitmap itself, so
    // a second tint needs a second load.
    for (int y = 0; y < size.bmHeight; y++)
        for (int x = 0; x < size.bmWidth; x++)
            if (GetPixel(*context, x, y) == RGB(0, 128, 128)) SetPixel(*context, x, y, colour);
    return previous;
}
