/*
 * Turns a monster's JSON into a record that can give a physics body its fixtures. Fixture defaults
 * come first, then the fields, and init derives the animation and the circle or outlines from the
 * type and mirroring just read. Code that changes monsterType, flipX or flipY later has to call
 * init again. createBodyFixtures then applies the prepared data to a body without changing the
 * record.
 */
#include "level/ResourceMonster.h"

#include <box2d/b2_polygon_shape.h>

#include <string>

#include "data/JsonMembers.h"
#include "level/MonsterAnimation.h"
#include "physics/PhysicsWorld.h"

using J = JsonMembers;

// The figures are in points and the division gives metres: 40 points for type 0, 76 for types 1
// and 2, 166 for types 3 and 4.
float ResourceMonster::circleRadius(std::uint32_t type) {
    if (type == 0) return 40.0f / brisk::PhysicsWorld::kPointsPerMetre;
    if (type <= 2) return 76.0f / brisk::PhysicsWorld::kPointsPerMetre;
    if (type <= kLastCircleType) return 166.0f / brisk::PhysicsWorld::kPointsPerMetre;
    return 0.0f;
}

ResourceMonster::ResourceMonster(const rapidjson::Value& value) {
    setFixtureDefaults();
    const rapidjson::Value* motionList = nullptr;
    J::readFields(value, {{"name", name}, {"monsterType", monsterType}, {"position", position},
                          {"motionOn", motionOn}, {"motionTimeFix", motionTimeFix}, {"motions", motionList},
                          {"autoRotate", autoRotate}, {"rotation", rotation}, {"autoOrigin", autoOrigin},
                          {"autoSpeed", autoSpeed}, {"flipX", flipX}, {"flipY", flipY}});
    motions.read(motionList);
    init();
}

ResourceMonster::ResourceMonster(const std::string& recordName) : ResourceUnit(recordName) {
    setFixtureDefaults();
    init();
}

ResourceMonster::~ResourceMonster() {
    motions.clear();
    MonsterAnimation::release(animation);
    // The shape belongs to circle_, which is destroyed after this body, so the pointer is dropped
    // first.
    fixtureDef.shape = nullptr;
}

void ResourceMonster::setFixtureDefaults() {
    fixtureDef.shape = nullptr;
    fixtureDef.friction = kFriction;
    fixtureDef.restitution = 0.0f;
    fixtureDef.density = 0.0f;
    fixtureDef.isSensor = false;
    fixtureDef.filter.categoryBits = 0x0001;
    fixtureDef.filter.maskBits = 0xFFFF;
    fixtureDef.filter.groupIndex = 0;
}

void ResourceMonster::init() {
    const std::string typeText = std::to_string(monsterType);
    FrameResource* found = MonsterAnimation::find(kAnimationPrefix + typeText);
    // Retained before the old one is released: if both are the same animation, releasing first
    // could free it.
    MonsterAnimation::retain(found);
    MonsterAnimation::release(animation);
    animation = found;

    polygons.clear();
    // Cleared before circle_ is reset, so that it never points to a freed circle.
    fixtureDef.shape = nullptr;
    circle_.reset();
    fixtureDef.filter.groupIndex = kCollisionGroup;

    if (monsterType <= kLastCircleType) {
        circle_ = std::make_unique<b2CircleShape>();
        circle_->m_p.SetZero();
        circle_->m_radius = circleRadius(monsterType);
        fixtureDef.shape = circle_.get();
    } else if (monsterType <= kLastPolygonType) {
        // Type 5 reads Physics/Polygon/monster_5.plist; types above 8 skip both branches and get
        // no shape.
        const std::string path = std::string(kPolygonFolder) + kAnimationPrefix + typeText + ".plist";
        PolygonOutlineSource::source().createPolygon(path, polygons, flipX, flipY);
    }
}

int ResourceMonster::createBodyFixtures(b2Body& body) const {
    if (polygons.empty()) {
        if (fixtureDef.shape == nullptr) return 0;
        body.CreateFixture(&fixtureDef);
        return 1;
    }
    int made = 0;
    for (const PhysicsPolygon& polygon : polygons) {
        b2PolygonShape shape;
        // An outline that makes no polygon is skipped, so the count can be below polygons.size(),
        // even 0.
        if (!PolygonOutlineSource::source().makeShape(polygon, shape)) continue;
        shape.m_radius = kPolygonRadius;
        // Copied because the record is const here and the shape lives for one pass only; Box2D
        // clones the shape in CreateFixture.
        b2FixtureDef definition = fixtureDef;
        definition.shape = &shape;
        body.CreateFixture(&definition);
        ++made;
    }
    return made;
}

// Leaves out the animation, fixture definition and outlines, which init derives again on reading.
void ResourceMonster::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writeUnsigned(value, allocator, "monsterType", monsterType);
    J::writePoint(value, allocator, "position", position);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    motions.writeDataToJson(value, allocator, "motions");
    J::writeFlag(value, allocator, "autoRotate", autoRotate);
    J::writeFloat(value, allocator, "rotation", rotation);
    J::writeFloat(value, allocator, "autoOrigin", autoOrigin);
    J::writeFloat(value, allocator, "autoSpeed", autoSpeed);
    J::writeFlag(value, allocator, "flipX", flipX);
    J::writeFlag(value, allocator, "flipY", flipY);
}
