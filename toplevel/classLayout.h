// The class-hierarchy drawing without a window: the class graph copied from the table, the labels' placement, drags, scrolling and fitting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/config.h"

// ---------------------------------------------------------------- the graph
// The drawing never reads the live class table after it is built: a reload may drop or
// redefine classes while the window is open, so the labels and relations are copied.

struct ClassGraph {
    std::vector<std::string> labels;        // class k's name (k counts from MIN_CLASS)
    std::vector<std::vector<int>> supers;   // class k's superclass predicates' heads, in list order
};

// The classes that exist now, in table order, with their superclass relations.
ClassGraph copyClassTable();

// ---------------------------------------------------------------- nodes

// A label's fields are 16 bits wide in the small model, as the rest of its data.
using NodeCoord = std::conditional_t<KOLU_SMALL_MODEL != 0, std::int16_t, int>;

// One framed label in client coordinates: right - left and bottom - top are the size of the
// label's text; cls is the class's index in the graph.
struct ClassNode {
    NodeCoord left, top, right, bottom;
    NodeCoord cls;
};

struct LabelSize {
    int width, height;
};
// Measures a label's text as the window draws it.
using MeasureLabel = std::function<LabelSize(const std::string& label)>;

// The drawing's whole state: the copied graph, the nodes in placement order and the view.
struct ClassHierarchy {
    ClassGraph graph;
    std::vector<ClassNode> classNodes;   // room for every class, in placement order
    std::vector<int> nodeOf;             // per class, its node's index, or -1 before it is placed
    int draggedNode = -1;
    int layoutWidth = 0, layoutHeight = 0;
    int scrollX = 0, scrollY = 0;        // 0 or negative: how far the nodes moved by scrolling
    int clientWidth = 0, clientHeight = 0;

    int nodeCount() const { return int(classNodes.size()); }
};

// ---------------------------------------------------------------- placement

// Places class c at x (and its subclasses, recursively, 50 pixels to the right of it);
// k > 1 starts it on the row after row. Returns the last row used.
int Expand(ClassHierarchy& h, const MeasureLabel& measure, int x, int row, int c, int k);

// Makes the nodes of every class of h.graph afresh: roots at the left edge, each on a new row
// below everything placed before, those named as superclasses by placed classes first.
void buildLayout(ClassHierarchy& h, const MeasureLabel& measure);

// ---------------------------------------------------------------- relations

// A superclass relation as drawn: a line from (x1, y1) to (x2, y2), or, for a class that is
// its own superclass, the arc of the ellipse in the box (x1, y1)-(x2, y2) from its top-left
// corner round to one pixel past it.
struct Relation {
    bool loop;
    int x1, y1, x2, y2;
};
// Every relation whose class and superclass both have nodes, by class in table order, then
// by superclass predicate in list order.
std::vector<Relation> relationsOf(const ClassHierarchy& h);

// ---------------------------------------------------------------- dragging

struct PixelRect {
    int left, top, right, bottom;
};

// The node a press at (x, y) takes: the last in placement order whose frame holds the point, or -1.
int nodeAt(const ClassHierarchy& h, int x, int y);
// Moves the dragged node's top-left corner to (x, y), kept 5 pixels inside the client area's
// left and top edges and 10 inside its right and bottom ones; returns the area to redraw.
PixelRect dragNodeTo(ClassHierarchy& h, int x, int y);

// ---------------------------------------------------------------- scrolling

enum class ScrollAxis { horizontal, vertical };
constexpr int scrollStep = 5;   // a line and a page alike

// One step towards the drawing's far end (forward) or back towards its start; false when
// already at that end.
bool scrollStepBy(ClassHierarchy& h, ScrollAxis axis, bool forward);
// Scrolls so that the bar's position is p.
void scrollToPosition(ClassHierarchy& h, ScrollAxis axis, int p);
// The scroll bar's range end: 0 when the client area shows the whole drawing unscrolled.
int scrollRangeEnd(const ClassHierarchy& h, ScrollAxis axis);

// ---------------------------------------------------------------- fitting

struct FrameMetrics {
    int frameWidth, frameHeight;   // the sizing frame
    int captionHeight;
    int vScrollWidth, hScrollHeight;
};
constexpr int smallestWindowWidth = 50, smallestWindowHeight = 50;
constexpr int largestWindowWidth = 600, largestWindowHeight = 400;

// Sets layoutWidth and layoutHeight from the nodes and the frame.
void fitLayout(ClassHierarchy& h, const FrameMetrics& m);
// The window size that shows the whole layout, within the window's size limits.
LabelSize fittedWindowSize(const ClassHierarchy& h, const FrameMetrics& m);
