#pragma once

#include "engine/scene/Node.h"

namespace brisk {

// Shows its children only where its stencil node draws (or only where it does not, when inverted). The
// stencil is drawn in this node's space but not shown; with an alpha threshold under 1, only stencil
// pixels more opaque than the threshold count. Clips nest.
class StencilClipNode : public Node {
public:
    static StencilClipNode* create();
    static StencilClipNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);
    ~StencilClipNode() override;

    void setStencil(Node* stencil);
    Node* stencil() const { return stencil_; }
    // 1 (the default): every pixel the stencil covers counts.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float alphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    StencilClipNode() = default;

private:
    Node* stencil_ = nullptr;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace brisk
