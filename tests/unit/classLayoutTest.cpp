// Tests of the class-hierarchy drawing without a window: placement, relations, drags, scrolling, fitting and the table copy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/unit/typeSupport.h"
#include "toplevel/classLayout.h"

namespace {

// Every label is 10 pixels a character wide and 15 high.
LabelSize fixedMeasure(const std::string& label) { return {10 * int(label.size()), 15}; }

// A graph written as "Name:Super,Super" entries in table order ("Name" alone for a root).
ClassGraph graphOf(const std::vector<std::string>& classes) {
    ClassGraph g;
    std::map<std::string, int> index;
    // The names are numbered in a pass of their own, so that an entry may name a superclass that
    // comes later in the list, or itself.
    for (const std::string& entry : classes) {
        std::string name = entry.substr(0, entry.find(':'));
        index[name] = int(g.labels.size());
        g.labels.push_back(name);
    }
    for (const std::string& entry : classes) {
        std::vector<int> supers;
        size_t colon = entry.find(':');
        // at stands on the separator before the next name: first the colon, then each comma. For
        // "C:A,B" it is 1 and then 3, giving "A" and "B". A root has no colon, so the loop is
        // skipped. An unknown name makes index.at throw rather than give a wrong edge.
        for (size_t at = colon; at != std::string::npos;) {
            size_t next = entry.find(',', at + 1);
            supers.push_back(index.at(entry.substr(at + 1, next == std::string::npos ? next : next - at - 1)));
            at = next;
        }
        // Roots add an empty list too, which keeps supers parallel to labels.
        g.supers.push_back(supers);
    }
    return g;
}

// The client size is not set here; tests that drag a label set it themselves, because the limits
// of a drag depend on it.
ClassHierarchy laidOut(const std::vector<std::string>& classes) {
    ClassHierarchy h;
    h.graph = graphOf(classes);
    buildLayout(h, fixedMeasure);
    return h;
}

// The nodes in placement order as "Name(left,top,right,bottom)".
std::string nodesOf(const ClassHierarchy& h) {
    std::string out;
    for (const ClassNode& n : h.classNodes) {
        // Nodes stand in placement order, not table order, so the label is found through the
        // node's class number.
        if (!out.empty()) out += " ";
        out += h.graph.labels[size_t(n.cls)] + "(" + std::to_string(n.left) + "," + std::to_string(n.top) + "," +
               std::to_string(n.right) + "," + std::to_string(n.bottom) + ")";
    }
    return out;
}

std::string relationsText(const ClassHierarchy& h) {
    std::string out;
    for (const Relation& r : relationsOf(h)) {
        if (!out.empty()) out += " ";
        out += std::string(r.loop ? "arc" : "line") + "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," +
               std::to_string(r.x2) + "," + std::to_string(r.y2) + ")";
    }
    return out;
}

// ------------------------------------------------ placement and relations

TEST(ClassLayout, PlacesLabelsAndDrawsRelations) {
    // Rows are 35 apart, the label height of 15 plus 20, and a column starts 50 right of the
    // superclass's label. In the tree of five, D and E have their tops at 20 and 55, so B gets (20
    // + 55) / 2 = 37. A is centred over the whole span of rows from 20 to 90 and gets 55, not the
    // middle between B and C.
    const struct {
        const char* what;
        std::vector<std::string> classes;
        const char* nodes;
        const char* relations;
    } cases[] = {
        {"the first root's corner is at (10, 20)", {"Eq"}, "Eq(10,20,30,35)", ""},
        {"no classes", {}, "", ""},
        {"two subclasses: the first on the class's row, the second after the first's subtree; "
         "each class centred over what it placed",
         {"A", "B:A", "C:A", "D:B", "E:B"},
         "A(10,55,20,70) B(70,37,80,52) D(130,20,140,35) E(130,55,140,70) C(70,90,80,105)",
         "line(66,44,24,62) line(66,97,24,62) line(126,27,84,44) line(126,62,84,44)"},
        {"two superclasses: one node beside the first, a line to each",
         {"A", "B", "C:A,B"},
         "A(10,20,20,35) C(70,20,80,35) B(10,55,20,70)",
         "line(66,27,24,27) line(66,27,24,62)"},
        {"a root named by a placed class comes before a root that no placed class names",
         {"A", "B", "C", "D:A,C"},
         "A(10,20,20,35) D(70,20,80,35) C(10,55,20,70) B(10,90,20,105)",
         "line(66,27,24,27) line(66,27,24,62)"},
        {"roots no class names come in table order, each on a new row",
         {"A", "B", "C"},
         "A(10,20,20,35) B(10,55,20,70) C(10,90,20,105)", ""},
        {"a superclass named twice: the subclass placed once, and the next subclass on the next row",
         {"A", "B:A,A", "C:A"},
         "A(10,37,20,52) B(70,20,80,35) C(70,55,80,70)",
         "line(66,27,24,44) line(66,27,24,44) line(66,62,24,44)"},
        {"a class over itself: placed after the roots, drawn with a loop at its lower right corner",
         {"S:S", "R"},
         "R(10,20,20,35) S(10,55,20,70)",
         "arc(15,65,35,90)"},
        {"a subclass begins 50 pixels right of its superclass's label",
         {"Long", "X:Long"},
         "Long(10,20,50,35) X(100,20,110,35)",
         "line(96,27,54,27)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassHierarchy h = laidOut(c.classes);
        EXPECT_EQ(h.nodeCount(), int(c.classes.size()));
        EXPECT_EQ(nodesOf(h), c.nodes);
        // A line's ends lie 4 pixels off the labels at half their height. For B(70,37,80,52) under
        // A(10,55,20,70) that is 70 - 4 = 66 and 37 + 7 = 44, to 20 + 4 = 24 and 55 + 7 = 62. The
        // box of a loop is set from the label's lower right corner: for (20,70) it runs from
        // (15,65) to (35,90).
        EXPECT_EQ(relationsText(h), c.relations);
    }
}

// Relations run from the superclass's right end whichever side the labels are on.
TEST(ClassLayout, RelationsFollowDraggedLabels) {
    ClassHierarchy h = laidOut({"A", "B:A"});
    // dragNodeTo limits the corner by the client size, so the area must be large enough for (5,
    // 100) to be taken unchanged.
    h.clientWidth = 300;
    h.clientHeight = 200;
    h.draggedNode = 1;   // B, dragged to the left of A
    dragNodeTo(h, 5, 100);
    EXPECT_EQ(nodesOf(h), "A(10,20,20,35) B(5,100,15,115)");
    // With B to the left, the line joins the ends that now face each other: A's left end at 10 - 4
    // = 6 and B's right end at 15 + 4 = 19.
    EXPECT_EQ(relationsText(h), "line(6,27,19,107)");
    // Without a node (the table could not be laid out) a relation is not drawn.
    h.nodeOf[0] = -1;
    EXPECT_EQ(relationsText(h), "");
}

// ------------------------------------------------ dragging

TEST(ClassLayout, PressTakesTheLastFrameHoldingThePoint) {
    ClassHierarchy h = laidOut({"A", "B"});   // A(10,20,20,35), B(10,55,20,70)
    // Frames are the labels widened by 4 pixels left and right and 2 up and down; edges are outside.
    const struct {
        int x, y, node;
    } presses[] = {
        {15, 27, 0}, {7, 19, 0}, {23, 36, 0}, {6, 27, -1}, {24, 27, -1}, {15, 18, -1}, {15, 37, -1},
        {15, 62, 1}, {100, 100, -1},
    };
    // For A the frame runs from 6 to 24 across and from 18 to 37 down. The presses at 7 and 23
    // hit, and those exactly on 6, 24, 18 and 37 miss.
    for (const auto& p : presses) EXPECT_EQ(nodeAt(h, p.x, p.y), p.node) << p.x << "," << p.y;
    // Where frames overlap the later node wins.
    h.classNodes[1].top = 25;
    h.classNodes[1].bottom = 40;
    // Moved to 25..40, B has a frame from 23 to 42, while A's still ends at 37. The point at y =
    // 30 lies in both, and node 1 must be returned.
    EXPECT_EQ(nodeAt(h, 15, 30), 1);
}

// Only the upper left corner is kept inside, not the whole label: in a client area 100 high the
// top stops at 90, and the bottom, at 105, hangs over the edge. The lower limit is 5 on both axes,
// and the upper one is the client size less 10.
TEST(ClassLayout, DragKeepsTheCornerInsideTheClientArea) {
    const struct {
        const char* what;
        int x, y;
        const char* node;
        PixelRect redraw;
    } drags[] = {
        {"inside", 100, 50, "A(100,50,110,65)", {5, 17, 115, 68}},
        {"past the left and top edges: 5 inside", -40, -7, "A(5,5,15,20)", {0, 2, 25, 38}},
        {"past the right and bottom edges: 10 inside", 900, 700, "A(190,90,200,105)", {5, 17, 205, 108}},
        {"on the right edge", 200, 100, "A(190,90,200,105)", {5, 17, 205, 108}},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        // Laid out anew for each row, because the area to redraw depends on where the label was
        // before the drag.
        ClassHierarchy h = laidOut({"A"});   // A(10,20,20,35)
        h.clientWidth = 200;
        h.clientHeight = 100;
        h.draggedNode = 0;
        // The result covers the old and the new place together, widened by 5 left and right and 3
        // up and down. For the move to (100, 50) that is 10 - 5 = 5, 20 - 3 = 17, 110 + 5 = 115
        // and 65 + 3 = 68, so the old image is erased and the new one drawn in a single repaint.
        PixelRect r = dragNodeTo(h, d.x, d.y);
        EXPECT_EQ(nodesOf(h), d.node);
        EXPECT_EQ(r.left, d.redraw.left);
        EXPECT_EQ(r.top, d.redraw.top);
        EXPECT_EQ(r.right, d.redraw.right);
        EXPECT_EQ(r.bottom, d.redraw.bottom);
    }
}

// ------------------------------------------------ scrolling and fitting

TEST(ClassLayout, ScrollingMovesTheNodesAndStopsAtTheLayoutsEnd) {
    ClassHierarchy h = laidOut({"A"});   // A(10,20,20,35)
    FrameMetrics m = {4, 4, 19, 17, 17};
    fitLayout(h, m);
    EXPECT_EQ(h.layoutWidth, 28);    // 20 + 2 * 4
    EXPECT_EQ(h.layoutHeight, 62);   // 35 + 2 * 4 + 19

    // Back at the start nothing moves; forward goes 5 at a time until -scrollX reaches the width.
    EXPECT_FALSE(scrollStepBy(h, ScrollAxis::horizontal, false));
    std::vector<int> offsets;
    while (scrollStepBy(h, ScrollAxis::horizontal, true)) offsets.push_back(h.scrollX);
    // The end is tested before a step, not after it: at -25 the width of 28 is not yet reached, so
    // one more step is taken, and at -30 the scrolling stops, 2 pixels past the width.
    EXPECT_EQ(offsets, (std::vector<int>{-5, -10, -15, -20, -25, -30}));
    // Scrolling shifts the stored node coordinates themselves, so they are always relative to the
    // window. The vertical ones stay as they were.
    EXPECT_EQ(h.classNodes[0].left, 10 - 30);
    EXPECT_EQ(h.classNodes[0].right, 20 - 30);
    EXPECT_EQ(h.classNodes[0].top, 20);
    EXPECT_TRUE(scrollStepBy(h, ScrollAxis::horizontal, false));
    EXPECT_EQ(h.scrollX, -25);

    // The position is given as a positive distance and stored negated, so 12 moves the top from 20
    // to 8.
    scrollToPosition(h, ScrollAxis::vertical, 12);
    EXPECT_EQ(h.scrollY, -12);
    EXPECT_EQ(h.classNodes[0].top, 8);
    EXPECT_EQ(h.classNodes[0].bottom, 23);
    scrollToPosition(h, ScrollAxis::vertical, 0);
    EXPECT_EQ(h.classNodes[0].top, 20);
    // Returning the vertical axis to 0 leaves the horizontal offset of -25 in place: 10 - 25 =
    // -15.
    EXPECT_EQ(h.classNodes[0].left, -15);
}

TEST(ClassLayout, ScrollRangeIsEmptyOnlyWhenTheWholeDrawingShowsUnscrolled) {
    // The sizes are set directly and no classes are laid out, since the range depends only on the
    // layout size, the client size and the offsets.
    ClassHierarchy h;
    h.layoutWidth = 300;
    h.layoutHeight = 200;
    const struct {
        int clientWidth, clientHeight, scrollX, scrollY, horizontal, vertical;
    } cases[] = {
        {300, 200, 0, 0, 0, 0}, {299, 199, 0, 0, 300, 200}, {400, 400, -5, 0, 300, 0}, {400, 400, 0, -5, 0, 200},
    };
    for (const auto& c : cases) {
        h.clientWidth = c.clientWidth;
        h.clientHeight = c.clientHeight;
        h.scrollX = c.scrollX;
        h.scrollY = c.scrollY;
        // A drawing that fits exactly needs no range, and one pixel less brings the full layout
        // size. With an offset of -5 the range stays even in a roomy window, so that the user can
        // still scroll back. The axes are judged separately, as the last two rows show.
        EXPECT_EQ(scrollRangeEnd(h, ScrollAxis::horizontal), c.horizontal);
        EXPECT_EQ(scrollRangeEnd(h, ScrollAxis::vertical), c.vertical);
    }
}

TEST(ClassLayout, FittedWindowStaysWithin50By50And600By400) {
    FrameMetrics m = {4, 4, 19, 17, 16};
    const struct {
        int layoutWidth, layoutHeight, width, height;
    } cases[] = {
        {100, 80, 127, 106}, {0, 0, 50, 50}, {573, 374, 600, 400}, {574, 375, 600, 400}, {2000, 9000, 600, 400},
    };
    // With these metrics the window is 27 wider and 26 higher than the layout, so 573 by 374 is
    // the largest drawing that fits without being cut to 600 by 400. The empty layout would give
    // 27 by 26 and is raised to 50 by 50.
    for (const auto& c : cases) {
        ClassHierarchy h;
        h.layoutWidth = c.layoutWidth;
        h.layoutHeight = c.layoutHeight;
        LabelSize s = fittedWindowSize(h, m);
        EXPECT_EQ(s.width, c.width) << c.layoutWidth;
        EXPECT_EQ(s.height, c.height) << c.layoutHeight;
    }
}

// ------------------------------------------------ the table copy

class ClassTableCopy : public TypeTest {};

TEST_F(ClassTableCopy, CopiesLabelsAndSuperclassesInTableOrder) {
    Class base = makeClass("Base");
    // A superclass is stored as the class applied to the type variable, here offset 0, and the
    // copy has to take the class out of that application.
    Cell overBase = ap(base, mkOffset(0));
    Class sub = makeClass("Sub", cons(overBase, NIL));
    Cell overSub = ap(sub, mkOffset(0));
    Cell overC = ap(classC, mkOffset(0));
    // The list is built from its tail, so Sub ends up before classC; the copied indexes must come
    // in that same order.
    Cell twoSupers = cons(overC, NIL);
    twoSupers = cons(overSub, twoSupers);
    Class both = makeClass("Both", twoSupers);

    ClassGraph g = copyClassTable();
    // The copy takes in the whole class table, including classes that exist before this test makes
    // its own. The expected positions are therefore computed from the class numbers and not
    // assumed to start at 0.
    ASSERT_EQ(int(g.labels.size()), classMax() - MIN_CLASS);
    ASSERT_EQ(g.supers.size(), g.labels.size());
    auto at = [](Class c) { return size_t(c - MIN_CLASS); };
    EXPECT_EQ(g.labels[at(base)], "Base");
    EXPECT_EQ(g.labels[at(sub)], "Sub");
    EXPECT_EQ(g.labels[at(both)], "Both");
    EXPECT_EQ(g.supers[at(base)], std::vector<int>{});
    // Superclasses are held as positions in labels, not as class numbers of the table.
    EXPECT_EQ(g.supers[at(sub)], std::vector<int>{int(at(base))});
    EXPECT_EQ(g.supers[at(both)], (std::vector<int>{int(at(sub)), int(at(classC))}));
}

}  // namespace
