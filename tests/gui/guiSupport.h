// The GUI tests' helpers: the program's real windows, driven by messages, SendInput and the pump.
//
// Everything runs on the test's one thread, as the program does. A session runs the real
// command loop; its steps act when the pump is about to wait for a key, never after a sleep.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "console/textwin.h"

namespace gui {

// ---------------------------------------------------------------- the windows

// Creates the main window (and the text window in it) with the program's routines, once per
// process; the classes and settings are set up by the test program's main.
void openMainWindow();
HWND mainWindow();
HWND textWindow();
TextWindowRecord* record();

// ---------------------------------------------------------------- pumping without the interpreter

// Dispatches every waiting message; a jump a procedure recorded is dropped (no loop to take it).
void dispatchAll();
// Dispatches messages until done() holds, waiting for messages in between; false on time-out.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// ---------------------------------------------------------------- sessions of the interpreter

// A step of a session: runs when the pump waits for a key; returns true when it is done,
// false to be asked again at the next wait (a condition still to come true).
using Step = std::function<bool(TextWindowRecord*)>;
// A step that acts once.
Step act(std::function<void(TextWindowRecord*)> action);
// A step that waits until the screen shows text.
Step waitForScreen(const std::string& text);
// A step that waits until condition holds.
Step waitUntil(std::function<bool()> condition);

// Runs the command loop until the steps are done, then types ":quit". A step still waiting
// after timeoutMs ends the session too; the result tells whether every step was done.
bool runSession(std::vector<Step> steps, int timeoutMs = 30000);

// ---------------------------------------------------------------- what the program showed

struct Box {
    std::string text, caption;
    UINT style;
};
extern std::vector<Box> boxes;   // message boxes shown, in order
extern int boxAnswer;            // what the next box answers (IDOK by default)
struct HelpCall {
    std::string file;
    UINT command;
};
extern std::vector<HelpCall> helpCalls;
extern std::vector<UINT> exitStatuses;   // the end-of-process routine's calls
extern int beeps;
void resetRecords();

std::string screenRow(int y);   // row y (from 1) of the buffer, trailing blanks dropped
std::string screenText();       // every row, each ended by a newline
bool screenShows(const std::string& text);
// Rows from the first one that holds marker to the end (what a command printed after it).
std::string screenAfter(const std::string& marker);

COLORREF pixelAt(HWND window, int x, int y);   // after painting what is pending
std::string clipboardText();                    // the clipboard's text, "" without any

// ---------------------------------------------------------------- input

void bringToFront();                                  // the main window active, the text window focused
void sendText(const std::string& text);               // characters by SendInput ('\r' is Return)
void sendKey(WORD virtualKey, bool ctrl = false, bool shift = false);   // one key by SendInput
void sendMouseAt(HWND window, int x, int y, DWORD flags);   // a mouse event at a client point

// Types a line straight into the key queue (setting up, not under test) with Return.
void queueLine(TextWindowRecord* w, const std::string& text);

// The text window's pixel at the centre of cell (x, y) of the buffer.
POINT cellCentre(int x, int y);

// Writes the window as it shows now, children included, to a 24-bit BMP named fileName in the
// build's review folder, for a person to look at (never compared).
void saveForReview(HWND window, const char* fileName);

}  // namespace gui
