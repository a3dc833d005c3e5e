// The main window's platform-neutral rules: button table and hit tests, command line, status texts, typed commands.
#include "winui/mainRules.h"

#include <cstring>

#include "console/textwin.h"

// ------------------------------------------------ tool buttons

const ButtonEntry buttonTable[] = {
    {command::contents, true, "HELPBUTTON", 601},
    {command::scriptManager, true, "SCRIPTMANBUTTON", 101},
    {command::reload, true, "RELOADBUTTON", 102},
    {command::copy, true, "COPYBUTTON", 201},
    {command::cut, true, "CUTBUTTON", 204},
    {command::paste, true, "PASTEBUTTON", 202},
    {command::clear, true, "DELETEBUTTON", 205},
    {command::run, true, "RUNBUTTON", 301},
    {command::stop, true, "STOPBUTTON", 302},
    {command::editor, true, "EDITBUTTON", 203},
    {command::setOptions, true, "OPTIONSBUTTON", 401},
    {command::hierarchy, true, "HIERARCHYBUTTON", 504},
    {command::exit, true, "EXITBUTTON", 103},
    {0, false, nullptr, 0},
};

// Counts up to the entry with command 0, giving 13 for the present table. onCreate keeps the
// result in buttonCount, and an entry with command 0 placed earlier would hide those after it.
int countButtons() {
    int n = 0;
    while (buttonTable[n].command != 0) ++n;
    return n;
}

// The bar reaches one pixel below its last cell, so a y on that pixel row would name the cell
// after the last button: it is no button.
static int cellAt(const ButtonBar& bar, int y) {
    // The height test comes before the division below and so keeps it from dividing by zero. With
    // 13 cells of 26 pixels and top 0, y may run from 1 to 338; 338 / 26 is 13, which the next
    // check turns into -1.
    if (y <= 0 || y >= bar.count * bar.buttonHeight + bar.top + 1 || bar.buttonHeight <= 0) return -1;
    int i = y / bar.buttonHeight;
    return i < bar.count ? i : -1;
}

// Accepts the bar's full width, margin included: with left 0 and buttonWidth 30, x up to 37
// counts, against 33 for hovering.
int buttonPressedAt(const ButtonBar& bar, int x, int y) {
    if (x >= bar.right) return -1;
    return cellAt(bar, y);
}

int buttonHoveredAt(const ButtonBar& bar, int x, int y) {
    if (x >= bar.left + bar.buttonWidth + 4) return -1;
    return cellAt(bar, y);
}

// ------------------------------------------------ command line

std::vector<std::string> splitCommandLine(const char* line) {
    // Only blanks separate words; quotes and tabs are ordinary characters. A null line gives no
    // words.
    std::vector<std::string> words;
    if (line == nullptr) return words;
    const char* p = line;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && *p != ' ') ++p;
        words.emplace_back(start, size_t(p - start));
    }
    return words;
}

// ------------------------------------------------ status texts

std::string editStatusText(const char* target) {
    if (target == nullptr || target[0] == '\0') return "Edit: None";
    std::string path(target);
    std::string drive;
    if (path.size() >= 2 && path[1] == ':') drive = path.substr(0, 2);
    size_t slash = path.find_last_of("\\/");
    // Without a slash the drive is skipped here, since it is put in front again below: "C:Main.hs"
    // and "C:\src\Main.hs" both give "Edit: C:Main.hs".
    std::string name = slash == std::string::npos ? path.substr(drive.size()) : path.substr(slash + 1);
    return "Edit: " + drive + name;
}

int menuHelpNumber(unsigned flags, bool isPopup, int popupIndex, int item) {
    // Must come first: 0xFFFF also contains the pop-up bit.
    if (flags == 0xFFFF) return 0;
    if (isPopup) return popupIndex >= 0 ? popupIndex + 1 : 0;
    return item;
}

// ------------------------------------------------ typed commands

std::string typedCommandText(const char* prefix, const char* selection) {
    std::string text = prefix != nullptr ? prefix : "";
    size_t room = consoleSize::lineLength;
    if (text.size() >= room) return text.substr(0, room);
    for (const char* p = selection; p != nullptr && *p != '\0' && text.size() < room; ++p) {
        // The unsigned value keeps characters above 127 from looking negative and being blanked.
        // Line ends do become blanks, so a selection over several lines stays one command.
        unsigned char c = (unsigned char)*p;
        text += (c < 32 || c == 127) ? ' ' : char(c);
    }
    return text;
}
