/*
 * Reads a skeleton with its atlas and lets its attachments be pointed at other pictures. All three
 * init forms end in initJson, which takes the atlas reference, reads the skeleton through an
 * attachment maker bound to that atlas, then builds the mix table on the result.
 * getSpineResourceByName keeps one resource per name in a cache that holds its own reference. The
 * replaceTexture overloads narrow down to two that change a single attachment, one from an atlas
 * region and one from a whole texture. The attachments belong to the resource, so a change reaches
 * all its users.
 */
#include "Animate/SpineResource.h"

#include <new>

#include "core/GameIOTools.h"
#include "engine/render/TextureStore.h"
#include "engine/skeleton/SkeletonJsonReader.h"

// Made once and never destroyed: the cache holds a reference to each entry, and destroying the map at
// exit would drop the last pointers to entries it never released.
std::map<std::string, SpineResource*>& SpineResource::_cached_res = *new std::map<std::string, SpineResource*>();

SpineResource* SpineResource::create(const std::string& atlasPath, const std::string& skeletonPath) {
    return brisk::createInitialised<SpineResource>(atlasPath, skeletonPath);
}

SpineResource* SpineResource::create(AtlasResource* atlas, const std::string& skeletonPath) {
    return brisk::createInitialised<SpineResource>(atlas, skeletonPath);
}

SpineResource* SpineResource::create(const AtlasTextures& textures, const std::string& skeletonPath) {
    return brisk::createInitialised<SpineResource>(textures, skeletonPath);
}

SpineResource::~SpineResource() {
    for (auto& entry : _replaced) entry.second->release();
    // The attachments go with the skeleton data before the atlas whose textures they show.
    _stateData.reset();
    _skeletonData.reset();
    _loader.reset();
    // With a null atlas initJson returns before its retain, so the flag stays false and nothing is
    // released here.
    if (_atlasHeld) _atlas->release();
}

bool SpineResource::init(const std::string& atlasPath, const std::string& skeletonPath) {
    AtlasResource* atlas = new (std::nothrow) AtlasResource(brisk::SkeletonAtlas::readFile(atlasPath));
    if (atlas == nullptr) return false;
    // initJson retains the atlas before it reads the skeleton, so the release below is due whether
    // init succeeds or fails.
    bool made = init(atlas, skeletonPath);
    atlas->release();  // initJson holds it from here
    return made;
}

bool SpineResource::init(AtlasResource* atlas, const std::string& skeletonPath) {
    _atlas = atlas;
    return initJson(skeletonPath);
}

// Turns each texture into a page with a single region of the same name that covers it whole. A 128
// by 64 texture gives a region 128 wide and 64 high, with u and v running from 0 to 1. Null
// textures are skipped and get no region.
bool SpineResource::init(const AtlasTextures& textures, const std::string& skeletonPath) {
    auto atlas = std::make_unique<brisk::SkeletonAtlas>();
    for (const auto& entry : textures.textures()) {
        brisk::Texture* texture = entry.second;
        if (texture == nullptr) continue;
        auto page = std::make_unique<brisk::AtlasPage>();
        page->name = entry.first;
        page->format = brisk::AtlasFormat::RGBA4444;
        page->minFilter = brisk::AtlasFilter::Linear;
        page->magFilter = brisk::AtlasFilter::Linear;
        page->uWrap = brisk::AtlasWrap::ClampToEdge;
        page->vWrap = brisk::AtlasWrap::ClampToEdge;
        page->texture.reset(texture);
        page->width = texture->pixelsWide();
        page->height = texture->pixelsHigh();
        auto region = std::make_unique<brisk::AtlasRegion>();
        region->name = entry.first;
        // The page must be complete before this move hands it to the atlas; the region keeps the
        // pointer that addPage returns.
        region->page = atlas->addPage(std::move(page));
        region->width = region->originalWidth = texture->pixelsWide();
        region->height = region->originalHeight = texture->pixelsHigh();
        region->u = 0;
        region->v = 0;
        region->u2 = 1;
        region->v2 = 1;
        atlas->addRegion(std::move(region));
    }
    AtlasResource* resource = new (std::nothrow) AtlasResource(std::move(atlas));
    if (resource == nullptr) return false;
    bool made = init(resource, skeletonPath);
    resource->release();
    return made;
}

// Meant to run once per resource, since each call retains the atlas and the destructor releases it
// once. After a failed read the atlas stays held until the destructor.
bool SpineResource::initJson(const std::string& skeletonPath) {
    if (_atlas == nullptr) return false;
    _atlas->retain();
    _atlasHeld = true;
    _loader = std::make_unique<brisk::AttachmentMaker>(_atlas->getAtlas());
    {
        brisk::SkeletonJsonReader reader(*_loader);
        _skeletonData = reader.readFile(skeletonPath);
    }
    if (!_skeletonData) return false;
    // The table is given a plain pointer to the skeleton data, so it is made only after a
    // successful read and must go before that data.
    _stateData = std::make_unique<brisk::MixTable>(_skeletonData.get());
    return true;
}

SpineResource* SpineResource::getSpineResourceByName(const std::string& name) {
    auto cached = _cached_res.find(name);
    if (cached != _cached_res.end()) return cached->second;
    // For the name "hero" this joins the atlas folder, "hero" and ".json", then passes the result
    // through getCorrectFilePath.
    std::string path =
        GameIOTools::getInstance()->getCorrectFilePath(std::string(AtlasResource::kFolder) + name + kExtension);
    SpineResource* resource = create(AtlasResource::getAtalasByName(name), path);
    if (resource == nullptr) return nullptr;
    resource->retain();  // the cache's
    _cached_res.emplace(name, resource);
    return resource;
}

