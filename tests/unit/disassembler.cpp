// A test-only listing of the code store: one sequence, one instruction per line.
#include "tests/unit/disassembler.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "runtime/codeStore.h"
#include "runtime/storage.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/machdep.h"

namespace {

const char* const opNames[] = {
    "OP_LOAD", "OP_CELL", "OP_CHAR", "OP_INT", "OP_FLOAT", "OP_STRING", "OP_MAKE_APPLICATION",
    "OP_UPDATE", "OP_UPDATE_WITH_APPLICATION", "OP_EVAL", "OP_RETURN", "OP_TEST", "OP_GOTO",
    "OP_SET_STACK", "OP_ROOT", "OP_SLIDE", "OP_STRICT_APPLICATION", "OP_TABLE", "OP_LOAD_AND_EVAL",
    "OP_UPDATE_ROOT_WITH_APPLICATION", "OP_UPDATE_ROOT", "OP_FAIL", "OP_ALLOCATE"};

// An OP_CELL (or OP_TEST, OP_TABLE) operand: names and tuple constructors as written, the few
// tags and constants code pushes by their names, small integers in decimal.
std::string cellText(Cell c) {
    if (isName(c)) return textToStr(name(c).text);
    if (isTuple(c)) {
        int n = tupleOf(c);
        return n == 0 ? "()" : "(" + std::string(n - 1, ',') + ")";
    }
    if (isChar(c)) return "'" + std::string(1, static_cast<char>(charOf(c))) + "'";
    if (isSmallInt(c)) return std::to_string(intOf(c));
    switch (c) {
    case NIL: return "NIL";
    case TAG_RECORD: return "TAG_RECORD";
    case TAG_BIG_POSITIVE: return "TAG_BIG_POSITIVE";
    case TAG_BIG_NEGATIVE: return "TAG_BIG_NEGATIVE";
    case SPEC_BIG_ZERO: return "SPEC_BIG_ZERO";
    default: return "cell " + std::to_string(c);
    }
}

// Whether control can go on to the next instruction after op.
bool fallsThrough(int op) {
    return op != OP_RETURN && op != OP_UPDATE_ROOT && op != OP_UPDATE_ROOT_WITH_APPLICATION &&
           op != OP_GOTO && op != OP_FAIL && op != OP_TABLE;
}

// The jump target of the instruction at p, or -1 when it has none.
int targetOf(int p) {
    if (codeStore[p] == OP_TEST) return codeStore[p + 2];
    if (codeStore[p] == OP_GOTO) return codeStore[p + 1];
    return -1;
}

}   // namespace

std::string disassemble(int address) {
    // First pass: find the end and every target within [address, end].
    std::map<int, int> labels;   // target address -> label number, in order of address
    int end = address;
    int furthest = address;
    for (int p = address; p < codeMark; p += instrSize(p)) {
        int t = targetOf(p);
        if (t > 0) {
            labels[t] = 0;
            if (t > furthest) furthest = t;
        }
        end = p + instrSize(p);
        if (!fallsThrough(codeStore[p]) && end > furthest) break;
    }
    int number = 1;
    for (auto& entry : labels) entry.second = number++;
    auto labelText = [&](int t) { return t == 0 ? std::string("FAIL") : "L" + std::to_string(labels[t]); };

    std::string out;
    for (int p = address; p < end; p += instrSize(p)) {
        if (labels.count(p)) out += labelText(p) + ":\n";
        int op = codeStore[p];
        if (op < 0 || op > lastOpcode) {
            out += "?? " + std::to_string(op) + "\n";
            break;
        }
        out += opNames[op];
        switch (op) {
        case OP_CELL: out += " " + cellText(codeStore[p + 1]); break;
        case OP_STRING: out += " \"" + std::string(textToStr(codeStore[p + 1])) + "\""; break;
        case OP_TEST: out += " " + cellText(codeStore[p + 1]) + " " + labelText(codeStore[p + 2]); break;
        case OP_GOTO: out += " " + labelText(codeStore[p + 1]); break;
        case OP_FLOAT: {
            char buffer[40];
#if KOLU_SMALL_MODEL
            float x = floatFromParts(codeStore[p + 1], codeStore[p + 2]);
#else
            float x;
            std::uint32_t bits = static_cast<std::uint32_t>(codeStore[p + 1]);
            std::memcpy(&x, &bits, sizeof x);
#endif
            std::snprintf(buffer, sizeof buffer, " %g", static_cast<double>(x));
            out += buffer;
            break;
        }
        case OP_TABLE:
            for (int i = 0; i < codeStore[p + 1]; i++) out += " " + cellText(codeStore[p + 2 + i]);
            break;
        default:
            if (instrSize(p) == 2) out += " " + std::to_string(codeStore[p + 1]);
            break;
        }
        out += "\n";
    }
    if (labels.count(end)) out += labelText(end) + ":\n";
    return out;
}
