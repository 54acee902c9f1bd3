#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/TextureRequest.h"

// A frame animation's description, parsed once per name and shared: its frames in play order and the
// seconds each is shown. Descriptions live in the package under "Animation/Frame/<name>" (".xson"
// encoded, else ".json"), their atlases beside them.
struct FrameDescription;

class FrameResource : public brisk::Counted {
public:
    static constexpr const char* kFolder = "Animation/Frame/";

    // The resource of that name, built and cached on the first request (also when its description is
    // missing: it then has no frames). Null for an empty name. The cache owns it; callers that keep it
    // beyond the frame retain it.
    static FrameResource* getAnimationByName(const std::string& name);
    // Asks ahead for the pictures of the atlases the named animation's description lists (nothing for a
    // name already cached), adding the requests to `requests`. The description, parsed here, is kept
    // for the name's first getAnimationByName.
    static void requestPictures(const std::string& name, std::vector<brisk::Retained<brisk::TextureRequest>>& requests);
    // Releases every cached resource (and forgets the descriptions kept from requestPictures).
    static void clearCachedAnimation();
    // Number of cached names (tests).
    static std::size_t cachedCount() { return _cached_animation.size(); }

    FrameResource() = default;
    FrameResource(const std::vector<brisk::ImageFrame*>& frames, float delay);
    ~FrameResource() override;

    // A frame drawn uniformly with the shared random engine; null without frames.
    brisk::ImageFrame* randomFrame() const;

    const std::vector<brisk::ImageFrame*>& frames() const { return _frames; }
    brisk::ImageFrame* frameAt(int index) const;
    int getFrameCount() const { return _frameCount; }
    float getDelay() const { return _delay; }

    static std::map<std::string, FrameResource*>& _cached_animation;

private:
    // The description of the named animation; empty when it is missing or bad.
    static FrameDescription readDescription(const std::string& name);

    std::vector<brisk::ImageFrame*> _frames;  // one reference each
    int _frameCount = 0;
    float _delay = 0.0f;
};
