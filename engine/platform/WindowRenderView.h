#pragma once

#include <memory>
#include <string>

#include "engine/platform/RenderView.h"

namespace brisk {

// An SDL2 window with an OpenGL ES 2.0 context for play. The mouse acts as one finger (touch id 0),
// Escape is the back key, and the arrow keys tilt the accelerometer while held.
class WindowRenderView final : public RenderView {
public:
    static std::unique_ptr<WindowRenderView> create(const std::string& title, int width, int height);
    ~WindowRenderView() override;

    Size frameSize() const override;
    bool makeCurrent() override;
    void swapBuffers() override;
    bool pollEvents() override;
    bool isHeadless() const override { return false; }
    bool recreateContext() override;

    // How far (in g) one held arrow key tilts the device.
    static constexpr float kTiltPerKey = 0.5f;

private:
    WindowRenderView() = default;
    bool init(const std::string& title, int width, int height);
    void sendAcceleration();
    bool createContext();
    void destroyContext();
    bool bindContext();

    void* window_ = nullptr;
    void* context_ = nullptr;
    bool mouseDown_ = false;
    bool open_ = true;
    int tiltX_ = 0;
    int tiltY_ = 0;
};

}  // namespace brisk
