#pragma once

#include "engine/render/RenderTarget.h"
#include "engine/scene/Node.h"

// A node that, while it holds a render target, draws itself and its children into that target (cleared
// to transparent black each frame) instead of the screen.
class RenderViewNode : public brisk::Node {
public:
    static RenderViewNode* create(brisk::RenderTarget* target);
    ~RenderViewNode() override;

    // Holds one reference to the target; the same target again changes nothing; null draws normally.
    void setRender(brisk::RenderTarget* target);
    brisk::RenderTarget* getRender() const { return _render; }

    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;

    RenderViewNode() = default;

private:
    brisk::RenderTarget* _render = nullptr;
};