void SpineResource::clearCachedResources() {
    // Gives back only the cache's reference; a SpineAnimation that retained the resource keeps it
    // alive.
    for (auto& entry : _cached_res) entry.second->release();
    _cached_res.clear();
}

brisk::BoneAnimation* SpineResource::getAnimation(const std::string& name) const {
    return _skeletonData ? _skeletonData->findAnimation(name) : nullptr;
}

brisk::SkeletonAttachment* SpineResource::getAttachment(const std::string& name) const {
    if (!_skeletonData) return nullptr;
    for (const auto& skin : _skeletonData->skins) {
        for (const brisk::SkinEntry& entry : skin->entries) {
            if (entry.name == name) return entry.attachment.get();
        }
    }
    return nullptr;
}

void SpineResource::getAllAttachmentName(std::vector<std::string>& names) const {
    // Cleared first, so the caller's old names go even without a skeleton. A name used in two
    // skins is listed twice.
    names.clear();
    if (!_skeletonData) return;
    for (const auto& skin : _skeletonData->skins) {
        for (const brisk::SkinEntry& entry : skin->entries) names.push_back(entry.name);
    }
}

// Visits every match instead of stopping at the first as getAttachment does, since several skins
// can hold an entry of one name. The attachment passed may be null; the replaceTexture overloads
// ignore that.
template <typename Visit>
void SpineResource::forEachEntry(const std::string& name, Visit visit) {
    if (!_skeletonData) return;
    for (const auto& skin : _skeletonData->skins) {
        for (brisk::SkinEntry& entry : skin->entries) {
            if (entry.name == name) visit(entry.attachment.get());
        }
    }
}

void SpineResource::replaceTexture(brisk::SkeletonAttachment* attachment, const brisk::AtlasRegion* region) {
    if (attachment == nullptr || region == nullptr) return;
    switch (attachment->kind()) {
        case brisk::AttachmentKind::Region:
            brisk::AttachmentMaker::applyRegion(static_cast<brisk::RegionPicture&>(*attachment), *region);
            break;
        case brisk::AttachmentKind::Mesh:
        case brisk::AttachmentKind::LinkedMesh:
            brisk::AttachmentMaker::applyRegion(static_cast<brisk::MeshPicture&>(*attachment), *region);
            break;
        case brisk::AttachmentKind::Other:
            break;
    }
}

void SpineResource::replaceTexture(const brisk::AtlasRegion* region) {
    if (region == nullptr) return;
    forEachEntry(region->name, [&](brisk::SkeletonAttachment* attachment) { replaceTexture(attachment, region); });
}

void SpineResource::replaceTexture(AtlasResource* atlas) {
    if (atlas == nullptr || atlas->getAtlas() == nullptr) return;
    // Regions apply in atlas order; if two carry the same name, the later one stays.
    for (const auto& region : atlas->getAtlas()->regions()) replaceTexture(region.get());
}

void SpineResource::replaceAtlas(const std::string& name) { replaceTexture(AtlasResource::getAtalasByName(name)); }

void SpineResource::replaceTexture(brisk::SkeletonAttachment* attachment, brisk::Texture* texture) {
    if (attachment == nullptr || texture == nullptr) return;
    auto found = _replaced.find(attachment);
    if (found == _replaced.end()) {
        texture->retain();
        _replaced.emplace(attachment, texture);
    } else if (found->second == texture) {
        return;
    } else {
        // The new texture is retained before the old one is released. The map keeps one reference
        // per attachment, so two attachments replaced with one texture hold two.
        texture->retain();
        found->second->release();
        found->second = texture;
    }
    const brisk::Size size = texture->contentSize();
    // The int cast drops any fraction: a width of 63.5 becomes 63.
    const float width = static_cast<float>(static_cast<int>(size.width));
    const float height = static_cast<float>(static_cast<int>(size.height));
    switch (attachment->kind()) {
        case brisk::AttachmentKind::Region: {
            auto& picture = static_cast<brisk::RegionPicture&>(*attachment);
            picture.setUVs(0, 0, 1, 1, false);
            picture.regionOffsetX = picture.regionOffsetY = 0;
            picture.regionWidth = picture.regionOriginalWidth = width;
            picture.regionHeight = picture.regionOriginalHeight = height;
            picture.setTexture(texture);
            // Called last so that it works from the sizes and offsets set above.
            picture.updateOffsets();
            break;
        }
        case brisk::AttachmentKind::Mesh:
        case brisk::AttachmentKind::LinkedMesh: {
            auto& mesh = static_cast<brisk::MeshPicture&>(*attachment);
            mesh.regionU = mesh.regionV = 0;
            mesh.regionU2 = mesh.regionV2 = 1;
            mesh.regionRotate = false;
            mesh.regionOffsetX = mesh.regionOffsetY = 0;
            mesh.regionWidth = mesh.regionOriginalWidth = width;
            mesh.regionHeight = mesh.regionOriginalHeight = height;
            mesh.setTexture(texture);
            mesh.updateUVs();
            break;
        }
        case brisk::AttachmentKind::Other:
            break;
    }
}

// A null texture leaves every match as it was, because the overload for one attachment returns at
// once.
void SpineResource::replaceTexture(const std::string& name, brisk::Texture* texture) {
    forEachEntry(name, [&](brisk::SkeletonAttachment* attachment) { replaceTexture(attachment, texture); });
}

void SpineResource::replaceTexture(const std::string& name, const std::string& imagePath) {
    replaceTexture(name, brisk::TextureStore::shared().addImage(imagePath));
}
