#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace brisk {

namespace {

PixelFormat defaultFormat = PixelFormat::RGBA8888;
float pixelsPerPoint = 1.0f;
constexpr int kMaxTextureSide = 8192;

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
void Texture::setContentScale(float scale) { pixelsPerPoint = scale > 0.0f ? scale : 1.0f; }
float Texture::contentScale() { return pixelsPerPoint; }

Texture* Texture::createFromImage(const Image& image) {
    Texture* texture = new (std::nothrow) Texture();
    if (texture == nullptr) return nullptr;
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createFromFile(const std::string& nameOrPath) {
    Image image;
    if (!image.loadFile(nameOrPath)) return nullptr;
    Texture* texture = createFromImage(image);
    if (texture != nullptr) texture->setSourcePath(nameOrPath);
    return texture;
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
    return initWithData(converted.data(), target, image.width(), image.height(),
                        image.premultiplied() && pixelFormatHasAlpha(target));
}

bool Texture::initWithData(const void* data, PixelFormat format, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        BRISK_LOG_ERROR("texture: bad size %dx%d", width, height);
        return false;
    }
    GLenum layout = GL_RGBA, type = GL_UNSIGNED_BYTE;
    glFormat(format, layout, type);
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width, height, 0, layout, type, data);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        BRISK_LOG_ERROR("texture: upload of %dx%d %s failed (GL error 0x%x)", width, height, pixelFormatName(format), error);
        glDeleteTextures(1, &id_);
        id_ = 0;
        return false;
    }
    format_ = format;
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    return true;
}

Texture::~Texture() {
    if (id_ != 0) glDeleteTextures(1, &id_);
}

Size Texture::contentSize() const {
    return {static_cast<float>(width_) / pixelsPerPoint, static_cast<float>(height_) / pixelsPerPoint};
}

void Texture::updateRegion(int x, int y, int width, int height, const void* data) {
    GLenum layout = GL_RGBA, type = GL_UNSIGNED_BYTE;
    glFormat(format_, layout, type);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, layout, type, data);
}

void Texture::setSmooth(bool smooth) {
    glBindTexture(GL_TEXTURE_2D, id_);
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void Texture::setRepeat(bool repeat) {
    glBindTexture(GL_TEXTURE_2D, id_);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace brisk
