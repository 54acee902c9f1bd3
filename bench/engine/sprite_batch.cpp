// Atlas sprites drawn through the scene and the renderer, against one hand-written glDrawElements of the
// same quads, both halves in the same iteration, at 2,000 and 8,000 sprites. Two figures per size:
// - CPU side: the engine's visit, batching and submit up to its last GL call, against the hand-written
//   upload and draw call (goal <= 1.1x);
// - whole frame: the same until glFinish returns, GPU work included (goal <= 1.05x).
// Each figure is the median of the frame-by-frame ratios of a run; the program prints the median of its
// three interleaved runs. Before timing, one frame of each half is read back: both must show the same
// pixels, something other than the clear colour, and no GL error, else the benchmark fails. Every run
// makes its own view, so each run after the first draws in a new GL context.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchRatios.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Sprite.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kAtlasSide = 256;
constexpr int kFrameSide = 32;
constexpr double kCpuGoal = 1.1;
constexpr double kFrameGoal = 1.05;
// A channel may differ by this much between the halves (rounding of the two vertex transforms).
constexpr int kChannelTolerance = 2;
// At most this share of the pixels may differ beyond it (edge pixels of a rotated quad).
constexpr double kDifferingShare = 0.001;

struct Scene {
    brisk::Retained<brisk::Texture> atlas;
    brisk::Retained<brisk::Node> root;
    std::vector<brisk::Vertex> vertices;  // the same quads in scene space, for the hand-written draw
    std::vector<std::uint16_t> indices;
};

void buildScene(Scene& scene, int sprites) {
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
    for (int i = 0; i < sprites; ++i) {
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

// The hand-written half: its own program over the standard sources, its own buffers, one draw call.
class PlainDraw {
public:
    bool init() {
        program_.reset(brisk::ShaderProgram::createOwned(brisk::ShaderCache::standardVertexSource(),
                                                         brisk::ShaderCache::standardFragmentSource()));
        if (program_.get() == nullptr) return false;
        program_->release();  // the holder keeps it
        glGenBuffers(1, &vertexBuffer_);
        glGenBuffers(1, &indexBuffer_);
        return vertexBuffer_ != 0 && indexBuffer_ != 0;
    }
    ~PlainDraw() {
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
    }

    void submit(const Scene& scene, const brisk::Mat4& projection) const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program_->id());
        glUniformMatrix4fv(program_->projectionLocation(), 1, GL_FALSE, projection.m);
        glUniform1i(program_->textureLocation(), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene.atlas->id());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.indices.size() * sizeof(std::uint16_t)),
                     scene.indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(scene.indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }

private:
    brisk::Retained<brisk::ShaderProgram> program_;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
};

std::string hex(GLenum value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

void submitEngine(brisk::Renderer& renderer, const Scene& scene, const brisk::Mat4& projection) {
    renderer.beginFrame(projection, kWidth, kHeight, 0);
    scene.root->visit(&renderer, brisk::Mat4::identity(), 0);
    renderer.endFrame();
}

// Empty when both frames show the same sprites; else what is wrong with them.
std::string compareFrames(const brisk::Image& engine, const brisk::Image& plain) {
    const std::vector<std::uint8_t>& a = engine.pixels();
    const std::vector<std::uint8_t>& b = plain.pixels();
    if (a.size() != b.size() || a.empty()) return "the frames have different sizes";
    std::size_t differing = 0, drawn = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c) differs |= std::abs(int(a[i + c]) - int(b[i + c])) > kChannelTolerance;
        differing += differs ? 1 : 0;
        drawn += (b[i] | b[i + 1] | b[i + 2]) != 0 ? 1 : 0;
    }
    const std::size_t count = a.size() / 4;
    char text[160];
    if (drawn < count / 2) {
        std::snprintf(text, sizeof(text), "the hand-written frame is nearly empty (%zu of %zu pixels drawn)", drawn, count);
        return text;
    }
    if (static_cast<double>(differing) > kDifferingShare * static_cast<double>(count)) {
        std::snprintf(text, sizeof(text), "the engine's frame differs from the hand-written one in %zu of %zu pixels",
                      differing, count);
        return text;
    }
    return {};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double cpuRatio = 0.0;
    double frameRatio = 0.0;
};
// Per sprite count, one entry per completed run (repetition).
std::map<int, std::vector<Figures>>& recorded() {
    static std::map<int, std::vector<Figures>> figures;
    return figures;
}

