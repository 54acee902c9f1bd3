#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Size.h"
#include "engine/render/ContextObject.h"
#include "engine/render/GL.h"
#include "engine/render/PixelFormat.h"

namespace brisk {

class Image;

// A 2D texture on the GPU. Its size is kept in pixels and in points (pixels divided by the content
// scale). Images with alpha are premultiplied on load, and sprites pick their blend from
// `premultipliedAlpha()`, so both kinds draw the same.
//
// A texture follows the GL context (ContextObject): in a new one it is uploaded again, from its file
// when it has a source path, else from the pixels it keeps of its data (region updates included; glyph
// atlases). A texture made without data (a render target's) comes back with undefined texels, for its
// owner to draw again, unless its owner handed it the pixels it drew (keepPixels). Sampling and edge
// settings are kept too.
class Texture : public Counted, public ContextObject {
public:
    // Uploads an image. Images with alpha are converted to the default pixel format (RGBA8888 unless set
    // otherwise); opaque images stay RGB888 unless the default has fewer bits (RGB565, RGBA4444) or is
    // explicitly RGB888.
    static Texture* createFromImage(const Image& image);
    // The same, for a picture of a file: the texture keeps the path (and no copy of its pixels).
    static Texture* createFromImage(const Image& image, const std::string& sourcePath);
    static Texture* createFromFile(const std::string& nameOrPath);
    // Tightly packed pixels in `format`, rows from the top (null data leaves the texels undefined).
    static Texture* createFromData(const void* data, PixelFormat format, int width, int height, bool premultiplied);

    bool initWithImage(const Image& image);
    bool initWithData(const void* data, PixelFormat format, int width, int height, bool premultiplied);
    ~Texture() override;

    GLuint id() const { return id_; }
    PixelFormat pixelFormat() const { return format_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSizeInPixels() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    Size contentSize() const;
    bool premultipliedAlpha() const { return premultiplied_; }
    bool hasAlpha() const { return pixelFormatHasAlpha(format_); }

    // Replaces a region (rows from the top of the region) with pixels in the texture's own format.
    void updateRegion(int x, int y, int width, int height, const void* data);
    // Nearest-neighbour sampling for pixel art and exact tests; linear otherwise (the default).
    void setSmooth(bool smooth);
    // Repeat instead of clamping at the edges (normal maps that scroll).
    void setRepeat(bool repeat);

    // Pixels read back from the GPU by the texture's owner (a render target keeping what it drew), in the
    // texture's own format and row order (as glTexImage2D takes them): a new GL context uploads them.
    // Empty drops the copy. Not for a texture with a source path, which is loaded from its file again.
    void keepPixels(std::vector<std::uint8_t> pixels);
    // Hands the kept copy (its storage) back to the owner, which keeps no copy meanwhile.
    std::vector<std::uint8_t> takeKeptPixels();
    bool keepsPixels() const { return !kept_.empty(); }

    // Where the texture came from (a full path), or empty. A texture with a source path is loaded from
    // it again in a new GL context and keeps no copy of its pixels.
    const std::string& sourcePath() const { return sourcePath_; }
    void setSourcePath(std::string path);

    // The format images with alpha are converted to on load; set and restored around loads by callers.
    static void setDefaultPixelFormat(PixelFormat format);
    static PixelFormat defaultPixelFormat();
    // Pixels per point for every texture (1 unless the runner scales the canvas).
    static void setContentScale(float pixelsPerPoint);
    static float contentScale();

    Texture() = default;

private:
    void forgetContext() override { id_ = 0; }
    bool remakeInContext() override;
    // A new GL texture of the current format and size holding `data` (null: undefined texels).
    bool upload(const void* data);
    void applySampling() const;

    GLuint id_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    bool smooth_ = true;
    bool repeat_ = false;
    std::string sourcePath_;
    // The uploaded pixels of a texture made from data, for a new context.
    std::vector<std::uint8_t> kept_;
};

}  // namespace brisk
