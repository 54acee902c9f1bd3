#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "engine/base/Counted.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRequest.h"

namespace brisk {

// The textures loaded from files, keyed by full path, so a picture is loaded once however many nodes use
// it. The store holds one reference to each; "unused" means nobody else does.
//
// Pictures needed a little later are asked for ahead (`requestImage`): decoded on the worker threads,
// then uploaded here on the GL thread in the order asked, from kUploadLeadFrames frames after the
// request on, about kUploadPixelsPerFrame a frame (at least one picture), each waiting for its decode
// when the workers are behind. The uploads thus land in the same frames in every run that steps the
// same frames. `addImage` of a picture still on its way waits for it and uploads it at once.
class TextureStore {
public:
    static constexpr int kUploadLeadFrames = 8;
    static constexpr std::int64_t kUploadPixelsPerFrame = 1 << 20;

    static TextureStore& shared();

    // The texture of a file, loaded on first request; null (and a log line) when it cannot be loaded.
    Texture* addImage(const std::string& nameOrPath);
    // Starts making the texture of a file ahead of its use; a file already loaded or asked for gives its
    // request. The request's holder keeps the texture from `removeUnusedTextures` until it lets go.
    Retained<TextureRequest> requestImage(const std::string& nameOrPath);
    // One frame's uploads of the requests (the store posts it to the frame queue while requests wait).
    void uploadStep();
    std::size_t requestsWaiting() const { return waiting_.size(); }

    // Files an already made texture under a key of the caller's choice (pictures made in memory).
    void addTexture(const std::string& key, Texture* texture);
    Texture* textureForKey(const std::string& nameOrPath) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& nameOrPath);
    // Drops every texture only the store still holds; returns how many went.
    std::size_t removeUnusedTextures();
    // Drops the textures and the requests still waiting.
    void removeAll();
    std::size_t size() const { return textures_.size(); }

private:
    // A request in the upload queue, due from step `dueStep` on.
    struct Waiting {
        Retained<TextureRequest> request;
        std::int64_t dueStep = 0;
    };

    TextureStore() = default;
    std::string keyFor(const std::string& nameOrPath) const;
    // Uploads a waiting request (waiting for its decode), files its texture and takes it off the queue.
    Texture* finish(std::deque<Waiting>::iterator waiting);
    void postUploadStep();

    std::map<std::string, Retained<Texture>> textures_;
    std::deque<Waiting> waiting_;
    std::int64_t steps_ = 0;
    bool stepPosted_ = false;
};

}  // namespace brisk
