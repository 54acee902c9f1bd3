/*
 * Keeps a map of borrowed texture pointers by name; adding uses emplace, so a repeated name keeps
 * its first texture, and removing never releases one.
 */
#include "Animate/AtlasTextures.h"

#include "engine/render/TextureStore.h"

void AtlasTextures::insertTexture(const std::string& name, brisk::Texture* texture) { _textures.emplace(name, texture); }

void AtlasTextures::insertTexture(const std::string& name, const std::string& imagePath) {
    insertTexture(name, brisk::TextureStore::shared().addImage(imagePath));
}

void AtlasTextures::removeTexture(const std::string& name) { _textures.erase(name); }

void AtlasTextures::clear() { _textures.clear(); }
