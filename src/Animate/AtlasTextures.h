#pragma once

#include <map>
#include <string>

#include "engine/render/Texture.h"

// Loose textures by name, from which a skeleton resource builds an atlas of one page per texture.
// Holds no references: the textures must stay alive while it is used.
class AtlasTextures {
public:
    // Adds the pair unless the name is present (an entry is never replaced).
    void insertTexture(const std::string& name, brisk::Texture* texture);
    // The same with the texture the texture store loads from the path (which may be null).
    void insertTexture(const std::string& name, const std::string& imagePath);
    void removeTexture(const std::string& name);
    void clear();

    const std::map<std::string, brisk::Texture*>& textures() const { return _textures; }

private:
    std::map<std::string, brisk::Texture*> _textures;
};
