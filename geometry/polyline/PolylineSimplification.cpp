#include "geometry/polyline/PolylineSimplification.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace simplify {

namespace {

struct P2 {
    double x;
    double y;
};

P2 At(const Coords& c, std::size_t i) {
    return P2{c[2 * i], c[2 * i + 1]};
}

void Keep(const Coords& in, std::size_t i, Coords& out) {
    out.push_back(in[2 * i]);
    out.push_back(in[2 * i + 1]);
}

double Dist2(P2 a, P2 b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Squared distance from p to the segment ab (to a when a and b coincide).
double SegmentDist2(P2 p, P2 a, P2 b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    if (len2 == 0.0) {
        return Dist2(p, a);
    }
    const double t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0);
    return Dist2(p, P2{a.x + t * vx, a.y + t * vy});
}

// Squared distance from p to the infinite line through a and b (to a when they coincide).
double LineDist2(P2 p, P2 a, P2 b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    if (len2 == 0.0) {
        return Dist2(p, a);
    }
    const double cross = (p.x - a.x) * vy - (p.y - a.y) * vx;
    return cross * cross / len2;
}

// Squared distance from p to the ray that starts at a and runs through b.
double RayDist2(P2 p, P2 a, P2 b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    if ((p.x - a.x) * vx + (p.y - a.y) * vy < 0.0) {
        return Dist2(p, a);
    }
    return LineDist2(p, a, b);
}

std::size_t PointCount(const Coords& in) {
    return in.size() / 2;
}

// Fewer than three points leave nothing to drop.
bool CopyWhenTrivial(const Coords& in, Coords& out) {
    if (PointCount(in) > 2) {
        return false;
    }
    out.insert(out.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(2 * PointCount(in)));
    return true;
}

// Keeps the first point, then key after key as next(key) gives them (each beyond the one
// before), and the last point.
template <class Next>
void WalkKeys(const Coords& in, Coords& out, Next next) {
    if (CopyWhenTrivial(in, out)) {
        return;
    }
    const std::size_t m = PointCount(in);
    std::size_t key = 0;
    Keep(in, 0, out);
    while (key < m - 1) {
        key = std::min(std::max(next(key), key + 1), m - 1);
        Keep(in, key, out);
    }
}

}  // namespace

void NthPoint(const Coords& in, int n, Coords& out) {
    if (CopyWhenTrivial(in, out)) {
        return;
    }
    const std::size_t m = PointCount(in);
    const std::size_t step = n > 1 ? static_cast<std::size_t>(n) : 1;
    for (std::size_t i = 0; i < m - 1; i += step) {
        Keep(in, i, out);
    }
    Keep(in, m - 1, out);
}

void RadialDistance(const Coords& in, double tol, Coords& out) {
    const double tol2 = tol * tol;
    const std::size_t m = PointCount(in);
    WalkKeys(in, out, [&](std::size_t key) {
        std::size_t i = key + 1;
        while (i < m - 1 && Dist2(At(in, i), At(in, key)) < tol2) {
            ++i;
        }
        return i;
    });
}

void PerpendicularDistance(const Coords& in, double tol, int repeat, Coords& out) {
    const double tol2 = tol * tol;
    Coords current = in;
    for (int pass = 0; pass < std::max(repeat, 1); ++pass) {
        const std::size_t m = PointCount(current);
        if (m <= 2) {
            break;
        }
        Coords next;
        Keep(current, 0, next);
        std::size_t i = 1;
        while (i + 1 < m) {
            if (SegmentDist2(At(current, i), At(current, i - 1), At(current, i + 1)) < tol2) {
                // Dropped; its successor is kept and serves as the next predecessor.
                Keep(current, i + 1, next);
                i += 2;
            } else {
                Keep(current, i, next);
                ++i;
            }
        }
        for (; i < m; ++i) {
            Keep(current, i, next);
        }
        const bool reduced = PointCount(next) < m;
        current.swap(next);
        if (!reduced) {
            break;
        }
    }
    out.insert(out.end(), current.begin(), current.end());
}

void ReumannWitkam(const Coords& in, double tol, Coords& out) {
    const double tol2 = tol * tol;
    const std::size_t m = PointCount(in);
    WalkKeys(in, out, [&](std::size_t key) {
        std::size_t j = key + 2;
        while (j < m && LineDist2(At(in, j), At(in, key), At(in, key + 1)) < tol2) {
            ++j;
        }
        return j - 1;
    });
}

