/*
 * Builds a small animated scene from flat rectangles: a sky, two buckets and a ball that jumps
 * between them without end. createStartScene places ColorBox nodes relative to the stage's visible
 * area, and each box submits one quad to the renderer when drawn.
 */
#include "app/StartScene.h"

#include "engine/actions/Delay.h"
#include "engine/actions/Jump.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

using namespace brisk;

namespace {

// A flat-coloured rectangle the size of its content, drawn with the renderer's untextured program.
class ColorBox : public Node {
public:
    static ColorBox* create(const Size& size, Rgba8 color) { return createInitialised<ColorBox>(size, color); }
    bool init(const Size& size, Rgba8 color) {
        if (!Node::init()) return false;
        setContentSize(size);
        // Centres the anchor, so the positions set in createStartScene name the middle of a box.
        setAnchorPoint(Vec2{0.5f, 0.5f});
        color_ = color;
        return true;
    }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t) override {
        if (!renderer) return;
        Size s = contentSize();
        // Fades the box's own alpha by the node's opacity. Multiplying before dividing keeps the
        // precision: 255 at opacity 128 gives 128.
        Rgba8 c{color_.r, color_.g, color_.b, static_cast<std::uint8_t>(color_.a * displayedOpacity() / 255)};
        Quad quad;
        quad.topLeft = Vertex{Vec3{0, s.height, 0}, c, Vec2{0, 0}};
        quad.bottomLeft = Vertex{Vec3{0, 0, 0}, c, Vec2{0, 1}};
        quad.topRight = Vertex{Vec3{s.width, s.height, 0}, c, Vec2{1, 0}};
        quad.bottomRight = Vertex{Vec3{s.width, 0, 0}, c, Vec2{1, 1}};
        DrawMaterial material;
        material.blend = BlendFunc::straightAlpha();
        renderer->addQuads(globalZOrder(), transform, &quad, 1, material);
    }

private:
    Rgba8 color_;
};

}  // namespace

Scene* createStartScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    Size visible = Stage::shared().visibleSize();
    Vec2 origin = Stage::shared().visibleOrigin();

    ColorBox* sky = ColorBox::create(visible, Rgba8{92, 170, 226, 255});
    sky->setPosition(origin + visible.asVec2() * 0.5f);
    scene->addChild(sky, -1);

    const Vec2 left{origin.x + 180, origin.y + 420};
    const Vec2 right{origin.x + 540, origin.y + 760};
    for (Vec2 at : {left, right}) {
        ColorBox* bucket = ColorBox::create(Size{120, 70}, Rgba8{140, 84, 40, 255});
        // The bucket's centre lies 50 below the ball's landing point. For the left one at y 420
        // and a zero origin it spans 335 to 405, so the ball's lower corner, near 378, overlaps it
        // and is drawn in front.
        bucket->setPosition(at - Vec2{0, 50});
        scene->addChild(bucket);
    }

    ColorBox* ball = ColorBox::create(Size{60, 60}, Rgba8{250, 210, 60, 255});
    ball->setPosition(left);
    ball->setRotation(45);
    scene->addChild(ball, 1);
    // The second jump ends at left, where the ball starts, so each round begins from the same
    // place.
    ball->runAction(RepeatForever::create(Sequence::create({
        Jump::to(1.0f, right, 260, 1), Delay::create(0.4f), Jump::to(1.0f, left, 180, 1), Delay::create(0.4f)})));
    return scene;
}
