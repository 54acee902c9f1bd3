/*
 * Keeps one texture per resolved path and lets pictures be decoded before they are needed. A
 * request waits in waiting_ until its queued job or an addImage call finishes it, whichever comes
 * first; finish then moves the result to textures_. Jobs refer to requests by key and ticket, so
 * one that comes too late finds nothing and does no work.
 */
#include "engine/render/TextureStore.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/GLWorkAhead.h"

namespace brisk {

TextureStore& TextureStore::shared() {
    static TextureStore store;
    return store;
}

std::string TextureStore::keyFor(const std::string& nameOrPath) const {
    std::string full = Files::shared().fullPathFor(nameOrPath);
    // A name that does not resolve becomes its own key.
    return full.empty() ? nameOrPath : full;
}

Texture* TextureStore::addImage(const std::string& nameOrPath) {
    std::string key = keyFor(nameOrPath);
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();
    auto waiting = waiting_.find(key);
    // Does not wait for the queue's turn: blocks until the decode is done, then uploads at once.
    if (waiting != waiting_.end()) return finish(waiting);
    Texture* texture = Texture::createFromFile(key);
    if (texture == nullptr) return nullptr;
    texture->setSourcePath(key);
    textures_[key].reset(texture);
    return texture;
}

Retained<TextureRequest> TextureStore::requestImage(const std::string& nameOrPath) {
    const std::string key = keyFor(nameOrPath);
    auto found = textures_.find(key);
    if (found != textures_.end()) {
        Retained<TextureRequest> finished;
        finished.reset(TextureRequest::makeFinished(key, found->second.get()));
        finished->release();  // the Retained holds the one reference
        return finished;
    }
    auto waiting = waiting_.find(key);
    // Repeated requests for a waiting picture share one decode and one job.
    if (waiting != waiting_.end()) return waiting->second.request;
    Waiting& entry = waiting_[key];
    entry.request.reset(TextureRequest::makeDecoding(key));
    entry.request->release();
    // Tells apart requests for the same key. If ticket 1 is finished early by addImage, its
    // texture removed and the picture requested again as ticket 2, the first job finds 2 where it
    // expects 1 and leaves the new request alone.
    entry.ticket = ++ticketsGiven_;
    GLWorkAhead::Job upload;
    upload.cost = [key, ticket = entry.ticket] { return TextureStore::shared().uploadCost(key, ticket); };
    upload.run = [key, ticket = entry.ticket] { TextureStore::shared().uploadInTurn(key, ticket); };
    GLWorkAhead::shared().post(std::move(upload));
    return entry.request;
}

TextureStore::WaitingMap::iterator TextureStore::findWaiting(const std::string& key, std::uint64_t ticket) {
    auto waiting = waiting_.find(key);
    return waiting != waiting_.end() && waiting->second.ticket == ticket ? waiting : waiting_.end();
}

std::int64_t TextureStore::uploadCost(const std::string& key, std::uint64_t ticket) {
    auto waiting = findWaiting(key, ticket);
    if (waiting == waiting_.end()) return 0;
    const TextureRequest& request = *waiting->second.request.get();
    // decodedPixels is 0 until the decode ends, so the true cost is known only after this wait.
    request.wait();
    return request.decodedPixels();
}

void TextureStore::uploadInTurn(const std::string& key, std::uint64_t ticket) {
    auto waiting = findWaiting(key, ticket);
    if (waiting != waiting_.end()) finish(waiting);
}

Texture* TextureStore::finish(WaitingMap::iterator waiting) {
    // Takes the reference out before the erase, which destroys the map entry and could otherwise
    // destroy the request with it.
    const Retained<TextureRequest> request = std::move(waiting->second.request);
    waiting_.erase(waiting);
    // The waiting entry is already gone, so after a failure the next request or addImage starts
    // again from the file.
    if (!request->upload()) return nullptr;
    textures_[request->path()].reset(request->texture());
    return request->texture();
}

void TextureStore::addTexture(const std::string& key, Texture* texture) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("texture store: refusing a null texture for '%s'", key.c_str());
        return;
    }
    // Replaces any texture already under this key. The key is used as given, without resolving it
    // to a path.
    textures_[key].reset(texture);
}

Texture* TextureStore::textureForKey(const std::string& nameOrPath) const {
    auto found = textures_.find(keyFor(nameOrPath));
    // Finds textures that addTexture stored under a plain name which also resolves to a file.
    if (found == textures_.end()) found = textures_.find(nameOrPath);
    return found != textures_.end() ? found->second.get() : nullptr;
}

void TextureStore::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            // Stops at the first match; a texture stored under two keys keeps its other entry.
            return;
        }
    }
}

void TextureStore::removeTextureForKey(const std::string& nameOrPath) {
    if (textures_.erase(keyFor(nameOrPath)) == 0) textures_.erase(nameOrPath);
}

std::size_t TextureStore::removeUnusedTextures() {
    std::size_t removed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the store's own reference. A finished TextureRequest that someone still
        // holds also counts, and keeps its texture here.
        if (it->second->referenceCount() == 1) {
            it = textures_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void TextureStore::removeAll() {
    textures_.clear();
    // Jobs already posted stay in the queue, but find no entry, report a cost of 0 and upload
    // nothing.
    waiting_.clear();
}

}  // namespace brisk
