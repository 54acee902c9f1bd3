/*
 * Keeps a grid of coloured, textured vertices in memory, mirrors it in two GL buffers and draws it
 * as indexed triangles. Initialisation checks the grid, fills the index list, uploads both buffers
 * and takes a reference on the texture. The setters change only the copy in memory and raise a
 * dirty flag. Drawing is split in two: draw queues a callback, and onDraw, run by the renderer
 * later, uploads the vertices if the flag is up and issues the call.
 */
#include "world/MeshSprite.h"

#include <cassert>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"

// A mesh whose initialisation fails is released here and the caller gets null. A good one goes to
// the autorelease pool, so a caller that wants to keep it must retain it.
MeshSprite* MeshSprite::create(int rows, int columns, brisk::Texture* texture) {
    MeshSprite* mesh = new (std::nothrow) MeshSprite();
    if (mesh == nullptr) return nullptr;
    if (!mesh->initWithFade(rows, columns, texture)) {
        mesh->release();
        return nullptr;
    }
    mesh->autorelease();
    return mesh;
}

// A null texture from the store is not caught here: initWithFade refuses it and the result is
// null.
MeshSprite* MeshSprite::create(int rows, int columns, const std::string& file) {
    return create(rows, columns, brisk::TextureStore::shared().addImage(file));
}

MeshSprite::MeshSprite() : brisk::ContextObject(Order::Dependent) {}

// Relies on forgetContext having zeroed both names, which makes setupVBO generate new ones. A mesh
// that was never initialised has nothing to upload and counts as success.
bool MeshSprite::remakeInContext() {
    if (_vertices.empty()) return true;
    setupVBO();
    return _vertexBuffer != 0 && _indexBuffer != 0;
}

// Names are zero after forgetContext, so a mesh that lost its context does not delete buffers a
// newer context may have given the same numbers.
MeshSprite::~MeshSprite() {
    if (_vertexBuffer != 0) glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer != 0) glDeleteBuffers(1, &_indexBuffer);
    if (_texture != nullptr) _texture->release();
}

bool MeshSprite::initWithFade(int rows, int columns, const std::string& file) {
    return initWithFade(rows, columns, brisk::TextureStore::shared().addImage(file));
}

bool MeshSprite::initWithFade(int rows, int columns, brisk::Texture* texture) {
    if (!Node::init()) return false;
    if (texture == nullptr) {
        BRISK_LOG_ERROR("mesh sprite: no texture");
        return false;
    }
    // The limit itself is allowed: 255 x 257 makes 65,535 vertices and passes, 256 x 256 makes
    // 65,536 and is refused.
    if (rows < 2 || columns < 2 || static_cast<long>(rows) * columns > kMaxVertices) {
        BRISK_LOG_ERROR("mesh sprite: a %d x %d grid is refused (2 x 2 up to %d vertices)", rows, columns, kMaxVertices);
        return false;
    }
    setContentSize(texture->contentSize());
    _rows = rows;
    _columns = columns;
    _vertices.assign(static_cast<std::size_t>(rows * columns), MeshVertex{});
    for (MeshVertex& vertex : _vertices) vertex.color = brisk::Rgba8(255, 255, 255, 255);
    // The indices must exist before setupVBO, which uploads both arrays at their current sizes.
    setupIndices();
    setupVBO();
    _blendFunc = brisk::BlendFunc::straightAlpha();
    setTexture(texture);
    scheduleUpdate();
    return true;
}

// Splits each grid cell into two triangles that share the diagonal from b + 1 to below. In a grid
// of 2 rows and 3 columns the first cell has b = 0 and below = 3, giving 0, 3, 1 and 4, 1, 3; the
// second gives 1, 4, 2 and 5, 2, 4, so 12 indices in all.
void MeshSprite::setupIndices() {
    _indices.clear();
    if (_rows < 2 || _columns < 2) return;
    _indices.reserve(static_cast<std::size_t>(6 * (_rows - 1) * (_columns - 1)));
    for (int r = 0; r + 1 < _rows; ++r) {
        for (int c = 0; c + 1 < _columns; ++c) {
            const auto b = static_cast<std::uint16_t>(r * _columns + c);
            const auto below = static_cast<std::uint16_t>(b + _columns);
            _indices.insert(_indices.end(), {b, below, static_cast<std::uint16_t>(b + 1)});
            _indices.insert(_indices.end(), {static_cast<std::uint16_t>(below + 1), static_cast<std::uint16_t>(b + 1), below});
        }
    }
}

