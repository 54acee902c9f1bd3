#include "engine/render/ColorLayer.h"

#include "engine/render/QuadGeometry.h"
#include "engine/scene/Stage.h"

namespace brisk {

ColorLayer* ColorLayer::create(const Rgba8& color) {
    Size visible = Stage::shared().visibleSize();
    return create(color, visible.width, visible.height);
}

ColorLayer* ColorLayer::create(const Rgba8& color, float width, float height) {
    ColorLayer* layer = new (std::nothrow) ColorLayer();
    if (layer == nullptr) return nullptr;
    if (!layer->initWithColor(color, width, height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ColorLayer::init() { return initWithColor(Rgba8::black(), 0, 0); }

bool ColorLayer::initWithColor(const Rgba8& color, float width, float height) {
    if (!Node::init()) return false;
    setAnchorPoint({0, 0});
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void ColorLayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (renderer == nullptr || contentSize().empty()) return;
    // Premultiplied, matching the default blend; additive blends weight by alpha themselves.
    bool premultiplied = blend_.source == GL_ONE;
    // Screens keep fully faded layers for later fades; one that would leave every pixel as it is costs
    // no fill. A stencil mask counts its coverage, so there it is drawn all the same.
    if (displayedOpacity() == 0 && (flags & kVisitStencilMask) == 0) {
        bool addsNothing = premultiplied || blend_.source == GL_SRC_ALPHA || blend_.source == GL_ZERO;
        bool keepsWhatIsThere = blend_.destination == GL_ONE || blend_.destination == GL_ONE_MINUS_SRC_ALPHA;
        if (addsNothing && keepsWhatIsThere) return;
    }
    Quad quad;
    setQuadPositions(quad, 0, 0, contentSize().width, contentSize().height);
    setQuadColor(quad, tintColor(displayedColor(), displayedOpacity(), premultiplied));
    renderer->addQuads(globalZOrder(), transform, &quad, 1, {nullptr, nullptr, blend_});
}

bool ColorLayer::drawnBounds(Rect& bounds) {
    if (contentSize().empty()) return false;
    bounds = Rect{0, 0, contentSize().width, contentSize().height};
    return true;
}

}  // namespace brisk
