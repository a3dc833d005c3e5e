// The class-hierarchy drawing without a window: the class graph copied from the table, the labels' placement, drags, scrolling and fitting.
#include "toplevel/classLayout.h"

#include <algorithm>
#include <cassert>

#include "console/console.h"
#include "runtime/nativeStack.h"
#include "runtime/storage.h"
#include "runtime/tables.h"
#include "runtime/text.h"

// ------------------------------------------------ the graph

ClassGraph copyClassTable() {
    ClassGraph g;
    Class last = classMax();
    for (Class c = MIN_CLASS; c < last; ++c) {
        // The label is the name as the string stream prints it.
        StrInx = 0;
        TextWinFprintf(stdstr, "%s\n", textToStr(cclass(c).text));
        g.labels.emplace_back(stdstrbuff);
        std::vector<int> supers;
        for (List ps = cclass(c).supers; isPair(ps); ps = snd(ps)) {
            Cell head = getHead(fst(ps));
            if (isClass(head) && head < last) supers.push_back(head - MIN_CLASS);
        }
        g.supers.push_back(std::move(supers));
    }
    return g;
}

// ------------------------------------------------ placement

namespace {

constexpr int rowHeight = 35;       // between the tops of two rows
constexpr int firstRowTop = 20;     // the top of row 1
constexpr int leftMargin = 10;      // where roots start
constexpr int subclassGap = 50;     // from a label's right end to its subclasses'

bool isRoot(const ClassHierarchy& h, int c) { return h.graph.supers[size_t(c)].empty(); }
bool placed(const ClassHierarchy& h, int c) { return h.nodeOf[size_t(c)] >= 0; }
ClassNode& nodeOfClass(ClassHierarchy& h, int c) { return h.classNodes[size_t(h.nodeOf[size_t(c)])]; }

// The first class in table order that has no node and, when rootsOnly, no superclasses; or -1.
int firstUnplaced(const ClassHierarchy& h, bool rootsOnly) {
    int n = int(h.graph.labels.size());
    for (int c = 0; c < n; ++c)
        if (!placed(h, c) && (!rootsOnly || isRoot(h, c))) return c;
    return -1;
}

// Places, pass after pass, every unplaced root that some placed class names as a superclass
// (nodes placed during a pass are visited in the same pass); returns the last row used.
int placeNamedRoots(ClassHierarchy& h, const MeasureLabel& measure, int row) {
    bool placedSome = true;
    while (placedSome) {
        placedSome = false;
        for (size_t i = 0; i < h.classNodes.size(); ++i) {
            int cls = h.classNodes[i].cls;
            // Expand appends to both vectors, so neither is held by reference across it.
            for (size_t s = 0; s < h.graph.supers[size_t(cls)].size(); ++s) {
                int p = h.graph.supers[size_t(cls)][s];
                if (isRoot(h, p) && !placed(h, p)) {
                    row = Expand(h, measure, leftMargin, row + 1, p, 0);
                    placedSome = true;
                }
            }
        }
    }
    return row;
}

}  // namespace

int Expand(ClassHierarchy& h, const MeasureLabel& measure, int x, int row, int c, int k) {
    checkNativeStack();
    LabelSize size = measure(h.graph.labels[size_t(c)]);
    if (!placed(h, c)) {
        if (k > 1) ++row;
        int top = row * rowHeight - (rowHeight - firstRowTop);
        h.nodeOf[size_t(c)] = int(h.classNodes.size());
        h.classNodes.push_back({NodeCoord(x), NodeCoord(top), NodeCoord(x + size.width),
                                NodeCoord(top + size.height), NodeCoord(c)});
    }
    // Each subclass is taken once, at its first superclass predicate headed by c, and only
    // while it has no node: a class naming c twice is not placed twice.
    int k2 = 0;
    int n = int(h.graph.labels.size());
    for (int j = 0; j < n; ++j) {
        if (placed(h, j)) continue;
        const std::vector<int>& supers = h.graph.supers[size_t(j)];
        if (std::find(supers.begin(), supers.end(), c) == supers.end()) continue;
        ++k2;
        row = Expand(h, measure, nodeOfClass(h, c).right + subclassGap, row, j, k2);
    }
    // The class moves down half-way to the lowest label placed so far.
    int lowest = 0;
    for (const ClassNode& node : h.classNodes) lowest = std::max(lowest, int(node.bottom));
    ClassNode& self = nodeOfClass(h, c);
    self.top = NodeCoord(self.top + (lowest - self.bottom) / 2);
    self.bottom = NodeCoord(self.top + size.height);
    return row;
}

void buildLayout(ClassHierarchy& h, const MeasureLabel& measure) {
    size_t n = h.graph.labels.size();
    assert(h.graph.supers.size() == n);
    h.classNodes.clear();
    h.classNodes.reserve(n);
    h.nodeOf.assign(n, -1);
    h.draggedNode = -1;
    h.scrollX = h.scrollY = 0;
    int row = 0;
    int first = firstUnplaced(h, true);
    if (first >= 0) row = Expand(h, measure, leftMargin, row + 1, first, 0);
    while (h.classNodes.size() < n) {
        row = placeNamedRoots(h, measure, row);
        int next = firstUnplaced(h, true);
        if (next < 0) next = firstUnplaced(h, false);   // reached from no root: a class over itself
        if (next < 0) break;
        row = Expand(h, measure, leftMargin, row + 1, next, 0);
    }
}

