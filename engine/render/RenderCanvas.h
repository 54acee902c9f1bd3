#pragma once

#include <functional>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/PixelFormat.h"
#include "engine/scene/Node.h"

namespace brisk {

class Image;
class Renderer;
class RenderTarget;
class Sprite;
class Texture;

// A node that is drawn into: begin (optionally clearing), visit nodes, end; what was visited is drawn into
// the canvas's texture at `end`. The canvas shows the texture through its sprite (a child, upright,
// centred in the canvas's content). Canvases nest: one begun inside another is drawn first.
//
// Inside a visit, pass the visit's renderer; elsewhere the calls use Renderer::current().
class RenderCanvas : public Node {
public:
    using SaveDone = std::function<void(RenderCanvas* canvas, const std::string& fullPath)>;

    // Size in points, cut to whole points. Formats: RGBA8888, RGB888, RGBA4444, RGB565, RGB5A1.
    static RenderCanvas* create(float width, float height, PixelFormat format = PixelFormat::RGBA8888);
    bool init() override;
    bool init(float width, float height, PixelFormat format);
    ~RenderCanvas() override;
    // Makes the targets of `count` canvases of this size and format ahead of their first use
    // (RenderTarget::prepare).
    static void prepare(float width, float height, PixelFormat format, int count = 1);

    void begin(Renderer* renderer = nullptr);
    void beginWithClear(const RgbaF& color, Renderer* renderer = nullptr);
    void end();
    bool isDrawing() const;
    // Clears the texture now.
    void clear(const RgbaF& color);
    // A canvas drawn once and then only shown (a snapshot) keeps what it drew across GL contexts, read
    // back each time it is drawn (RenderTarget::setKeepsContent); one drawn every frame need not.
    void setKeepsContent(bool keeps);

    Sprite* sprite() const { return sprite_; }
    Texture* texture() const;
    RenderTarget* target() const { return target_; }
    PixelFormat pixelFormat() const;

    // The canvas's pixels, RGBA8888, rows from the top.
    [[nodiscard]] bool readPixels(Image& out) const;
    // Writes the pixels as PNG (with or without alpha); a relative name goes under the writable path.
    // Returns whether saving could start; `done` gets the full path once the file is written.
    [[nodiscard]] bool saveToPng(const std::string& nameOrPath, bool withAlpha = true, SaveDone done = nullptr);

    RenderCanvas() = default;

private:
    RenderTarget* target_ = nullptr;
    Sprite* sprite_ = nullptr;
    std::vector<Renderer*> renderers_;
};

}  // namespace brisk
