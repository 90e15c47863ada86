/*
 * Maps collider circles, polygons and outlines through a transform into Box2D shapes and point
 * lists. BuildShapes drives the work, stops at the first error and leaves in the output whatever
 * it had appended by then. A polygon passes through steps whose order matters: weld, crossing
 * test, area test, turn to counter-clockwise, split into convex parts, final check of each part.
 * The convexity test, the fan split and the ear clipping assume the winding the earlier steps set
 * up. Outlines are only welded, and reversed under a mirroring transform where their winding
 * carries meaning.
 */
#include "engine/physics/ShapeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace engine {
namespace {

// Box2D welds points closer than half a linear slop and asserts on chains whose neighbours are within one;
// staying well above both keeps every shape we hand over out of its assertions.
constexpr float kWeld = b2_linearSlop;
constexpr float kChainWeld = 2.0f * b2_linearSlop;
// The area of a right triangle whose legs are one weld length; with a slop of 0.005 that is 0.5 *
// 0.005 * 0.005 = 1.25e-5.
constexpr float kMinArea = 0.5f * kWeld * kWeld;
constexpr float kMinRadius = 0.5f * b2_linearSlop;
constexpr float kMaxCoordinate = 1.0e7f;
// Mass data of a dynamic body loses its inertia to rounding when shapes sit kilometres from its origin.
constexpr float kMaxReachOnDynamicBody = 1000.0f;
// Bounds the cost of a polygon: the crossing test compares edges pairwise, about 130,000 pairs at
// 512 points, and ear clipping can grow faster still.
constexpr size_t kMaxPolygonPoints = 512;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
// Twice the signed area of the triangle o, a, b: positive when b lies left of the ray from o to a.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return Cross(a - o, b - o); }

// The cross product divided by both lengths is the sine of the turn, so the limit does not depend
// on scale. It also holds for a corner that doubles straight back and for one with a zero-length
// edge.
bool NearlyStraight(Vector2 a, Vector2 b, Vector2 c) {
    Vector2 ab = b - a, bc = c - b;
    return std::fabs(Cross(ab, bc)) <= 1e-5f * ab.magnitude() * bc.magnitude();
}

// Looks only at the turn of each corner, so the ring must be counter-clockwise and free of
// crossings: a five-pointed star drawn in one stroke turns left everywhere and would pass. Slight
// right turns within the tolerance are accepted.
bool IsConvexRing(const std::vector<Vector2>& ring) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
        Vector2 ab = b - a, bc = c - b;
        if (Cross(ab, bc) < -1e-5f * ab.magnitude() * bc.magnitude()) return false;
    }
    return true;
}

bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    // Counter-clockwise triangle; points on an edge count as inside so that no ear swallows a touching corner.
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// Ear clipping over indices into p, which must hold at least three points in counter-clockwise
// order. Each round cuts off one corner, so n points give n - 2 triangles, all counter-clockwise.
// On false, tris keeps the ears found so far.
bool Triangulate(const std::vector<Vector2>& p, std::vector<std::array<int, 3>>& tris) {
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
    while (idx.size() > 3) {
        const size_t m = idx.size();
        bool found = false;
        for (size_t i = 0; i < m && !found; ++i) {
            int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            Vector2 pa = p[static_cast<size_t>(a)], pb = p[static_cast<size_t>(b)], pc = p[static_cast<size_t>(c)];
            if (Cross(pb - pa, pc - pb) <= 0.0f) continue;  // reflex or straight: not an ear
            bool blocked = false;
            for (int j : idx) {
                if (j == a || j == b || j == c) continue;
                if (PointInTriangle(p[static_cast<size_t>(j)], pa, pb, pc)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
        }
        // A whole round without an ear means the remaining ring cannot be cut further; returning
        // here also keeps the outer loop from running forever.
        if (!found) return false;
    }
    tris.push_back({idx[0], idx[1], idx[2]});
    return true;
}

int Orientation(Vector2 a, Vector2 b, Vector2 c) {
    float v = Cross(a, b, c);
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// Only a bounding box test, so it is meaningful only for a p already known to be collinear with a
// and b.
bool OnSegment(Vector2 a, Vector2 b, Vector2 p) {
    return std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x) && std::fmin(a.y, b.y) <= p.y &&
           p.y <= std::fmax(a.y, b.y);
}

bool SegmentsMeet(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d), o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
    // Each segment has its ends on different sides of the other. The return below adds the
    // collinear cases, so segments that merely touch count as meeting too.
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
           (o4 == 0 && OnSegment(c, d, b));
}

// Whether two edges that are not neighbours meet: ear clipping would quietly make overlapping parts.
bool CrossesItself(const std::vector<Vector2>& ring) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = ring[i], b = ring[(i + 1) % n];
        // Starts at i + 2 because edge i + 1 shares a corner with edge i and would always meet it.
        // Earlier edges were already compared with this one.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsMeet(a, b, ring[j], ring[(j + 1) % n])) return true;
        }
    }
    return false;
}

