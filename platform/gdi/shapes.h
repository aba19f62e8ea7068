// Scan conversion and stroking shared by the primitives, regions and text.
#pragma once

#include <vector>

#include "platform/gdi/gdi_private.h"

namespace vplat::gdi {

struct PointF {
    double x, y;
};

// Pixels whose centre (x + 0.5, y + 0.5) lies inside the polygons, the left
// and top boundaries inside, the right and bottom ones out.
// Only rows in [rowMin, rowMax) are scanned: callers that draw pass the rows
// their DC can reach, so far-off vertices cost nothing.
constexpr int kScanLimit = 1 << 16;
Region polygonRegionF(const std::vector<std::vector<PointF>>& polys, int fillMode, int rowMin = -kScanLimit,
                      int rowMax = kScanLimit);
// The device rows any view of the DC can draw on.
void deviceRows(DcObj& dc, int* rowMin, int* rowMax);

// Fills integer outlines (device coordinates) with the DC's brush and binary
// raster operation on every view, each pixel once: the pixels polygonRegion
// gives for the same outlines, without making the region.
void fillPolygons(DcObj& dc, const POINT* pts, const INT* counts, int polys);
// The points in device coordinates, in a buffer kept for the next call.
const POINT* devicePoints(DcObj& dc, const POINT* pts, size_t count);
// Erodes a region by `n` pixels (4-neighbourhood): what stays inside an outline.
Region erode(const Region& r, int n);
// The pixels of a wide pen along polylines (device coordinates), round caps and joins.
Region wideOutline(const std::vector<std::vector<POINT>>& lines, bool closed, int width, int rowMin, int rowMax);
// Polylines (device coordinates) one after the other in `pts`, counts[i]
// points each.
struct Polylines {
    const POINT* pts;
    const uint32_t* counts;
    size_t lines;
    template <class Fn> void each(Fn fn) const
    {
        const POINT* p = pts;
        for (size_t i = 0; i < lines; p += counts[i], ++i)
            fn(p, static_cast<size_t>(counts[i]));
    }
};
// Draws polylines (device coordinates) with the DC's pen on every view.
void strokePolylines(DcObj& dc, const Polylines& lines, bool closed);
void strokePolylines(DcObj& dc, const std::vector<std::vector<POINT>>& lines, bool closed);
// Fills a closed shape (device coordinates) with the brush, inside an
// outline of the pen's width in the pen's colour.
void drawShape(DcObj& dc, const Region& shape, const Region& shapeNoPen);

}  // namespace vplat::gdi
