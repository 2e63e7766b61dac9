// The deck's own small rasteriser, private to the deck library. It works in
// whole numbers throughout, so every compiler and platform draws the same
// pixels and the card files come out byte for byte alike.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop.h"

namespace quorvel::deck {

// Path coordinates are in 1/1600 of a pixel: boxes of whole pixels split in
// hundredths stay whole, and so do the 16 x 16 sample points of each pixel.
inline constexpr std::int64_t kUnitsPerPixel = 1600;

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Outlines of lines, cubic Beziers (flattened into chords as they are added)
// and ellipses. Every outline counts as closed when the path is filled.
class Path {
  public:
    void MoveTo(Point p);
    void LineTo(Point p);
    void CubicTo(Point c1, Point c2, Point end);
    void Close();
    // The ellipse inside the box, as an outline of its own.
    void AddEllipse(Point topLeft, Point bottomRight);

    const std::vector<std::vector<Point>>& Outlines() const { return outlines_; }

  private:
    std::vector<std::vector<Point>> outlines_;
};

// Fills the path by the nonzero winding rule: each pixel takes the colour in
// the share of its 16 x 16 sample points that lie inside, over what was there.
void FillPath(platform::RgbImage& image, const Path& path, std::uint32_t colour);

// A line one pixel wide with both ends drawn; what falls outside is dropped.
void DrawLine(platform::RgbImage& image, int x0, int y0, int x1, int y1, std::uint32_t colour);

// The one-pixel outline of the rectangle with these corner pixels.
void DrawRectOutline(platform::RgbImage& image, int left, int top, int right, int bottom,
                     std::uint32_t colour);

} // namespace quorvel::deck
