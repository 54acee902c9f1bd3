#include "engine/render/TextureStore.h"

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace brisk {

TextureStore& TextureStore::shared() {
    static TextureStore store;
    return store;
}

std::string TextureStore::keyFor(const std::string& nameOrPath) const {
    std::string full = Files::shared().fullPathFor(nameOrPath);
    return full.empty() ? nameOrPath : full;
}

Texture* TextureStore::addImage(const std::string& nameOrPath) {
    std::string key = keyFor(nameOrPath);
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();
    Texture* texture = Texture::createFromFile(key);
    if (texture == nullptr) return nullptr;
    texture->setSourcePath(key);
    textures_[key].reset(texture);
    return texture;
}

void TextureStore::addTexture(const std::string& key, Texture* texture) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("texture store: refusing a null texture for '%s'", key.c_str());
        return;
    }
    textures_[key].reset(texture);
}

Texture* TextureStore::textureForKey(const std::string& nameOrPath) const {
    auto found = textures_.find(keyFor(nameOrPath));
    if (found == textures_.end()) found = textures_.find(nameOrPath);
    return found != textures_.end() ? found->second.get() : nullptr;
}

void TextureStore::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureStore::removeTextureForKey(const std::string& nameOrPath) {
    if (textures_.erase(keyFor(nameOrPath)) == 0) textures_.erase(nameOrPath);
}

std::size_t TextureStore::removeUnusedTextures() {
    std::size_t removed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it = textures_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void TextureStore::removeAll() { textures_.clear(); }

}  // namespace brisk