// Directed: (1, 2) and (2, 1) give different keys, which lets the two pieces beside a diagonal
// each own their side of it.
uint64_t EdgeKey(int u, int v) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(u)) << 32) | static_cast<uint32_t>(v);
}

// Splits a convex counter-clockwise ring into fans of at most b2_maxPolygonVertices corners.
void FanSplit(const std::vector<Vector2>& hull, std::vector<std::vector<Vector2>>& out) {
    const size_t n = hull.size();
    if (n <= static_cast<size_t>(b2_maxPolygonVertices)) {
        out.push_back(hull);
        return;
    }
    const size_t span = static_cast<size_t>(b2_maxPolygonVertices) - 2;
    // Every piece is corner 0 plus up to span + 1 consecutive corners, and the next one starts on
    // the last corner of the previous one. With a limit of 8 the span is 6, so 10 corners give
    // 0,1..7 and 0,7,8,9. The condition i + 1 < n leaves at least a triangle for the last piece.
    for (size_t i = 1; i + 1 < n; i += span) {
        std::vector<Vector2> piece{hull[0]};
        for (size_t k = i; k <= std::min(i + span, n - 1); ++k) piece.push_back(hull[k]);
        out.push_back(std::move(piece));
    }
}

}  // namespace

namespace shapes {

// Shoelace sum, positive for a counter-clockwise ring. Summed in double because far from the
// origin the products are large and nearly cancel.
float SignedArea(const std::vector<Vector2>& ring) {
    double a = 0.0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2& p = ring[i];
        const Vector2& q = ring[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return static_cast<float>(a * 0.5);
}

// Monotone chain: after sorting by x, then y, one pass builds the lower side and a second one back
// builds the upper. Popping on a cross product of zero drops collinear points and duplicates.
// Fewer than three points come back merely sorted.
std::vector<Vector2> ConvexHull(std::vector<Vector2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    std::vector<Vector2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
        hull[k++] = pts[i];
    }
    // t keeps the upper pass from popping the finished lower side, whose last point is the start
    // of the upper one.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0.0f) --k;
        hull[k++] = pts[i - 1];
    }
    // The upper pass ends on the point the lower one began with, so the last entry is a duplicate.
    hull.resize(k - 1);
    return hull;
}

size_t CleanRing(std::vector<Vector2>& ring) {
    std::vector<Vector2> out;
    out.reserve(ring.size());
    for (Vector2 p : ring) {
        // Measured from the last point kept, not the last one read, so a row of closely spaced
        // points thins out instead of vanishing.
        if (out.empty() || Vector2::Distance(p, out.back()) >= kWeld) out.push_back(p);
    }
    while (out.size() > 1 && Vector2::Distance(out.front(), out.back()) < kWeld) out.pop_back();
    bool changed = true;
    // Removing a corner changes the turn at both its neighbours, one of which this pass has
    // already gone by, so passes repeat until one removes nothing.
    while (changed && out.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
            const size_t n = out.size();
            if (NearlyStraight(out[(i + n - 1) % n], out[i], out[(i + 1) % n])) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // Tests the corner that moved into this slot. At i = 0 the unsigned value wraps
                // round and the loop's ++i brings it back to 0.
                --i;
            }
        }
    }
    ring = std::move(out);
    return ring.size();
}

