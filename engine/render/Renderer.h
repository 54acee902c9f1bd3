#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/ContextObject.h"
#include "engine/render/GL.h"
#include "engine/render/Vertex.h"

namespace brisk {

class ShaderState;
class Texture;

// What a batched draw is drawn with. Draws with equal materials next to each other in the flushed order
// share one draw call.
struct DrawMaterial {
    Texture* texture = nullptr;     // null: untextured (the colour program)
    ShaderState* shader = nullptr;  // null: the standard program for textured or untextured draws
    BlendFunc blend = BlendFunc::premultiplied();
};

struct RenderStats {
    std::uint32_t drawCalls = 0;
    std::uint32_t vertices = 0;
    std::uint32_t commands = 0;
};

// Where a queue is drawn: a framebuffer, its size in pixels and the projection of scene points onto it.
struct RenderSurface {
    GLuint framebuffer = 0;
    int x = 0;  // viewport origin in the framebuffer
    int y = 0;
    int width = 0;
    int height = 0;
    Mat4 projection;
    bool clear = false;
    RgbaF clearColor{0, 0, 0, 0};
};

// The draw queue. Nodes queue draws while the scene is visited; the renderer flushes them in order of
// global z, then of queueing (scene order), into as few draw calls as the materials allow. Groups keep
// their commands together (clipping nodes sort their children among themselves). Offscreen surfaces
// (render targets) open their own queue, which is drawn as soon as the surface ends.
//
// Vertices are transformed into scene space when queued, so nodes may change or die before the flush.
// They are written once, into the storage that is uploaded: draws queued one after another with the
// same z and material are kept as one command, which flushes straight from that storage.
// GL-thread only. Its buffers follow the GL context (ContextObject): they are made again in a new one.
class Renderer : public ContextObject {
public:
    // Largest vertex count of one draw call (16-bit indices).
    static constexpr std::size_t kMaxBatchVertices = 65536;
    // Largest quad count of one draw call: the indices of a batch of quads are read from one table of
    // this many quads, made once, instead of being written for every quad.
    static constexpr std::size_t kMaxBatchQuads = kMaxBatchVertices / 4;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs the GL context current; false when GL objects cannot be made.
    bool init();

    // Opens the frame's queue for a viewport of `pixelWidth` x `pixelHeight` at (x, y) of a framebuffer
    // (0: the view's own). Statistics start again from zero.
    void beginFrame(const Mat4& projection, int pixelWidth, int pixelHeight, GLuint framebuffer = 0, int x = 0,
                    int y = 0);
    // Draws everything queued since beginFrame.
    void endFrame();
    bool inFrame() const { return frameOpen_; }
    void setClearColor(RgbaF color) { clearColor_ = color; }
    RgbaF clearColor() const { return clearColor_; }

    // Queueing, during the visit.
    void addQuads(float globalZ, const Mat4& transform, const Quad* quads, std::size_t count, const DrawMaterial& material);
    // Quads already in scene space (made by `toScene`), queued as they are: a node that keeps its
    // vertices in scene space while its transform holds queues them with a copy. One quad of the z and
    // material (as given) of the quads queued just before it is copied onto their run right here.
    void addSceneQuads(float globalZ, const Quad* quads, std::size_t count, const DrawMaterial& material) {
        if (count == 1 && openRun_.extendsWith(globalZ, material, kMaxBatchVertices)) {
            extendOpenRun(*quads);
            return;
        }
        queueQuads(globalZ, nullptr, quads, count, material);
    }
    // The scene-space vertices that queueing under `transform` writes, bit for bit (`addQuads` and
    // `addTriangles` write them through this).
    static void toScene(const Mat4& transform, const Vertex* in, Vertex* out, std::size_t count);
    // Indices must lie below `vertexCount` (checked where asserts are on). `opacity` fades every channel
    // of the (premultiplied) vertex colours as they are queued.
    void addTriangles(float globalZ, const Mat4& transform, const Vertex* vertices, std::size_t vertexCount,
                      const std::uint16_t* indices, std::size_t indexCount, const DrawMaterial& material,
                      std::uint8_t opacity = 255);
    // Runs `run` at its place in the flushed order, after the draws before it have been made.
    void addCallback(float globalZ, std::function<void(Renderer&)> run);
    void beginGroup(float globalZ);
    void endGroup();

    // An offscreen surface: commands queued until `endSurface` go there and are drawn by `endSurface`.
    // Surfaces nest.
    void beginSurface(const RenderSurface& surface);
    void endSurface();

