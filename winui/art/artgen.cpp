// Turns the front end's character-art pictures into the BMP, ICO and CUR files the resources hold.
//
//   artgen PICTURE.art OUTPUT     OUTPUT ends in .bmp, .ico or .cur and picks the format
//
// A picture file holds lines of three kinds: "; ..." is a comment, "= c RRGGBB" gives the
// character c a colour (hex), "hotspot X Y" places a cursor's hot spot, and every other
// non-empty line is one row of pixels, top row first, one character a pixel. The character
// "-" is transparent in icons and cursors (white in a bitmap). A few characters have colours
// without a definition (see defaultColours). This is a host program of the build: it needs
// nothing but the standard library.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::vector<std::string> rows;
    std::map<char, uint32_t> colours;
    int hotX = 0, hotY = 0;
    int width() const { return rows.empty() ? 0 : int(rows[0].size()); }
    int height() const { return int(rows.size()); }
};

// The colours every picture may use without defining them (the sixteen of the console and
// the system's greys).
const std::map<char, uint32_t> defaultColours = {
    {'#', 0x000000}, {'w', 0xFFFFFF}, {'.', 0xC0C0C0}, {'g', 0x808080}, {'r', 0xC00000},
    {'R', 0xFF0000}, {'G', 0x00A000}, {'l', 0x00FF00}, {'b', 0x0000C0}, {'B', 0x4080FF},
    {'y', 0xFFFF00}, {'o', 0xE08000}, {'c', 0x00C0C0}, {'m', 0xC000C0}, {'n', 0x804000},
    {'d', 0x404040}, {'-', 0xFFFFFF},
};

bool fail(const std::string& what) {
    std::fprintf(stderr, "artgen: %s\n", what.c_str());
    return false;
}

bool readPicture(const char* path, Picture& p) {
    std::ifstream in(path);
    if (!in) return fail(std::string("cannot read ") + path);
    p.colours = defaultColours;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line.size() >= 4 && line[0] == '=' && line[1] == ' ') {
            p.colours[line[2]] = uint32_t(std::stoul(line.substr(4), nullptr, 16));
            continue;
        }
        if (line.rfind("hotspot ", 0) == 0) {
            if (std::sscanf(line.c_str() + 8, "%d %d", &p.hotX, &p.hotY) != 2)
                return fail(std::string(path) + ": bad hotspot line");
            continue;
        }
        if (!p.rows.empty() && line.size() != p.rows[0].size())
            return fail(std::string(path) + ":" + std::to_string(number) + ": row of another width");
        for (char c : line)
            if (!p.colours.count(c))
                return fail(std::string(path) + ":" + std::to_string(number) + ": no colour for '" + c + "'");
        p.rows.push_back(line);
    }
    if (p.rows.empty()) return fail(std::string(path) + ": no pixels");
    return true;
}

// ---------------------------------------------------------------- writing

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The device-independent bitmap of the picture: header, 24-bit rows bottom up (each padded to
// four bytes), and for icons and cursors the one-bit transparency mask after them.
std::vector<uint8_t> dib(const Picture& p, bool withMask) {
    std::vector<uint8_t> out;
    int w = p.width(), h = p.height();
    int rowBytes = (w * 3 + 3) / 4 * 4;
    int maskBytes = ((w + 31) / 32) * 4;
    put32(out, 40);
    put32(out, uint32_t(w));
    put32(out, uint32_t(withMask ? 2 * h : h));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, uint32_t(rowBytes * h + (withMask ? maskBytes * h : 0)));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 0; x < w; ++x, n += 3) {
            char c = p.rows[size_t(y)][size_t(x)];
            uint32_t rgb = (withMask && c == '-') ? 0 : p.colours.at(c);
            out.push_back(uint8_t(rgb));
            out.push_back(uint8_t(rgb >> 8));
            out.push_back(uint8_t(rgb >> 16));
        }
        for (; n < rowBytes; ++n) out.push_back(0);
    }
    if (withMask) {
        for (int y = h - 1; y >= 0; --y) {
            std::vector<uint8_t> bits(size_t(maskBytes), 0);
            for (int x = 0; x < w; ++x)
                if (p.rows[size_t(y)][size_t(x)] == '-') bits[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            out.insert(out.end(), bits.begin(), bits.end());
        }
    }
    return out;
}

std::vector<uint8_t> bmpFile(const Picture& p) {
    std::vector<uint8_t> body = dib(p, false);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, uint32_t(14 + body.size()));
    put32(out, 0);
    put32(out, 14 + 40);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An icon or cursor file with the one image: its directory entry, then the image.
std::vector<uint8_t> iconFile(const Picture& p, bool cursor) {
    std::vector<uint8_t> body = dib(p, true);
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, cursor ? 2 : 1);
    put16(out, 1);
    out.push_back(uint8_t(p.width() >= 256 ? 0 : p.width()));
    out.push_back(uint8_t(p.height() >= 256 ? 0 : p.height()));
    out.push_back(0);
    out.push_back(0);
    put16(out, cursor ? unsigned(p.hotX) : 1);
    put16(out, cursor ? unsigned(p.hotY) : 24);
    put32(out, uint32_t(body.size()));
    put32(out, 6 + 16);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen PICTURE.art OUTPUT.{bmp,ico,cur}\n");
        return 2;
    }
    Picture p;
    if (!readPicture(argv[1], p)) return 1;
    std::string target = argv[2];
    std::vector<uint8_t> bytes;
    if (endsWith(target, ".bmp")) bytes = bmpFile(p);
    else if (endsWith(target, ".ico")) bytes = iconFile(p, false);
    else if (endsWith(target, ".cur")) bytes = iconFile(p, true);
    else return fail("unknown output kind: " + target) ? 0 : 2;
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return fail("cannot write " + target) ? 0 : 1;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok ? 0 : (fail("cannot write " + target), 1);
}
