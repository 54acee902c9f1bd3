/*
 * Draws a node's children into an off-screen canvas and then shows that canvas as one sprite, so a
 * single shader state can act on the combined picture.
 */
#include "menu/ScreenCanvas.h"

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

ScreenCanvas::ScreenCanvas(float width, float height, brisk::PixelFormat format, brisk::ShaderState* state)
    : _canvas(brisk::RenderCanvas::create(width, height, format)) {
    // When no canvas could be made the object stays empty: drawChildrenOf does nothing and
    // sprite() gives null.
    if (!_canvas) return;
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    brisk::Sprite* shown = _canvas->sprite();
    shown->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    if (state != nullptr) shown->setShaderState(state);
}

void ScreenCanvas::drawChildrenOf(brisk::Node& owner, brisk::Renderer* renderer, const brisk::Mat4& parentTransform,
                                  std::uint32_t parentFlags) {
    if (!_canvas || !owner.isVisible()) return;
    _canvas->beginWithClear(brisk::RgbaF(0, 0, 0, 0), renderer);
    // A child may leave the tree while it is drawn; walk a copy.
    const std::vector<brisk::Node*> children = owner.children();
    // Children start from identity because the owner's transform is applied once, to the sprite
    // below.
    for (brisk::Node* child : children) child->visit(renderer, brisk::Mat4::identity(), parentFlags);
    _canvas->end();
    _canvas->sprite()->visit(renderer, parentTransform * owner.nodeToParentTransform(), parentFlags);
}
