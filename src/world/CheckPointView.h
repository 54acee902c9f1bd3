#pragma once

#include "ui/ShiningSprite.h"
#include "world/SensorView.h"

class ResourceCheckPoint;

// A checkpoint: a shining sensor with a turning light behind it. When the ball reaches it the level's
// restart point moves here and the scene hears the checkpoint's progress; it then fades away.
class CheckPointView : public SensorView<ShiningSprite> {
public:
    static constexpr float kBodyRadius = 64.0f;

    static CheckPointView* create(ResourceCheckPoint* checkPoint);
    CheckPointView();
    using ShiningSprite::init;
    virtual bool init(ResourceCheckPoint* checkPoint);

    void onBodyContack(PhysicsLinkValue* other) override;
    void boomDelay(float dt);

    int getCheckPointId() const { return _checkPointId; }
    const brisk::Vec2& getRestartPoint() const { return _restartPoint; }

private:
    brisk::Vec2 _restartPoint;
    int _checkPointId = 0;
};
