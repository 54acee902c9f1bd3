/*
 * Runs a game in an SDL2 window with an OpenGL ES 2.0 context, and turns desktop input into what a
 * phone would send: the left mouse button is a finger and the arrow keys tilt the device. create
 * builds the view through init, which opens the window and then makes the context. Each bind is
 * reported through contextMadeCurrent and each destruction through contextEnding, so the engine's
 * GL objects follow the context. pollEvents then drains SDL's queue into the callbacks on each
 * call.
 */
#include "engine/platform/WindowRenderView.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace brisk {

namespace {

// SDL's drivers that draw without showing anything. SDL falls back to one of them when it reaches no
// display, which would leave a game running that nobody sees; they are used only when asked for by name.
bool showsNothing(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool askedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, or else the variable of that name
    // Searches for the name inside the hint because SDL accepts a comma-separated list of drivers
    // there.
    return asked != nullptr && driver != nullptr && std::strstr(asked, driver) != nullptr;
}

}  // namespace

// On failure the view's destructor releases whatever init had already made.
std::unique_ptr<WindowRenderView> WindowRenderView::create(const std::string& title, int width, int height) {
    std::unique_ptr<WindowRenderView> view(new WindowRenderView());
    if (!view->init(title, width, height)) return nullptr;
    return view;
}

bool WindowRenderView::init(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        BRISK_LOG_ERROR("window view: SDL video init failed: %s", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (showsNothing(driver) && !askedFor(driver)) {
        const char* display = std::getenv("DISPLAY");
        BRISK_LOG_ERROR("window view: no display could be reached (DISPLAY=%s); SDL fell back to its '%s' driver, "
                        "which shows nothing",
                        display != nullptr ? display : "", driver);
        return false;
    }
    // The GL attributes must be set before the window is created, since SDL chooses the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    const ContextAttributes& bits = contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, bits.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bits.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, bits.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bits.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, bits.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, bits.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        BRISK_LOG_ERROR("window view: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    // Stored before the context is tried, so the destructor closes the window if that fails.
    window_ = window;
    // SDL has already bound the new context, but makeCurrent is still needed to report it to the
    // engine.
    return createContext() && makeCurrent();
}

// SDL makes the new context current on the window.
bool WindowRenderView::createContext() {
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window_));
    if (context == nullptr) {
        BRISK_LOG_ERROR("window view: cannot create an ES2 context: %s", SDL_GetError());
        return false;
    }
    context_ = context;
    // The swap interval belongs to the current context, so it is set again for each new one. 1
    // makes swaps wait for the vertical retrace.
    SDL_GL_SetSwapInterval(1);
    return true;
}

