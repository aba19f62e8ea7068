// Parallel lines across the outline of a hatch or fill, shared by their
// drawing and by their transfer into the model: the outline's screen points
// in a frame turned by the lines' angle, and the spans of each line paired
// left to right. A vertex counts only for the edge that ends on it, so a
// convex outline gives one span a line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sdk/velmora_model.h"

#include "dimensions/cotation.h"

class ScanOutline {
  public:
    // False when a node is missing or not finite, or the outline has no
    // extent across or along the lines.
    bool Build(const Layer* layer, const int32_t* entries, int count, float angleDeg)
    {
        if (!layer || !entries || count < 2)
            return false;
        const float a = angleDeg * 3.14159265358979f / 180.0f;
        c = std::cos(a);
        s = std::sin(a);
        edges.clear();
        edges.reserve(size_t(count));
        for (int i = 0; i < count; i++) {
            Edge e;
            if (!Turn(layer, entries[i], &e.u0, &e.v0) ||
                !Turn(layer, entries[i + 1 < count ? i + 1 : 0], &e.u1, &e.v1))
                return false;
            if (i == 0)
                umin = umax = e.u0, vmin = vmax = e.v0;
            umin = std::min({umin, e.u0, e.u1});
            umax = std::max({umax, e.u0, e.u1});
            vmin = std::min({vmin, e.v0, e.v1});
            vmax = std::max({vmax, e.v0, e.v1});
            if (e.v1 < e.v0)
                std::swap(e.u0, e.u1), std::swap(e.v0, e.v1);
            edges.push_back(e);
        }
        return umax > umin && vmax > vmin;
    }

    // At most this many lines are scanned: more is no picture and no model,
    // only time.
    static constexpr double kMaxLines = 1e6;

    // The lines at v = phase + k step, k counted from the first line at or
    // below the outline, from `from` up to below `limit`: span(x1, y1, x2,
    // y2, k) on screen for each pair of crossings. The first line is found
    // by counting, so a far origin costs nothing; false (nothing scanned)
    // when the step is no positive number or the lines would be more than
    // kMaxLines.
    template <class F> bool Scan(double phase, double step, double from, double limit, F span) const
    {
        return Scan(phase, step, from, limit, span, [](double, float*, float*) { return true; });
    }
    // The same, each pair of crossings (u1 < u2) on the line v first handed
    // to keep(v, &u1, &u2), which may bring them closer or drop the pair.
    template <class F, class Keep>
    bool Scan(double phase, double step, double from, double limit, F span, Keep keep) const
    {
        if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(phase))
            return false;
        double steps = std::ceil((phase - vmin) / step);
        if (!(std::fabs(steps) < 1e12))
            return false;
        long long k = -static_cast<long long>(steps);
        double first = phase - steps * step;
        if (from > first) {
            const double skip = std::floor((from - first) / step);
            first += skip * step;
            k += static_cast<long long>(skip);
        }
        // Each line is placed from the first, never by adding the step to the
        // last: a step below the rounding of v would never get anywhere.
        const double lines = std::ceil((limit - first) / step);
        if (!(lines < kMaxLines))
            return lines <= 0.0;
        std::vector<float> cross;
        for (long long line = 0; line < static_cast<long long>(lines); ++line, ++k) {
            const double v = first + double(line) * step;
            if (v >= limit)
                break;
            if (v < vmin)
                continue;
            const float fv = float(v);
            cross.clear();
            for (const Edge& e : edges)
                if (e.v0 < fv && fv <= e.v1)
                    cross.push_back(e.u0 + (e.u1 - e.u0) * (fv - e.v0) / (e.v1 - e.v0));
            std::sort(cross.begin(), cross.end());
            for (size_t i = 0; i + 1 < cross.size(); i += 2) {
                float u1 = cross[i], u2 = cross[i + 1];
                if (keep(double(fv), &u1, &u2))
                    span(u1 * c + fv * s, fv * c - u1 * s, u2 * c + fv * s, fv * c - u2 * s, int(k));
            }
        }
        return true;
    }

    float c = 1.0f, s = 0.0f;
    float umin = 0.0f, umax = 0.0f, vmin = 0.0f, vmax = 0.0f;

  private:
    struct Edge {
        float u0, v0, u1, v1;
    };

    bool Turn(const Layer* layer, int32_t entry, float* u, float* v) const
    {
        const int n = int(uint32_t(entry) & COTATION_NODE_MASK);
        if (n >= layer->iNbNode)
            return false;
        const Node& p = layer->pNode[n];
        *u = p.sx * c - p.sy * s;
        *v = p.sx * s + p.sy * c;
        return std::isfinite(*u) && std::isfinite(*v);
    }

    std::vector<Edge> edges;
};
