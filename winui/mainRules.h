// The main window's rules that need no window: command numbers, the button table, the command line,
// the status texts, the button bar's hit tests and the text the pop-up commands type.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- command numbers
// Those of the menu, the accelerators, the tool buttons and the text window's pop-up menu
// (winui/kolu.rc uses the same numbers).
namespace command {
constexpr int scriptManager = 101, reload = 102, exit = 103;
constexpr int copy = 201, paste = 202, editor = 203, cut = 204, clear = 205;
constexpr int run = 301, stop = 302;
constexpr int setOptions = 401, saveOptions = 402, loadOptions = 403, editSettings = 404;
constexpr int classes = 501, names = 502, typeConstructors = 503, hierarchy = 504;
constexpr int contents = 601, usingHelp = 602, about = 603;
constexpr int evaluate = 701, info = 702, find = 703, type = 704, loadFile = 705, editFile = 706;
}

// ---------------------------------------------------------------- tool buttons

struct ButtonEntry {
    int command;          // 0 ends the table
    bool enabled;
    const char* bitmap;   // resource name of the button's picture
    int helpText;         // number of its help text in the string table
};
extern const ButtonEntry buttonTable[];
int countButtons();   // entries before the end mark

// The button bar's place and cells, in the main window's client coordinates.
struct ButtonBar {
    int left = 0, top = 0, right = 0;   // right: the bar's right edge (left + buttonWidth + 8)
    int buttonWidth = 0, buttonHeight = 0;
    int count = 0;
};

// The button under a press of the left button at (x, y), or -1 when the press misses the buttons.
int buttonPressedAt(const ButtonBar& bar, int x, int y);
// The button cell under the pointer at (x, y) for hovering, or -1 outside the hover area.
int buttonHoveredAt(const ButtonBar& bar, int x, int y);

// ---------------------------------------------------------------- command line

// The words of the program's command line, split at runs of blanks.
std::vector<std::string> splitCommandLine(const char* line);

// ---------------------------------------------------------------- status texts

// The status bar's right-hand text: "Edit: " with the drive, file name and extension of the
// editor's target (its directory left out), or "Edit: None" without a target.
std::string editStatusText(const char* target);

// What the status bar shows for a menu selection: the string number to show, or 0 to clear it.
// flags 0xFFFF means the menu closed; for a pop-up, popupIndex is its place in the menu bar
// (-1 when it is not one of the bar's); otherwise item is the command number.
int menuHelpNumber(unsigned flags, bool isPopup, int popupIndex, int item);

// ---------------------------------------------------------------- typed commands

// The text the pop-up commands 701 to 704 type before the carriage return: prefix then the
// selection, control characters as blanks, cut to what an edited line holds.
std::string typedCommandText(const char* prefix, const char* selection);