void BM_AtlasSprites(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    std::unique_ptr<brisk::OffscreenRenderView> view = brisk::OffscreenRenderView::create(kWidth, kHeight);
    if (view == nullptr) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    brisk::Renderer renderer;
    PlainDraw plain;
    if (!renderer.init() || !plain.init()) {
        state.SkipWithError("the renderer or the hand-written draw does not start");
        return;
    }
    Scene scene;
    buildScene(scene, sprites);
    const brisk::Mat4 projection = brisk::Mat4::orthographic(0, kWidth, 0, kHeight, -1024, 1024);

    // One untimed frame of each half, checked for GL errors and read back.
    auto checkFrame = [](const char* half, const std::function<void()>& submit, brisk::Image& frame) -> std::string {
        submit();
        if (GLenum error = glGetError(); error != GL_NO_ERROR) return "GL error " + hex(error) + " in the " + half + " frame";
        if (!brisk::readFramebuffer(0, kWidth, kHeight, frame)) return std::string("the ") + half + " frame cannot be read";
        return {};
    };
    brisk::Image engineFrame, plainFrame;
    std::string problem = checkFrame("engine", [&] { submitEngine(renderer, scene, projection); }, engineFrame);
    if (problem.empty()) problem = checkFrame("hand-written", [&] { plain.submit(scene, projection); }, plainFrame);
    if (problem.empty()) problem = compareFrames(engineFrame, plainFrame);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }

    using Clock = std::chrono::steady_clock;
    double engineCpu = 0.0, engineFrameTime = 0.0, plainCpu = 0.0, plainFrameTime = 0.0;
    // Ratios frame by frame: their median is not moved by the few frames in which the busy machine
    // took the core from one half only.
    std::vector<double> cpuRatios, frameRatios;
    cpuRatios.reserve(static_cast<std::size_t>(state.max_iterations));
    frameRatios.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = Clock::now();
        submitEngine(renderer, scene, projection);
        const auto engineSubmitted = Clock::now();
        glFinish();
        const auto engineDone = Clock::now();
        plain.submit(scene, projection);
        const auto plainSubmitted = Clock::now();
        glFinish();
        const auto plainDone = Clock::now();
        const double seconds[4] = {std::chrono::duration<double>(engineSubmitted - start).count(),
                                   std::chrono::duration<double>(engineDone - start).count(),
                                   std::chrono::duration<double>(plainSubmitted - engineDone).count(),
                                   std::chrono::duration<double>(plainDone - engineDone).count()};
        engineCpu += seconds[0];
        engineFrameTime += seconds[1];
        plainCpu += seconds[2];
        plainFrameTime += seconds[3];
        cpuRatios.push_back(seconds[0] / seconds[2]);
        frameRatios.push_back(seconds[1] / seconds[3]);
    }
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        state.SkipWithError(("GL error " + hex(error) + " in the timed frames").c_str());
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    Figures figures;
    figures.cpuRatio = median(cpuRatios);
    figures.frameRatio = median(frameRatios);
    recorded()[sprites].push_back(figures);
    state.counters["engine_cpu_us"] = engineCpu / iterations * 1e6;
    state.counters["plain_cpu_us"] = plainCpu / iterations * 1e6;
    state.counters["cpu_ratio"] = figures.cpuRatio;
    state.counters["engine_frame_us"] = engineFrameTime / iterations * 1e6;
    state.counters["plain_frame_us"] = plainFrameTime / iterations * 1e6;
    state.counters["frame_ratio"] = figures.frameRatio;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
}
// A fixed number of frames per run: every call of the function is then a measured run (no calls that only
// estimate an iteration count), and its figures are the ones recorded.
BENCHMARK(BM_AtlasSprites)->Arg(2000)->Iterations(150)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasSprites)->Arg(8000)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);

const brisk::BenchReport report([](const brisk::RatioReporter&) {
    for (const auto& [sprites, runs] : recorded()) {
        std::vector<double> cpu, frame;
        for (const Figures& f : runs) cpu.push_back(f.cpuRatio), frame.push_back(f.frameRatio);
        const std::string cpuName = "engine CPU side vs hand-written submit, " + std::to_string(sprites) + " sprites";
        const std::string frameName = "engine whole frame vs hand-written frame, " + std::to_string(sprites) + " sprites";
        brisk::printRatio(cpuName.c_str(), median(cpu), 1.0, kCpuGoal);
        brisk::printRatio(frameName.c_str(), median(frame), 1.0, kFrameGoal);
    }
});

}  // namespace
