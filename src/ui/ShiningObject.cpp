/*
 * Passes brightness and grey through a graph of followers, and owns the shader state that shows
 * the brightness. createGLProgram builds the shared programs once and then one state per object,
 * since each needs its own multiple. A pulse runs from beginShineClock through stepShineClock into
 * viewLightMultiple, which also tells the followers. Links are raw pointers recorded on both
 * sides, so either end can unhook itself.
 */
#include "ui/ShiningObject.h"

#include <algorithm>
#include <cmath>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/base/Log.h"

brisk::ShaderProgram* ShiningObject::_gl_program_l = nullptr;
GLint ShiningObject::_gl_multiple = -1;
GLProgramStateFree* ShiningObject::_gl_program_state_g = nullptr;
bool ShiningObject::_gl_programs_tried = false;

ShiningObject::~ShiningObject() {
    // Leaders hold raw pointers to this object, so it must leave their lists before it goes;
    // removeShiningChildren then clears the links in the other direction.
    for (ShiningObject* leader : _leaders) {
        auto& list = leader->_followers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    _leaders.clear();
    removeShiningChildren();
    deleteGLProgram();
}

void ShiningObject::prepareGLPrograms() {
    // Once createGLProgram has run, the shared programs have been built or have failed, so there
    // is nothing left to prepare.
    if (_gl_programs_tried) return;
    GLProgramFree::prepareFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_MultipleLightRGBA);
    GLProgramFree::prepareFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_Grey);
}

GLProgramStateFree* ShiningObject::createGLProgram() {
    if (!_gl_programs_tried) {
        // Built once per process and kept: every object shares the two programs.
        _gl_programs_tried = true;
        // The flag is already set at this point, so a failed build is not repeated for each new
        // object.
        _gl_program_l = GLProgramFree::createFree(GLProgramFree::standardVertexSource(),
                                                  GLProgramFree::_GL_MultipleLightRGBA);
        if (_gl_program_l != nullptr) {
            _gl_multiple = _gl_program_l->uniformLocation("_multiple");
        } else {
            BRISK_LOG_ERROR("ShiningObject: no brightness program, objects draw with the plain one");
        }
        brisk::ShaderProgram* grey =
            GLProgramFree::createFree(GLProgramFree::standardVertexSource(), GLProgramFree::_GL_Grey);
        if (grey != nullptr) {
            _gl_program_state_g = GLProgramStateFree::createFree(grey);
            grey->release();  // the shared state holds the program
        } else {
            BRISK_LOG_ERROR("ShiningObject: no grey program, grey objects keep their colours");
        }
    }
    // Drops the state of an earlier call first, so calling again replaces it rather than leaking a
    // reference.
    deleteGLProgram();
    if (_gl_program_l == nullptr) return nullptr;
    _programState = GLProgramStateFree::createFree(_gl_program_l);
    if (_programState != nullptr) _programState->setFloat(_gl_multiple, 1.0f);
    return _programState;
}

void ShiningObject::deleteGLProgram() {
    if (_programState == nullptr) return;
    _programState->release();
    _programState = nullptr;
}

GLProgramStateFree* ShiningObject::lookProgramState(bool grey) const {
    // Without a grey program the own state is returned even for grey, and that may itself be null.
    return grey && _gl_program_state_g != nullptr ? _gl_program_state_g : _programState;
}

// If A leads B and B leads A, A's walk tells B, B's walk tells A, and this second walk on A finds
// the flag set and does not enter.
ShiningObject::FollowerWalk::FollowerWalk(ShiningObject& object)
    : object_(object), entered_(!object._walkingFollowers) {
    if (entered_) {
        object_._walkingFollowers = true;
    } else {
        BRISK_LOG_WARN("ShiningObject: followers form a cycle, the walk stops here");
    }
}

ShiningObject::FollowerWalk::~FollowerWalk() {
    // Only the walk that set the flag clears it; a refused one must leave the outer walk's mark in
    // place. Once a walk has ended the object can be entered again, so a follower reached by two
    // separate paths is told twice.
    if (entered_) object_._walkingFollowers = false;
}

void ShiningObject::viewLightMultiple(float multiple) {
    const FollowerWalk walk(*this);
    if (!walk.entered()) return;
    // Grey is left first, so that the state carrying the multiple is the one being drawn.
    viewGrey(false);
    _lightMultiple = multiple;
    if (_programState != nullptr) _programState->setFloat(_gl_multiple, multiple);
    // A follower may drop itself from the list while it is told; walk a copy.
    const std::vector<ShiningObject*> followers = _followers;
    for (ShiningObject* follower : followers) follower->viewLightMultiple(multiple);
}

void ShiningObject::setLightMultiple(float multiple) {
    stopShining();
    // Followers get viewLightMultiple, not setLightMultiple, so a follower with a running pulse
    // overwrites this level at its next step.
    viewLightMultiple(multiple);
}

void ShiningObject::setGrey(bool grey) {
    const FollowerWalk walk(*this);
    if (!walk.entered()) return;
    stopShining();
    viewGrey(grey);
    const std::vector<ShiningObject*> followers = _followers;
    // Recurses through setGrey rather than viewGrey, so pulses stop all the way down; a running
    // pulse would undo the grey at its next step.
    for (ShiningObject* follower : followers) follower->setGrey(grey);
}

void ShiningObject::addShiningChild(ShiningObject* follower) {
    if (follower == nullptr || follower == this) return;
    if (std::find(_followers.begin(), _followers.end(), follower) != _followers.end()) return;
    _followers.push_back(follower);
    // Both lists change together; the destructor relies on _leaders naming each object that still
    // lists this one.
    follower->_leaders.push_back(this);
}

void ShiningObject::removeShiningChild(ShiningObject* follower) {
    auto found = std::find(_followers.begin(), _followers.end(), follower);
    if (found == _followers.end()) return;
    _followers.erase(found);
    follower->forgetLeader(this);
}

void ShiningObject::removeShiningChildren() {
    // forgetLeader touches only the follower's _leaders, so _followers stays unchanged during the
    // loop.
    for (ShiningObject* follower : _followers) follower->forgetLeader(this);
    _followers.clear();
}

void ShiningObject::forgetLeader(ShiningObject* leader) {
    auto found = std::find(_leaders.begin(), _leaders.end(), leader);
    if (found != _leaders.end()) _leaders.erase(found);
}

void ShiningObject::beginShineClock(float speed, float clockStart) {
    _shineSpeed = speed;
    _shineClock = clockStart;
}

void ShiningObject::stepShineClock(float dt, bool sine) {
    _shineClock += dt;
    const float phase = _shineSpeed * _shineClock;
    const float wave = sine ? std::sin(phase) : std::cos(phase);
    const float top = _maxLightMultiple;
    // Maps a wave of -1 to 1 onto the range 1 to top: with top 1.6 this is 1.3 + 0.3 * wave, so
    // 1.0 at the lowest and 1.6 at the highest.
    viewLightMultiple((top + 1.0f) * 0.5f + ((top - 1.0f) * 0.5f) * wave);
}
