#pragma once

#include "engine/math/Vec2.h"
#include "world/GamePlayTimer.h"
#include "world/ObjectMotionPath.h"
#include "world/PhysicsLinkValue.h"
#include "world/SensorBody.h"

class b2Body;

// A level object that the ball flies through (food, checkpoint, skill, chest), drawn as a `Picture`
// sprite. It carries its sensor body from construction, linked to itself; placing the view moves the
// body first and then the node, and the body goes when the view leaves the running scene.
template <class Picture>
class SensorView : public Picture, public PhysicsLinkValue, public GamePlayTimer {
public:
    using Picture::setPosition;
    void setPosition(float x, float y) override {
        _body.moveTo({x, y}, _keepsBodyAngle);
        Picture::setPosition(x, y);
    }
    void onExit() override {
        _body.destroy();
        Picture::onExit();
    }
    b2Body* getBody() const { return _body.body(); }

protected:
    // A static sensor circle of `radiusPoints` at the origin of the live level world (none without one);
    // `keepsBodyAngle`: placing the view keeps the body's angle rather than setting it to 0.
    SensorView(ValueType tag, float radiusPoints, bool keepsBodyAngle)
        : PhysicsLinkValue(tag), _keepsBodyAngle(keepsBodyAngle) {
        _body.create(this, radiusPoints, brisk::Vec2());
    }
    // No further contact of the body reaches this view.
    void unlinkBody() { _body.unlink(); }

private:
    SensorBody _body;
    bool _keepsBodyAngle = false;
};

// A sensor view that may follow a motion path (food, skill, chest): each step places it at the path's
// position on the level clock; the segment's rotation is not shown.
template <class Picture>
class MovingSensorView : public SensorView<Picture> {
public:
    void motionStep(float) { motionStepOnce(_path.pathTime(GamePlayTimer::currentS)); }
    void motionStepOnce(float t) {
        if (ObjectMotion* motion = _path.evaluateAt(t)) this->setPosition(motion->getPosition());
    }
    const ObjectMotionPath& getPath() const { return _path; }

protected:
    using SensorView<Picture>::SensorView;
    // Follows `motions` (shifted by `timeOffset`) when `motionOn` and a segment is kept, else stands still.
    void startPath(bool motionOn, const ResourceVector<ResourceObjectMotion>& motions, float timeOffset) {
        this->unschedule(&MovingSensorView::motionStep);
        if (motionOn && _path.build(motions, timeOffset)) {
            this->schedule(&MovingSensorView::motionStep);
        } else {
            _path.clear();
        }
    }

private:
    ObjectMotionPath _path;
};
