/*
 * Carries one picture from a file decode on a worker thread to a texture upload on the calling
 * thread. The two sides share only a locked slot, which the upload takes away; without a slot, the
 * queries answer from the texture.
 */
#include "engine/render/TextureRequest.h"

#include "engine/base/Log.h"
#include "engine/base/WorkerQueue.h"

namespace brisk {

TextureRequest* TextureRequest::makeFinished(const std::string& path, Texture* texture) {
    auto* request = new TextureRequest();
    request->path_ = path;
    request->finished_ = true;
    // With no decode slot, wait returns at once and decoded is true.
    request->texture_.reset(texture);
    return request;
}

TextureRequest* TextureRequest::makeDecoding(const std::string& path) {
    auto* request = new TextureRequest();
    request->path_ = path;
    // The format pictures with alpha go up in is the one in force when they are asked for.
    request->uploadFormat_ = Texture::defaultPixelFormat();
    request->decode_ = std::make_shared<Decode>();
    // The job holds the slot, not the request, so the request can be destroyed while the worker is
    // still decoding.
    std::shared_ptr<Decode> decode = request->decode_;
    WorkerQueue::shared().post([decode, path] {
        Image image;
        // Decoded outside the lock, so that decoded() never waits for the file.
        const bool ok = image.loadFile(path);
        std::lock_guard<std::mutex> lock(decode->mutex);
        decode->ok = ok;
        decode->image = std::move(image);
        decode->decoded = true;
        decode->done.notify_all();
    });
    return request;
}

bool TextureRequest::decoded() const {
    if (!decode_) return true;
    std::lock_guard<std::mutex> lock(decode_->mutex);
    return decode_->decoded;
}

void TextureRequest::wait() const {
    if (!decode_) return;
    std::unique_lock<std::mutex> lock(decode_->mutex);
    // The predicate covers a decode that ended before the wait began, and spurious wake-ups.
    decode_->done.wait(lock, [this] { return decode_->decoded; });
}

std::int64_t TextureRequest::decodedPixels() const {
    if (!decode_) return texture_ ? static_cast<std::int64_t>(texture_->pixelsWide()) * texture_->pixelsHigh() : 0;
    std::lock_guard<std::mutex> lock(decode_->mutex);
    return decode_->ok ? static_cast<std::int64_t>(decode_->image.width()) * decode_->image.height() : 0;
}

bool TextureRequest::upload() {
    if (finished_) return texture_.get() != nullptr;
    wait();
    finished_ = true;
    // The worker is done with the slot: the pixels are read here without the lock.
    std::shared_ptr<Decode> decode = std::move(decode_);
    if (!decode->ok) {
        BRISK_LOG_ERROR("texture store: %s could not be decoded ahead; no texture", path_.c_str());
        return false;
    }
    const PixelFormat saved = Texture::defaultPixelFormat();
    // createFromImage reads the global default, so the request's format is swapped in for this one
    // call and the caller's put back.
    Texture::setDefaultPixelFormat(uploadFormat_);
    Texture* texture = Texture::createFromImage(decode->image, path_);
    Texture::setDefaultPixelFormat(saved);
    texture_.reset(texture);
    return texture != nullptr;
}

}  // namespace brisk
