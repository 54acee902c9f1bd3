/*
 * Keeps a parent node whose children are sprites of one texture. The batch retains that texture
 * until it is destroyed, and the `addChild` overloads pass a child on to `Node` once `accepts` has
 * approved it; a refused child is logged and not added.
 */
#include "engine/render/SpriteBatch.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureStore.h"

namespace brisk {

SpriteBatch* SpriteBatch::create(Texture* texture, std::size_t capacity) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("sprite batch: no texture");
        return nullptr;
    }
    return createInitialised<SpriteBatch>(texture, capacity);
}

SpriteBatch* SpriteBatch::createWithFile(const std::string& nameOrPath, std::size_t capacity) {
    // A file that does not load gives null here, which `create` logs and refuses.
    return create(TextureStore::shared().addImage(nameOrPath), capacity);
}

bool SpriteBatch::init() { return Node::init(); }

bool SpriteBatch::init(Texture* texture, std::size_t capacity) {
    if (!Node::init()) return false;
    // The texture must not be null here; `create` turns null away before this runs.
    texture->retain();
    texture_ = texture;
    capacity_ = capacity;
    return true;
}

SpriteBatch::~SpriteBatch() {
    if (texture_ != nullptr) texture_->release();
}

bool SpriteBatch::accepts(Node* child) const {
    // The cast also gives null for a null child, and lets classes derived from `Sprite` through.
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite == nullptr) {
        BRISK_LOG_WARN("sprite batch: only sprites can be added");
        return false;
    }
    if (sprite->texture() != texture_) {
        BRISK_LOG_WARN("sprite batch: a sprite of another texture was refused");
        return false;
    }
    return true;
}

void SpriteBatch::addChild(Node* child) {
    if (accepts(child)) Node::addChild(child);
}
void SpriteBatch::addChild(Node* child, int localZ) {
    if (accepts(child)) Node::addChild(child, localZ);
}
void SpriteBatch::addChild(Node* child, int localZ, int tag) {
    if (accepts(child)) Node::addChild(child, localZ, tag);
}
void SpriteBatch::addChild(Node* child, int localZ, const std::string& name) {
    if (accepts(child)) Node::addChild(child, localZ, name);
}

}  // namespace brisk