    // The projection queued draws are transformed by (the innermost surface's while one is open).
    const Mat4& queueProjection() const;
    // When that projection maps scene x and y each on its own and unturned (every orthographic 2D
    // view, and the stage's perspective looking straight at the z = 0 plane), the scene rectangle it
    // shows of points at z = 0 (`atZeroZ`; for orthographic views, of points at any z): culling tests
    // against it without a matrix product. False for other projections and points.
    bool queueVisibleRect(Rect& visible, bool atZeroZ) const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->isSurface) return it->visible.answer(visible, atZeroZ);
        }
        return visibleRectOf(active_.projection).answer(visible, atZeroZ);
    }

    // Flush-time state, for callbacks.
    // Draws what is batched so far.
    void flush();
    const Mat4& projection() const { return active_.projection; }
    const RenderSurface& activeSurface() const { return active_; }
    // Clips to a rectangle in scene points (intersected with the enclosing clip).
    void pushScissor(const Rect& sceneRect);
    void popScissor();
    // Stencil clipping: draws queued between beginStencilMask and beginStencilContent write the mask
    // (textured fragments with alpha not above `alphaThreshold` do not, when it is under 1); draws up to
    // endStencil show only inside the mask, or only outside it when `inverted`. Nests up to 8 deep.
    void beginStencilMask(float alphaThreshold, bool inverted);
    void beginStencilContent();
    void endStencil();
    // Draws right away (flushing first), for callbacks that draw by themselves.
    void drawNow(const Vertex* vertices, std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                 const DrawMaterial& material);

    // The renderer frames are drawn with (the last one to begin a frame, or set); code that draws outside
    // a visit, such as a render canvas filled at load time, uses it. Null when none was made.
    static Renderer* current();
    static void setCurrent(Renderer* renderer);

    const RenderStats& stats() const { return stats_; }
    // Counts a draw call that a callback made with GL objects of its own.
    void countDrawCall(std::uint32_t vertices) {
        ++stats_.drawCalls;
        stats_.vertices += vertices;
    }
    void resetStats() { stats_ = RenderStats{}; }
    // Logs the statistics once a second's worth of frames when on.
    void setShowStats(bool show) { showStats_ = show; }
    bool showStats() const { return showStats_; }

