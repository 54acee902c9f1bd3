#pragma once

namespace brisk {

// The game's application object: the one object through which the host (the desktop runner, or the
// activity on a phone) starts the game and tells it about the application's life. The host creates the
// game's subclass through the game library's entry and calls, in this order:
//   initContextAttributes()   before the GL view exists (the view is made with `RenderView::contextAttributes()`)
//   onLaunched()              once the view exists and is the stage's (`Stage::setRenderView`)
//   onEnterBackground()       when the application stops being visible (no frame may be drawn after it)
//   onEnterForeground()       when it is visible again
// Only one application exists at a time; `instance()` is it. GL-thread only.
class Application {
public:
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application, or null.
    static Application* instance();

    virtual void initContextAttributes() = 0;
    // False stops the host (the game could not start).
    virtual bool onLaunched() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;

protected:
    Application();
};

}  // namespace brisk
