#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/math/Size.h"

namespace brisk {

// Input as the view sees it, in frame pixels with the origin at the top-left corner (y grows down).
// The runner hands these to the input router, which converts them to scene points.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct ViewTouch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f;
    float y = 0.0f;
};

// Keys the game reacts to; everything else arrives as Other with the raw key code.
enum class ViewKey { Back, Menu, Left, Right, Up, Down, Other };

struct ViewKeyEvent {
    ViewKey key = ViewKey::Other;
    int rawCode = 0;
    bool pressed = true;
};

// Acceleration in g along the device axes (x right, y up, z out of the screen).
struct ViewAcceleration {
    float x = 0.0f;
    float y = 0.0f;
    float z = -1.0f;
};

struct RenderViewCallbacks {
    std::function<void(const ViewTouch&)> touch;
    std::function<void(const ViewKeyEvent&)> key;
    std::function<void(const ViewAcceleration&)> acceleration;
    std::function<void()> closeRequested;
    // The window was hidden or minimised (false) or shown again (true); the host turns these into the
    // application's background and foreground callbacks.
    std::function<void(bool visible)> visibilityChanged;
};

// Bits of the GL context's default framebuffer that a view asks for when it is created.
struct ContextAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

struct RenderViewOptions {
    bool headless = true;
    int width = 720;
    int height = 1280;
    std::string title = "bucketball";
};

// The surface frames are drawn on: an offscreen EGL surface for tests and headless runs, or an SDL2
// window for play. Both give an OpenGL ES 2.0 context with the bits of `contextAttributes()` (by default
// RGBA 8-8-8-8, 24-bit depth and 8-bit stencil). GL-thread only.
class RenderView {
public:
    virtual ~RenderView() = default;
    RenderView(const RenderView&) = delete;
    RenderView& operator=(const RenderView&) = delete;

    // Size of the default framebuffer in pixels.
    virtual Size frameSize() const = 0;
    // Makes the view's context current; a context found lost is replaced (see recreateContext).
    virtual bool makeCurrent() = 0;
    // Shows the finished frame (a window) or ends it (offscreen).
    virtual void swapBuffers() = 0;
    // Delivers pending input to the callbacks; returns false once the view wants to close.
    virtual bool pollEvents() = 0;
    virtual bool isHeadless() const = 0;
    // Replaces the view's GL context by a new one on the same surface and makes it current: what a lost
    // context needs. Every GL object of the engine (ContextObjects) is made again in it. False (and a
    // log line) when no new context can be made.
    virtual bool recreateContext() = 0;

    // What views created from now on ask of their context (the application sets it before its view exists).
    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& contextAttributes();
    // Whether a window can be opened: an X11 or Wayland display is named in the environment.
    static bool hasDisplay();

    void setCallbacks(RenderViewCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    const RenderViewCallbacks& callbacks() const { return callbacks_; }

protected:
    RenderView() = default;

    // Every view reports its GL context through these two, whatever its kind, so the objects the engine
    // keeps per context (ContextObjects) follow the context that is current. `context` is the
    // view's own handle of it; views on one shared context report the same handle.
    static void contextMadeCurrent(const void* context);
    // Before the context is destroyed, or once it was found lost.
    static void contextEnding(const void* context);

    RenderViewCallbacks callbacks_;
};

// Creates a view and makes its context current; null (and a log line) when no context can be made.
std::unique_ptr<RenderView> createRenderView(const RenderViewOptions& options);

}  // namespace brisk
