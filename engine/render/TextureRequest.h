#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/Counted.h"
#include "engine/render/Image.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/Texture.h"

namespace brisk {

// A picture made into a texture ahead of its use (`TextureStore::requestImage`): its file is read and
// decoded on a worker thread into an Image, then uploaded on the GL thread by the store, either in its
// turn in the GL work queue (GLWorkAhead) or as soon as the picture is asked for. GL thread only, except
// the decode it waits on.
class TextureRequest : public Counted {
public:
    // The full path (the store's key).
    const std::string& path() const { return path_; }
    // True once the worker is done with the file (its pixels, or the failure).
    bool decoded() const;
    // Blocks until decoded.
    void wait() const;
    // Width times height of the decoded picture (0 before, or when it failed).
    std::int64_t decodedPixels() const;
    // True once uploaded (or given up: a file that could not be read or decoded).
    bool finished() const { return finished_; }
    // The texture once uploaded; null before, and for a file that could not be read or decoded.
    Texture* texture() const { return texture_.get(); }

private:
    friend class TextureStore;

    // What the worker fills; shared with its job, which may outlive the request.
    struct Decode {
        std::mutex mutex;
        std::condition_variable done;
        bool decoded = false;
        bool ok = false;
        Image image;
    };

    TextureRequest() = default;
    static TextureRequest* makeFinished(const std::string& path, Texture* texture);
    static TextureRequest* makeDecoding(const std::string& path);
    // Waits for the decode and uploads it under the upload format of the request; true when a texture came.
    bool upload();

    std::string path_;
    PixelFormat uploadFormat_ = PixelFormat::RGBA8888;
    std::shared_ptr<Decode> decode_;
    bool finished_ = false;
    Retained<Texture> texture_;
};

}  // namespace brisk