void Opheim(const Coords& in, double minTol, double maxTol, Coords& out) {
    const double min2 = minTol * minTol;
    const double max2 = maxTol * maxTol;
    const std::size_t m = PointCount(in);
    WalkKeys(in, out, [&](std::size_t key) {
        // The direction: from the key to the first point at least minTol away.
        std::size_t r = key + 1;
        while (r < m - 1 && Dist2(At(in, r), At(in, key)) < min2) {
            ++r;
        }
        if (r >= m - 1) {
            return m - 1;
        }
        std::size_t j = r + 1;
        while (j < m && RayDist2(At(in, j), At(in, key), At(in, r)) < min2 &&
               Dist2(At(in, j), At(in, key)) < max2) {
            ++j;
        }
        return j - 1;
    });
}

void Lang(const Coords& in, double tol, int lookAhead, Coords& out) {
    const double tol2 = tol * tol;
    const std::size_t ahead = lookAhead > 1 ? static_cast<std::size_t>(lookAhead) : 1;
    const std::size_t m = PointCount(in);
    WalkKeys(in, out, [&](std::size_t key) {
        std::size_t end = std::min(key + ahead, m - 1);
        while (end > key + 1) {
            bool inside = true;
            for (std::size_t i = key + 1; i < end && inside; ++i) {
                inside = SegmentDist2(At(in, i), At(in, key), At(in, end)) <= tol2;
            }
            if (inside) {
                break;
            }
            --end;
        }
        return end;
    });
}

namespace {

// Squared distance from p to the segment ab as Douglas-Peucker measures it: to a when the
// projection falls at or before a, to b at or beyond b, else to a + f (b - a) with the fraction f
// in single precision, as the published kit computes it.
double KeySegmentDist2(P2 p, P2 a, P2 b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double cw = (p.x - a.x) * vx + (p.y - a.y) * vy;
    if (cw <= 0.0) {
        return Dist2(p, a);
    }
    const double cv = vx * vx + vy * vy;
    if (cv <= cw) {
        return Dist2(p, b);
    }
    const double fraction = static_cast<float>(cw / cv);
    return Dist2(p, P2{a.x + fraction * vx, a.y + fraction * vy});
}

// The interior point of first .. last farthest from the segment between them, with its squared
// distance; on equal distances the later point wins. (first, -1) when there is no interior point.
std::pair<std::size_t, double> Farthest(const Coords& in, std::size_t first, std::size_t last) {
    std::pair<std::size_t, double> best{first, -1.0};
    for (std::size_t i = first + 1; i < last; ++i) {
        const double d2 = KeySegmentDist2(At(in, i), At(in, first), At(in, last));
        if (d2 >= best.second) {
            best = {i, d2};
        }
    }
    return best;
}

// The points whose mark is set, in order (marks as bool or as bytes).
template <class Marks>
void KeepMarked(const Coords& in, const Marks& keep, Coords& out) {
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i]) {
            Keep(in, i, out);
        }
    }
}

}  // namespace

namespace {

// Douglas-Peucker's working lists. A traced picture simplifies hundreds of short lines one after
// another: each thread keeps its lists for the next line, but not those of a very long one.
struct DouglasPeuckerLists {
    std::vector<unsigned char> keep;
    std::vector<std::pair<std::size_t, std::size_t>> stack;
};
constexpr std::size_t kKeptListPoints = 65536;

void DouglasPeuckerWith(const Coords& in, double tol, DouglasPeuckerLists& lists, Coords& out) {
    const std::size_t m = PointCount(in);
    const double tol2 = tol * tol;
    std::vector<unsigned char>& keep = lists.keep;
    keep.assign(m, 0);
    keep[0] = keep[m - 1] = 1;
    auto& stack = lists.stack;
    stack.assign(1, {0, m - 1});
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        const auto [index, d2] = Farthest(in, first, last);
        if (d2 > tol2) {
            keep[index] = 1;
            // A part with no point between its ends has nothing to drop: it is not looked at.
            if (index - first > 1) {
                stack.emplace_back(first, index);
            }
            if (last - index > 1) {
                stack.emplace_back(index, last);
            }
        }
    }
    KeepMarked(in, keep, out);
}

}  // namespace

