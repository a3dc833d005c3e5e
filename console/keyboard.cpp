// The key queue, the message pump, the line editor with its history, and reading standard input.

#include "console/view.h"

#include <csignal>
#include <cstring>

void (*consoleStopCommand)() = nullptr;

// ------------------------------------------------ stop requests

static volatile std::sig_atomic_t stopRequested = 0;

void consoleRequestStop() { stopRequested = 1; }
bool consoleStopPending() { return stopRequested != 0; }

// Runs the Stop command for a recorded request; called only from the pump's own code, never from
// a signal handler, after the pump has finished its work.
static void serviceStop() {
    if (!stopRequested) return;
    stopRequested = 0;
    if (consoleStopCommand) consoleStopCommand();
}

// ------------------------------------------------ key queue

bool queueKey(TextWindowRecord* w, int code) {
    if (w->keyCount >= consoleSize::keyQueueLimit) {
        consoleMessageBox("Keyboard buffer full", nullptr);
        return false;
    }
    w->keyQueue[w->keyCount++] = code;
    return true;
}

static int takeKey(TextWindowRecord* w) {
    int k = w->keyQueue[0];
    --w->keyCount;
    std::memmove(w->keyQueue, w->keyQueue + 1, sizeof(int) * size_t(w->keyCount));
    return k;
}

// ------------------------------------------------ pump

// WinKbhit is called at every step of the evaluator, so it looks at the terminal only every so
// many calls; a Stop request recorded by a signal is seen at once.
static constexpr int pollInterval = 2048;
// The first call pumps at once: the start-up's single call lets the window paint.
static int pollCountdown = 1;

// Output written meanwhile goes out here too: the views collect it, and an evaluation that
// prints slowly still shows its lines as they come.
static void pump(TextWindowRecord* w, bool wait) {
    if (w->view == ViewKind::terminal) termPump(w, wait);
    else if (w->view == ViewKind::window) w->windowOps->pump(w, wait);
    else if (w->view == ViewKind::stream && !wait) streamFlush(w, false);
}

int WinKbhit(ConsoleWnd w) {
    if (!w) return 0;
    if (stopRequested || --pollCountdown <= 0) {
        pollCountdown = pollInterval;
        pump(w, false);
        serviceStop();
    }
    return w->keyCount > 0;
}

// Pumps on every 501st call only.
int WinAllowBreak(ConsoleWnd w) {
    constexpr int pacingCalls = 500;
    static int pacing = pacingCalls;
    if (pacing > 0) --pacing;
    else {
        WinKbhit(w);
        pacing = pacingCalls;
    }
    return 1;
}

// Waits for the next key. The terminal view blocks until input arrives, the window view until a
// message comes (then dispatches what is pending); the stream view reads its input (Return
// arrives as 13, like the terminal's); with no view, an empty queue is the end.
// Insert toggles the insert mode and never reaches the caller. EOF at the end of the input.
int WinGetch(ConsoleWnd w) {
    if (!w) return std::getchar();
    for (;;) {
        // A Stop runs once the keys typed before it are taken.
        while (w->keyCount == 0) {
            serviceStop();
            if (w->view == ViewKind::terminal) {
                termPump(w, true);
                if (w->inputEnded && w->keyCount == 0) return EOF;
            } else if (w->view == ViewKind::window) {
                w->windowOps->pump(w, true);
            } else if (w->view == ViewKind::stream) {
                int c = streamGetKey(w);
                if (c == EOF) return EOF;
                queueKey(w, c == '\n' ? key::enter : c);
            } else {
                return EOF;
            }
        }
        int k = takeKey(w);
        if (k == key::insert) {
            WinSetinsert(w, !w->insertMode);
            continue;
        }
        return k;
    }
}

// ------------------------------------------------ line editor

void WinCancelLine(ConsoleWnd w) {
    if (!w || !w->editing) return;
    WinSetcursor(w, w->editCaret);
    w->editing = 0;
    w->editLine = nullptr;
}

namespace {

// Ends the edit when WinGets is left by a jump (an exception) instead of Return.
struct CancelOnUnwind {
    TextWindowRecord* w;
    ~CancelOnUnwind() { WinCancelLine(w); }
};

// A cursor position that stays valid while the buffer scrolls under it.
struct Mark {
    int x, y;
    unsigned scrolls;
};
Mark remember(TextWindowRecord* w) { return {w->cursorX, w->cursorY, w->scrolls}; }
void putBack(TextWindowRecord* w, Mark m) {
    WinGotoxy(w, m.x, m.y - int(w->scrolls - m.scrolls));
}

// Shows the line from its start and puts the cursor on its first character.
void startLine(TextWindowRecord* w, char* line) {
    w->editCursor = 0;
    w->editLength = int(std::strlen(line));
    WinPuts(w, line);
    moveCursor(w, -w->editLength);
}

void eraseShownLine(TextWindowRecord* w) {
    moveCursor(w, -w->editCursor);
    for (int i = 0; i < w->editLength; ++i) WinPutchar(w, ' ');
    moveCursor(w, -w->editLength);
}

// Types one character at the editor's cursor, inserting or overwriting; the line never grows
// beyond its 160 characters.
void typeCharacter(TextWindowRecord* w, char* line, char c) {
    constexpr int limit = consoleSize::lineLength;
    if (w->insertMode && w->editLength + 1 > limit) return;
    if (w->editCursor == limit) return;
    if (w->insertMode) {
        std::memmove(line + w->editCursor + 1, line + w->editCursor, size_t(limit - w->editCursor));
        ++w->editLength;
    }
    if (line[w->editCursor] != '\0') {
        line[w->editCursor] = c;
    } else {
        line[w->editCursor] = c;
        line[w->editCursor + 1] = '\0';
        if (!w->insertMode) ++w->editLength;
    }
    WinPuts(w, line + w->editCursor);
    moveCursor(w, w->editCursor - w->editLength + 1);
    ++w->editCursor;
}

}  // namespace

