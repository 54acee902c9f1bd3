#pragma once

#include <cstdint>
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
// then uploaded here on the GL thread as jobs of the GL work queue (GLWorkAhead: from its lead frame on,
// in the order asked, each costing its pixels), each waiting for its decode when the workers are behind.
// The uploads thus land in the same frames in every run that steps the same frames. `addImage` of a
// picture still on its way waits for it and uploads it at once.
class TextureStore {
public:
    static TextureStore& shared();

    // The texture of a file, loaded on first request; null (and a log line) when it cannot be loaded.
    Texture* addImage(const std::string& nameOrPath);
    // Starts making the texture of a file ahead of its use; a file already loaded or asked for gives its
    // request. The request's holder keeps the texture from `removeUnusedTextures` until it lets go.
    Retained<TextureRequest> requestImage(const std::string& nameOrPath);
    // Requests asked for and not uploaded yet.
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
    TextureStore() = default;
    std::string keyFor(const std::string& nameOrPath) const;
    // A request whose upload job waits in the GL work queue. The job names it by path and ticket, so
    // that it holds nothing: a request uploaded at its first use, or dropped, leaves the job nothing
    // to do and nothing held.
    struct Waiting {
        Retained<TextureRequest> request;
        std::uint64_t ticket = 0;
    };
    using WaitingMap = std::map<std::string, Waiting>;

    // The upload job's two halves: the pixels the upload costs (waiting for the decode), and the upload;
    // 0 and nothing for a request no longer waiting.
    std::int64_t uploadCost(const std::string& key, std::uint64_t ticket);
    void uploadInTurn(const std::string& key, std::uint64_t ticket);
    WaitingMap::iterator findWaiting(const std::string& key, std::uint64_t ticket);
    // Uploads a waiting request (waiting for its decode), files its texture and takes it off the list.
    Texture* finish(WaitingMap::iterator waiting);

    std::map<std::string, Retained<Texture>> textures_;
    WaitingMap waiting_;
    std::uint64_t ticketsGiven_ = 0;
};

}  // namespace brisk
