#pragma once

#include "engine/render/RenderCanvas.h"
#include "engine/scene/Node.h"

// A node that, while it holds a render canvas, draws itself and its children into that canvas (cleared
// to transparent black each frame) instead of the screen.
class RenderViewNode : public brisk::Node {
public:
    static RenderViewNode* create(brisk::RenderCanvas* target);
    ~RenderViewNode() override;

    // Holds one reference to the canvas; the same canvas again changes nothing; null draws normally.
    void setRender(brisk::RenderCanvas* target);
    brisk::RenderCanvas* getRender() const { return _render; }

    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;

    RenderViewNode() = default;

private:
    brisk::RenderCanvas* _render = nullptr;
};