// Unlike CleanRing it welds every pair of points, not just neighbours, as thin parts can have
// close corners across from each other. On false, points is left unchanged.
bool MakeSafeConvex(std::vector<Vector2>& points) {
    std::vector<Vector2> welded;
    for (Vector2 p : points) {
        bool unique = true;
        for (Vector2 q : welded) {
            if (Vector2::Distance(p, q) < kWeld) {
                unique = false;
                break;
            }
        }
        if (unique) welded.push_back(p);
    }
    if (welded.size() < 3) return false;
    std::vector<Vector2> hull = ConvexHull(std::move(welded));
    if (CleanRing(hull) < 3) return false;
    if (hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    if (SignedArea(hull) < kMinArea) return false;
    points = std::move(hull);
    return true;
}

// Needs a counter-clockwise ring of at least three points. Triangles are merged into larger convex
// pieces so that fewer shapes reach Box2D; parts is untouched on failure.
bool DecomposeConvex(const std::vector<Vector2>& ring, std::vector<std::vector<Vector2>>& parts) {
    std::vector<std::array<int, 3>> tris;
    if (!Triangulate(ring, tris)) return false;

    // Greedy merging across shared diagonals while the union stays convex and small enough for Box2D.
    std::vector<std::vector<int>> pieces;
    std::vector<bool> alive;
    std::unordered_map<uint64_t, size_t> edgeOwner;  // directed edge -> piece
    auto addEdges = [&](size_t pi) {
        const auto& r = pieces[pi];
        for (size_t k = 0; k < r.size(); ++k) edgeOwner[EdgeKey(r[k], r[(k + 1) % r.size()])] = pi;
    };
    auto removeEdges = [&](size_t pi) {
        const auto& r = pieces[pi];
        for (size_t k = 0; k < r.size(); ++k) edgeOwner.erase(EdgeKey(r[k], r[(k + 1) % r.size()]));
    };
    for (const auto& t : tris) {
        pieces.push_back({t[0], t[1], t[2]});
        alive.push_back(true);
        addEdges(pieces.size() - 1);
    }
    auto pointsOf = [&](const std::vector<int>& r) {
        std::vector<Vector2> pts;
        for (int i : r) pts.push_back(ring[static_cast<size_t>(i)]);
        return pts;
    };
    for (size_t pi = 0; pi < pieces.size(); ++pi) {
        bool merged = true;
        while (merged && alive[pi]) {
            merged = false;
            const std::vector<int> p = pieces[pi];
            for (size_t k = 0; k < p.size() && !merged; ++k) {
                int u = p[k], v = p[(k + 1) % p.size()];
                // Both pieces run counter-clockwise, so the neighbour holds the shared edge
                // reversed. Edges of the outer ring have no reversed partner and are skipped.
                auto it = edgeOwner.find(EdgeKey(v, u));
                if (it == edgeOwner.end() || it->second == pi || !alive[it->second]) continue;
                size_t qi = it->second;
                const std::vector<int>& q = pieces[qi];
                size_t l = 0;
                while (l < q.size() && !(q[l] == v && q[(l + 1) % q.size()] == u)) ++l;
                if (l == q.size()) continue;
                std::vector<int> joined;
                for (size_t s = 0; s < p.size(); ++s) joined.push_back(p[(k + 1 + s) % p.size()]);  // v .. u
                // Adds the corners of q other than u and v. For a square cut into {3,0,1} and
                // {1,2,3}, the shared edge is 1 to 3: the loop above gives 3,0,1 and this one adds
                // 2.
                for (size_t s = 0; s + 2 < q.size(); ++s) joined.push_back(q[(l + 2 + s) % q.size()]);
                if (joined.size() > static_cast<size_t>(b2_maxPolygonVertices) || !IsConvexRing(pointsOf(joined))) {
                    continue;
                }
                // Must come before pieces[pi] is replaced, because the keys to erase are computed
                // from the old corners.
                removeEdges(pi);
                removeEdges(qi);
                // Dead pieces stay in the vector so that the indices held in edgeOwner remain
                // valid.
                alive[qi] = false;
                pieces[pi] = std::move(joined);
                addEdges(pi);
                merged = true;
            }
        }
    }
    for (size_t pi = 0; pi < pieces.size(); ++pi) {
        if (alive[pi]) parts.push_back(pointsOf(pieces[pi]));
    }
    return true;
}

}  // namespace shapes

