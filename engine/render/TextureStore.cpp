#include "engine/render/TextureStore.h"

#include <algorithm>

#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace brisk {

TextureStore& TextureStore::shared() {
    static TextureStore store;
    return store;
}

std::string TextureStore::keyFor(const std::string& nameOrPath) const {
    std::string full = Files::shared().fullPathFor(nameOrPath);
    return full.empty() ? nameOrPath : full;
}

Texture* TextureStore::addImage(const std::string& nameOrPath) {
    std::string key = keyFor(nameOrPath);
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();
    auto waiting = std::find_if(waiting_.begin(), waiting_.end(), [&key](const Waiting& w) { return w.request->path() == key; });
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
    for (const Waiting& waiting : waiting_) {
        if (waiting.request->path() == key) return waiting.request;
    }
    Waiting waiting;
    waiting.request.reset(TextureRequest::makeDecoding(key));
    waiting.request->release();
    waiting.dueStep = steps_ + kUploadLeadFrames;
    waiting_.push_back(waiting);
    postUploadStep();
    return waiting.request;
}

Texture* TextureStore::finish(std::deque<Waiting>::iterator waiting) {
    const Retained<TextureRequest> request = waiting->request;
    waiting_.erase(waiting);
    if (!request->upload()) return nullptr;
    textures_[request->path()].reset(request->texture());
    return request->texture();
}

void TextureStore::postUploadStep() {
    if (stepPosted_ || waiting_.empty()) return;
    stepPosted_ = true;
    FrameQueue::shared().post([] { TextureStore::shared().uploadStep(); });
}

void TextureStore::uploadStep() {
    stepPosted_ = false;
    ++steps_;
    std::int64_t pixels = 0;
    bool first = true;
    while (!waiting_.empty() && waiting_.front().dueStep <= steps_) {
        // The size is known only once decoded: a picture that would overrun the budget waits a frame.
        const TextureRequest& next = *waiting_.front().request.get();
        next.wait();
        const std::int64_t size = next.decodedPixels();
        if (!first && pixels + size > kUploadPixelsPerFrame) break;
        finish(waiting_.begin());
        pixels += size;
        first = false;
    }
    postUploadStep();
}

void TextureStore::addTexture(const std::string& key, Texture* texture) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("texture store: refusing a null texture for '%s'", key.c_str());
        return;
    }
    textures_[key].reset(texture);
}

Texture* TextureStore::textureForKey(const std::string& nameOrPath) const {
    auto found = textures_.find(keyFor(nameOrPath));
    if (found == textures_.end()) found = textures_.find(nameOrPath);
    return found != textures_.end() ? found->second.get() : nullptr;
}

void TextureStore::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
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
    waiting_.clear();
}

}  // namespace brisk
