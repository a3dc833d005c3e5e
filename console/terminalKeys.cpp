// The keys of a terminal: the byte sequences that arrows, Home, End, Insert and Delete send.

#include "console/view.h"

// ------------------------------------------------ sequences

// The key of a control sequence ESC [ parameter final, or ESC O final.
static int sequenceKey(int parameter, unsigned char final) {
    switch (final) {
    case 'A': return key::up;
    case 'B': return key::down;
    case 'C': return key::right;
    case 'D': return key::left;
    case 'H': return key::home;
    case 'F': return key::end;
    case '~':
        switch (parameter) {
        case 1: case 7: return key::home;
        case 4: case 8: return key::end;
        case 2: return key::insert;
        case 3: return key::del;
        default: return 0;   // page keys, function keys
        }
    default: return 0;
    }
}

size_t decodeTerminalKey(const unsigned char* b, size_t n, bool final, int* code) {
    *code = 0;
    if (n == 0) return 0;
    unsigned char c = b[0];
    if (c == 0x1b) {
        if (n < 2) {
            if (!final) return 0;
            *code = key::escape;   // a lone escape byte is the Escape key
            return 1;
        }
        if (b[1] == '[') {
            size_t j = 2;
            int parameter = 0;
            while (j < n && b[j] >= '0' && b[j] <= '9') {
                if (parameter < 1000) parameter = parameter * 10 + (b[j] - '0');
                ++j;
            }
            while (j < n && !(b[j] >= 0x40 && b[j] <= 0x7e)) ++j;   // more parameters, modifiers
            if (j >= n) return final ? n : 0;
            *code = sequenceKey(parameter, b[j]);
            return j + 1;
        }
        if (b[1] == 'O') {
            if (n < 3) return final ? n : 0;
            *code = sequenceKey(0, b[2]);
            return 3;
        }
        *code = key::escape;   // Escape, then the next byte as a key of its own
        return 1;
    }
    if (c == 3) *code = key::stop;
    else if (c == 127 || c == 8) *code = key::backspace;
    else if (c == 13 || c == 10) *code = key::enter;
    else if (c >= 0x80) return decodeUtf8(b, n, final, code);
    else *code = c;   // NUL stays 0: no key
    return 1;
}
