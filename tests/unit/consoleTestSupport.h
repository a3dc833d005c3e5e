// A console record of its own for each console test, shown by no view or by a captured stream view.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "console/textwin.h"

// Creates the record, makes it the interpreter's console for the test and restores the previous
// console (and Stop command) afterwards.
class ConsoleTest : public ::testing::Test {
protected:
    TextWindowRecord* w = nullptr;
    ConsoleWnd savedConsole = nullptr;
    void (*savedStop)() = nullptr;
    FILE* input = nullptr;
    std::string output;

    void SetUp() override {
        savedConsole = hWndText;
        savedStop = consoleStopCommand;
        open(25, 80);
    }
    void TearDown() override {
        close();
        hWndText = savedConsole;
        consoleStopCommand = savedStop;
        StrInx = 0;
    }

    void close() {
        if (w) consoleDestroy(w);
        w = nullptr;
        if (input) std::fclose(input);
        input = nullptr;
    }

    // A console without a view: the model alone.
    void open(int rows, int columns) {
        close();
        w = consoleCreate(rows, columns, ViewKind::none);
        hWndText = w;
    }

    // A stream view whose output is collected in `output` and whose input is the given text.
    void openStream(const std::string& in, int rows = 25, int columns = 80) {
        close();
        input = std::tmpfile();
        ASSERT_NE(input, nullptr);
        std::fwrite(in.data(), 1, in.size(), input);
        std::rewind(input);
        output.clear();
        w = consoleCreate(rows, columns, ViewKind::stream, input, nullptr);
        w->capture = &output;
        hWndText = w;
    }

    void keys(std::initializer_list<int> codes) {
        for (int c : codes) queueKey(w, c);
    }
    void typeText(const std::string& s) {
        for (unsigned char c : s) queueKey(w, c);
    }

    // The characters of row y from column `from` to `to` (inclusive).
    std::string row(int y, int from = 1, int to = 0) {
        if (to == 0) to = w->columns;
        std::string s;
        for (int x = from; x <= to; ++x) s += char(*charCell(w, x, y));
        return s;
    }
    // Row y without its trailing blanks.
    std::string rowText(int y) {
        std::string s = row(y);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    void expectCursor(int x, int y) {
        EXPECT_EQ(w->cursorX, x);
        EXPECT_EQ(w->cursorY, y);
    }
};