// GL ES 2 has no shareable vertex array objects, so the mesh binds its buffers and attributes per draw.
void MeshSprite::setupVBO() {
    // Existing names are reused, so running the setup again refills the same buffers instead of
    // leaking them.
    if (_vertexBuffer == 0) glGenBuffers(1, &_vertexBuffer);
    if (_indexBuffer == 0) glGenBuffers(1, &_indexBuffer);
    mapBuffers();
}

// Allocates the buffer storage as well as filling it. onDraw later overwrites the vertices in
// place, which works only while the storage has the size set here. The flag is cleared because
// this upload already carries every pending change.
void MeshSprite::mapBuffers() {
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(MeshVertex)), _vertices.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indices.size() * sizeof(std::uint16_t)),
                 _indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _dirty = false;
}

// Row and column must lie inside the grid; the assertion checks this in debug builds.
MeshSprite::MeshVertex& MeshSprite::vertexAt(int row, int column) {
    assert(row >= 0 && row < _rows && column >= 0 && column < _columns);
    return _vertices[static_cast<std::size_t>(row * _columns + column)];
}

const MeshSprite::MeshVertex& MeshSprite::vertexAt(int row, int column) const {
    assert(row >= 0 && row < _rows && column >= 0 && column < _columns);
    return _vertices[static_cast<std::size_t>(row * _columns + column)];
}

// The upload waits for the next onDraw, so moving many vertices in a frame costs a single
// transfer.
void MeshSprite::setVertice(int row, int column, const brisk::Vec2& position) {
    vertexAt(row, column).position = position;
    markDirty();
}

brisk::Vec2 MeshSprite::getVertice(int row, int column) const { return vertexAt(row, column).position; }

void MeshSprite::setTexCoord(int row, int column, const brisk::Vec2& coordinate) {
    vertexAt(row, column).texCoord = coordinate;
    markDirty();
}

brisk::Vec2 MeshSprite::getTexCoord(int row, int column) const { return vertexAt(row, column).texCoord; }

// The new texture is retained before the old one is released; in the other order, setting the same
// texture again could destroy it when the mesh holds the last reference. Null is accepted and
// leaves the mesh without a texture.
void MeshSprite::setTexture(brisk::Texture* texture) {
    if (texture != nullptr) texture->retain();
    if (_texture != nullptr) _texture->release();
    _texture = texture;
}

void MeshSprite::update(float) {}

void MeshSprite::draw(brisk::Renderer* renderer, const brisk::Mat4& transform, std::uint32_t flags) {
    if (renderer == nullptr || _indices.empty()) return;
    // The draw runs at flush time: the mesh is held until then.
    brisk::Retained<MeshSprite> self(this);
    // The transform is captured by value, as the caller's reference need not outlive this call.
    renderer->addCallback(globalZOrder(), [self, transform, flags](brisk::Renderer& r) {
        self->onDraw(r, transform, flags);
    });
}

void MeshSprite::onDraw(brisk::Renderer& renderer, const brisk::Mat4& transform, std::uint32_t) {
    brisk::ShaderProgram* program = brisk::ShaderCache::shared().program(brisk::ShaderCache::kTextureColorMvp);
    if (program == nullptr) return;
    // Uniform calls write to the program in use, so the state is applied before the matrix is set.
    brisk::ShaderCache::shared().defaultState(program)->apply(renderer.projection());
    const brisk::Mat4 mvp = renderer.projection() * transform;
    if (program->mvpLocation() >= 0) glUniformMatrix4fv(program->mvpLocation(), 1, GL_FALSE, mvp.m);
    glEnable(GL_BLEND);
    // The chosen blend function governs colour only. Alpha is accumulated as source + destination
    // x (1 - source), whatever the mesh uses.
    glBlendFuncSeparate(_blendFunc.source, _blendFunc.destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture != nullptr ? _texture->id() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // Needs the vertex buffer bound just above, and must come before the draw call for it to see
    // the new positions.
    if (_dirty) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_vertices.size() * sizeof(MeshVertex)),
                        _vertices.data());
        _dirty = false;
    }
    glEnableVertexAttribArray(brisk::ShaderProgram::kAttributePosition);
    glEnableVertexAttribArray(brisk::ShaderProgram::kAttributeColor);
    glEnableVertexAttribArray(brisk::ShaderProgram::kAttributeTexCoord);
    // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset into it, not an
    // address.
    glVertexAttribPointer(brisk::ShaderProgram::kAttributePosition, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(brisk::ShaderProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glVertexAttribPointer(brisk::ShaderProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, texCoord)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indices.size()), GL_UNSIGNED_SHORT, nullptr);
    // Unbinding keeps later code that passes client memory pointers from having them read as
    // buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    renderer.countDrawCall(static_cast<std::uint32_t>(_vertices.size()));
}
