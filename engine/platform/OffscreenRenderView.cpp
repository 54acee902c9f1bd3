#include "engine/platform/OffscreenRenderView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "engine/base/Log.h"

namespace brisk {

namespace {

constexpr int kTestViewWidth = 256;
constexpr int kTestViewHeight = 256;

EGLDisplay openSurfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<OffscreenRenderView> OffscreenRenderView::create(int width, int height) {
    std::unique_ptr<OffscreenRenderView> view(new OffscreenRenderView());
    if (!view->init(width, height)) return nullptr;
    return view;
}

bool OffscreenRenderView::init(int width, int height) {
    if (width <= 0 || height <= 0) {
        BRISK_LOG_ERROR("offscreen view: bad size %dx%d", width, height);
        return false;
    }
    EGLDisplay display = openSurfacelessDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        BRISK_LOG_ERROR("offscreen view: no surfaceless EGL display (error 0x%x)", eglGetError());
        return false;
    }
    display_ = display;
    const ContextAttributes& bits = contextAttributes();
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, bits.redBits, EGL_GREEN_SIZE, bits.greenBits,
                                       EGL_BLUE_SIZE, bits.blueBits, EGL_ALPHA_SIZE, bits.alphaBits,
                                       EGL_DEPTH_SIZE, bits.depthBits, EGL_STENCIL_SIZE, bits.stencilBits, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        BRISK_LOG_ERROR("offscreen view: no config with RGBA %d-%d-%d-%d, depth %d, stencil %d", bits.redBits,
                        bits.greenBits, bits.blueBits, bits.alphaBits, bits.depthBits, bits.stencilBits);
        return false;
    }
    config_ = config;
    if (!createContext()) return false;
    return createSurface(width, height);
}

bool OffscreenRenderView::createContext() {
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint clientAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, clientAttributes);
    if (context == EGL_NO_CONTEXT) {
        BRISK_LOG_ERROR("offscreen view: cannot create an ES2 context (error 0x%x)", eglGetError());
        return false;
    }
    context_ = context;
    return true;
}

void OffscreenRenderView::destroyContext() {
    if (context_ == nullptr) return;
    contextEnding(context_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
}

bool OffscreenRenderView::recreateContext() {
    // A view on another's context has it replaced for all of its views.
    if (base_ != nullptr) return base_->recreateContext() && bindContext();
    destroyContext();
    return createContext() && bindContext();
}

bool OffscreenRenderView::initOnContextOf(OffscreenRenderView& base, int width, int height) {
    if (width <= 0 || height <= 0) {
        BRISK_LOG_ERROR("offscreen view: bad size %dx%d", width, height);
        return false;
    }
    display_ = base.display_;
    config_ = base.config_;
    base_ = &base;
    return createSurface(width, height);
}

// The pbuffer of this view on its display, config and context; the view becomes current on it.
bool OffscreenRenderView::createSurface(int width, int height) {
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display_, config_, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        BRISK_LOG_ERROR("offscreen view: cannot create a %dx%d pbuffer (error 0x%x)", width, height, eglGetError());
        return false;
    }
    surface_ = surface;
    width_ = width;
    height_ = height;
    return makeCurrent();
}

OffscreenRenderView::~OffscreenRenderView() {
    if (display_ == nullptr) return;
    if (base_ != nullptr) {
        // The context stays for its owner; only this view's pbuffer goes.
        if (eglGetCurrentSurface(EGL_DRAW) == surface_) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (surface_ != nullptr) eglDestroySurface(display_, surface_);
        return;
    }
    destroyContext();
    if (surface_ != nullptr) eglDestroySurface(display_, surface_);
}

Size OffscreenRenderView::frameSize() const {
    return {static_cast<float>(width_), static_cast<float>(height_)};
}

bool OffscreenRenderView::makeCurrent() {
    if (bindContext()) return true;
    if (lastError_ != EGL_CONTEXT_LOST) return false;
    BRISK_LOG_WARN("offscreen view: the GL context was lost; making a new one");
    return recreateContext();
}

bool OffscreenRenderView::bindContext() {
    void* context = base_ != nullptr ? base_->context_ : context_;
    if (context == nullptr || !eglMakeCurrent(display_, surface_, surface_, context)) {
        lastError_ = eglGetError();
        BRISK_LOG_ERROR("offscreen view: make current failed (error 0x%x)", lastError_);
        return false;
    }
    contextMadeCurrent(context);
    return true;
}

void OffscreenRenderView::swapBuffers() {
    // A pbuffer has a single buffer: finishing the commands is all a frame end means here.
    glFinish();
}

namespace {

// The tests' views: the one that owns the context, and one per other size on that context. They end at
// exit, before EGL's own exit handler: a context still current when that handler tears the display down
// is freed only in part. The display stays initialised (terminating it unloads the driver, which then
// leaves allocations of its own behind).
struct SharedTestViews {
    OffscreenRenderView* base = nullptr;
    std::map<std::pair<int, int>, OffscreenRenderView*> sized;
};

SharedTestViews& sharedTestViews() {
    static SharedTestViews* views = new SharedTestViews();
    return *views;
}

void endSharedTestViews() {
    SharedTestViews& views = sharedTestViews();
    for (auto& entry : views.sized) delete entry.second;
    views.sized.clear();
    delete views.base;
    views.base = nullptr;
    eglReleaseThread();
}

}  // namespace

OffscreenRenderView* OffscreenRenderView::sharedForTests() {
    // Made on the first call and kept to the exit handler, since GL objects in caches may outlive every
    // test; once the handler has ended it, null is the answer.
    SharedTestViews& views = sharedTestViews();
    static const bool made = [&views] {
        views.base = create(kTestViewWidth, kTestViewHeight).release();
        if (views.base != nullptr) std::atexit(endSharedTestViews);
        return true;
    }();
    (void)made;
    if (views.base != nullptr) views.base->makeCurrent();
    return views.base;
}

OffscreenRenderView* OffscreenRenderView::sharedForTests(int width, int height) {
    OffscreenRenderView* base = sharedForTests();
    if (base == nullptr) return nullptr;
    if (width == base->width_ && height == base->height_) return base;
    // Kept to the exit handler, like the context they draw with.
    std::map<std::pair<int, int>, OffscreenRenderView*>& views = sharedTestViews().sized;
    OffscreenRenderView*& view = views[{width, height}];
    if (view == nullptr) {
        std::unique_ptr<OffscreenRenderView> made(new OffscreenRenderView());
        if (!made->initOnContextOf(*base, width, height)) {
            views.erase({width, height});
            base->makeCurrent();
            return nullptr;
        }
        view = made.release();
    }
    view->makeCurrent();
    return view;
}

}  // namespace brisk
