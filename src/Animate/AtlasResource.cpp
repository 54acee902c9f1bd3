#include "Animate/AtlasResource.h"

#include <new>

#include "core/GameIOTools.h"

// Made once and never destroyed: the cache holds a reference to each entry, and destroying the map at
// exit would drop the last pointers to entries it never released.
std::map<std::string, AtlasResource*>& AtlasResource::_cached_atlas = *new std::map<std::string, AtlasResource*>();

AtlasResource* AtlasResource::getAtalasByName(const std::string& name) {
    auto cached = _cached_atlas.find(name);
    if (cached != _cached_atlas.end()) return cached->second;
    std::string path = GameIOTools::getInstance()->getCorrectFilePath(std::string(kFolder) + name + kExtension);
    AtlasResource* resource = new (std::nothrow) AtlasResource(brisk::SkeletonAtlas::readFile(path));
    if (resource == nullptr) return nullptr;
    resource->autorelease();
    resource->retain();  // the cache's
    _cached_atlas.emplace(name, resource);
    return resource;
}

void AtlasResource::clearCachedAtalas() {
    for (auto& entry : _cached_atlas) entry.second->release();
    _cached_atlas.clear();
}
