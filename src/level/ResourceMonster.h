#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include <cstdint>
#include <memory>

#include "engine/math/Vec2.h"
#include "level/PolygonOutlineSource.h"
#include "level/ResourceObjectMotion.h"
#include "level/ResourceUnit.h"
#include "level/ResourceVector.h"
#include "physics/PhysicsFixture.h"

class EditorMonsterView;  // the level editor's view; no behaviour in the game
class FrameResource;

// A deadly obstacle of a level. Besides what it reads (type, place, rotation, mirroring, path), `init`
// prepares what the gameplay world needs: the frame animation "monster_<type>", a fixture definition,
// and by type a circle shape (types 0 to 4) or body polygons from
// "Physics/Polygon/monster_<type>.plist" (types 5 to 8). Any other type, or a polygon file that yields
// no usable polygon, leaves the record with neither: such a monster has no body fixture at all.
class ResourceMonster : public ResourceUnit {
public:
    static constexpr std::uint32_t kLastCircleType = 4;
    static constexpr std::uint32_t kLastPolygonType = 8;
    static constexpr std::int16_t kCollisionGroup = brisk::PhysicsFixture::kSolidGroup;
    static constexpr float kFriction = 0.2f;
    static constexpr float kPolygonRadius = 0.01f;  // metres; the skin of each body polygon
    static constexpr const char* kAnimationPrefix = "monster_";
    static constexpr const char* kPolygonFolder = "Physics/Polygon/";

    // Circle radius in metres for the circle types, 0 for the others.
    static float circleRadius(std::uint32_t type);

    explicit ResourceMonster(const rapidjson::Value& value);
    // Every member at its default, then init (a type-0 circle and the animation "monster_0").
    explicit ResourceMonster(const std::string& name);
    ~ResourceMonster() override;

    // Prepares the animation, the fixture definition and the circle or polygons from the current type
    // and mirroring, replacing what an earlier call made.
    void init();
    void setEditorView(EditorMonsterView* view) { editorView = view; }
    void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const override;

    // Whether the record can give a body: a circle shape or at least one polygon.
    bool hasBodyShape() const { return fixtureDef.shape != nullptr || !polygons.empty(); }
    // Adds the monster's fixtures to `body`: one per polygon when there are polygons, else one for the
    // circle, else none. Returns how many were made; never makes a fixture without a shape.
    int createBodyFixtures(b2Body& body) const;

    EditorMonsterView* editorView = nullptr;
    std::uint32_t monsterType = 0;
    brisk::Vec2 position;
    bool motionOn = false;
    float motionTimeFix = 0.0f;
    float rotation = 0.0f;       // degrees, clockwise
    bool autoRotate = false;
    float autoOrigin = 0.0f;
    float autoSpeed = 0.0f;      // degrees per second
    bool flipX = false;
    bool flipY = false;
    b2FixtureDef fixtureDef;
    PhysicsPolygonList polygons;  // metres
    FrameResource* animation = nullptr;  // one reference held
    ResourceVector<ResourceObjectMotion> motions;

private:
    void setFixtureDefaults();
    std::unique_ptr<b2CircleShape> circle_;
};
