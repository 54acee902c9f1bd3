/*
 * Turns images or raw pixels into GL textures, and rebuilds them when the GL context is replaced.
 * The image factories go through initWithImage, which picks a format and converts if needed, then
 * join the raw-data path at initWithData and end in upload, which makes the GL object. For a new
 * context a texture needs a source path or a kept copy of its pixels; with neither it returns with
 * undefined texels. The path must therefore be set before the upload if no copy is wanted. The
 * default format and content scale are shared by all textures.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace brisk {

namespace {

// Both are read at the moment of use and without a lock. A new default format affects later image
// uploads only, while a new scale also changes the point size of textures that already exist.
PixelFormat defaultFormat = PixelFormat::RGBA8888;
float pixelsPerPoint = 1.0f;
constexpr int kMaxTextureSide = 8192;

// `layout` serves upload as both the internal and the external format, which OpenGL ES 2 requires
// to be equal.
void glFormat(PixelFormat format, GLenum& layout, GLenum& type) {
    switch (format) {
        case PixelFormat::RGBA8888: layout = GL_RGBA, type = GL_UNSIGNED_BYTE; break;
        case PixelFormat::RGB888: layout = GL_RGB, type = GL_UNSIGNED_BYTE; break;
        case PixelFormat::RGB565: layout = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5; break;
        case PixelFormat::RGBA4444: layout = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case PixelFormat::RGB5A1: layout = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1; break;
        case PixelFormat::A8: layout = GL_ALPHA, type = GL_UNSIGNED_BYTE; break;
        case PixelFormat::I8: layout = GL_LUMINANCE, type = GL_UNSIGNED_BYTE; break;
        case PixelFormat::AI88: layout = GL_LUMINANCE_ALPHA, type = GL_UNSIGNED_BYTE; break;
    }
}

// The format an image is uploaded in under the current default.
PixelFormat uploadFormat(const Image& image) {
    PixelFormat source = image.format();
    // Only the two 8-bit-per-channel formats follow the default. An RGBA8888 image takes it
    // whatever it is, even one without alpha; an RGB888 image takes it only if it is one of the
    // three 16-bit formats below, so with an A8 default it stays RGB888.
    if (source != PixelFormat::RGBA8888 && source != PixelFormat::RGB888) return source;  // PVR layouts stay
    if (source == PixelFormat::RGBA8888) return defaultFormat;
    switch (defaultFormat) {
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            return defaultFormat;
        default:
            return PixelFormat::RGB888;
    }
}

}  // namespace

void Texture::setDefaultPixelFormat(PixelFormat format) { defaultFormat = format; }
PixelFormat Texture::defaultPixelFormat() { return defaultFormat; }
// contentSize divides by this value, so zero and negative scales fall back to 1.
void Texture::setContentScale(float scale) { pixelsPerPoint = scale > 0.0f ? scale : 1.0f; }
float Texture::contentScale() { return pixelsPerPoint; }

Texture* Texture::createFromImage(const Image& image) { return createFromImage(image, std::string()); }

Texture* Texture::createFromImage(const Image& image, const std::string& sourcePath) {
    Texture* texture = new (std::nothrow) Texture();
    if (texture == nullptr) return nullptr;
    texture->sourcePath_ = sourcePath;  // before the upload, so no copy of the pixels is kept
    if (!texture->initWithImage(image)) {
        // Drops the creation reference, which destroys the half-made texture; its id is still 0
        // then, so no GL name is deleted.
        texture->release();
        return nullptr;
    }
    // The caller gets a pointer it does not own and must retain the texture to keep it.
    texture->autorelease();
    return texture;
}

Texture* Texture::createFromFile(const std::string& nameOrPath) {
    Image image;
    if (!image.loadFile(nameOrPath)) return nullptr;
    return createFromImage(image, nameOrPath);
}

Texture* Texture::createFromData(const void* data, PixelFormat format, int width, int height, bool premultiplied) {
    Texture* texture = new (std::nothrow) Texture();
    if (texture == nullptr) return nullptr;
    if (!texture->initWithData(data, format, width, height, premultiplied)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture::initWithImage(const Image& image) {
    if (image.empty()) {
        BRISK_LOG_ERROR("texture: empty image");
        return false;
    }
    PixelFormat target = uploadFormat(image);
    if (target == image.format()) {
        return initWithData(image.pixels().data(), target, image.width(), image.height(), image.premultiplied());
    }
    std::vector<std::uint8_t> converted;
    if (!convertPixels(image.pixels().data(), image.format(), static_cast<std::size_t>(image.width()) * image.height(),
                       target, converted)) {
        BRISK_LOG_ERROR("texture: cannot convert %s to %s", pixelFormatName(image.format()), pixelFormatName(target));
        return false;
    }
    // The premultiplied flag survives only if the target still has alpha: a premultiplied RGBA8888
    // image uploaded as RGB565 is marked as not premultiplied.
    return initWithData(converted.data(), target, image.width(), image.height(),
                        image.premultiplied() && pixelFormatHasAlpha(target));
}

bool Texture::initWithData(const void* data, PixelFormat format, int width, int height, bool premultiplied) {
    // Checked before any state changes or GL call. A side of 8192 passes, 8193 does not.
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        BRISK_LOG_ERROR("texture: bad size %dx%d", width, height);
        return false;
    }
    format_ = format;
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    if (!upload(data)) {
        // A width of 0 marks a texture that was never made; remakeInContext skips such a texture.
        width_ = height_ = 0;
        return false;
    }
    kept_.clear();
    // The copy is what a new context is filled from, so it is made only when there is data and no
    // file to reload. A 256x256 RGBA4444 texture keeps 256 * 256 * 2 = 131072 bytes.
    if (data != nullptr && sourcePath_.empty()) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        kept_.assign(bytes, bytes + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel(format));
    }
    return true;
}

bool Texture::upload(const void* data) {
    GLenum layout = GL_RGBA, type = GL_UNSIGNED_BYTE;
    glFormat(format_, layout, type);
    // Overwrites id_ without deleting the old name, so id_ must be 0 here, as forgetContext leaves
    // it.
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    // Rows are tightly packed. Under GL's default alignment of 4, a row of three RGB888 pixels (9
    // bytes) would be read as 12 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sampling belongs to the GL texture object, so each new one needs it set again from the
    // stored flags. GL's default minifying filter also expects mipmaps, which are not made here.
    applySampling();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width_, height_, 0, layout, type, data);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        BRISK_LOG_ERROR("texture: upload of %dx%d %s failed (GL error 0x%x)", width_, height_, pixelFormatName(format_),
                        error);
        glDeleteTextures(1, &id_);
        id_ = 0;
        return false;
    }
    return true;
}

void Texture::applySampling() const {
    const GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void Texture::setSourcePath(std::string path) {
    sourcePath_ = std::move(path);
    // Swapping with a temporary frees the storage, which clear() would hold on to. An empty path
    // leaves the copy alone.
    if (!sourcePath_.empty()) std::vector<std::uint8_t>().swap(kept_);
}

void Texture::keepPixels(std::vector<std::uint8_t> pixels) {
    const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * bytesPerPixel(format_);
    // The size must match exactly because a later upload reads width * height * bytes per pixel
    // from this buffer. On a mismatch the call changes nothing and the earlier copy stays.
    if (!BRISK_ASSERT(pixels.empty() || (pixels.size() == size && sourcePath_.empty()),
                      "texture: kept pixels must fill a texture without a source file")) {
        return;
    }
    kept_ = std::move(pixels);
}

std::vector<std::uint8_t> Texture::takeKeptPixels() {
    std::vector<std::uint8_t> taken;
    // The swap leaves kept_ empty without copying, so the owner can refill the same storage and
    // give it back through keepPixels.
    taken.swap(kept_);
    return taken;
}

bool Texture::remakeInContext() {
    if (width_ == 0) return true;  // never made
    if (sourcePath_.empty()) return upload(kept_.empty() ? nullptr : kept_.data());
    Image image;
    // The file may have changed since the first load. Its size must still match, since width_ and
    // height_ are already in use by others; a different format is converted to the one the texture
    // had.
    if (!image.loadFile(sourcePath_) || image.width() != width_ || image.height() != height_ ||
        (image.format() != format_ && !image.convertTo(format_))) {
        BRISK_LOG_ERROR("texture: %s cannot be loaded again for a new GL context", sourcePath_.c_str());
        // Still makes a GL texture of the right size, so the id is usable though its texels are
        // undefined. The result tells whether GL accepted the upload, not whether the picture came
        // back.
        return upload(nullptr);
    }
    return upload(image.pixels().data());
}

Texture::~Texture() {
    if (id_ != 0) glDeleteTextures(1, &id_);
}

Size Texture::contentSize() const {
    // 200 pixels at a scale of 2 give 100 points.
    return {static_cast<float>(width_) / pixelsPerPoint, static_cast<float>(height_) / pixelsPerPoint};
}

void Texture::updateRegion(int x, int y, int width, int height, const void* data) {
    GLenum layout = GL_RGBA, type = GL_UNSIGNED_BYTE;
    glFormat(format_, layout, type);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, layout, type, data);
    // GL rejects a region that reaches outside the texture, so leaving the copy untouched keeps
    // both in step. The test also keeps the writes below inside kept_.
    if (kept_.empty() || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ || y + height > height_) return;
    const std::size_t pixel = bytesPerPixel(format_);
    const std::size_t row = static_cast<std::size_t>(width) * pixel;
    const auto* from = static_cast<const std::uint8_t*>(data);
    for (int r = 0; r < height; ++r) {
        // The source rows are packed to the region's width, the destination rows to the texture's.
        // With 2-byte pixels, a texture 64 wide and a region 10 wide at (4, 2), row 1 takes source
        // bytes 20 to 39 and writes them from ((2 + 1) * 64 + 4) * 2 = 392.
        std::copy(from + static_cast<std::size_t>(r) * row, from + static_cast<std::size_t>(r + 1) * row,
                  kept_.begin() + static_cast<std::ptrdiff_t>(((static_cast<std::size_t>(y + r) * width_) + x) * pixel));
    }
}

void Texture::setSmooth(bool smooth) {
    // Stored as well as applied, so that a remake in a new context picks it up. The call leaves
    // this texture bound.
    smooth_ = smooth;
    glBindTexture(GL_TEXTURE_2D, id_);
    applySampling();
}

void Texture::setRepeat(bool repeat) {
    repeat_ = repeat;
    glBindTexture(GL_TEXTURE_2D, id_);
    applySampling();
}

}  // namespace brisk
