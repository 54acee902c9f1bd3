#include "Animate/FrameResource.h"

#include <new>
#include <utility>

#include "Animate/FrameDescription.h"
#include "core/GameIOTools.h"
#include "engine/base/Random.h"
#include "engine/render/FrameCatalog.h"

// Made once and never destroyed: the cache holds a reference to each entry, and destroying the map at
// exit would drop the last pointers to entries it never released.
std::map<std::string, FrameResource*>& FrameResource::_cached_animation = *new std::map<std::string, FrameResource*>();

FrameResource::FrameResource(const std::vector<brisk::ImageFrame*>& frames, float delay)
    : _frames(frames), _frameCount(static_cast<int>(frames.size())), _delay(delay) {
    for (brisk::ImageFrame* frame : _frames) frame->retain();
}

FrameResource::~FrameResource() {
    for (brisk::ImageFrame* frame : _frames) frame->release();
}

brisk::ImageFrame* FrameResource::frameAt(int index) const {
    if (index < 0 || index >= _frameCount) return nullptr;
    return _frames[static_cast<std::size_t>(index)];
}

brisk::ImageFrame* FrameResource::randomFrame() const {
    if (_frameCount == 0) return nullptr;
    return frameAt(brisk::Random::integer(0, _frameCount - 1));
}

FrameDescription FrameResource::readDescription(const std::string& name) {
    std::string text;
    GameIOTools::getInstance()->readJsonBuffer(text, std::string(kFolder) + name);
    FrameDescription description;
    // A bad document is simply empty: the resource then has no atlases and no frames.
    static_cast<void>(FrameDescription::parse(text, description));
    return description;
}

namespace {

// Descriptions parsed when their pictures were asked for, kept for the resource's first request.
std::map<std::string, FrameDescription>& descriptionsAhead() {
    static std::map<std::string, FrameDescription> descriptions;
    return descriptions;
}

}  // namespace

void FrameResource::requestPictures(const std::string& name, std::vector<brisk::Retained<brisk::TextureRequest>>& requests) {
    if (name.empty() || _cached_animation.count(name) != 0) return;
    auto ahead = descriptionsAhead().find(name);
    if (ahead == descriptionsAhead().end()) ahead = descriptionsAhead().emplace(name, readDescription(name)).first;
    for (const std::string& atlas : ahead->second.atlases) {
        if (brisk::Retained<brisk::TextureRequest> request = GameIOTools::getInstance()->requestFrameRes(std::string(kFolder) + atlas))
            requests.push_back(std::move(request));
    }
}

FrameResource* FrameResource::getAnimationByName(const std::string& name) {
    if (name.empty()) return nullptr;
    auto cached = _cached_animation.find(name);
    if (cached != _cached_animation.end()) return cached->second;

    FrameDescription description;
    const auto ahead = descriptionsAhead().find(name);
    if (ahead != descriptionsAhead().end()) {
        description = std::move(ahead->second);
        descriptionsAhead().erase(ahead);
    } else {
        description = readDescription(name);
    }
    for (const std::string& atlas : description.atlases) {
        GameIOTools::getInstance()->loadFrameRes(std::string(kFolder) + atlas);
    }
    std::vector<brisk::ImageFrame*> frames;
    for (const std::string& frameName : description.frames) {
        brisk::ImageFrame* frame = brisk::FrameCatalog::shared().frame(frameName);
        if (frame != nullptr) frames.push_back(frame);
    }
    FrameResource* resource = new (std::nothrow) FrameResource(frames, description.delay);
    if (resource == nullptr) return nullptr;
    // The first reference is the cache's.
    _cached_animation.emplace(name, resource);
    return resource;
}

void FrameResource::clearCachedAnimation() {
    // A resource's destruction never touches the cache, so releasing while walking is safe.
    for (auto& entry : _cached_animation) entry.second->release();
    _cached_animation.clear();
    descriptionsAhead().clear();
}
