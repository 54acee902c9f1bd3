#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/Counted.h"
#include "engine/skeleton/SkeletonAtlas.h"

// A skeleton atlas shared by name. Atlases live under "Animation/Spine/<name>.atlas"; one that cannot be
// read is still cached, as a resource without atlas.
class AtlasResource : public brisk::Counted {
public:
    static constexpr const char* kFolder = "Animation/Spine/";
    static constexpr const char* kExtension = ".atlas";

    AtlasResource() = default;
    explicit AtlasResource(std::unique_ptr<brisk::SkeletonAtlas> atlas) : _atlas(std::move(atlas)) {}
    ~AtlasResource() override = default;

    brisk::SkeletonAtlas* getAtlas() const { return _atlas.get(); }

    // The cached resource of the name, read on the first request (the name's spelling is the game's).
    static AtlasResource* getAtalasByName(const std::string& name);
    static void clearCachedAtalas();

    static std::map<std::string, AtlasResource*>& _cached_atlas;

private:
    std::unique_ptr<brisk::SkeletonAtlas> _atlas;
};
