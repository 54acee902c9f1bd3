#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/base/Value.h"
#include "engine/render/ImageFrame.h"

namespace brisk {

// Named image frames, mostly from atlas descriptions: XML property lists with a "frames" dictionary
// (one entry per picture: rectangle, rotated flag, offset, untrimmed size, in any of the layouts atlas
// tools write: format 0 with plain numbers, 1 and 2 with "{{x,y},{w,h}}" strings, 3 with "texture..."
// and "sprite..." keys) and a "metadata" dictionary naming the texture. The catalog holds a reference
// to each frame.
class FrameCatalog {
public:
    static FrameCatalog& shared();

    // The texture named by the atlas's metadata, next to the description.
    [[nodiscard]] bool addAtlas(const std::string& plistNameOrPath);
    // Binds the frames to a given texture (the caller picked ".pvr.ccz" or ".png").
    [[nodiscard]] bool addAtlas(const std::string& plistNameOrPath, Texture* texture);
    [[nodiscard]] bool addAtlas(const std::string& plistNameOrPath, const std::string& textureNameOrPath);
    // From an already read description; `sourceKey` names it for `removeAtlas`.
    [[nodiscard]] bool addAtlas(const ValueMap& description, Texture* texture, const std::string& sourceKey);

    // Removes the frames the description lists.
    void removeAtlas(const std::string& plistNameOrPath);
    void addFrame(ImageFrame* frame, const std::string& name);
    void removeFrame(const std::string& name);
    // Drops frames only the catalog still holds; returns how many went.
    std::size_t removeUnusedFrames();
    void removeAll();

    // Null when there is no frame of that name.
    ImageFrame* frame(const std::string& name) const;
    std::size_t size() const { return frames_.size(); }

private:
    FrameCatalog() = default;
    std::string keyFor(const std::string& plistNameOrPath) const;

    std::map<std::string, Retained<ImageFrame>> frames_;
    std::map<std::string, std::vector<std::string>> atlasFrames_;
};

}  // namespace brisk
