// UTF-8 on the console's edges: decoding what arrives into characters 0 to 255, encoding them out.

#include "console/view.h"

// ------------------------------------------------ decoding

// The range the second byte of a sequence must lie in, by its first byte; the later bytes are
// plain continuation bytes. These ranges shut out overlong forms, surrogates and code points
// beyond U+10FFFF, so each of those is undecodable rather than some other character.
static bool secondByteFits(unsigned char lead, unsigned char b) {
    switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return b >= 0x80 && b <= 0xBF;
    }
}

size_t decodeUtf8(const unsigned char* b, size_t n, bool final, int* code) {
    *code = utf8Replacement;
    if (n == 0) return 0;
    unsigned char lead = b[0];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                    : 1;   // a continuation byte, C0, C1 or F5 to FF: never a first byte
    if (length == 1) return 1;
    unsigned long point = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if (k == n) return final ? n : 0;   // cut short: wait for the rest, unless none comes
        bool fits = k == 1 ? secondByteFits(lead, b[k]) : (b[k] & 0xC0) == 0x80;
        if (!fits) return k;   // the bytes so far stand for one undecodable character
        point = point << 6 | (b[k] & 0x3F);
    }
    if (point <= 255) *code = int(point);
    return length;
}

// ------------------------------------------------ encoding

size_t encodeUtf8(unsigned char ch, char* out) {
    if (ch < 0x80) {
        out[0] = char(ch);
        return 1;
    }
    out[0] = char(0xC0 | (ch >> 6));
    out[1] = char(0x80 | (ch & 0x3F));
    return 2;
}

void appendUtf8(std::string& out, const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char bytes[2];
        out.append(bytes, encodeUtf8((unsigned char)text[i], bytes));
    }
}
