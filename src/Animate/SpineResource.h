#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Animate/AtlasResource.h"
#include "Animate/AtlasTextures.h"
#include "engine/base/Counted.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/AttachmentMaker.h"
#include "engine/skeleton/MixTable.h"
#include "engine/skeleton/SkeletonData.h"

// A skeleton read from "Animation/Spine/<name>.json" with its atlas, shared by name, plus the ways to
// point its attachments at other pictures (atlas regions or whole textures).
class SpineResource : public brisk::Counted {
public:
    static constexpr const char* kExtension = ".json";

    static SpineResource* create(const std::string& atlasPath, const std::string& skeletonPath);
    static SpineResource* create(AtlasResource* atlas, const std::string& skeletonPath);
    static SpineResource* create(const AtlasTextures& textures, const std::string& skeletonPath);

    bool init(const std::string& atlasPath, const std::string& skeletonPath);
    bool init(AtlasResource* atlas, const std::string& skeletonPath);
    bool init(const AtlasTextures& textures, const std::string& skeletonPath);
    // Fails without an atlas resource or when the skeleton cannot be read.
    bool initJson(const std::string& skeletonPath);

    SpineResource() = default;
    ~SpineResource() override;

    // The cached resource of the name; null (and nothing cached) when it cannot be made.
    static SpineResource* getSpineResourceByName(const std::string& name);
    static void clearCachedResources();

    brisk::SkeletonData* getSkeletonData() const { return _skeletonData.get(); }
    brisk::MixTable* getStateData() const { return _stateData.get(); }
    AtlasResource* getAtlasResource() const { return _atlas; }

    brisk::BoneAnimation* getAnimation(const std::string& name) const;
    // The first skin entry of that name, skins and entries in order.
    brisk::SkeletonAttachment* getAttachment(const std::string& name) const;
    void getAllAttachmentName(std::vector<std::string>& names) const;

    void replaceTexture(brisk::SkeletonAttachment* attachment, const brisk::AtlasRegion* region);
    void replaceTexture(const brisk::AtlasRegion* region);
    void replaceTexture(AtlasResource* atlas);
    void replaceAtlas(const std::string& name);
    void replaceTexture(brisk::SkeletonAttachment* attachment, brisk::Texture* texture);
    void replaceTexture(const std::string& name, brisk::Texture* texture);
    void replaceTexture(const std::string& name, const std::string& imagePath);

    // The texture each replaced attachment shows (tests).
    const std::map<brisk::SkeletonAttachment*, brisk::Texture*>& replacements() const { return _replaced; }

    static std::map<std::string, SpineResource*>& _cached_res;

private:
    template <typename Visit>
    void forEachEntry(const std::string& name, Visit visit);

    AtlasResource* _atlas = nullptr;  // one reference once initJson has taken it
    bool _atlasHeld = false;
    std::unique_ptr<brisk::AttachmentMaker> _loader;
    std::unique_ptr<brisk::SkeletonData> _skeletonData;
    std::unique_ptr<brisk::MixTable> _stateData;
    std::map<brisk::SkeletonAttachment*, brisk::Texture*> _replaced;  // one reference per texture
};
