// The main window's rules that need no window: command line, status texts, button hit tests, typed commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winui/mainRules.h"

namespace {

using Words = std::vector<std::string>;

TEST(MainRules, CommandLineSplitsAtRunsOfBlanks) {
    struct Case {
        const char* line;
        Words words;
    };
    const std::vector<Case> cases = {
        {"a  b", {"a", "b"}},
        {"", {}},
        {"   ", {}},
        {"  shapes.hs   +p  ", {"shapes.hs", "+p"}},
        {"one", {"one"}},
        {nullptr, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words) << (c.line ? c.line : "(null)");
}

TEST(MainRules, EditStatusShowsDriveNameAndExtensionOnly) {
    struct Case {
        const char* target;
        const char* text;
    };
    const Case cases[] = {
        {"c:\\kolu\\lib\\x.hs", "Edit: c:x.hs"},
        {nullptr, "Edit: None"},
        {"", "Edit: None"},
        {"z:\\work\\shapes.lhs", "Edit: z:shapes.lhs"},
        {"c:x.hs", "Edit: c:x.hs"},
        {"x.hs", "Edit: x.hs"},
        {"/home/k/prog.hs", "Edit: prog.hs"},
    };
    for (const Case& c : cases) EXPECT_EQ(editStatusText(c.target), c.text) << (c.target ? c.target : "(null)");
}

TEST(MainRules, MenuSelectionPicksTheHelpText) {
    struct Case {
        unsigned flags;
        bool popup;
        int index, item;
        int number;
    };
    const Case cases[] = {
        {0xFFFF, false, -1, 0, 0},   // the menu closed: cleared
        {0x10, true, 0, 0, 1},       // the bar's first pop-up
        {0x10, true, 5, 5, 6},       // Help
        {0x10, true, -1, 2, 0},      // a pop-up that is not one of the bar's
        {0, false, -1, 102, 102},    // a command
        {0, false, -1, 701, 701},    // a pop-up command (no text: the caller keeps the old one)
    };
    for (const Case& c : cases) EXPECT_EQ(menuHelpNumber(c.flags, c.popup, c.index, c.item), c.number) << c.item;
}

TEST(MainRules, ButtonTableHasThirteenEnabledButtonsInOrder) {
    ASSERT_EQ(countButtons(), 13);
    const int commands[] = {601, 101, 102, 201, 204, 202, 205, 301, 302, 203, 401, 504, 103};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(buttonTable[i].command, commands[i]);
        EXPECT_EQ(buttonTable[i].helpText, commands[i]);
        EXPECT_TRUE(buttonTable[i].enabled);
    }
    EXPECT_STREQ(buttonTable[7].bitmap, "RUNBUTTON");
}

TEST(MainRules, ButtonHitTests) {
    ButtonBar bar;
    bar.left = 0;
    bar.top = 0;
    bar.buttonWidth = 28;
    bar.buttonHeight = 26;
    bar.right = bar.buttonWidth + 8;
    bar.count = 13;
    struct Case {
        int x, y;
        int pressed, hovered;
    };
    const Case cases[] = {
        {10, 1, 0, 0},
        {10, 0, -1, -1},             // the bar's top pixel row is no button
        {10, 25, 0, 0},
        {10, 26, 1, 1},
        {10, 7 * 26 + 13, 7, 7},
        {10, 13 * 26 - 1, 12, 12},
        {10, 13 * 26, -1, -1},       // the row just below the last cell names no fourteenth button
        {31, 40, 1, 1},              // hovering ends 4 pixels right of the buttons' width,
        {32, 40, 1, -1},             // pressing at the bar's right edge
        {35, 40, 1, -1},
        {36, 40, -1, -1},
        {-1, 40, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buttonPressedAt(bar, c.x, c.y), c.pressed) << c.x << "," << c.y;
        EXPECT_EQ(buttonHoveredAt(bar, c.x, c.y), c.hovered) << c.x << "," << c.y;
    }
}

// The pop-up's commands type their text and then Return: a control character in the selection
// would end the line early (a CR) or start an escape (ESC), and a long selection would not fit
// the edited line (nor the key queue).
TEST(MainRules, TypedCommandTextIsOneLineThatFits) {
    struct Case {
        const char* prefix;
        std::string selection;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"", "zap1 20", "zap1 20"},
        {":i ", "Colour", ":i Colour"},
        {":f ", "zap1", ":f zap1"},
        {":t ", "map (*2)", ":t map (*2)"},
        {"", "1 +\r:quit", "1 + :quit"},
        {"", "a\x1b[31mb\tc\x7f", "a [31mb c "},
        {"", std::string(1023, 'x'), std::string(160, 'x')},
        {":i ", std::string(200, 'y'), ":i " + std::string(157, 'y')},
        {":t ", "", ":t "},
    };
    for (const Case& c : cases) {
        std::string typed = typedCommandText(c.prefix, c.selection.c_str());
        EXPECT_EQ(typed, c.text);
        EXPECT_LE(typed.size(), 160u);
    }
    EXPECT_EQ(typedCommandText("", nullptr), "");
}

}  // namespace