void WindowRenderView::destroyContext() {
    if (context_ == nullptr) return;
    // Reported before the deletion, while the handle still names a live context. Clearing context_
    // afterwards lets the destructor call this again without effect.
    contextEnding(context_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
}

bool WindowRenderView::recreateContext() {
    destroyContext();
    // Uses bindContext, not makeCurrent: makeCurrent answers a failed bind by calling this method,
    // so the two would recurse for as long as binding failed.
    return createContext() && bindContext();
}

WindowRenderView::~WindowRenderView() {
    // The context goes before the window it draws on, and both before the video subsystem ends.
    destroyContext();
    if (window_ != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Size WindowRenderView::frameSize() const {
    int w = 0, h = 0;
    // Asks for the drawable size, not the window size, because the frame is measured in pixels.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool WindowRenderView::makeCurrent() {
    if (bindContext()) return true;
    // SDL names no reason; a context that cannot be bound any more is treated as lost, once.
    BRISK_LOG_WARN("window view: the GL context cannot be made current; making a new one");
    return recreateContext();
}

bool WindowRenderView::bindContext() {
    if (context_ == nullptr ||
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) != 0) {
        BRISK_LOG_ERROR("window view: make current failed: %s", SDL_GetError());
        return false;
    }
    // Reported only after a successful bind, so the engine never follows a context that is not
    // current.
    contextMadeCurrent(context_);
    return true;
}

void WindowRenderView::swapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void WindowRenderView::sendAcceleration() {
    if (!callbacks_.acceleration) return;
    // z keeps its default of -1, gravity for a device lying flat, and the keys add a tilt to it.
    // With tiltX_ at 1 and tiltY_ at 0 the callback gets (kTiltPerKey, 0, -1).
    ViewAcceleration a;
    a.x = kTiltPerKey * static_cast<float>(tiltX_);
    a.y = kTiltPerKey * static_cast<float>(tiltY_);
    callbacks_.acceleration(a);
}

bool WindowRenderView::pollEvents() {
    // Window points can differ from drawable pixels (high-density screens): touches are in pixels.
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &windowW, &windowH);
    Size pixels = frameSize();
    // With a window 400 points wide and a drawable of 800 pixels, sx is 2 and a click at x = 100
    // becomes a touch at 200. A size of zero is replaced by 1 to avoid dividing by it.
    float sx = pixels.width / static_cast<float>(windowW > 0 ? windowW : 1);
    float sy = pixels.height / static_cast<float>(windowH > 0 ? windowH : 1);
    auto sendTouch = [&](TouchPhase phase, int x, int y) {
        if (!callbacks_.touch) return;
        callbacks_.touch(ViewTouch{0, phase, static_cast<float>(x) * sx, static_cast<float>(y) * sy});
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // Cleared before the callback runs. The loop still delivers the events left in the
                // queue, and the false comes back at the end.
                open_ = false;
                if (callbacks_.closeRequested) callbacks_.closeRequested();
                break;
            case SDL_WINDOWEVENT:
                // A minimised window is not drawn either, like a phone app sent to the background.
                if (callbacks_.visibilityChanged) {
                    Uint8 what = event.window.event;
                    if (what == SDL_WINDOWEVENT_HIDDEN || what == SDL_WINDOWEVENT_MINIMIZED)
                        callbacks_.visibilityChanged(false);
                    else if (what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED)
                        callbacks_.visibilityChanged(true);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // mouseDown_ keeps the touch sequence whole: one Began, then Moved only while the
                // button is held, then one Ended. Other buttons send nothing.
                if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    sendTouch(TouchPhase::Began, event.button.x, event.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) sendTouch(TouchPhase::Moved, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    sendTouch(TouchPhase::Ended, event.button.x, event.button.y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool pressed = event.type == SDL_KEYDOWN;
                SDL_Keycode code = event.key.keysym.sym;
                ViewKey key = ViewKey::Other;
                int dx = 0, dy = 0;
                switch (code) {
                    case SDLK_ESCAPE: case SDLK_AC_BACK: key = ViewKey::Back; break;
                    case SDLK_MENU: key = ViewKey::Menu; break;
                    case SDLK_LEFT: key = ViewKey::Left; dx = -1; break;
                    case SDLK_RIGHT: key = ViewKey::Right; dx = 1; break;
                    // Up is positive here because acceleration has y pointing up, unlike touches,
                    // whose y grows down.
                    case SDLK_UP: key = ViewKey::Up; dy = 1; break;
                    case SDLK_DOWN: key = ViewKey::Down; dy = -1; break;
                    default: break;
                }
                // Auto-repeat is dropped: a held arrow would otherwise add to the tilt many times
                // while its release takes away only one step.
                if (event.key.repeat == 0) {
                    if (callbacks_.key) callbacks_.key(ViewKeyEvent{key, static_cast<int>(code), pressed});
                    if (dx != 0 || dy != 0) {
                        // A release undoes its press, so opposite keys cancel out. From 0,
                        // pressing Right gives tiltX_ = 1, adding Left gives 0, and letting go of
                        // Right leaves -1, the tilt of Left alone.
                        int sign = pressed ? 1 : -1;
                        tiltX_ += sign * dx;
                        tiltY_ += sign * dy;
                        sendAcceleration();
                    }
                }
                break;
            }
            default:
                break;
        }
    }
    return open_;
}

}  // namespace brisk