// Edits line in place on the screen until Return, with a history of earlier lines. Returns null
// when the input ends first: the stream view's end of input, an empty queue with no view, or
// Ctrl+D on an empty line. Every way out but Return (a Stop, a window command: an exception)
// cancels the line first. The stream view reads a line without the editor: line gets its first
// 160 characters, standard input hands out all of it (pipedLine).
char* WinGets(ConsoleWnd w, char* line) {
    w->pipedActive = false;
    if (w->view == ViewKind::stream && w->keyCount == 0) {
        if (!streamReadLine(w, line)) return nullptr;
        w->pipedActive = true;
        w->readIndex = 0;
        return line;
    }
    CancelOnUnwind guard{w};
    w->editCaret = WinSetcursor(w, 1);
    w->editing = 1;
    w->editLine = line;
    w->editStartX = w->cursorX;
    w->editStartY = w->cursorY;
    int n = -1;   // position in the history
    startLine(w, line);
    for (;;) {
        int k = WinGetch(w);
        if (k == EOF) return nullptr;
        if (k < 0) {
            switch (k) {
            case key::end:
                moveCursor(w, w->editLength - w->editCursor);
                w->editCursor = w->editLength;
                break;
            case key::home:
                moveCursor(w, -w->editCursor);
                w->editCursor = 0;
                break;
            case key::left:
                if (w->editCursor >= 1) {
                    moveCursor(w, -1);
                    --w->editCursor;
                }
                break;
            case key::right:
                if (line[w->editCursor] != '\0' && w->editCursor < w->editLength) {
                    moveCursor(w, 1);
                    ++w->editCursor;
                }
                break;
            case key::up:
                if (n + 1 < consoleSize::historyLines && w->history[n + 1][0] != '\0') {
                    ++n;
                    eraseShownLine(w);
                    std::strcpy(line, w->history[n]);
                    startLine(w, line);
                }
                break;
            case key::down:
                if (n > 0) {
                    --n;
                    eraseShownLine(w);
                    std::strcpy(line, w->history[n]);
                    startLine(w, line);
                }
                break;
            case key::del:
                if (line[w->editCursor] != '\0') {
                    std::memmove(line + w->editCursor, line + w->editCursor + 1,
                                 size_t(w->editLength - w->editCursor));
                    Mark m = remember(w);
                    WinPuts(w, line + w->editCursor);
                    WinPutchar(w, ' ');
                    putBack(w, m);
                    --w->editLength;
                }
                break;
            default: break;   // other extended keys (the keypad's Enter among them) do nothing
            }
            continue;
        }
        char c = char(k & 0xFF);
        switch (k & 0xFF) {
        case key::backspace:
            if (w->editLength > 0 && w->editCursor >= 1) {
                std::memmove(line + w->editCursor - 1, line + w->editCursor,
                             size_t(w->editLength - w->editCursor + 1));
                moveCursor(w, -1);
                Mark m = remember(w);
                WinPuts(w, line + w->editCursor - 1);
                WinPutchar(w, ' ');
                putBack(w, m);
                --w->editCursor;
                --w->editLength;
            }
            break;
        case key::enter:
            WinSetcursor(w, w->editCaret);
            moveCursor(w, w->editLength - w->editCursor + 1);
            w->readIndex = 0;
            w->editing = 0;
            w->editLine = nullptr;
            return line;
        case key::escape:
            eraseShownLine(w);
            line[0] = '\0';
            startLine(w, line);
            break;
        case key::endOfInput:
            if (w->editLength == 0) return nullptr;
            typeCharacter(w, line, c);   // within a line it is a character like any other
            break;
        case 0: break;   // a NUL would end the line where it stands
        default: typeCharacter(w, line, c); break;
        }
    }
}

// ------------------------------------------------ standard input

bool consoleInputEnded(ConsoleWnd w) {
    if (!w) {
        int c = std::getchar();
        if (c == EOF) return true;
        std::ungetc(c, stdin);
        return false;
    }
    if (w->keyCount > 0 || w->readIndex >= 0) return false;
    if (w->view == ViewKind::stream) return streamInputEnded(w);
    return w->inputEnded;
}

// Hands out standard input one character at a time from edited lines, each ending in a newline;
// a finished line enters the history when the next one is begun. EOF at the end of the input,
// which the command reader takes as :quit; Ctrl+D on an empty line gives one EOF (the terminal
// stays: the next read begins a new line).
int WinGetc(ConsoleWnd w, FILE* stream) {
    if (stream != stdin || !w) return std::getc(stream);
    while (w->readIndex < 0) {
        if (w->inputEnded) {
            // A program read the input to its end unechoed: what follows starts a line of its own.
            if (w->cursorX > 1) WinPutchar(w, '\n');
            return EOF;
        }
        if (w->lineBuffer[0] != '\0') {
            std::memmove(w->history[1], w->history[0],
                         sizeof w->history[0] * (consoleSize::historyLines - 1));
            std::strcpy(w->history[0], w->lineBuffer);
        }
        w->lineBuffer[0] = '\0';
        if (!WinGets(w, w->lineBuffer)) {
            WinPutchar(w, '\n');
            return EOF;
        }
        WinPutchar(w, '\n');
    }
    const char* text = w->pipedActive ? w->pipedLine.c_str() : w->lineBuffer;
    unsigned char c = (unsigned char)text[w->readIndex];
    if (c == '\0') {
        w->readIndex = -1;
        return '\n';
    }
    ++w->readIndex;
    return c;
}
