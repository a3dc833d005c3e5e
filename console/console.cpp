// Opening and closing the interpreter's console on the standard streams, and message boxes.

#include "console/view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ------------------------------------------------ opening and closing

static bool closingAtExit = false;   // exit has begun: the close runs from its handlers

static void closeAtExit() {
    closingAtExit = true;
    consoleClose();
}

void consoleOpen(int rows, int columns) {
    if (hWndText) return;
    int termRows = rows, termColumns = columns, startRow = 1;
    bool terminal = termOpen(termRows, termColumns, startRow);
    if (terminal) {
        hWndText = consoleCreate(termRows, termColumns, ViewKind::terminal, stdin, stdout);
        hWndText->cursorY = startRow < 1 ? 1 : startRow > termRows ? termRows : startRow;
    } else {
        hWndText = consoleCreate(rows, columns, ViewKind::stream, stdin, stdout);
    }
    platformInstallSignals(terminal);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(closeAtExit);
    }
}

void consoleClose() {
    TextWindowRecord* w = hWndText;
    if (!w) return;
    if (w->view == ViewKind::terminal) termClose(w);
    else if (w->view == ViewKind::stream) streamFlush(w, true);
}

bool consoleIsTerminal() { return hWndText && hWndText->view == ViewKind::terminal; }

void consoleHandOver() {
    if (consoleIsTerminal()) termHandOver(hWndText);
}

void consoleTakeBack() {
    if (consoleIsTerminal()) termTakeBack(hWndText);
}

// ------------------------------------------------ output failures

// Nothing more is written to standard output: the console is shown by no view from here on, so
// the close at exit has nothing left to write.
void consoleOutputFailed(int error) {
    TextWindowRecord* w = hWndText;
    if (w && w->view == ViewKind::terminal) termAbandon();
    if (w) w->view = ViewKind::none;
    std::fprintf(stderr, "Unable to write to standard output (%s)\n", std::strerror(error));
    std::fflush(stderr);
    if (closingAtExit) std::_Exit(1);   // exit may not be called again from its own handlers
    std::exit(1);
}

// ------------------------------------------------ message boxes

// Shows a message without waiting for a key. A terminal shows it in the console on a line of its
// own, through the model, so the drawing stays whole; a stream (or no console) on standard error.
void consoleMessageBox(const char* text, const char* caption) {
    (void)caption;
    if (!text) text = "";
    TextWindowRecord* w = hWndText;
    if (w) w->lastMessage = text;
    if (w && w->view == ViewKind::window) {
        w->windowOps->messageBox(w, text, caption);
        return;
    }
    if (w && w->view == ViewKind::terminal) {
        // A line being edited is left whole: the message goes below its end, not over the part
        // after the editor's cursor (a Stop at the prompt shows one).
        if (w->editing) {
            moveCursor(w, w->editLength - w->editCursor);
            w->editCursor = w->editLength;
        }
        if (w->cursorX != 1) WinPutchar(w, '\n');
        WinPuts(w, text);
        WinPutchar(w, '\n');
        termFlush(w);
        return;
    }
    if (w && w->view == ViewKind::none) return;
    if (w) streamFlush(w, false);
    std::fflush(stdout);
    std::string encoded;
    appendUtf8(encoded, text, std::strlen(text));
    std::fprintf(stderr, "%s\n", encoded.c_str());
    std::fflush(stderr);
}
