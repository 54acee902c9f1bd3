#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/ContextObject.h"
#include "engine/render/GL.h"
#include "engine/scene/Node.h"

namespace brisk {
class Texture;
}

// A textured grid of rows x columns vertices drawn with one indexed draw call from buffers of its own:
// the index buffer is written once, the vertex buffer again only after a vertex changed. Vertex (r, c)
// is entry r x columns + c. Grids under 2 x 2 hold no triangle and grids over 65,535 vertices cannot be
// indexed with 16 bits: both are refused. The buffers follow the GL context: a new one gets them
// again from the kept vertices and indices.
class MeshSprite : public brisk::Node, public brisk::ContextObject {
public:
    static constexpr int kMaxVertices = 65535;

    // Position (points), colour, texture coordinate: 20 bytes, uploaded as they are.
    struct MeshVertex {
        brisk::Vec2 position;
        brisk::Rgba8 color;
        brisk::Vec2 texCoord;
    };

    static MeshSprite* create(int rows, int columns, brisk::Texture* texture);
    static MeshSprite* create(int rows, int columns, const std::string& file);
    MeshSprite();
    ~MeshSprite() override;

    virtual bool initWithFade(int rows, int columns, brisk::Texture* texture);
    bool initWithFade(int rows, int columns, const std::string& file);

    void setVertice(int row, int column, const brisk::Vec2& position);
    brisk::Vec2 getVertice(int row, int column) const;
    void setTexCoord(int row, int column, const brisk::Vec2& coordinate);
    brisk::Vec2 getTexCoord(int row, int column) const;

    brisk::Texture* getTexture() const { return _texture; }
    void setTexture(brisk::Texture* texture);
    void setBlendFunc(const brisk::BlendFunc& blend) { _blendFunc = blend; }
    const brisk::BlendFunc& getBlendFunc() const { return _blendFunc; }

    // The mesh is tinted per vertex only: node opacity does not apply.
    void setOpacity(std::uint8_t) override {}
    std::uint8_t getOpacity() const { return 0; }
    void setOpacityModifyRGB(bool) {}
    bool isOpacityModifyRGB() const { return false; }

    void update(float dt) override;
    void draw(brisk::Renderer* renderer, const brisk::Mat4& transform, std::uint32_t flags) override;

    int getRows() const { return _rows; }
    int getColumns() const { return _columns; }
    int getVertexCount() const { return _rows * _columns; }
    const std::vector<std::uint16_t>& getIndices() const { return _indices; }
    bool isDirty() const { return _dirty; }

protected:
    void forgetContext() override { _vertexBuffer = _indexBuffer = 0; }
    bool remakeInContext() override;
    void setupIndices();
    void setupVBO();
    void mapBuffers();
    void onDraw(brisk::Renderer& renderer, const brisk::Mat4& transform, std::uint32_t flags);
    MeshVertex& vertexAt(int row, int column);
    const MeshVertex& vertexAt(int row, int column) const;
    void markDirty() { _dirty = true; }

    int _rows = 0;
    int _columns = 0;
    std::vector<MeshVertex> _vertices;
    std::vector<std::uint16_t> _indices;
    bool _dirty = true;
    brisk::Texture* _texture = nullptr;
    brisk::BlendFunc _blendFunc = brisk::BlendFunc::straightAlpha();
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
};
static_assert(sizeof(MeshSprite::MeshVertex) == 20, "mesh vertices are uploaded as they are");