// Appends to out without clearing it, and the final check for no shape looks at out, so it should
// be handed in empty.
bool BuildShapes(const ColliderShapes& local, const Affine2D& toBody, bool dynamicBody, BuiltShapes& out,
                 std::string& error, std::string& warning) {
    // A negative determinant means the transform flips orientation; ex = (-1, 0), ey = (0, 1)
    // gives -1.
    const bool mirrored = toBody.ex.x * toBody.ey.y - toBody.ex.y * toBody.ey.x < 0.0f;
    auto checkPoint = [&](Vector2 p) {
        // Comes first because comparisons with NaN are false, so the range checks below would let
        // it through.
        if (!IsFinite(p)) {
            error = "a point is not a number";
            return false;
        }
        if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate) {
            error = "a point lies too far out";
            return false;
        }
        if (dynamicBody && p.magnitude() > kMaxReachOnDynamicBody) {
            error = "a point lies more than 1000 m from its body";
            return false;
        }
        return true;
    };

    for (const auto& c : local.circles) {
        Vector2 centre = toBody.Apply(c.center);
        float radius = c.radius * toBody.RadiusScale();
        if (!checkPoint(centre)) return false;
        if (!IsFinite(radius)) {
            error = "the radius is not a number";
            return false;
        }
        if (radius < kMinRadius) {
            error = "the circle has no size at its scale";
            return false;
        }
        b2CircleShape shape;
        shape.m_p = ToB2(centre);
        shape.m_radius = radius;
        out.circles.push_back(shape);
    }

    for (const auto& poly : local.polygons) {
        if (poly.size() > kMaxPolygonPoints) {
            error = "the polygon has more than 512 points";
            return false;
        }
        std::vector<Vector2> ring;
        ring.reserve(poly.size());
        for (Vector2 p : poly) {
            Vector2 q = toBody.Apply(p);
            if (!checkPoint(q)) return false;
            ring.push_back(q);
        }
        // Has to precede the crossing test: a repeated point makes a zero-length edge, and the
        // edges on either side of it would then count as crossing.
        if (shapes::CleanRing(ring) < 3) {
            error = "the points coincide or lie on one line";
            return false;
        }
        // Done before the area test because the lobes of a crossing ring can cancel: (0,0), (1,1),
        // (1,0), (0,1) has signed area 0, while its hull is the unit square.
        if (CrossesItself(ring)) {
            warning = "the polygon crosses itself; its convex hull is used";
            ring = shapes::ConvexHull(ring);
        }
        float area = shapes::SignedArea(ring);
        if (std::fabs(area) < kMinArea) {
            error = "the shape has no area";
            return false;
        }
        // Covers both clockwise input and a mirroring transform, so polygons need no look at
        // mirrored.
        if (area < 0.0f) std::reverse(ring.begin(), ring.end());
        std::vector<std::vector<Vector2>> parts;
        if (IsConvexRing(ring)) {
            FanSplit(ring, parts);
        } else if (!shapes::DecomposeConvex(ring, parts)) {
            warning = "the polygon crosses itself; its convex hull is used";
            parts.clear();
            FanSplit(shapes::ConvexHull(ring), parts);
        }
        size_t made = 0;
        for (auto& part : parts) {
            if (!shapes::MakeSafeConvex(part)) continue;  // a sliver: nothing to collide with
            // Large enough because MakeSafeConvex refuses hulls with more corners than
            // b2_maxPolygonVertices.
            std::array<b2Vec2, b2_maxPolygonVertices> v;
            for (size_t i = 0; i < part.size(); ++i) v[i] = ToB2(part[i]);
            b2PolygonShape shape;
            shape.Set(v.data(), static_cast<int32>(part.size()));
            out.polygons.push_back(shape);
            ++made;
        }
        if (made == 0) {
            error = "the shape has no area";
            return false;
        }
    }

    // An empty chain is simply absent, not an error. The chain is not reversed when mirrored,
    // since it ends up solid from both sides.
    if (!local.chain.empty()) {
        std::vector<b2Vec2> chain;
        chain.reserve(local.chain.size());
        for (Vector2 p : local.chain) {
            Vector2 q = toBody.Apply(p);
            if (!checkPoint(q)) return false;
            if (chain.empty() || Vector2::Distance(q, FromB2(chain.back())) >= kChainWeld) chain.push_back(ToB2(q));
        }
        if (chain.size() < 2) {
            error = "the edge points coincide";
            return false;
        }
        out.chains.push_back(std::move(chain));
    }

    for (const auto& outline : local.loops) {
        std::vector<b2Vec2> loop;
        loop.reserve(outline.size());
        for (Vector2 p : outline) {
            Vector2 q = toBody.Apply(p);
            if (!checkPoint(q)) return false;
            if (loop.empty() || Vector2::Distance(q, FromB2(loop.back())) >= kChainWeld) loop.push_back(ToB2(q));
        }
        // A loop joins its last point to its first, so these two are neighbours and must keep the
        // same distance as the others.
        while (loop.size() > 1 && Vector2::Distance(FromB2(loop.front()), FromB2(loop.back())) < kChainWeld) {
            loop.pop_back();
        }
        if (loop.size() < 3) {
            error = "an outline has fewer than three distinct points";
            return false;
        }
        // A mirroring scale turns the winding over, and with it the solid side.
        if (mirrored) std::reverse(loop.begin(), loop.end());
        out.loops.push_back(std::move(loop));
    }

    for (const auto& piece : local.pieces) {
        BuiltShapes::Piece built;
        built.closed = piece.closed;
        built.group = piece.group;
        built.points.reserve(piece.points.size());
        for (Vector2 p : piece.points) {
            Vector2 q = toBody.Apply(p);
            if (!checkPoint(q)) return false;
            if (built.points.empty() || Vector2::Distance(q, FromB2(built.points.back())) >= kChainWeld) {
                built.points.push_back(ToB2(q));
            }
        }
        if (piece.closed) {
            while (built.points.size() > 1 &&
                   Vector2::Distance(FromB2(built.points.front()), FromB2(built.points.back())) < kChainWeld) {
                built.points.pop_back();
            }
            if (built.points.size() < 3) {
                error = "an outline has fewer than three distinct points";
                return false;
            }
        } else {
            // The ghost points go through the same transform and checks as the piece itself, as
            // they set how its ends join the rest of the outline.
            const Vector2 before = toBody.Apply(piece.before), after = toBody.Apply(piece.after);
            if (!checkPoint(before) || !checkPoint(after)) return false;
            if (built.points.size() < 2) {
                error = "a piece of an outline has fewer than two distinct points";
                return false;
            }
            built.before = ToB2(before);
            built.after = ToB2(after);
        }
        if (mirrored) {
            std::reverse(built.points.begin(), built.points.end());
            // Reversing before, p0..pn, after gives after, pn..p0, before, so the ghosts trade
            // places with the ends. For a closed piece both are still zero and the swap changes
            // nothing.
            std::swap(built.before, built.after);
        }
        out.pieces.push_back(std::move(built));
    }

    if (out.circles.empty() && out.polygons.empty() && out.chains.empty() && out.loops.empty() && out.pieces.empty()) {
        error = "there is no shape";
        return false;
    }
    return true;
}

}  // namespace engine
