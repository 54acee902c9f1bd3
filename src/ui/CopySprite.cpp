#include "ui/CopySprite.h"

CopySprite* CopySprite::create(brisk::Sprite* source) { return brisk::createInitialised<CopySprite>(source); }

CopySprite::~CopySprite() {
    if (_source != nullptr) _source->release();
}

bool CopySprite::init(brisk::Sprite* source) {
    if (!brisk::Sprite::init()) return false;
    if (source != nullptr) source->retain();
    _source = source;
    return true;
}

void CopySprite::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible()) return;
    // The source's picture first: the view test asks for the bounds of what is drawn. Only the copy
    // itself is drawn; its children are left out.
    if (_source != nullptr) followSource();
    visitAlone(renderer, parentTransform, parentFlags);
}

void CopySprite::followSource() {
    brisk::ImageFrame* shown = _source->frame();
    if (shown != nullptr) {
        if (shown != frame()) brisk::Sprite::setFrame(shown);
        return;
    }
    // The source shows a texture rectangle of its own.
    if (_source->texture() == nullptr) return;
    if (texture() != _source->texture()) setTexture(_source->texture());
    if (!(textureRect() == _source->textureRect()) || isTextureRectRotated() != _source->isTextureRectRotated()) {
        setTextureRect(_source->textureRect(), _source->isTextureRectRotated(), _source->contentSize());
    }
}

void CopySprite::draw(brisk::Renderer* renderer, const brisk::Mat4& transform, std::uint32_t flags) {
    if (_source == nullptr) return;
    followSource();
    brisk::Sprite::draw(renderer, transform, flags);
}
