#include "raster.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel::deck {

namespace {

constexpr std::int64_t kSamples = 16; // per pixel, across and down
constexpr std::int64_t kSampleStep = kUnitsPerPixel / kSamples;
static_assert(kUnitsPerPixel % (2 * kSamples) == 0, "sample points must fall on whole units");
// Chords per Bezier: our pips are a few dozen pixels across, where 32 chords
// stay within a hundredth of a pixel of the curve.
constexpr std::int64_t kChords = 32;
// The Bezier arm of a quarter ellipse, in ten-billionths of its radius.
constexpr std::int64_t kKappa = 5522847498;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { // b > 0
    const std::int64_t q = a / b;
    return a % b != 0 && a < 0 ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) {
    return FloorDiv(2 * a + b, 2 * b);
}

// The index of the first sample point at or after unit position u; sample i
// sits at the centre of the i-th 1/16 of a pixel.
std::int64_t FirstSampleFrom(std::int64_t u) {
    return CeilDiv(u - kSampleStep / 2, kSampleStep);
}

struct Edge {
    Point top, bottom; // top.y < bottom.y
    int direction;     // +1 drawn downwards, -1 upwards
};

struct Crossing {
    std::int64_t x; // the first unit on or right of the edge
    int direction;
    bool operator<(const Crossing& o) const { return x != o.x ? x < o.x : direction < o.direction; }
};

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::int64_t cover) {
    const std::int64_t full = kSamples * kSamples;
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const std::int64_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>((a * (full - cover) + b * cover + full / 2) / full)
               << shift;
    }
    return out;
}

void Plot(platform::RgbImage& image, int x, int y, std::uint32_t colour) {
    if (x >= 0 && x < image.width && y >= 0 && y < image.height) image.At(x, y) = colour;
}

} // namespace

void Path::MoveTo(Point p) {
    outlines_.push_back({p});
}

void Path::LineTo(Point p) {
    if (outlines_.empty()) outlines_.push_back({});
    outlines_.back().push_back(p);
}

void Path::CubicTo(Point c1, Point c2, Point end) {
    if (outlines_.empty() || outlines_.back().empty()) return LineTo(end);
    const Point start = outlines_.back().back();
    constexpr std::int64_t n = kChords, cube = n * n * n;
    for (std::int64_t i = 1; i <= n; ++i) {
        // Bernstein weights of t = i / n, times n^3.
        const std::int64_t u = n - i;
        const std::int64_t w0 = u * u * u, w1 = 3 * u * u * i, w2 = 3 * u * i * i, w3 = i * i * i;
        LineTo({RoundDiv(w0 * start.x + w1 * c1.x + w2 * c2.x + w3 * end.x, cube),
                RoundDiv(w0 * start.y + w1 * c1.y + w2 * c2.y + w3 * end.y, cube)});
    }
}

void Path::Close() {
    // A later line starts a new outline where this one began.
    if (!outlines_.empty() && !outlines_.back().empty()) outlines_.push_back({outlines_.back()[0]});
}

void Path::AddEllipse(Point topLeft, Point bottomRight) {
    const std::int64_t rx = (bottomRight.x - topLeft.x) / 2, ry = (bottomRight.y - topLeft.y) / 2;
    const std::int64_t cx = topLeft.x + rx, cy = topLeft.y + ry;
    const std::int64_t kx = RoundDiv(rx * kKappa, 10000000000),
                       ky = RoundDiv(ry * kKappa, 10000000000);
    const std::int64_t left = cx - rx, right = cx + rx, top = cy - ry, bottom = cy + ry;
    MoveTo({right, cy});
    CubicTo({right, cy - ky}, {cx + kx, top}, {cx, top});
    CubicTo({cx - kx, top}, {left, cy - ky}, {left, cy});
    CubicTo({left, cy + ky}, {cx - kx, bottom}, {cx, bottom});
    CubicTo({cx + kx, bottom}, {right, cy + ky}, {right, cy});
    Close();
}

void FillPath(platform::RgbImage& image, const Path& path, std::uint32_t colour) {
    std::vector<Edge> edges;
    std::int64_t minY = 0, maxY = 0;
    for (const auto& outline : path.Outlines()) {
        for (std::size_t i = 0; i < outline.size(); ++i) {
            // The last point joins the first: every outline is closed.
            const Point a = outline[i], b = outline[(i + 1) % outline.size()];
            if (a.y == b.y) continue;
            const Edge e = a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1};
            if (edges.empty()) minY = e.top.y, maxY = e.bottom.y;
            minY = std::min(minY, e.top.y);
            maxY = std::max(maxY, e.bottom.y);
            edges.push_back(e);
        }
    }
    if (edges.empty()) return;

    const std::int64_t width = image.width, sampleColumns = width * kSamples;
    const std::int64_t firstRow = std::max<std::int64_t>(0, FirstSampleFrom(minY));
    const std::int64_t endRow =
        std::min<std::int64_t>(image.height * kSamples, FirstSampleFrom(maxY));
    std::vector<std::int64_t> cover(image.pixels.size(), 0);
    std::vector<Crossing> crossings;
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        // An edge holds its top end and not its bottom one, so a sample row
        // through a vertex meets each outline there once.
        const std::int64_t y = row * kSampleStep + kSampleStep / 2;
        crossings.clear();
        for (const Edge& e : edges) {
            if (y < e.top.y || y >= e.bottom.y) continue;
            const std::int64_t dy = e.bottom.y - e.top.y;
            crossings.push_back(
                {CeilDiv(e.top.x * dy + (y - e.top.y) * (e.bottom.x - e.top.x), dy), e.direction});
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += crossings[k].direction;
            if (winding == 0) continue;
            const std::int64_t from = std::max<std::int64_t>(0, FirstSampleFrom(crossings[k].x));
            const std::int64_t to =
                std::min<std::int64_t>(sampleColumns, FirstSampleFrom(crossings[k + 1].x));
            const std::int64_t line = row / kSamples * width;
            for (std::int64_t s = from; s < to; ++s) ++cover[line + s / kSamples];
        }
    }
    for (std::size_t i = 0; i < cover.size(); ++i)
        if (cover[i] > 0) image.pixels[i] = Blend(image.pixels[i], colour, cover[i]);
}

void DrawLine(platform::RgbImage& image, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    // Bresenham: whole steps only.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int error = dx + dy;;) {
        Plot(image, x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void DrawRectOutline(platform::RgbImage& image, int left, int top, int right, int bottom,
                     std::uint32_t colour) {
    DrawLine(image, left, top, right, top, colour);
    DrawLine(image, right, top, right, bottom, colour);
    DrawLine(image, right, bottom, left, bottom, colour);
    DrawLine(image, left, bottom, left, top, colour);
}

} // namespace quorvel::deck
