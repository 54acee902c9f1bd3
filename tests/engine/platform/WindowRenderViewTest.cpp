#include "engine/platform/WindowRenderView.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "engine/platform/OffscreenRenderView.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define WINDOW_TEST_LEAKS_OFF() __lsan_disable()
#define WINDOW_TEST_LEAKS_ON() __lsan_enable()
#else
#define WINDOW_TEST_LEAKS_OFF()
#define WINDOW_TEST_LEAKS_ON()
#endif

namespace brisk {
namespace {

// SDL's offscreen video driver gives a real SDL window and GL context without a display.
class WindowRenderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's offscreen driver keeps a block from a GL library it unloads again, which the leak
        // checker cannot attribute; what the window itself allocates is not at stake here.
        WINDOW_TEST_LEAKS_OFF();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        view_ = WindowRenderView::create("test", 64, 32);
        if (view_ == nullptr) GTEST_SKIP() << "no SDL offscreen video driver with GL here";
        RenderViewCallbacks callbacks;
        callbacks.touch = [this](const ViewTouch& t) { touches_.push_back(t); };
        callbacks.key = [this](const ViewKeyEvent& k) { keys_.push_back(k); };
        callbacks.acceleration = [this](const ViewAcceleration& a) { tilts_.push_back(a); };
        view_->setCallbacks(callbacks);
    }
    void TearDown() override {
        view_.reset();
        OffscreenRenderView::sharedForTests();
        WINDOW_TEST_LEAKS_ON();
    }

    static void push(const SDL_Event& event) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    }
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        }
        push(e);
    }
    static void key(Uint32 type, SDL_Keycode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        push(e);
    }

    std::unique_ptr<WindowRenderView> view_;
    std::vector<ViewTouch> touches_;
    std::vector<ViewKeyEvent> keys_;
    std::vector<ViewAcceleration> tilts_;
};

// A display that cannot be reached makes SDL fall back to its offscreen driver: a window nobody would
// see. The view refuses it unless that driver was asked for.
TEST(WindowRenderViewFallback, WithNoDisplayReachedTheViewIsRefusedRatherThanDrawnUnseen) {
    WINDOW_TEST_LEAKS_OFF();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":65001", 1);  // no server there
    EXPECT_EQ(WindowRenderView::create("test", 64, 32), nullptr);
    WINDOW_TEST_LEAKS_ON();
}

TEST_F(WindowRenderViewTest, MouseIsOneTouchEscapeIsBackArrowsTilt) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    mouse(SDL_MOUSEMOTION, 1, 1);  // no touch while the button is up
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 12, 22);
    mouse(SDL_MOUSEBUTTONUP, 14, 24);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_UP);
    key(SDL_KEYUP, SDLK_LEFT);
    EXPECT_TRUE(view_->pollEvents());

    ASSERT_EQ(touches_.size(), 3u);
    EXPECT_EQ(touches_[0].phase, TouchPhase::Began);
    EXPECT_EQ(touches_[1].phase, TouchPhase::Moved);
    EXPECT_EQ(touches_[2].phase, TouchPhase::Ended);
    EXPECT_EQ(touches_[0].id, 0);
    EXPECT_FLOAT_EQ(touches_[2].x, 14.0f);
    EXPECT_FLOAT_EQ(touches_[2].y, 24.0f);
    ASSERT_GE(keys_.size(), 1u);
    EXPECT_EQ(keys_[0].key, ViewKey::Back);
    ASSERT_EQ(tilts_.size(), 3u);
    EXPECT_FLOAT_EQ(tilts_[0].x, -WindowRenderView::kTiltPerKey);
    EXPECT_FLOAT_EQ(tilts_[1].y, WindowRenderView::kTiltPerKey);
    EXPECT_FLOAT_EQ(tilts_[2].x, 0.0f);
    EXPECT_FLOAT_EQ(tilts_[2].y, WindowRenderView::kTiltPerKey);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(view_->pollEvents());
}

}  // namespace
}  // namespace brisk
