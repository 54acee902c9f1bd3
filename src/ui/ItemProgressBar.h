#pragma once

#include <functional>
#include <string>

#include "core/MyLuaHandler.h"
#include "engine/base/Counted.h"
#include "engine/render/GL.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "ui/KitEngine.h"

namespace brisk {
class ShaderProgram;
}
class GLProgramStateFree;
class ShiningSprite;

// A sprite that shows a value from 0 to 1 with a fragment program: the filled part of its picture in
// full colour, the rest greyed out (or hidden, when a back picture is drawn behind). The picture is
// never cut or re-laid; a value change sets one uniform. The value can run linearly to a target over a
// time and report the end.
//
// Frames stored turned in their atlas are filled along the texture's other axis, so a bar always fills
// from left to right on screen. When a program cannot be built the bar draws its picture plainly.
class ItemProgressBar : public brisk::Sprite {
public:
    using Callback = std::function<void()>;

    // Null when there is no fill frame; a null back means no back picture.
    static ItemProgressBar* create(brisk::ImageFrame* fill, brisk::ImageFrame* back);
    // Frames from the catalog; an empty or unknown back name means no back.
    static ItemProgressBar* create(const std::string& fill, const std::string& back);
    // Pictures through the texture store; null when the fill does not load.
    static ItemProgressBar* createWithPicture(const std::string& fillFile, const std::string& backFile);

    ~ItemProgressBar() override;

    // Stops a running animation (its callback is not called) and shows the value.
    void setProgress(float value);
    // Runs from the current value to `target` (clamped to 0..1) over `duration` seconds (negative: 0),
    // then shows the target exactly and calls `callback` once (an empty one is not called).
    void runProgressTo(float duration, float target, Callback callback = [] {});
    void runProgressStep(float dt);
    float getProgress() const { return _progress; }
    ShiningSprite* getBackSprite() const { return _backSprite; }
    // Shows another fill frame with a fresh program state at the class's initial border.
    void chagneSprite(brisk::ImageFrame* frame);
    bool isProgressRunning() const;

    // The state drawing the bar (null when its program could not be built).
    GLProgramStateFree* getProgramState() const { return _programState; }
    float getBorderOffset() const { return _borderOffset; }
    float getBorderExtent() const { return _borderExtent; }

    virtual void initGLPStateByFrame(brisk::ImageFrame* frame);
    // Shows a value at once without touching a running animation.
    virtual void viewProgress(float value);
    virtual brisk::ShaderProgram* createGLProgramX();
    virtual brisk::ShaderProgram* createGLProgramY();
    virtual void setAlpha(float alpha);
    virtual bool init(brisk::ImageFrame* fill, brisk::ImageFrame* back);

    ItemProgressBar() = default;

protected:
    // One compiled progress program with its uniform locations, built on first need and kept for the
    // process (a location the program lacks stays -1).
    struct ProgressProgram {
        brisk::ShaderProgram* program = nullptr;
        GLint border = -1;
        GLint alpha = -1;
        GLint center = -1;
        bool tried = false;
    };

    // The creators every progress display offers, for its own class.
    template <typename T>
    static T* createNamed(const std::string& fill, const std::string& back);
    template <typename T>
    static T* createFromPictures(const std::string& fillFile, const std::string& backFile);

    // Builds `slot` from `fragment` on first need (logging `failure` once when it does not build),
    // points the border and alpha locations at it and answers its program (null when it did not build).
    brisk::ShaderProgram* useProgram(ProgressProgram& slot, const char* fragment, const char* failure);
    // Picks the program for the frame's orientation (createGLProgramX upright, createGLProgramY
    // turned) and renews the drawing state on it. False, changing nothing, without a frame or texture.
    bool renewStateForFrame(brisk::ImageFrame* frame);
    // Replaces the drawing state with a new one on `program` (none when it is null).
    void renewState(brisk::ShaderProgram* program);
    void setBorder(float border);
    // Clamps `value` to 0..1 (NaN: 0), keeps it as the progress and shows the border `start + span * p`.
    void showProgress(float value, float start, float span);

    GLint _borderLocation = -1;
    GLint _alphaLocation = -1;
    ShiningSprite* _backSprite = nullptr;  // a child of the bar
    float _borderOffset = 0.0f;
    float _borderExtent = 1.0f;
    float _progress = 1.0f;
    GLProgramStateFree* _programState = nullptr;  // one reference held until destruction
    Callback _callback = [] {};
    float _runStart = 0.0f;
    float _runTarget = 0.0f;
    float _runDuration = 0.0f;
    float _runElapsed = 0.0f;
    float _runDirection = 1.0f;
    float _runSpeed = 0.0f;
    MyLuaHandler _luaHandler;

private:
    using brisk::Sprite::init;
};

template <typename T>
T* ItemProgressBar::createNamed(const std::string& fill, const std::string& back) {
    return brisk::createInitialised<T>(kit::frameByName(fill), kit::frameByName(back));
}

template <typename T>
T* ItemProgressBar::createFromPictures(const std::string& fillFile, const std::string& backFile) {
    brisk::ImageFrame* fill = kit::frameOfPicture(fillFile);
    if (fill == nullptr) return nullptr;
    return brisk::createInitialised<T>(fill, kit::frameOfPicture(backFile));
}
