// The text window's rules that need no window: selection runs, copy, paste, cut, clear, keys, sizes.
#pragma once

#include "console/textwin.h"

#include <string>
#include <vector>

// ---------------------------------------------------------------- numbers the windows share

// The private messages the main window asks the text window (answered with an int).
namespace textMessage {
constexpr unsigned hasSelection = 1025;   // TWM_HASSELECTION
constexpr unsigned canCut = 1026;         // TWM_CANCUT
constexpr unsigned canClear = 1027;       // TWM_CANCLEAR
constexpr unsigned canPaste = 1028;       // TWM_CANPASTE
}

// The main window's commands that the text window sends (its pop-up menu, its break key).
namespace textCommand {
constexpr int copy = 201, paste = 202, cut = 204, clear = 205, stop = 302;
constexpr int evaluate = 701, info = 702, find = 703, type = 704, loadFile = 705, editFile = 706;
}

// The pop-up menu's items in order; a command of 0 is a separator.
struct PopupItem {
    int command;
    const char* text;
};
extern const PopupItem textPopupItems[];
extern const int textPopupItemCount;

// ---------------------------------------------------------------- cells and runs

// A cell's position in reading order, from 0.
inline long cellOffset(const TextWindowRecord* w, int x, int y) {
    return long(y - 1) * w->columns + (x - 1);
}

// A run of cells in reading order, both ends included.
struct CellRun {
    int startX, startY, endX, endY;
    bool operator==(const CellRun&) const = default;
};

// The cell under a client-area pixel, limited to at most columns and rows (never below 1 either,
// so a pointer in the margin or above the window names a cell of the buffer).
void pixelToCell(const TextWindowRecord* w, int px, int py, int* x, int* y);

// The cells under an update rectangle (right and bottom exclusive, in client pixels), limited
// to the buffer; empty (first after last) when nothing of the buffer lies under it.
CellRun paintCellsOf(const TextWindowRecord* w, int left, int top, int right, int bottom);

// ---------------------------------------------------------------- selection

// What a mouse move changed: runs to draw highlighted and runs to repaint plainly, in the order
// they are to be drawn (repaints first: what crossed to the anchor's other side goes first).
struct SelectionChange {
    std::vector<CellRun> highlight;
    std::vector<CellRun> repaint;
};

// A left button press at cell (x, y): start, end and anchor there, dragging, button down.
void selectionBegin(TextWindowRecord* w, int x, int y);
// The drag reached cell (x, y): the selection becomes the run between the anchor and it; the
// result tells which cells joined it and which left it.
SelectionChange selectionDragTo(TextWindowRecord* w, int x, int y);
// Whether a cell is drawn in the selection's highlight: it lies in a selection of more than one
// cell that is being dragged or shown.
bool selectionHighlighted(const TextWindowRecord* w, int x, int y);

// The pointer during a drag, against the client area (width, height): x limited to it, and above
// the area or below its bottom edge a scroll line up (-1) or down (+1) with y moved inside.
struct DragPointer {
    int x, y;
    int scroll;   // -1 line up, +1 line down, 0 none
};
DragPointer dragPointer(int px, int py, int clientWidth, int clientHeight);

// After a button release on cell (x, y): when the line editor is active and the cell lies in
// the edited line, at most one past its end, the editor's index there; otherwise -1.
int releaseEditIndex(const TextWindowRecord* w, int x, int y);

// Whether the shown selection lies inside the edited line (TWM_CANCUT, TWM_CANCLEAR).
bool selectionInEditLine(const TextWindowRecord* w);

// The rows the hidden selection covered, relative to the view (from 0), for repainting.
void selectionRows(const TextWindowRecord* w, int* firstVisibleRow, int* lastVisibleRow);

// ---------------------------------------------------------------- copy, paste, cut, clear

// The selection's text for the clipboard: rows joined by CR LF, each row but the last without
// its trailing blanks (never before the start of the copied text), ending with a terminator.
std::string selectionCopyText(const TextWindowRecord* w);
// The bytes the clipboard block takes for that text: n + 2 * (rows - 1) + 1.
size_t selectionCopyBytes(const TextWindowRecord* w);

// GetSelectedText's rule: the selected characters as they stand, rows joined without breaks,
// at most 1023 of them, into buffer (1024 bytes). False (and buffer untouched) with no selection.
bool selectedCharacters(const TextWindowRecord* w, char* buffer);

// Pastes text into the edited line at editCursor: CR LF, a lone CR and a lone LF each become one
// blank, any other control character but tab a blank. The line is printed again and the cursor
// stays before the pasted text. Nothing when the editor is not active.
void pasteIntoLine(TextWindowRecord* w, const char* text);

// Removes the selected characters from the edited line (cut after the copy, or clear) when the
// selection lies inside it; returns whether it did. The selection is hidden by the caller.
bool removeSelectionFromLine(TextWindowRecord* w);

// ---------------------------------------------------------------- keys

// Windows' virtual-key codes the text window looks at.
namespace virtualKey {
constexpr int cancel = 3, shift = 16, control = 17;
constexpr int end = 35, home = 36, left = 37, up = 38, right = 39, down = 40;
constexpr int insert = 45, del = 46;
}

enum class KeyDownAction { stop, modifier, resend, translate };
// A key-down message: Ctrl+Break stops (and clears ctrlDown), Control and Shift set their flag,
// the editing keys with the extended flag are re-sent as character messages, the rest translated.
KeyDownAction keyDownRule(TextWindowRecord* w, int virtualKeyCode, bool extended);

enum class CharAction { copy, paste, clear, cut, queue };
// A character message with code c: the re-sent Insert and Delete (extended flag) with Ctrl or
// Shift copy, paste, clear or cut; anything else is queued (a typed "-" or "." always).
CharAction charRule(const TextWindowRecord* w, int c, bool extended);
// The queue entry of a character message: its code, negated with the extended flag.
inline int charKeyCode(int c, bool extended) { return extended ? -(c & 0xFF) : (c & 0xFF); }

// ---------------------------------------------------------------- sizes and scrolling

// The scroll bars after a resize: visible rows and columns recomputed, ranges never below 0,
// offsets brought inside them. caretMoved tells when the caret must be placed again.
struct ScrollLayout {
    int horizontalMax, verticalMax;
    bool caretMoved;
};
ScrollLayout sizeRule(TextWindowRecord* w, unsigned clientWidth, unsigned clientHeight);

// The largest topRow and leftColumn (never below 0).
int verticalMaximum(const TextWindowRecord* w);
int horizontalMaximum(const TextWindowRecord* w);

// The line codes a scroll bar sends, as the text window uses them.
enum class ScrollCode { lineUp, lineDown, pageUp, pageDown, thumbPosition, other };
// The new offset for a scroll code (a page moves one line); -1 for nothing to do.
int scrollRule(ScrollCode code, int offset, int maximum, int thumb);
