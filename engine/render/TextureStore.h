#pragma once

#include <map>
#include <string>

#include "engine/base/Counted.h"
#include "engine/render/Texture.h"

namespace brisk {

// The textures loaded from files, keyed by full path, so a picture is loaded once however many nodes use
// it. The store holds one reference to each; "unused" means nobody else does.
class TextureStore {
public:
    static TextureStore& shared();

    // The texture of a file, loaded on first request; null (and a log line) when it cannot be loaded.
    Texture* addImage(const std::string& nameOrPath);
    // Files an already made texture under a key of the caller's choice (pictures made in memory).
    void addTexture(const std::string& key, Texture* texture);
    Texture* textureForKey(const std::string& nameOrPath) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& nameOrPath);
    // Drops every texture only the store still holds; returns how many went.
    std::size_t removeUnusedTextures();
    void removeAll();
    std::size_t size() const { return textures_.size(); }

private:
    TextureStore() = default;
    std::string keyFor(const std::string& nameOrPath) const;

    std::map<std::string, Retained<Texture>> textures_;
};

}  // namespace brisk
