/*
 * Draws, callbacks and groups are recorded as commands in queues and turned into GL calls when
 * their surface ends. Vertices are transformed as they are queued and lie in arenas shared by all
 * open queues, which commands address by offset. endSurface takes the finished queue off the open
 * stack and runs it: executeQueue orders the commands by z, batch merges neighbours of like
 * material, flush and submit send them to GL. The arenas, callbacks and queue slots are recycled
 * once nothing is open or running. Scissor and stencil calls act on GL at once, so they belong
 * inside callbacks or running surfaces, not between queued draws.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderState.h"
#include "engine/render/Texture.h"

namespace brisk {

namespace {

// Each nested mask level owns one bit of the stencil value: the first level bit 0, the eighth bit
// 7.
constexpr std::size_t kMaxStencilLayers = 8;
// Counted in ended frames, and only while the statistics are shown.
constexpr std::uint32_t kStatsLogInterval = 60;

// A draw's transform, copied once: a local copy cannot alias the vertices being written, so its
// elements stay in registers across the vertex loop.
// Vertices go through the 2D affine form when the transform is flat (the usual case: no node turned
// about x or y on the way), through the whole matrix otherwise; both give the same values.
struct PointTransform {
    // The form is chosen once per draw. Elements are column by column, so m[12], m[13] and m[14]
    // are the translation.
    explicit PointTransform(const Mat4& t) : affine(t.isAffine2D()) { std::memcpy(m, t.m, sizeof(m)); }
    // Leaves out m[2], m[6], m[8], m[9], m[10] and m[14], so it is right only while z passes
    // through unchanged. Adding 0.0f turns a z of -0.0 into +0.0, as the sum in `full` does.
    Vec3 flat(const Vec3& p) const { return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13], p.z + 0.0f}; }
    Vec3 full(const Vec3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Chooses per point, for loops that do more than transform; toScene chooses once, outside its
    // loops.
    Vec3 operator()(const Vec3& p) const { return affine ? flat(p) : full(p); }
    float m[16];
    bool affine;
};

// The indices of `count` quads whose vertices start at `base`: (tl, bl, tr) and (tr, bl, br).
void writeQuadIndices(std::uint16_t* idx, std::uint32_t base, std::size_t count) {
    // Vertices come in the order tl, bl, tr, br, so both triangles share the edge from bl to tr.
    // With base 4 the first quad gives 4, 5, 6 and 6, 5, 7, and the second starts at 8.
    for (std::size_t q = 0; q < count; ++q) {
        auto v = static_cast<std::uint16_t>(base + q * 4);
        idx[q * 6 + 0] = v;
        idx[q * 6 + 1] = static_cast<std::uint16_t>(v + 1);
        idx[q * 6 + 2] = static_cast<std::uint16_t>(v + 2);
        idx[q * 6 + 3] = static_cast<std::uint16_t>(v + 2);
        idx[q * 6 + 4] = static_cast<std::uint16_t>(v + 1);
        idx[q * 6 + 5] = static_cast<std::uint16_t>(v + 3);
    }
}

// The indices of `Renderer::kMaxBatchQuads` quads from vertex 0: a batch of quads only draws the first
// of them.
const std::uint16_t* quadTable() {
    // Built on the first call and not changed after that, so the returned pointer stays good for
    // later flushes.
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> indices(Renderer::kMaxBatchQuads * 6);
        writeQuadIndices(indices.data(), 0, Renderer::kMaxBatchQuads);
        return indices;
    }();
    return table.data();
}

// Z as the queue sorts it: a NaN (which orders against nothing) counts as 0.
inline float sortableZ(float z) { return z == z ? z : 0.0f; }

// Looser than the test in reserveDraw: this one runs while the queue is executed, so two different
// shader states may share a draw call if drawsLike accepts them. A null shader matches only
// another null.
bool sameMaterial(const DrawMaterial& a, const DrawMaterial& b) {
    if (a.texture != b.texture || !(a.blend == b.blend)) return false;
    return a.shader == b.shader || (a.shader != nullptr && b.shader != nullptr && a.shader->drawsLike(*b.shader));
}

// Not owned. beginFrame and setCurrent set it, and the destructor clears it if it still points at
// the renderer being destroyed.
Renderer* currentRenderer = nullptr;

}  // namespace

Renderer* Renderer::current() { return currentRenderer; }
void Renderer::setCurrent(Renderer* renderer) { currentRenderer = renderer; }

Renderer::Renderer() : ContextObject(Order::Dependent) {}

// Gives back the references init took on the two default states and the alpha-test state it
// created. After an init that failed or never ran, the null checks skip what was not made.
Renderer::~Renderer() {
    if (currentRenderer == this) currentRenderer = nullptr;
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
    if (alphaTestState_ != nullptr) alphaTestState_->release();
    if (texturedState_ != nullptr) texturedState_->release();
    if (colorState_ != nullptr) colorState_->release();
}

// Makes the buffer names only; their storage comes with each glBufferData in submit. A name still
// 0 after glGenBuffers counts as failure.
bool Renderer::makeBuffers() {
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    if (vertexBuffer_ != 0 && indexBuffer_ != 0) return true;
    BRISK_LOG_ERROR("renderer: cannot create vertex buffers (is a GL context current?)");
    return false;
}

// May be called again at no cost once it has succeeded. After a failure initialised_ stays false,
// so the next resolve, executeSurface or drawNow tries again.
bool Renderer::init() {
    if (initialised_) return true;
    if (!makeBuffers()) return false;
    ShaderProgram* alphaTest = ShaderCache::shared().program(ShaderCache::kAlphaTest);
    texturedState_ = ShaderCache::shared().defaultState(ShaderCache::kTextureColor);
    colorState_ = ShaderCache::shared().defaultState(ShaderCache::kColor);
    if (alphaTest == nullptr || texturedState_ == nullptr || colorState_ == nullptr) {
        BRISK_LOG_ERROR("renderer: the standard programs do not build");
        // No reference has been taken yet, so the pointers must be null or the destructor would
        // release states the renderer does not hold.
        texturedState_ = colorState_ = nullptr;
        return false;
    }
    // The default states come from the shared cache and need a reference of their own here. The
    // alpha-test state is created for this renderer, because beginStencilMask changes its
    // threshold.
    texturedState_->retain();
    colorState_->retain();
    alphaTestState_ = ShaderState::createOwned(alphaTest);
    initialised_ = true;
    return true;
}

// Hands out the next slot and grows the list only when all are in use: with two slots, both used,
// a third is added and 2 is returned. A reused slot keeps its command storage. Growing can move
// the queues, so Queue pointers taken earlier must be fetched again.
std::uint32_t Renderer::newQueue() {
    if (queuesUsed_ == queues_.size()) queues_.emplace_back();
    Queue& queue = queues_[queuesUsed_];
    queue.commands.clear();
    queue.hasZ = false;
    return queuesUsed_++;
}

Renderer::Queue* Renderer::currentQueue() {
    // Null tells the callers that nothing is open to queue into. Otherwise this is the innermost
    // group or surface, and the pointer holds until the next newQueue.
    if (open_.empty()) return nullptr;
    return &queues_[open_.back().queue];
}

void Renderer::beginFrame(const Mat4& projection, int pixelWidth, int pixelHeight, GLuint framebuffer, int x, int y) {
    // The stale frame's open queues are thrown away undrawn. The arenas are emptied only if no
    // surface is being run, since a running queue still reads them.
    if (!BRISK_ASSERT(!frameOpen_, "renderer: beginFrame while a frame is open; the open frame is dropped")) {
        open_.clear();
        resetArenasIfIdle();
    }
    // Reset here and not at the end, so the counts of a finished frame can be read until the next
    // one begins.
    stats_ = RenderStats{};
    currentRenderer = this;
    RenderSurface surface;
    surface.framebuffer = framebuffer;
    surface.x = x;
    surface.y = y;
    surface.width = pixelWidth;
    surface.height = pixelHeight;
    surface.projection = projection;
    // The clear is part of the surface and happens when endFrame runs it; until then beginFrame
    // has touched no GL state. The clear colour is the one set at this moment.
    surface.clear = true;
    surface.clearColor = clearColor_;
    beginSurface(surface);
    frameOpen_ = true;
}

void Renderer::endFrame() {
    if (!BRISK_ASSERT(frameOpen_, "renderer: endFrame without beginFrame")) return;
    // Groups left open are closed, down to the frame's own surface, which endSurface needs to find
    // on the stack. Their commands are still drawn, as the parent queue already refers to them.
    while (open_.size() > 1 && !open_.back().isSurface) {
        BRISK_ASSERT(false, "renderer: a group was left open at the end of the frame");
        open_.pop_back();
    }
    // The frame's whole queue is sorted and drawn inside this call.
    endSurface();
    frameOpen_ = false;
    // The count stands still while statistics are hidden. The logged numbers are those of this one
    // frame, not a sum over the interval.
    if (showStats_ && ++framesSinceStats_ >= kStatsLogInterval) {
        framesSinceStats_ = 0;
        BRISK_LOG_INFO("renderer: %u draw calls, %u vertices, %u commands", stats_.drawCalls, stats_.vertices,
                       stats_.commands);
    }
}

const Mat4& Renderer::queueProjection() const {
    // Groups have no projection of their own, so the search goes on to the surface around them.
    // With nothing open, as in a callback of the running frame, the projection of the surface
    // being drawn is used.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        if (it->isSurface) return it->surface.projection;
    }
    return active_.projection;
}

Renderer::VisibleRect Renderer::visibleRectOf(const Mat4& projection) {
    // For points of the z = 0 plane, clip x = m0 * x + m12, clip y = m5 * y + m13 and w = m15 when the
    // projection neither turns x and y into each other nor puts them into w (every orthographic 2D
    // view, and the stage's perspective looking straight down at the plane): the view, -w <= clip x,
    // y <= w, solved for the scene x and y. Orthographic views ignore z (m8, m9, m11 zero), so there
    // the rectangle holds for points at any z.
    const float* m = projection.m;
    VisibleRect result;
    // Any other projection returns the default result, with neither known nor anyZ worked out.
    // `!(m[15] > 0)` also turns away a NaN, and the tests of m[0] and m[5] keep the divisions
    // below from dividing by zero.
    if (m[1] != 0 || m[3] != 0 || m[4] != 0 || m[7] != 0 || !(m[15] > 0) || m[0] == 0 || m[5] == 0) return result;
    const float w = m[15];
    // For a view 800 wide with m[0] = 0.0025, m[12] = -1 and w = 1, x0 is 0 and x1 is 800. When y
    // points down, m[5] is negative and y0 comes out larger than y1, hence the min and fabs below.
    const float x0 = (-w - m[12]) / m[0], x1 = (w - m[12]) / m[0];
    const float y0 = (-w - m[13]) / m[5], y1 = (w - m[13]) / m[5];
    // Grown by a hair (a fraction of a pixel on any frame): node corners are worked out in scene
    // space here and in clip space by the general test, and what touches an edge must not be culled
    // by the rounding of one of them and drawn by the other.
    const float width = std::fabs(x1 - x0), height = std::fabs(y1 - y0);
    // A width of 800 is grown by about 0.2 on each side.
    const float marginX = width / 4096.0f, marginY = height / 4096.0f;
    result.rect = Rect(std::min(x0, x1) - marginX, std::min(y0, y1) - marginY, width + 2 * marginX,
                       height + 2 * marginY);
    result.known = true;
    result.anyZ = m[8] == 0 && m[9] == 0 && m[11] == 0;
    return result;
}

DrawMaterial Renderer::resolve(const DrawMaterial& material) {
    // The default states are null until init has run, so it must come before one of them is
    // picked.
    if (!initialised_) init();
    DrawMaterial resolved = material;
    // A shader given by the caller is kept; only a missing one is filled in, by whether there is a
    // texture.
    if (resolved.shader == nullptr) resolved.shader = material.texture != nullptr ? texturedState_ : colorState_;
    return resolved;
}

std::uint32_t Renderer::reserveDraw(Queue& queue, float globalZ, const DrawMaterial& material, std::size_t vertexCount,
                                    std::size_t indexCount, bool quads, Vertex*& vertices, std::uint16_t*& indices) {
    // Reserves room for one draw and returns the index its first vertex has within its command.
    // The caller must fill all of the reserved vertices, and the indices if their pointer is not
    // null, adding the returned base to each index. The z must be free of NaN and the material
    // resolved already, as both are compared with the last command's.
    ++stats_.commands;
    // The open run points at a command in a queue's list, and the push_back below can move that
    // list.
    closeOpenRun();
    // A draw right after the queue's last one, with its z and material, extends it: the run stays one
    // command whose vertices lie together, as the flush uploads them. The material must be the very
    // same (not just equal values): a shader state may still change before the flush.
    std::uint32_t base = 0;
    Command* last = queue.commands.empty() ? nullptr : &queue.commands.back();
    Command* command = nullptr;
    // A surface drawn in between leaves its own vertices in the arena, so the last command's no
    // longer reach its end and a new command starts. Quads have an index count but no indices in
    // the arena, so their index offset is not tested.
    if (last != nullptr && (last->kind == CommandKind::Triangles || last->kind == CommandKind::Quads) &&
        last->globalZ == globalZ && last->material.texture == material.texture &&
        last->material.shader == material.shader && last->material.blend == material.blend &&
        last->vertexOffset + last->vertexCount == vertexArena_.size() &&
        (last->kind == CommandKind::Quads || last->indexOffset + last->indexCount == indexArena_.size()) &&
        last->vertexCount + vertexCount <= kMaxBatchVertices) {
        command = last;
        // Taken before the count grows: onto a command of two quads the new draw starts at vertex
        // 8.
        base = last->vertexCount;
        if (command->kind == CommandKind::Quads && !quads) {
            // Triangles after quads: the quads' indices are written out first, so the command's indices
            // lie together in the index arena.
            command->kind = CommandKind::Triangles;
            // Must come before indexCount grows, so that only the quads already held are written,
            // 12 indices for two of them. The append at the end then puts the new triangles right
            // behind.
            command->indexOffset = static_cast<std::uint32_t>(indexArena_.size());
            writeQuadIndices(indexArena_.append(command->indexCount), 0, command->indexCount / 6);
        }
        command->vertexCount += static_cast<std::uint32_t>(vertexCount);
        command->indexCount += static_cast<std::uint32_t>(indexCount);
    } else {
        Command fresh{};
        fresh.kind = quads ? CommandKind::Quads : CommandKind::Triangles;
        fresh.globalZ = globalZ;
        fresh.material = material;
        // Offsets are the arena sizes before this draw's own append below.
        fresh.vertexOffset = static_cast<std::uint32_t>(vertexArena_.size());
        fresh.vertexCount = static_cast<std::uint32_t>(vertexCount);
        fresh.indexOffset = static_cast<std::uint32_t>(indexArena_.size());
        fresh.indexCount = static_cast<std::uint32_t>(indexCount);
        // The position in the queue, which executeQueue uses to keep draws of equal z in the order
        // they were queued.
        fresh.sequence = static_cast<std::uint32_t>(queue.commands.size());
        queue.commands.push_back(fresh);
        // A queue where every z is 0 is in order already, and executeQueue skips its sort.
        if (globalZ != 0.0f) queue.hasZ = true;
        command = &queue.commands.back();
    }
    vertices = vertexArena_.append(vertexCount);
    // Null tells the caller there is nothing to write: a command of quads only is drawn with the
    // shared quad table.
    indices = command->kind == CommandKind::Quads ? nullptr : indexArena_.append(indexCount);
    return base;
}

void Renderer::toScene(const Mat4& transform, const Vertex* in, Vertex* out, std::size_t count) {
    const PointTransform t(transform);
    // One loop per form: the form cannot change within a draw.
    if (t.affine) {
        // Constructs each vertex in the reserved memory without reading what was there. Colour and
        // texture coordinates pass through unchanged.
        for (std::size_t i = 0; i < count; ++i) ::new (static_cast<void*>(out + i)) Vertex{t.flat(in[i].position), in[i].color, in[i].texCoord};
    } else {
        for (std::size_t i = 0; i < count; ++i) ::new (static_cast<void*>(out + i)) Vertex{t.full(in[i].position), in[i].color, in[i].texCoord};
    }
}

void Renderer::addQuads(float globalZ, const Mat4& transform, const Quad* quads, std::size_t count,
                        const DrawMaterial& material) {
    queueQuads(globalZ, &transform, quads, count, material);
}

void Renderer::queueQuads(float globalZ, const Mat4* transform, const Quad* quads, std::size_t count,
                          const DrawMaterial& material) {
    // A null transform means the vertices are in scene space already and are copied as they are.
    Queue* queue = currentQueue();
    if (!BRISK_ASSERT(queue != nullptr, "renderer: a draw was queued outside any frame or surface; dropped")) return;
    if (count == 0) return;
    DrawMaterial resolved = resolve(material);
    // After this, equal z values compare equal in reserveDraw; a NaN would match nothing and begin
    // a command every time.
    globalZ = sortableZ(globalZ);
    // More quads than a batch can hold are split: one above the limit makes two reservations, a
    // full one and one for the last quad. No queue is created in the loop, so the queue pointer
    // stays good.
    for (std::size_t first = 0; first < count; first += kMaxBatchQuads) {
        std::size_t n = std::min(kMaxBatchQuads, count - first);
        Vertex* out = nullptr;
        std::uint16_t* idx = nullptr;
        std::uint32_t base = reserveDraw(*queue, globalZ, resolved, n * 4, n * 6, true, out, idx);
        // Reads the quads as one array of vertices, so a Quad must be exactly four vertices in the
        // order tl, bl, tr, br with nothing between them.
        const Vertex* in = &quads[first].topLeft;
        if (transform != nullptr) {
            toScene(*transform, in, out, n * 4);
        } else {
            std::memcpy(static_cast<void*>(out), in, n * 4 * sizeof(Vertex));
        }
        // Onto a command that holds triangles too, the quads' indices are written like theirs.
        if (idx != nullptr) writeQuadIndices(idx, base, n);
    }
    // Only a command still made of quads alone is left open as a run. The run holds a pointer into
    // the queue's commands, so whatever adds a command or changes the open queue must close it
    // first. It stores the material as passed in, a null shader included, not the resolved one.
    Command& last = queue->commands.back();
    if (last.kind == CommandKind::Quads) {
        openRun_.command = &last;
        openRun_.texture = material.texture;
        openRun_.shader = material.shader;
        openRun_.blend = material.blend;
        openRun_.globalZ = globalZ;
    }
}

void Renderer::addTriangles(float globalZ, const Mat4& transform, const Vertex* vertices, std::size_t vertexCount,
                            const std::uint16_t* indices, std::size_t indexCount, const DrawMaterial& material,
                            std::uint8_t opacity) {
    // All checks come before anything is reserved, so a dropped draw leaves the queue and the
    // arenas as they were.
    Queue* queue = currentQueue();
    if (!BRISK_ASSERT(queue != nullptr, "renderer: a draw was queued outside any frame or surface; dropped")) return;
    if (vertexCount == 0 || indexCount == 0) return;
    // Unlike quads, a mesh is not split: its triangles may share any of its vertices, so there is
    // no plain place to cut.
    if (vertexCount > kMaxBatchVertices) {
        BRISK_LOG_ERROR("renderer: %zu vertices in one draw; at most %zu", vertexCount, kMaxBatchVertices);
        return;
    }
    if (kAssertsEnabled) {
        // Callers build their indices (meshes from files are checked when read), so the check is the
        // programmer's and stays off the release path.
        for (std::size_t i = 0; i < indexCount; ++i) {
            if (!BRISK_ASSERT(indices[i] < vertexCount, "renderer: index %u out of %zu vertices; draw dropped", indices[i],
                              vertexCount)) {
                return;
            }
        }
    }
    Vertex* out = nullptr;
    std::uint16_t* idx = nullptr;
    std::uint32_t base =
        reserveDraw(*queue, sortableZ(globalZ), resolve(material), vertexCount, indexCount, false, out, idx);
    // Full opacity needs no change of colour and takes the plain copy.
    if (opacity == 255) {
        toScene(transform, vertices, out, vertexCount);
    } else {
        const PointTransform point(transform);
        // Scales with rounding to the nearest step: 200 at opacity 128 is (25600 + 127) / 255 =
        // 100. The product is worked out as int, so it cannot overflow the byte. Alpha is scaled
        // along with the colours, as premultiplied colours need.
        auto fade = [opacity](std::uint8_t c) { return static_cast<std::uint8_t>((c * opacity + 127) / 255); };
        for (std::size_t i = 0; i < vertexCount; ++i) {
            Rgba8 c = vertices[i].color;
            ::new (static_cast<void*>(out + i)) Vertex{point(vertices[i].position),
                                                       Rgba8(fade(c.r), fade(c.g), fade(c.b), fade(c.a)),
                                                       vertices[i].texCoord};
        }
    }
    // idx is not null here, because a draw of triangles turns the command into one with indices.
    // With base 8 the index 2 becomes 10.
    if (base == 0) {
        std::memcpy(idx, indices, indexCount * sizeof(std::uint16_t));
    } else {
        for (std::size_t i = 0; i < indexCount; ++i) idx[i] = static_cast<std::uint16_t>(indices[i] + base);
    }
}

void Renderer::addCallback(float globalZ, std::function<void(Renderer&)> run) {
    // The callback runs at its sorted place, after the draws before it have gone to GL, so a
    // scissor or mask it sets applies to the commands that follow. What it captures must live
    // until the surface has ended.
    Queue* queue = currentQueue();
    if (!BRISK_ASSERT(queue != nullptr, "renderer: a callback was queued outside any frame or surface; dropped")) return;
    closeOpenRun();
    ++stats_.commands;
    Command command{};
    command.kind = CommandKind::Callback;
    command.globalZ = sortableZ(globalZ);
    // The command holds an index, not the function itself, so commands stay cheap to sort and
    // copy. The entry lasts until resetArenasIfIdle.
    command.payload = static_cast<std::uint32_t>(callbacks_.size());
    command.sequence = static_cast<std::uint32_t>(queue->commands.size());
    callbacks_.push_back(std::move(run));
    queue->commands.push_back(command);
    if (command.globalZ != 0.0f) queue->hasZ = true;
}

void Renderer::beginGroup(float globalZ) {
    // A group takes one place in its parent's order and sorts its contents among themselves. A
    // group at z 0 holding draws at -5 and 5 has both of them drawn between the parent's commands
    // at z -1 and z 1.
    Queue* queue = currentQueue();
    if (!BRISK_ASSERT(queue != nullptr, "renderer: a group was opened outside any frame or surface")) return;
    closeOpenRun();
    std::uint32_t child = newQueue();
    queue = currentQueue();  // newQueue may have moved the queues
    ++stats_.commands;
    Command command{};
    command.kind = CommandKind::Group;
    command.globalZ = sortableZ(globalZ);
    command.payload = child;
    command.sequence = static_cast<std::uint32_t>(queue->commands.size());
    queue->commands.push_back(command);
    if (command.globalZ != 0.0f) queue->hasZ = true;
    // From here draws go to the child queue until endGroup. The entry's surface and visible
    // rectangle are placeholders, as isSurface is false.
    open_.push_back(OpenQueue{child, false, RenderSurface{}, VisibleRect{}});
}

void Renderer::endGroup() {
    // Also refuses to take away a surface, which must be run by endSurface and not just dropped.
    if (!BRISK_ASSERT(!open_.empty() && !open_.back().isSurface, "renderer: endGroup without an open group")) return;
    closeOpenRun();
    // Nothing is drawn here: the parent's Group command already names the child queue and runs it
    // in its turn.
    open_.pop_back();
}

void Renderer::beginSurface(const RenderSurface& surface) {
    closeOpenRun();
    // The surface is not entered as a command in the queue around it. It is drawn when it ends,
    // which is before the enclosing queue runs, so its result is ready for the draws there.
    std::uint32_t queue = newQueue();
    open_.push_back(OpenQueue{queue, true, surface, visibleRectOf(surface.projection)});
}

void Renderer::endSurface() {
    closeOpenRun();
    while (!open_.empty() && !open_.back().isSurface) {
        BRISK_ASSERT(false, "renderer: a group was left open in a surface");
        open_.pop_back();
    }
    if (!BRISK_ASSERT(!open_.empty(), "renderer: endSurface without an open surface")) return;
    // Copied and popped before it runs: callbacks may open surfaces and so move the open list, and
    // with the entry gone they cannot queue into the queue being run.
    OpenQueue finished = open_.back();
    open_.pop_back();
    executeSurface(finished.queue, finished.surface);
    resetArenasIfIdle();
}

void Renderer::resetArenasIfIdle() {
    // Commands refer to the arenas by offset, so these may be emptied only when no queue still
    // needs them. A surface ended inside a callback of the frame finds nothing open, but
    // executing_ above 0 keeps the rest of the frame's vertices.
    if (!open_.empty() || executing_ > 0) return;
    closeOpenRun();
    vertexArena_.clear();
    indexArena_.clear();
    callbacks_.clear();
    // The queues stay in the list with their storage and are handed out again from the first.
    queuesUsed_ = 0;
}

void Renderer::executeSurface(std::uint32_t queue, const RenderSurface& surface) {
    // If the renderer cannot be set up, the queue is dropped undrawn.
    if (!initialised_ && !init()) return;
    // A pending batch belongs to the framebuffer and clipping in force now, so it must go out
    // before they change.
    flush();
    // The surrounding state is set aside so that this surface starts without clipping; it comes
    // back at the end, which lets surfaces run inside callbacks of others.
    RenderSurface saved = active_;
    std::vector<Rect> savedScissors = std::move(scissors_);
    std::vector<StencilLayer> savedStencil = std::move(stencil_);
    bool savedWriting = writingMask_;
    scissors_.clear();
    stencil_.clear();
    writingMask_ = false;
    GLint savedFramebuffer = 0;
    // Asked of GL and not taken from active_, so that a framebuffer bound outside the renderer is
    // restored too.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);

    // Must be in place before the queue runs: submit reads its projection, and pushScissor its
    // projection and viewport.
    active_ = surface;
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glViewport(surface.x, surface.y, surface.width, surface.height);
    // The scissor, colour mask and stencil mask also limit glClear, so they are opened up before
    // the clear. The clear does not keep to the viewport: it covers the whole framebuffer, even if
    // the surface is only part of it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    if (surface.clear) {
        glClearColor(surface.clearColor.r, surface.clearColor.g, surface.clearColor.b, surface.clearColor.a);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    ++executing_;
    executeQueue(queue);
    // The last batch is still pending when the queue ends. It has to be drawn while this surface's
    // framebuffer and projection are set and its vertices are still in the arena.
    flush();
    --executing_;

    active_ = saved;
    scissors_ = std::move(savedScissors);
    stencil_ = std::move(savedStencil);
    writingMask_ = savedWriting;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    // Without a saved surface that has a width, the viewport stays as this surface left it.
    if (saved.width > 0) glViewport(saved.x, saved.y, saved.width, saved.height);
    if (scissors_.empty()) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        const Rect& r = scissors_.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y), static_cast<GLsizei>(r.size.width),
                  static_cast<GLsizei>(r.size.height));
    }
    // Puts back the stencil settings of the surrounding surface without clearing, so a mask half
    // drawn there keeps the bits it has written.
    if (writingMask_) {
        applyMaskWriting();
    } else {
        applyStencilTest();
    }
}

void Renderer::executeQueue(std::uint32_t queueIndex) {
    // Sorted and walked in place. Callbacks may open and run surfaces, which can grow (and so move) the
    // queue list, so each command is read through its index; nothing queues into a queue being run.
    if (queues_[queueIndex].hasZ) {
        std::vector<Command>& commands = queues_[queueIndex].commands;
        // std::sort does not keep equal elements in order, so the sequence decides between equal z
        // values and later draws stay on top.
        std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) {
            return a.globalZ < b.globalZ || (a.globalZ == b.globalZ && a.sequence < b.sequence);
        });
    }
    const std::size_t count = queues_[queueIndex].commands.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since a reference would dangle if a callback made the queue list grow.
        const Command command = queues_[queueIndex].commands[i];
        switch (command.kind) {
            case CommandKind::Triangles:
            case CommandKind::Quads: batch(command); break;
            case CommandKind::Callback: {
                // Draws queued before the callback must reach GL before it changes any state or
                // draws something itself.
                flush();
                // Move the callback out: it may queue (and so grow the callback list) while it runs.
                std::function<void(Renderer&)> run = std::move(callbacks_[command.payload]);
                if (run) run(*this);
                break;
            }
            // No flush on entering or leaving a group, so its first and last draws can share a
            // batch with the parent's.
            case CommandKind::Group: executeQueue(command.payload); break;
        }
    }
}

DrawMaterial Renderer::drawnMaterial(const DrawMaterial& material) const {
    // While a mask is written with a threshold below 1, textured draws go through the alpha-test
    // state, so the texture's alpha shapes the mask. Draws without a texture, or with a threshold
    // of 1 or more, keep their own shader.
    if (writingMask_ && maskThreshold_ < 1.0f && material.texture != nullptr) {
        DrawMaterial masked = material;
        masked.shader = alphaTestState_;
        return masked;
    }
    return material;
}

void Renderer::batch(const Command& command) {
    DrawMaterial material = drawnMaterial(command.material);
    // Checked against the batch as it stands, before the command is taken in. The vertex limit
    // applies to the sum, since all indices of a batch count from its first vertex.
    if (batchIndexCount_ > 0 &&
        (!sameMaterial(material, batchMaterial_) || batchVertexCount_ + command.vertexCount > kMaxBatchVertices)) {
        flush();
    }
    batchMaterial_ = material;
    const bool quads = command.kind == CommandKind::Quads;
    // A first command is only pointed at, with nothing copied. Many batches never need more than
    // this.
    if (batchIndexCount_ == 0) {
        batchVertexBegin_ = command.vertexOffset;
        batchIndexBegin_ = command.indexOffset;
        batchVertexCount_ = command.vertexCount;
        batchIndexCount_ = command.indexCount;
        batchVerticesGathered_ = false;
        batchIndices_ = quads ? BatchIndices::QuadTable : BatchIndices::InArena;
        return;
    }
    // A command lying right after the batch in the arenas (a run cut by a group or by a z of its own)
    // joins it in place; only its indices move, in place (a queue runs once).
    auto base = static_cast<std::uint16_t>(batchVertexCount_);
    // The command's own indices count from 0, so each is moved up by the vertices the batch
    // already holds.
    const Vertex* vertices = vertexArena_.data() + command.vertexOffset;
    // Vertices and indices are joined separately, each in place if it can be. A batch of 8
    // vertices at offset 0 takes a command at offset 8 as it lies; for one at offset 20 the first
    // 8 are copied out, then the command's are added behind them.
    if (batchVerticesGathered_ || command.vertexOffset != batchVertexBegin_ + batchVertexCount_) {
        if (!batchVerticesGathered_) {
            gatheredVertices_.assign(vertexArena_.data() + batchVertexBegin_,
                                     vertexArena_.data() + batchVertexBegin_ + batchVertexCount_);
            batchVerticesGathered_ = true;
        }
        gatheredVertices_.insert(gatheredVertices_.end(), vertices, vertices + command.vertexCount);
    }
    // After two quads the batch has 8 vertices and 12 indices, and the table's next six entries
    // are 8, 9, 10, 10, 9, 11, just what a third quad needs.
    if (quads && batchIndices_ == BatchIndices::QuadTable) {
        // The table's indices go on from where the batch's end.
    } else if (!quads && batchIndices_ == BatchIndices::InArena &&
               command.indexOffset == batchIndexBegin_ + batchIndexCount_) {
        // This works even when the vertices were gathered, since the base counts within the batch
        // and not within the arena.
        std::uint16_t* indices = indexArena_.data() + command.indexOffset;
        for (std::uint32_t i = 0; i < command.indexCount; ++i) indices[i] = static_cast<std::uint16_t>(indices[i] + base);
    } else {
        // Quads and triangles mixed, or indices lying apart. The batch's own indices are copied
        // once, then each command's are added: two quads followed by a triangle 0, 1, 2 give the
        // table's first 12 indices, then 8, 9, 10.
        if (batchIndices_ != BatchIndices::Gathered) {
            const std::uint16_t* batchIndices =
                batchIndices_ == BatchIndices::QuadTable ? quadTable() : indexArena_.data() + batchIndexBegin_;
            gatheredIndices_.assign(batchIndices, batchIndices + batchIndexCount_);
            batchIndices_ = BatchIndices::Gathered;
        }
        const std::size_t end = gatheredIndices_.size();
        gatheredIndices_.resize(end + command.indexCount);
        if (quads) {
            writeQuadIndices(gatheredIndices_.data() + end, base, command.indexCount / 6);
        } else {
            const std::uint16_t* indices = indexArena_.data() + command.indexOffset;
            for (std::uint32_t i = 0; i < command.indexCount; ++i) {
                gatheredIndices_[end + i] = static_cast<std::uint16_t>(indices[i] + base);
            }
        }
    }
    // Grown last, because the base and the tests for neighbours above need the counts from before
    // this command.
    batchVertexCount_ += command.vertexCount;
    batchIndexCount_ += command.indexCount;
}

void Renderer::flush() {
    // With nothing pending this returns at once, so each change of GL state can call it first
    // without a check.
    if (batchIndexCount_ == 0) return;
    const Vertex* vertices =
        batchVerticesGathered_ ? gatheredVertices_.data() : vertexArena_.data() + batchVertexBegin_;
    const std::uint16_t* indices = batchIndices_ == BatchIndices::QuadTable ? quadTable()
                                   : batchIndices_ == BatchIndices::Gathered ? gatheredIndices_.data()
                                                                             : indexArena_.data() + batchIndexBegin_;
    submit(vertices, batchVertexCount_, indices, batchIndexCount_, batchMaterial_);
    // Cleared only after submit, which may read straight from these two lists.
    gatheredVertices_.clear();
    gatheredIndices_.clear();
    // A zero index count is what batch and flush take as an empty batch.
    batchVertexCount_ = 0;
    batchIndexCount_ = 0;
    batchVerticesGathered_ = false;
    batchIndices_ = BatchIndices::InArena;
}

void Renderer::submit(const Vertex* vertices, std::size_t vertexCount, const std::uint16_t* indices,
                      std::size_t indexCount, const DrawMaterial& m) {
    // Vertices are in scene space already, so the shader is given the surface's projection alone.
    if (m.shader != nullptr) m.shader->apply(active_.projection);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.texture != nullptr ? m.texture->id() : 0);
    if (m.blend == BlendFunc::disabled()) {
        glDisable(GL_BLEND);
    } else {
        // For alpha this gives source + destination * (1 - source): 0.5 drawn over 0.5 leaves
        // 0.75, whatever factors the material uses for colour.
        glEnable(GL_BLEND);
        // Alpha always accumulates as coverage, so offscreen surfaces end up with premultiplied alpha.
        glBlendFuncSeparate(m.blend.source, m.blend.destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Gives the buffer new storage for each draw, so GL need not wait for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(Vertex)), vertices, GL_STREAM_DRAW);
    glEnableVertexAttribArray(ShaderProgram::kAttributePosition);
    glEnableVertexAttribArray(ShaderProgram::kAttributeTexCoord);
    glEnableVertexAttribArray(ShaderProgram::kAttributeColor);
    // An attribute pointer refers to the buffer bound to GL_ARRAY_BUFFER when it is set, so the
    // vertex buffer must be bound first. All three are set on every draw, because a callback may
    // have changed them.
    glVertexAttribPointer(ShaderProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    // GL_TRUE maps the colour bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(ShaderProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(ShaderProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(std::uint16_t)), indices,
                 GL_STREAM_DRAW);
    // The null pointer means offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.vertices += static_cast<std::uint32_t>(vertexCount);
}

void Renderer::drawNow(const Vertex* vertices, std::size_t vertexCount, const std::uint16_t* indices,
                       std::size_t indexCount, const DrawMaterial& material) {
    // Draws past the queue, at once, into whatever surface is running. The vertices must be in
    // scene space already, as no transform is applied.
    if (!initialised_ && !init()) return;
    // Keeps the order with commands batched before this call; it happens even if the draw itself
    // turns out to be empty.
    flush();
    if (vertexCount == 0 || indexCount == 0) return;
    submit(vertices, vertexCount, indices, indexCount, drawnMaterial(resolve(material)));
}

void Renderer::pushScissor(const Rect& sceneRect) {
    // The pending batch was queued under the old clip and must be drawn with it.
    flush();
    // Scene corners to framebuffer pixels through the projection.
    auto toPixels = [this](Vec2 p) {
        Vec3 ndc = active_.projection.transformPoint(Vec3{p.x, p.y, 0.0f});
        // Maps -1..1 onto the viewport: 0.5 in a surface 800 wide at x 0 lands on pixel 600.
        return Vec2{static_cast<float>(active_.x) + (ndc.x + 1.0f) * 0.5f * static_cast<float>(active_.width),
                    static_cast<float>(active_.y) + (ndc.y + 1.0f) * 0.5f * static_cast<float>(active_.height)};
    };
    // Two opposite corners are enough only while the projection keeps the rectangle upright. A
    // flipped axis is fine, since min and max sort the corners.
    Vec2 a = toPixels(sceneRect.origin);
    Vec2 b = toPixels({sceneRect.maxX(), sceneRect.maxY()});
    float x0 = std::round(std::min(a.x, b.x)), y0 = std::round(std::min(a.y, b.y));
    float x1 = std::round(std::max(a.x, b.x)), y1 = std::round(std::max(a.y, b.y));
    // An inner clip can only narrow the outer one: 50..150 inside 0..100 becomes 50..100.
    if (!scissors_.empty()) {
        const Rect& outer = scissors_.back();
        x0 = std::max(x0, outer.minX()), y0 = std::max(y0, outer.minY());
        x1 = std::min(x1, outer.maxX()), y1 = std::min(y1, outer.maxY());
    }
    // Rectangles that do not meet give a negative extent, which glScissor rejects; as 0 it clips
    // everything away.
    Rect pixels{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    // Kept in framebuffer pixels and already cut to the outer clip, so popScissor and
    // executeSurface can set it again as it is.
    scissors_.push_back(pixels);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(pixels.origin.x), static_cast<GLint>(pixels.origin.y),
              static_cast<GLsizei>(pixels.size.width), static_cast<GLsizei>(pixels.size.height));
}

void Renderer::popScissor() {
    // Draws made under the inner clip have to go out before it is lifted.
    flush();
    if (!BRISK_ASSERT(!scissors_.empty(), "renderer: popScissor without pushScissor")) return;
    scissors_.pop_back();
    if (scissors_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = scissors_.back();
    glScissor(static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y), static_cast<GLsizei>(r.size.width),
              static_cast<GLsizei>(r.size.height));
}

void Renderer::applyStencilTest() {
    if (stencil_.empty()) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // Levels past the stencil's 8 bits share the last bit (their masks were refused with a log line).
    std::size_t levels = std::min(stencil_.size(), kMaxStencilLayers);
    // The bits a pixel must have to pass: set for a normal level, clear for an inverted one. With
    // three levels and the middle one inverted the reference is 101 in binary and the mask 111.
    GLuint reference = 0;
    for (std::size_t i = 0; i < levels; ++i) {
        if (!stencil_[i].inverted) reference |= 1u << i;
    }
    GLuint mask = (1u << levels) - 1u;
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(reference), mask);
    // Content is tested against the masks but leaves their bits alone.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Renderer::beginStencilMask(float alphaThreshold, bool inverted) {
    // Earlier draws must still reach the colour buffer, which is about to be switched off.
    flush();
    if (stencil_.size() >= kMaxStencilLayers) {
        BRISK_LOG_ERROR("renderer: stencil clipping nests deeper than %zu; the mask is ignored", kMaxStencilLayers);
    }
    // Pushed even past the limit, so that each endStencil finds a level to remove. It has to come
    // before applyMaskWriting, which takes its bit from the number of levels.
    stencil_.push_back(StencilLayer{inverted});
    writingMask_ = true;
    applyMaskWriting();
    glClearStencil(0);
    // The write mask set just before limits this clear to the new level's bit, so the masks of
    // outer levels survive.
    glClear(GL_STENCIL_BUFFER_BIT);
    maskThreshold_ = alphaThreshold;
    // Changed only after the flush above, so draws of an earlier mask were made with their own
    // threshold.
    if (alphaThreshold < 1.0f && alphaTestState_ != nullptr) alphaTestState_->setFloat("u_alphaThreshold", alphaThreshold);
}

// Needs at least one level in stencil_, as the bit comes from its size less one: the third level
// writes 1 << 2 = 4.
void Renderer::applyMaskWriting() {
    // The innermost level's bit: every fragment of the mask fails the test and so writes it.
    GLuint bit = 1u << std::min(stencil_.size() - 1, kMaxStencilLayers - 1);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Outer levels are not tested while the mask is drawn, so it may reach beyond them;
    // applyStencilTest later requires all levels together.
    glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

void Renderer::beginStencilContent() {
    // The mask's last draws must be written while the colour buffer is still off and the stencil
    // still on.
    flush();
    writingMask_ = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0);
    applyStencilTest();
}

void Renderer::endStencil() {
    // The content still pending is clipped by this level, so it is drawn before the level goes.
    flush();
    if (!BRISK_ASSERT(!stencil_.empty(), "renderer: endStencil without beginStencilMask")) return;
    stencil_.pop_back();
    // True when the mask was ended without beginStencilContent; colour writes are then still off.
    if (writingMask_) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    writingMask_ = false;
    glStencilMask(0xFF);
    // Back to the outer levels' test. Their bits are still in the buffer, so their masks need no
    // redrawing.
    applyStencilTest();
}

}  // namespace brisk