// ------------------------------------------------ relations

std::vector<Relation> relationsOf(const ClassHierarchy& h) {
    std::vector<Relation> out;
    auto mid = [](const ClassNode& n) { return n.top + (n.bottom - n.top) / 2; };
    for (size_t c = 0; c < h.graph.supers.size(); ++c) {
        for (int p : h.graph.supers[c]) {
            if (h.nodeOf[c] < 0 || h.nodeOf[size_t(p)] < 0) continue;
            const ClassNode& s = h.classNodes[size_t(h.nodeOf[c])];
            const ClassNode& u = h.classNodes[size_t(h.nodeOf[size_t(p)])];
            if (size_t(p) == c)
                out.push_back({true, s.right - 5, s.bottom - 5, s.right + 15, s.bottom + 20});
            else if (u.right < s.left)
                out.push_back({false, s.left - 4, mid(s), u.right + 4, mid(u)});
            else
                out.push_back({false, u.left - 4, mid(u), s.right + 4, mid(s)});
        }
    }
    return out;
}

// ------------------------------------------------ dragging

int nodeAt(const ClassHierarchy& h, int x, int y) {
    int hit = -1;
    for (int i = 0; i < h.nodeCount(); ++i) {
        const ClassNode& n = h.classNodes[size_t(i)];
        if (n.left - 4 < x && x < n.right + 4 && n.top - 2 < y && y < n.bottom + 2) hit = i;
    }
    return hit;
}

PixelRect dragNodeTo(ClassHierarchy& h, int x, int y) {
    assert(h.draggedNode >= 0 && h.draggedNode < h.nodeCount());
    x = std::max(std::min(x, h.clientWidth - 10), 5);
    y = std::max(std::min(y, h.clientHeight - 10), 5);
    ClassNode& n = h.classNodes[size_t(h.draggedNode)];
    ClassNode old = n;
    n.left = NodeCoord(x);
    n.top = NodeCoord(y);
    n.right = NodeCoord(x + (old.right - old.left));
    n.bottom = NodeCoord(y + (old.bottom - old.top));
    return {std::min(old.left, n.left) - 5, std::min(old.top, n.top) - 3, std::max(old.right, n.right) + 5,
            std::max(old.bottom, n.bottom) + 3};
}

// ------------------------------------------------ scrolling

namespace {

// Moves every node by d along the axis.
void shiftNodes(ClassHierarchy& h, ScrollAxis axis, int d) {
    for (ClassNode& n : h.classNodes) {
        if (axis == ScrollAxis::horizontal) {
            n.left = NodeCoord(n.left + d);
            n.right = NodeCoord(n.right + d);
        } else {
            n.top = NodeCoord(n.top + d);
            n.bottom = NodeCoord(n.bottom + d);
        }
    }
}

}  // namespace

bool scrollStepBy(ClassHierarchy& h, ScrollAxis axis, bool forward) {
    int& offset = axis == ScrollAxis::horizontal ? h.scrollX : h.scrollY;
    int extent = axis == ScrollAxis::horizontal ? h.layoutWidth : h.layoutHeight;
    if (forward ? -offset >= extent : offset >= 0) return false;
    int d = forward ? -scrollStep : scrollStep;
    offset += d;
    shiftNodes(h, axis, d);
    return true;
}

void scrollToPosition(ClassHierarchy& h, ScrollAxis axis, int p) {
    int& offset = axis == ScrollAxis::horizontal ? h.scrollX : h.scrollY;
    shiftNodes(h, axis, -(offset + p));
    offset = -p;
}

int scrollRangeEnd(const ClassHierarchy& h, ScrollAxis axis) {
    if (axis == ScrollAxis::horizontal)
        return h.clientWidth >= h.layoutWidth && h.scrollX == 0 ? 0 : h.layoutWidth;
    return h.clientHeight >= h.layoutHeight && h.scrollY == 0 ? 0 : h.layoutHeight;
}

// ------------------------------------------------ fitting

void fitLayout(ClassHierarchy& h, const FrameMetrics& m) {
    int right = 0, bottom = 0;
    for (const ClassNode& n : h.classNodes) {
        right = std::max(right, int(n.right));
        bottom = std::max(bottom, int(n.bottom));
    }
    h.layoutWidth = right + 2 * m.frameWidth;
    h.layoutHeight = bottom + 2 * m.frameHeight + m.captionHeight;
}

LabelSize fittedWindowSize(const ClassHierarchy& h, const FrameMetrics& m) {
    int width = std::clamp(m.vScrollWidth + h.layoutWidth + 10, smallestWindowWidth, largestWindowWidth);
    int height = std::clamp(m.hScrollHeight + h.layoutHeight + 10, smallestWindowHeight, largestWindowHeight);
    return {width, height};
}
