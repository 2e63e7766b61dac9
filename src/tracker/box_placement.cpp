/*
 * Works out where a box should go so that it leaves the table, and if possible our main window,
 * uncovered. Small helpers give overlap area, containment and the shift into the screen.
 * PlaceBoxClear first tries fixed places beside the table and main window, then searches the
 * screen on a 4-pixel grid, ranking places by covered card area, then table overlap, then
 * distance.
 */
#include "box_placement.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace quorvel {

using platform::WindowRect;

namespace {

// The gap our windows keep from the table, as the main window below it does.
constexpr int kGap = 1;
// The step of the search for the least covering place.
constexpr int kSearchStep = 4;

WindowRect At(const WindowRect& box, int left, int top) {
    return {left, top, left + box.Width(), top + box.Height()};
}

long long Area(const WindowRect& a, const WindowRect& b) {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Right and bottom edges are exclusive: {0,0,10,10} and {5,5,20,20} share 5 * 5 = 25, while
    // rectangles that only touch share 0.
    return w > 0 && h > 0 ? w * h : 0;
}

bool Inside(const WindowRect& r, const WindowRect& screen) {
    return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
           r.bottom <= screen.bottom;
}

// r moved the least distance that puts it inside the screen (its top-left
// corner first when it is larger than the screen).
WindowRect IntoScreen(const WindowRect& r, const WindowRect& screen) {
    int left = r.left, top = r.top;
    // With screen right 1920, a box spanning 1700..2000 moves left by 80 to 1620; the clamps below
    // win when the box is wider or taller than the screen.
    if (r.right > screen.right) left -= r.right - screen.right;
    if (r.bottom > screen.bottom) top -= r.bottom - screen.bottom;
    left = std::max(left, screen.left);
    top = std::max(top, screen.top);
    return At(r, left, top);
}

} // namespace

bool Overlaps(const WindowRect& a, const WindowRect& b) {
    return Area(a, b) > 0;
}

long long CoveredCardArea(const WindowRect& box, const BoxSurroundings& around) {
    long long covered = 0;
    for (const WindowRect& place : around.cardPlaces) covered += Area(box, place);
    return covered;
}

std::optional<WindowRect> PlaceBoxClear(const WindowRect& box, const BoxSurroundings& around) {
    if (!Overlaps(box, around.table)) return std::nullopt;
    const WindowRect& t = around.table;
    const int w = box.Width(), h = box.Height();

    std::vector<WindowRect> candidates;
    if (const auto& m = around.mainWindow) {
        candidates.push_back(At(box, m->left, m->bottom + kGap));
        candidates.push_back(At(box, t.right + kGap, t.top));
        candidates.push_back(At(box, m->right + kGap, m->top));
    } else {
        candidates.push_back(At(box, t.right + kGap, t.top));
    }
    candidates.push_back(At(box, t.left, t.bottom + kGap));
    candidates.push_back(At(box, t.left - kGap - w, t.top));
    candidates.push_back(At(box, t.left, t.top - kGap - h));
    // Shifting into the screen may push a candidate onto the table, so clearOf checks again;
    // Inside still fails for a box larger than the screen.
    for (WindowRect& c : candidates) c = IntoScreen(c, around.screen);

    const auto clearOf = [&](const WindowRect& c, bool ofMain) {
        if (!Inside(c, around.screen) || Overlaps(c, t)) return false;
        return !ofMain || !around.mainWindow || !Overlaps(c, *around.mainWindow);
    };
    // The first pass also demands clearance from the main window, the second only from the table.
    for (bool ofMain : {true, false})
        for (const WindowRect& c : candidates)
            if (clearOf(c, ofMain)) return c;

    // Nowhere clear of the table: the place that hides least of what is read.
    const auto cost = [&](const WindowRect& c) {
        const long long distance = std::llabs(static_cast<long long>(c.left) - box.left) +
                                   std::llabs(static_cast<long long>(c.top) - box.top);
        // Tuples compare in order: card area covered, then table area, then Manhattan distance
        // from the box's own place.
        return std::make_tuple(CoveredCardArea(c, around), Area(c, t), distance);
    };
    WindowRect best = IntoScreen(box, around.screen);
    auto bestCost = cost(best);
    const WindowRect& s = around.screen;
    const int lastLeft = std::max(s.left, s.right - w), lastTop = std::max(s.top, s.bottom - h);
    // Steps are clamped to the last position so that the edges are always tried: with screen
    // 0..1002 and width 300, the lefts run 0, 4, ..., 700, 702.
    for (int top = s.top;; top = std::min(top + kSearchStep, lastTop)) {
        for (int left = s.left;; left = std::min(left + kSearchStep, lastLeft)) {
            const WindowRect c = At(box, left, top);
            if (const auto k = cost(c); k < bestCost) {
                best = c;
                bestCost = k;
            }
            if (left == lastLeft) break;
        }
        if (top == lastTop) break;
    }
    // An already-inside box that nothing beats stays as the best, which means no move.
    if (best == box) return std::nullopt;
    return best;
}

} // namespace quorvel