private:
    void forgetContext() override { vertexBuffer_ = indexBuffer_ = 0; }
    bool remakeInContext() override { return !initialised_ || makeBuffers(); }
    bool makeBuffers();

    // Quads: triangles of quads only, whose indices are the quad pattern from the command's first
    // vertex; they are not written but read from the table of `kMaxBatchQuads` at the flush.
    enum class CommandKind : std::uint8_t { Triangles, Quads, Callback, Group };
    struct Command {
        CommandKind kind;
        float globalZ;
        DrawMaterial material;
        std::uint32_t vertexOffset;
        std::uint32_t vertexCount;
        std::uint32_t indexOffset;
        std::uint32_t indexCount;
        std::uint32_t payload;   // callback index or group queue index
        std::uint32_t sequence;  // place in the queue, which breaks ties of z
    };
    struct Queue {
        std::vector<Command> commands;
        bool hasZ = false;
    };
    // The run of quads the last draw left open: the current queue's last command, of quads only, at the
    // end of the vertex arena, with the z and the material (as given, before it is resolved) of its
    // draws. `reserveDraw` would extend it with a quad of the same z and material, so that quad goes
    // straight onto it. Whatever else queues or changes queue closes it.
    struct OpenRun {
        Command* command = nullptr;  // null: no run open
        Texture* texture = nullptr;
        ShaderState* shader = nullptr;
        BlendFunc blend;
        float globalZ = 0.0f;
        bool extendsWith(float z, const DrawMaterial& material, std::size_t maxVertices) const {
            return command != nullptr && z == globalZ && material.texture == texture && material.shader == shader &&
                   material.blend == blend && command->vertexCount + 4 <= maxVertices;
        }
    };
    // The scene rectangle an axis-aligned orthographic projection shows, worked out once per surface.
    struct VisibleRect {
        bool known = false;
        bool anyZ = false;  // the rectangle holds for points at any z, not only at z = 0
        Rect rect;
        bool answer(Rect& visible, bool atZeroZ) const {
            visible = rect;
            return known && (atZeroZ || anyZ);
        }
    };
    struct OpenQueue {
        std::uint32_t queue;
        bool isSurface;
        RenderSurface surface;
        VisibleRect visible;
    };
    static VisibleRect visibleRectOf(const Mat4& projection);
    struct StencilLayer {
        bool inverted;
    };
    // Growable storage whose appended slots are handed out unwritten, so that what is queued is written
    // once, where it is uploaded from.
    template <typename T>
    class Arena {
        static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                      "arena slots are moved as bytes");

    public:
        Arena() = default;
        ~Arena() { std::free(data_); }
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;
        T* data() { return data_; }
        std::size_t size() const { return size_; }
        // `count` more slots at the end; the pointer lasts until the next append.
        T* append(std::size_t count) {
            if (size_ + count > capacity_) grow(size_ + count);
            T* slots = data_ + size_;
            size_ += count;
            return slots;
        }
        void clear() { size_ = 0; }

    private:
        void grow(std::size_t needed) {
            std::size_t capacity = capacity_ < 1024 ? 1024 : capacity_ * 2;
            while (capacity < needed) capacity *= 2;
            void* grown = std::realloc(data_, capacity * sizeof(T));
            if (grown == nullptr) throw std::bad_alloc();
            data_ = static_cast<T*>(grown);
            capacity_ = capacity;
        }
        T* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    std::uint32_t newQueue();
    Queue* currentQueue();
    void executeSurface(std::uint32_t queue, const RenderSurface& surface);
    void executeQueue(std::uint32_t queue);
    // Queues quads under `transform`, or as they are when it is null.
    void queueQuads(float globalZ, const Mat4* transform, const Quad* quads, std::size_t count,
                    const DrawMaterial& material);
    // Slots for a draw at the end of the arenas, on the queue's last command when the draw extends it
    // (its first vertex's place in the command is returned), else on a new command. A draw of quads
    // (`quads`) gets no index slots while its command holds quads only: `indices` is then null.
    std::uint32_t reserveDraw(Queue& queue, float globalZ, const DrawMaterial& material, std::size_t vertexCount,
                              std::size_t indexCount, bool quads, Vertex*& vertices, std::uint16_t*& indices);
    void extendOpenRun(const Quad& quad) {
        ++stats_.commands;
        std::memcpy(static_cast<void*>(vertexArena_.append(4)), &quad, sizeof(Quad));
        openRun_.command->vertexCount += 4;
        openRun_.command->indexCount += 6;
    }
    void closeOpenRun() { openRun_.command = nullptr; }
    void batch(const Command& command);
    DrawMaterial drawnMaterial(const DrawMaterial& material) const;
    void submit(const Vertex* vertices, std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                const DrawMaterial& material);
    void applyStencilTest();
    void applyMaskWriting();
    void resetArenasIfIdle();
    DrawMaterial resolve(const DrawMaterial& material);

    bool initialised_ = false;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    bool frameOpen_ = false;
    RgbaF clearColor_{0, 0, 0, 1};

    // Queued data.
    std::vector<Queue> queues_;
    std::uint32_t queuesUsed_ = 0;
    std::vector<OpenQueue> open_;
    OpenRun openRun_;
    Arena<Vertex> vertexArena_;
    Arena<std::uint16_t> indexArena_;
    std::vector<std::function<void(Renderer&)>> callbacks_;
    int executing_ = 0;

    // Flush state. The batch's vertices are a range of the vertex arena while its commands lie there one
    // after another; commands that merge from elsewhere (an earlier z or another group in between) are
    // gathered. Its indices are the quad table's first ones while it holds quads only, a range of the
    // index arena while its commands' indices lie there one after another, else gathered.
    enum class BatchIndices : std::uint8_t { QuadTable, InArena, Gathered };
    RenderSurface active_;
    std::size_t batchVertexBegin_ = 0;
    std::size_t batchIndexBegin_ = 0;
    std::size_t batchVertexCount_ = 0;
    std::size_t batchIndexCount_ = 0;
    bool batchVerticesGathered_ = false;
    BatchIndices batchIndices_ = BatchIndices::InArena;
    std::vector<Vertex> gatheredVertices_;
    std::vector<std::uint16_t> gatheredIndices_;
    DrawMaterial batchMaterial_;
    std::vector<Rect> scissors_;  // in framebuffer pixels
    std::vector<StencilLayer> stencil_;
    bool writingMask_ = false;
    float maskThreshold_ = 1.0f;
    ShaderState* alphaTestState_ = nullptr;
    // The standard states, held so that resolving a material needs no cache lookup.
    ShaderState* texturedState_ = nullptr;
    ShaderState* colorState_ = nullptr;

    RenderStats stats_;
    bool showStats_ = false;
    std::uint32_t framesSinceStats_ = 0;
};

}  // namespace brisk
