#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace brisk::testing {

// Packs 8-bit channels the way Image::rgbaAt reports them.
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
           (static_cast<std::uint32_t>(b) << 8) | a;
}

inline std::string hex(std::uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", c);
    return text;
}

// A fixture with the offscreen GL context current and a renderer over a small frame of one point per
// pixel, origin at the bottom-left. `drawFrame` queues through the callback and reads the frame back
// (rows from the top, so scene y = kFrame - 1 - image row).
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kFrame = 64;

    void SetUp() override {
        view_ = OffscreenRenderView::sharedForTests();
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(renderer_.init());
        renderer_.setClearColor({0, 0, 0, 1});
    }

    static Mat4 projection() { return Mat4::orthographic(0, kFrame, 0, kFrame, -1024, 1024); }

    Image drawFrame(const std::function<void(Renderer&)>& queue, const Mat4& frameProjection = projection()) {
        Image frame;
        target_.reset(RenderTarget::create(kFrame, kFrame));
        renderer_.beginFrame(frameProjection, kFrame, kFrame, target_->framebuffer());
        queue(renderer_);
        renderer_.endFrame();
        EXPECT_TRUE(target_->readPixels(frame));
        return frame;
    }

    // Draws through a renderer of its own (made in the context of `view`, a `kFrame` square view of
    // another context than the fixture's) into the view's default framebuffer and reads it back.
    static Image drawOnView(RenderView& view, const std::function<void(Renderer&)>& queue) {
        Image frame;
        EXPECT_TRUE(view.makeCurrent());
        Renderer renderer;
        EXPECT_TRUE(renderer.init());
        renderer.setClearColor({0, 0, 0, 1});
        renderer.beginFrame(projection(), kFrame, kFrame, 0);
        queue(renderer);
        renderer.endFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(readFramebuffer(0, kFrame, kFrame, frame));
        return frame;
    }

    // The colour at scene point (x, y) of a frame image.
    static std::uint32_t at(const Image& frame, int x, int y) { return frame.rgbaAt(x, frame.height() - 1 - y); }

    // A texture of one colour per pixel, rows from the top, nearest sampling.
    static Texture* makeTexture(int w, int h, const std::vector<std::uint32_t>& colors) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t c : colors) {
            bytes.push_back(static_cast<std::uint8_t>(c >> 24));
            bytes.push_back(static_cast<std::uint8_t>(c >> 16));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
        Texture* t = Texture::createFromData(bytes.data(), PixelFormat::RGBA8888, w, h, true);
        if (t != nullptr) t->setSmooth(false);
        return t;
    }

    // A quad covering scene rectangle (x, y, w, h) with the whole texture and a colour.
    static Quad quad(float x, float y, float w, float h, Rgba8 color = Rgba8::white()) {
        Quad q;
        q.topLeft = {{x, y + h, 0}, color, {0, 0}};
        q.bottomLeft = {{x, y, 0}, color, {0, 1}};
        q.topRight = {{x + w, y + h, 0}, color, {1, 0}};
        q.bottomRight = {{x + w, y, 0}, color, {1, 1}};
        return q;
    }

    OffscreenRenderView* view_ = nullptr;
    Renderer renderer_;
    Retained<RenderTarget> target_;
};

}  // namespace brisk::testing
