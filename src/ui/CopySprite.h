#pragma once

#include "engine/render/Sprite.h"

// A sprite that draws, at its own place and with its own looks, whatever picture another sprite (its
// source) shows at that moment, so one running animation drives every copy. Its children are never
// drawn.
class CopySprite : public brisk::Sprite {
public:
    // A null source is allowed: the copy then draws nothing.
    static CopySprite* create(brisk::Sprite* source);
    ~CopySprite() override;

    virtual bool init(brisk::Sprite* source);
    brisk::Sprite* getSource() const { return _source; }

    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(brisk::Renderer* renderer, const brisk::Mat4& transform, std::uint32_t flags) override;

    CopySprite() = default;

private:
    using brisk::Sprite::init;
    // Takes over the source's current picture.
    void followSource();

    brisk::Sprite* _source = nullptr;  // one reference held
};
