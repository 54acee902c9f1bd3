/*
 * Turns point lists from property lists into polygons in metres that the physics engine can
 * accept. createPolygon looks a path up in the cache, reads the file on a miss and hands the
 * dictionary to createPolygonFromMap, which parses, mirrors, scales and tests one outline at a
 * time. The test, isUsablePolygon, rebuilds the convex hull to judge the points but leaves them as
 * they were. makeShape repeats it before filling a shape, so points from another source are held
 * to the same rules.
 */
#include "world/PhysicsPolygonBuilder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/GameIOTools.h"
#include "engine/base/Log.h"
#include "engine/platform/PropertyList.h"
#include "physics/PhysicsWorld.h"

namespace {

constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    return p;
}

// Reads one number and the blanks on both sides of it, leaving p at the next significant
// character. The output is written only on success, though p may already have passed leading
// blanks on failure. errno is cleared first because strtod sets it on a range error but never
// resets it. The 1e30 limit keeps the narrowing to float in range.
bool readNumber(const char*& p, float& out) {
    p = skipBlanks(p);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(p, &end);
    if (end == p || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > 1e30) return false;
    out = static_cast<float>(value);
    p = skipBlanks(end);
    return true;
}

// The corners of the convex hull, found the way the physics engine finds them when it sets a polygon:
// points closer than half a linear slop are welded, then the hull is wrapped from the rightmost point.
bool convexHull(const PhysicsPolygon& points, PhysicsPolygon& hull) {
    constexpr float kWeldDistance = 0.5f * b2_linearSlop;
    PhysicsPolygon unique;
    for (const b2Vec2& point : points) {
        bool distinct = true;
        for (const b2Vec2& kept : unique) {
            // Squared distances are compared, which spares a square root. The earlier of two close
            // points stays, so the result depends on the order of the input.
            if (b2DistanceSquared(point, kept) < kWeldDistance * kWeldDistance) {
                distinct = false;
                break;
            }
        }
        if (distinct) unique.push_back(point);
    }
    const std::size_t n = unique.size();
    if (n < PhysicsPolygonBuilder::kMinPoints) return false;

    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const b2Vec2& p = unique[i];
        // Equal x is settled by the lower y, so the start is a true corner and not a point midway
        // along a vertical right-hand edge.
        if (p.x > unique[start].x || (p.x == unique[start].x && p.y < unique[start].y)) start = i;
    }
    hull.clear();
    std::size_t current = start;
    for (;;) {
        if (hull.size() >= n) return false;  // cannot happen for finite points; never loop without end
        hull.push_back(unique[current]);
        std::size_t next = 0;
        for (std::size_t j = 1; j < n; ++j) {
            // Candidate 0 may be the current corner itself, which would make r a zero vector, so
            // the next index takes its place.
            if (next == current) {
                next = j;
                continue;
            }
            const b2Vec2 r = unique[next] - unique[current];
            const b2Vec2 v = unique[j] - unique[current];
            const float c = b2Cross(r, v);
            // A negative cross product means j lies to the right of the line towards next, so j is
            // the better candidate and the hull comes out counterclockwise. For the unit square
            // the walk starts at (1,0); with next at (0,0), the point (1,1) gives -1 and takes
            // over. When points are in line the farther one wins, which drops points in the middle
            // of an edge.
            if (c < 0.0f) next = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) next = j;
        }
        current = next;
        if (next == start) break;
    }
    return hull.size() >= PhysicsPolygonBuilder::kMinPoints;
}

// The level records' way to the builder, entered when the library is loaded. It holds nothing: each
// call goes to the builder of the moment.
class BuilderOutlineSource : public PolygonOutlineSource {
public:
    void createPolygon(const std::string& path, PhysicsPolygonList& polygons, bool flipX, bool flipY) const override {
        PhysicsPolygonBuilder::getInstance()->createPolygon(path, polygons, flipX, flipY);
    }
    bool makeShape(const PhysicsPolygon& points, b2PolygonShape& shape) const override {
        return PhysicsPolygonBuilder::makeShape(points, shape);
    }
};
PolygonOutlineSource* builderOutlines() {
    static BuilderOutlineSource source;
    return &source;
}
// The comma expression makes the call while this constant is initialised. Only the function's
// address is handed over; the source object is built when that function first runs.
[[maybe_unused]] const bool g_outlinesEntered = (PolygonOutlineSource::enterHolder(&builderOutlines), true);

}  // namespace

ServiceInstance<PhysicsPolygonBuilder, AtExit::Destroy> PhysicsPolygonBuilder::_instance;

PhysicsPolygonBuilder* PhysicsPolygonBuilder::getInstance() {
    return _instance.get([] { return new PhysicsPolygonBuilder(); });
}

void PhysicsPolygonBuilder::destroyInstance() { _instance.destroy(); }

void PhysicsPolygonBuilder::createPolygon(const std::string& path, PhysicsPolygonList& polygons, bool flipX,
                                          bool flipY) const {
    polygons.clear();
    auto known = files_.find(path);
    // The key is the path as given, and the dictionary is stored before mirroring, so one entry
    // serves every flip combination. A failed read is stored as an empty optional and is not tried
    // again. Without the IO tools nothing is stored, so a later call can still read the file.
    if (known == files_.end()) {
        GameIOTools* io = GameIOTools::getInstance();
        if (io == nullptr) return;
        std::optional<brisk::ValueMap> read;
        const std::string resolved = io->getCorrectFilePath(path);
        brisk::ValueMap root;
        if (!resolved.empty() && brisk::PropertyList::readFile(resolved, root)) read = std::move(root);
        known = files_.emplace(path, std::move(read)).first;
    }
    if (known->second) createPolygonFromMap(*known->second, polygons, flipX, flipY, path);
}

