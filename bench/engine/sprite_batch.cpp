// Drawing 2,000 atlas sprites through the scene and the renderer, against one hand-written
// glDrawElements of the same quads, in the same iteration. The "ratio" counter is engine time over
// hand-written time (the target is at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Sprite.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kAtlasSide = 256;
constexpr int kFrameSide = 32;

struct Scene {
    brisk::Retained<brisk::Texture> atlas;
    brisk::Retained<brisk::Node> root;
    std::vector<brisk::Vertex> vertices;  // the same quads in scene space, for the hand-written draw
    std::vector<std::uint16_t> indices;
};

void buildScene(Scene& scene) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kAtlasSide) * kAtlasSide * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    scene.atlas.reset(brisk::Texture::createFromData(pixels.data(), brisk::PixelFormat::RGBA8888, kAtlasSide, kAtlasSide, true));
    scene.root.reset(brisk::Node::create());
    std::vector<brisk::Retained<brisk::ImageFrame>> frames;
    for (int y = 0; y < kAtlasSide; y += kFrameSide) {
        for (int x = 0; x < kAtlasSide; x += kFrameSide) {
            frames.emplace_back(brisk::ImageFrame::create(scene.atlas.get(),
                                                          brisk::Rect(static_cast<float>(x), static_cast<float>(y), kFrameSide, kFrameSide)));
        }
    }
    for (int i = 0; i < kSprites; ++i) {
        brisk::Sprite* sprite = brisk::Sprite::createWithFrame(frames[static_cast<std::size_t>(i) % frames.size()].get());
        sprite->setPosition(static_cast<float>((i * 37) % kWidth), static_cast<float>((i * 91) % kHeight));
        sprite->setRotation(static_cast<float>(i % 360));
        scene.root->addChild(sprite);
    }
    // Visit once without a renderer to settle the transforms, then copy the quads out.
    scene.root->visit(nullptr, brisk::Mat4::identity(), 0);
    for (brisk::Node* child : scene.root->children()) {
        auto* sprite = static_cast<brisk::Sprite*>(child);
        const brisk::Quad& q = sprite->quad();
        const brisk::Vertex* corners = &q.topLeft;
        auto base = static_cast<std::uint16_t>(scene.vertices.size());
        for (int c = 0; c < 4; ++c) {
            brisk::Vertex v = corners[c];
            v.position = sprite->visitTransform().transformPoint(v.position);
            scene.vertices.push_back(v);
        }
        for (int k : {0, 1, 2, 2, 1, 3}) scene.indices.push_back(static_cast<std::uint16_t>(base + k));
    }
}

void BM_AtlasSprites(benchmark::State& state) {
    std::unique_ptr<brisk::OffscreenRenderView> view = brisk::OffscreenRenderView::create(kWidth, kHeight);
    if (view == nullptr) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    brisk::Renderer renderer;
    if (!renderer.init()) {
        state.SkipWithError("renderer does not start");
        return;
    }
    Scene scene;
    buildScene(scene);
    brisk::Mat4 projection = brisk::Mat4::orthographic(0, kWidth, 0, kHeight, -1024, 1024);
    brisk::ShaderState* shader = brisk::ShaderCache::shared().defaultState(brisk::ShaderCache::kTextureColor);
    GLuint vertexBuffer = 0, indexBuffer = 0;
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);

    double engineSeconds = 0.0, plainSeconds = 0.0;
    std::uint32_t drawCalls = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        renderer.beginFrame(projection, kWidth, kHeight, 0);
        scene.root->visit(&renderer, brisk::Mat4::identity(), 0);
        renderer.endFrame();
        glFinish();
        auto middle = std::chrono::steady_clock::now();

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        shader->apply(projection);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene.atlas->id());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.vertices.size() * sizeof(brisk::Vertex)),
                     scene.vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(brisk::ShaderProgram::kAttributePosition);
        glEnableVertexAttribArray(brisk::ShaderProgram::kAttributeTexCoord);
        glEnableVertexAttribArray(brisk::ShaderProgram::kAttributeColor);
        glVertexAttribPointer(brisk::ShaderProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, sizeof(brisk::Vertex),
                              reinterpret_cast<const void*>(offsetof(brisk::Vertex, position)));
        glVertexAttribPointer(brisk::ShaderProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(brisk::Vertex),
                              reinterpret_cast<const void*>(offsetof(brisk::Vertex, color)));
        glVertexAttribPointer(brisk::ShaderProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(brisk::Vertex),
                              reinterpret_cast<const void*>(offsetof(brisk::Vertex, texCoord)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.indices.size() * sizeof(std::uint16_t)),
                     scene.indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(scene.indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        auto end = std::chrono::steady_clock::now();

        engineSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
        drawCalls = renderer.stats().drawCalls;
    }
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    double iterations = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineSeconds / iterations * 1e6;
    state.counters["plain_us"] = plainSeconds / iterations * 1e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? engineSeconds / plainSeconds : 0.0;
    state.counters["draw_calls"] = drawCalls;
}
BENCHMARK(BM_AtlasSprites)->Unit(benchmark::kMillisecond);

}  // namespace
