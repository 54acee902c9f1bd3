#pragma once

#include <vector>

#include "engine/render/GL.h"

namespace brisk {
class ShaderProgram;
}
class GLProgramStateFree;

// The brightness, grey and shine-pulse behaviour shared by the kit's sprites, scale-9 sprites and
// labels. It has no engine base: the drawable classes combine it with an engine node and give
// `viewGrey`, `startShining` and `stopShining` their effect.
//
// Brightness is a multiple of the node's colour (1 the normal look, the maximum light multiple 1.6 by
// default); grey draws the luminance instead. The two do not combine: showing a multiple leaves grey.
// Followers take over their leader's brightness and grey; they are not owned, and an object that is
// destroyed leaves the lists of its leaders and of its followers.
class ShiningObject {
public:
    static constexpr float kDefaultMaxLightMultiple = 1.6f;
    static constexpr float kDefaultMaxDarkMultiple = 1.0f;
    // Clock start of the sine pulses: a quarter turn back, so they start at their lowest point.
    static constexpr float kQuarterTurn = 1.570796f;

    // Leaves grey, shows the multiple and passes it on to every follower.
    virtual void viewLightMultiple(float multiple);
    virtual void viewGrey(bool grey) {}
    virtual ~ShiningObject();
    // Stops the own pulse, then shows the multiple (followers keep their own pulses).
    virtual void setLightMultiple(float multiple);
    virtual void startShining(float speed) {}
    virtual void stopShining() {}

    // Stops the pulse and greys (or ungreys) this object and its whole tree of followers.
    void setGrey(bool grey);

    void setMaxLightMultiple(float multiple) { _maxLightMultiple = multiple; }
    float getMaxLightMultiple() const { return _maxLightMultiple; }
    void setMaxDarkMultiple(float multiple) { _maxDarkMultiple = multiple; }
    float getMaxDarkMultiple() const { return _maxDarkMultiple; }

    // Ignores null, the object itself and a follower already listed.
    void addShiningChild(ShiningObject* follower);
    void removeShiningChild(ShiningObject* follower);
    void removeShiningChildren();
    const std::vector<ShiningObject*>& getShiningChildren() const { return _followers; }

    // The multiple last shown through `viewLightMultiple` (1 until then).
    float getLightMultiple() const { return _lightMultiple; }
    bool isGrey() const { return _grey; }
    // The object's own brightness state, or null before `createGLProgram` or when the brightness
    // program could not be built (the node then draws with the engine's plain program).
    GLProgramStateFree* getOwnProgramState() const { return _programState; }
    // The grey state shared by every object, or null when the grey program could not be built.
    static GLProgramStateFree* getGreyProgramState() { return _gl_program_state_g; }
    // Builds the two shared programs ahead of the first object's (GLProgramFree::prepareFree).
    static void prepareGLPrograms();

protected:
    ShiningObject() = default;
    ShiningObject(const ShiningObject&) = delete;
    ShiningObject& operator=(const ShiningObject&) = delete;

    // Builds the shared programs on first use, then the object's own state with "_multiple" at 1.
    // Returns the own state (null when the brightness program does not build).
    GLProgramStateFree* createGLProgram();
    // Releases the own state; the owning node keeps its own reference to what it draws with.
    void deleteGLProgram();
    // The state a sprite-like owner draws with for a look: the shared grey one for grey (when it was
    // built), otherwise the own one.
    GLProgramStateFree* lookProgramState(bool grey) const;

    // Pulse support for the owning classes: start the clock, and advance it by one frame showing
    // m = (L + 1) / 2 + (L - 1) / 2 * f(speed * clock), f the cosine or the sine.
    void beginShineClock(float speed, float clockStart);
    // For owners that show a multiple their own way (labels recolour instead of using the state).
    void rememberLightMultiple(float multiple) { _lightMultiple = multiple; }
    void stepShineClock(float dt, bool sine);

    float _shineClock = 0.0f;
    float _shineSpeed = 0.0f;
    bool _grey = false;

private:
    // Held while an object passes a look on to its followers. Followers may form a cycle (nothing
    // forbids a follower to lead its leader); a walk that comes back to an object whose walk is still
    // running stops there, so every walk of the followers ends.
    class FollowerWalk {
    public:
        explicit FollowerWalk(ShiningObject& object);
        ~FollowerWalk();
        FollowerWalk(const FollowerWalk&) = delete;
        FollowerWalk& operator=(const FollowerWalk&) = delete;
        // False when the walk came back round a cycle: the caller does nothing.
        bool entered() const { return entered_; }

    private:
        ShiningObject& object_;
        bool entered_;
    };

    void forgetLeader(ShiningObject* leader);

    GLProgramStateFree* _programState = nullptr;
    float _maxLightMultiple = kDefaultMaxLightMultiple;
    float _maxDarkMultiple = kDefaultMaxDarkMultiple;
    float _lightMultiple = 1.0f;
    std::vector<ShiningObject*> _followers;
    std::vector<ShiningObject*> _leaders;
    bool _walkingFollowers = false;  // see FollowerWalk

    static brisk::ShaderProgram* _gl_program_l;
    static GLint _gl_multiple;
    static GLProgramStateFree* _gl_program_state_g;
    static bool _gl_programs_tried;
};
