/*
 * Builds a scene from a sky layer, a live physics level and a pulsing title. On an update the
 * level is stepped, then its whole picture is drawn anew from the body transforms and particle
 * positions. Physics works in metres and drawing in points, so coordinates pass through toPoints
 * on the way. The three parts are independent: one that cannot be created is left out and the
 * scene is still returned.
 */
#include "flow/DemoScene.h"

#include <memory>

#include "engine/actions/Ease.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/ShapeNode.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "physics/PhysicsWorld.h"
#include "physics/SampleScenes.h"
#include "physics/ParticleSystem.h"

using namespace brisk;

namespace {

constexpr const char* kDemoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kCircleSegments = 24;

// The physics sample level (the same one the determinism test and the benchmarks step), stepped as
// the game steps its world and drawn as plain shapes: sensors in green, monsters in red, the ball in
// yellow, the burst's particles in white.
class PhysicsDemo : public Node {
public:
    static PhysicsDemo* create() { return createInitialised<PhysicsDemo>(); }

    bool init() override {
        if (!Node::init()) return false;
        world_ = std::make_unique<PhysicsWorld>(SampleScenes::levelGravity(), SampleScenes::levelParticleSettings());
        level_ = SampleScenes::buildLevel(*world_, /*withBurst=*/true);
        shapes_ = ShapeNode::create();
        if (!shapes_) return false;
        addChild(shapes_);
        scheduleUpdate();
        // Shows the starting position without waiting for the first update. It uses level_ and
        // shapes_ unchecked, so both must be set by now.
        redraw();
        return true;
    }

    void update(float dt) override {
        // The frame time decides only whether to step, not how far: 16 ms and 50 ms make the same
        // stepLevel call. A low frame rate therefore slows the level down instead of enlarging its
        // step.
        if (dt <= 0.0f) return;
        SampleScenes::stepLevel(*world_, level_, 1);
        redraw();
    }

private:
    static Vec2 toPoints(const b2Vec2& metres) {
        return Vec2{metres.x * PhysicsWorld::kPointsPerMetre, metres.y * PhysicsWorld::kPointsPerMetre};
    }

    // Draws each fixture of the body. Shape coordinates are local to the body, so b2Mul first
    // turns and moves them into the world, and only then are they scaled to points. A circle's
    // radius needs the scaling alone, as rotation does not change it.
    void drawBody(b2Body* body, const RgbaF& color) {
        const b2Transform& xf = body->GetTransform();
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2Shape* shape = f->GetShape();
            switch (shape->GetType()) {
                case b2Shape::e_circle: {
                    auto* circle = static_cast<b2CircleShape*>(shape);
                    shapes_->drawSolidCircle(toPoints(b2Mul(xf, circle->m_p)),
                                             circle->m_radius * PhysicsWorld::kPointsPerMetre, kCircleSegments, color);
                    break;
                }
                case b2Shape::e_polygon: {
                    auto* polygon = static_cast<b2PolygonShape*>(shape);
                    std::vector<Vec2> points;
                    for (int i = 0; i < polygon->m_count; ++i) points.push_back(toPoints(b2Mul(xf, polygon->m_vertices[i])));
                    shapes_->drawPolygon(points, color, 0.0f, color);
                    break;
                }
                case b2Shape::e_edge: {
                    auto* edge = static_cast<b2EdgeShape*>(shape);
                    shapes_->drawSegment(toPoints(b2Mul(xf, edge->m_vertex1)), toPoints(b2Mul(xf, edge->m_vertex2)), 4.0f, color);
                    break;
                }
                // Other shape types, such as chains, are left out of the picture.
                default: break;
            }
        }
    }

    void redraw() {
        // Each redraw starts from nothing, otherwise the shapes of earlier steps would remain. The
        // order below runs from back to front, with the ball over the sensors and monsters and the
        // particles last.
        shapes_->clear();
        for (b2Body* sensor : level_.sensors) drawBody(sensor, RgbaF{0.3f, 0.8f, 0.4f, 0.8f});
        for (b2Body* monster : level_.monsters) drawBody(monster, RgbaF{0.85f, 0.25f, 0.25f, 1.0f});
        // Tested because drawBody dereferences the body at once; the ball is passed untested, so
        // buildLevel must have set it.
        if (level_.boom) drawBody(level_.boom, RgbaF{1.0f, 0.6f, 0.1f, 1.0f});
        drawBody(level_.ball, RgbaF{1.0f, 0.85f, 0.2f, 1.0f});
        const ParticleSystem& particles = world_->particles();
        float radius = particles.radius() * PhysicsWorld::kPointsPerMetre;
        for (int i = 0; i < particles.particleCount(); ++i)
            shapes_->drawDot(toPoints(particles.positions()[i]), radius, RgbaF{1, 1, 1, 1});
    }

    std::unique_ptr<PhysicsWorld> world_;
    // Holds plain pointers to bodies living in world_, so a new world needs a newly built level as
    // well.
    SampleLevel level_;
    ShapeNode* shapes_ = nullptr;
};

}  // namespace

Scene* createDemoScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    Size visible = Stage::shared().visibleSize();
    Vec2 origin = Stage::shared().visibleOrigin();

    // Order -1 puts the sky behind the demo, and the title's 2 keeps it in front.
    if (ColorLayer* sky = ColorLayer::create(Rgba8{92, 170, 226, 255}, visible.width, visible.height)) {
        sky->setPosition(origin);
        scene->addChild(sky, -1);
    }

    // The sample level is about 25 m tall; show all of it.
    if (PhysicsDemo* demo = PhysicsDemo::create()) {
        demo->setScale(0.42f);
        // The visible area need not start at zero, hence the added origin. With a visible width of
        // 720 the level's own origin lies 360 - 150 = 210 points from the left edge.
        demo->setPosition(origin + Vec2{visible.width * 0.5f - 150.0f, 30.0f});
        scene->addChild(demo);
    }

    if (TextLabel* title = TextLabel::create("bucketball", kDemoFont, 56.0f)) {
        title->setPosition(origin + Vec2{visible.width * 0.5f, visible.height - 90.0f});
        title->setColor(Rgb8{255, 255, 255});
        scene->addChild(title, 2);
        // Grows to 1.08 and returns to 1.0 in 0.8 s each, a cycle of 1.6 s. Both targets are
        // absolute scales, so repeating does not make the size drift.
        title->runAction(RepeatForever::create(Sequence::create(
            {Ease::sineInOut(Tween::scaleTo(0.8f, 1.08f)), Ease::sineInOut(Tween::scaleTo(0.8f, 1.0f))})));
    }
    return scene;
}