void DouglasPeucker(const Coords& in, double tol, Coords& out) {
    if (CopyWhenTrivial(in, out)) {
        return;
    }
    if (PointCount(in) > kKeptListPoints) {
        DouglasPeuckerLists lists;
        DouglasPeuckerWith(in, tol, lists, out);
        return;
    }
    thread_local DouglasPeuckerLists lists;
    DouglasPeuckerWith(in, tol, lists, out);
}

void DouglasPeuckerN(const Coords& in, int count, Coords& out) {
    const std::size_t m = PointCount(in);
    if (m <= 2 || count >= static_cast<int>(m)) {
        out.insert(out.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(2 * m));
        return;
    }
    std::vector<bool> keep(m, false);
    keep[0] = keep[m - 1] = true;
    std::size_t kept = 2;
    // Segments by the squared distance of their farthest interior point, largest first.
    struct Candidate {
        double d2;
        std::size_t first;
        std::size_t last;
        std::size_t index;
        bool operator<(const Candidate& other) const { return d2 < other.d2; }
    };
    std::priority_queue<Candidate> queue;
    auto push = [&](std::size_t first, std::size_t last) {
        const auto [index, d2] = Farthest(in, first, last);
        if (d2 >= 0.0) {
            queue.push(Candidate{d2, first, last, index});
        }
    };
    push(0, m - 1);
    while (kept < static_cast<std::size_t>(count) && !queue.empty()) {
        const Candidate c = queue.top();
        queue.pop();
        keep[c.index] = true;
        ++kept;
        push(c.first, c.index);
        push(c.index, c.last);
    }
    KeepMarked(in, keep, out);
}

}  // namespace simplify

void DouglasPeuckerStep(std::vector<std::pair<int, int>>& stack, float squaredTolerance,
                        const std::vector<FloatPoint>& points, int j, int l, std::vector<bool>& keep) {
    if (!(j + 1 < l)) {
        return;
    }
    const FloatPoint s0 = points[static_cast<std::size_t>(j)];
    const FloatPoint s1 = points[static_cast<std::size_t>(l)];
    const FloatPoint u = s1 - s0;
    const float cu = u.Dot(u);
    float maxDist2 = 0.0f;
    int farthest = j;
    for (int i = j + 1; i < l; ++i) {
        const FloatPoint& p = points[static_cast<std::size_t>(i)];
        const FloatPoint w = p - s0;
        const float cw = w.Dot(u);
        float d2;
        if (cw <= 0.0f) {
            d2 = (p - s0).Dot(p - s0);
        } else if (cw >= cu) {
            d2 = (p - s1).Dot(p - s1);
        } else {
            const double b = static_cast<double>(cw) / static_cast<double>(cu);
            const FloatPoint pb = s0 + b * u;
            d2 = (p - pb).Dot(p - pb);
        }
        if (d2 > maxDist2) {
            maxDist2 = d2;
            farthest = i;
        }
    }
    if (maxDist2 > squaredTolerance) {
        keep[static_cast<std::size_t>(farthest)] = true;
        stack.emplace_back(j, farthest);
        stack.emplace_back(farthest, l);
    }
}

int SimplifyPolylineFloat(float tol, const FloatPoint* in, int count, std::vector<FloatPoint>& out) {
    out.clear();
    if (count <= 0) {
        return 0;
    }
    const float tol2 = tol * tol;
    std::vector<FloatPoint> work;
    work.push_back(in[0]);
    bool lastKept = count == 1;
    for (int i = 1; i < count; ++i) {
        const FloatPoint d = in[i] - work.back();
        if (d.Dot(d) >= tol2) {
            work.push_back(in[i]);
            lastKept = i == count - 1;
        }
    }
    if (!lastKept) {
        work.push_back(in[count - 1]);
    }
    const int k = static_cast<int>(work.size());
    std::vector<bool> keep(work.size(), false);
    keep.front() = true;
    keep.back() = true;
    std::vector<std::pair<int, int>> stack{{0, k - 1}};
    while (!stack.empty()) {
        const auto [j, l] = stack.back();
        stack.pop_back();
        DouglasPeuckerStep(stack, tol2, work, j, l, keep);
    }
    for (int i = 0; i < k; ++i) {
        if (keep[static_cast<std::size_t>(i)]) {
            out.push_back(work[static_cast<std::size_t>(i)]);
        }
    }
    return static_cast<int>(out.size());
}