void PhysicsPolygonBuilder::createPolygonFromMap(const brisk::ValueMap& root, PhysicsPolygonList& polygons,
                                                 bool flipX, bool flipY, const std::string& source) const {
    polygons.clear();
    auto found = root.find("polygons");
    if (found == root.end() || found->second.type() != brisk::Value::Type::List) {
        BRISK_LOG_WARN("PhysicsPolygonBuilder: %s: \"polygons\" is %s; no polygon", source.c_str(),
                       found == root.end() ? "missing" : "not an array");
        return;
    }
    const brisk::ValueList& outlines = found->second.asList();
    // One bad point or a failed test drops the whole outline, but the loop goes on. The logged
    // index is the place in the file, which can differ from the place in the result: if outline 0
    // is skipped, outline 1 becomes polygons[0].
    for (std::size_t index = 0; index < outlines.size(); ++index) {
        const brisk::Value& outline = outlines[index];
        if (outline.type() != brisk::Value::Type::List) {
            BRISK_LOG_WARN("PhysicsPolygonBuilder: %s: polygon %zu is not a list of points; skipped", source.c_str(),
                           index);
            continue;
        }
        const brisk::ValueList& pointTexts = outline.asList();
        if (pointTexts.size() < kMinPoints || pointTexts.size() > kMaxPoints) {
            BRISK_LOG_WARN("PhysicsPolygonBuilder: %s: polygon %zu has %zu points (%zu to %zu allowed); skipped",
                           source.c_str(), index, pointTexts.size(), kMinPoints, kMaxPoints);
            continue;
        }
        PhysicsPolygon polygon;
        polygon.reserve(pointTexts.size());
        bool readable = true;
        for (const brisk::Value& pointText : pointTexts) {
            b2Vec2 point;
            if (pointText.type() != brisk::Value::Type::String || !parsePoint(pointText.asString(), point)) {
                readable = false;
                break;
            }
            if (flipX) point.x = -point.x;
            if (flipY) point.y = -point.y;
            // Mirroring is about the origin, before scaling. At 96 points per metre, "{96,-48}"
            // with flipX becomes (-1, -0.5).
            polygon.emplace_back(point.x / kPointsPerMetre, point.y / kPointsPerMetre);
        }
        if (!readable) {
            BRISK_LOG_WARN("PhysicsPolygonBuilder: %s: polygon %zu holds a point that is not \"{x,y}\"; skipped",
                           source.c_str(), index);
            continue;
        }
        if (!isUsablePolygon(polygon)) {
            BRISK_LOG_WARN("PhysicsPolygonBuilder: %s: polygon %zu is degenerate (no convex area); skipped",
                           source.c_str(), index);
            continue;
        }
        polygons.push_back(std::move(polygon));
    }
}

bool PhysicsPolygonBuilder::parsePoint(const std::string& text, b2Vec2& out) {
    const char* p = skipBlanks(text.c_str());
    if (*p != '{') return false;
    ++p;
    float x = 0.0f;
    float y = 0.0f;
    if (!readNumber(p, x) || *p != ',') return false;
    ++p;
    if (!readNumber(p, y) || *p != '}') return false;
    p = skipBlanks(p + 1);
    // Parsing stops at the first NUL, so the search through the full string is what rejects text
    // hidden behind an embedded one.
    if (*p != '\0' || text.find('\0') != std::string::npos) return false;
    out.Set(x, y);
    return true;
}

bool PhysicsPolygonBuilder::isUsablePolygon(const PhysicsPolygon& points) {
    if (points.size() < kMinPoints || points.size() > kMaxPoints) return false;
    for (const b2Vec2& point : points) {
        // Validity is checked before the hull is built, since comparisons with NaN are all false
        // and would mislead the wrapping.
        if (!point.IsValid()) return false;
        if (std::fabs(point.x) > kMaxCornerMetres || std::fabs(point.y) > kMaxCornerMetres) return false;
    }
    PhysicsPolygon hull;
    if (!convexHull(points, hull)) return false;
    // The physics engine's own checks, in its own float arithmetic: every edge longer than epsilon and
    // the fan of triangles from the first corner enclosing more than epsilon.
    float area = 0.0f;
    const b2Vec2 origin = hull[0];
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % hull.size()];
        if ((b - a).LengthSquared() <= b2_epsilon * b2_epsilon) return false;
        const b2Vec2 e1 = a - origin;
        const b2Vec2 e2 = b - origin;
        // The hull runs counterclockwise, so the terms add up as positive areas. A square with 1 m
        // sides gives 0, 0.5, 0.5 and 0, the zeros coming from the two edges that touch the origin
        // corner.
        area += 0.5f * b2Cross(e1, e2);
    }
    return area > b2_epsilon;
}

bool PhysicsPolygonBuilder::makeShape(const PhysicsPolygon& points, b2PolygonShape& shape) {
    // The test must come before Set, which treats bad points as a programming error and does not
    // report them to the caller.
    if (!isUsablePolygon(points)) return false;
    shape.Set(points.data(), static_cast<int32>(points.size()));
    return true;
}
