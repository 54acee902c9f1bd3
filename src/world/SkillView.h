#pragma once

#include "ui/ShiningSprite.h"
#include "world/SensorView.h"

class ResourceSkill;

// A skill pickup: a shining sensor the ball flies through, standing still or following its path. The
// ball reads its type when it touches it (type 0 gives a shield); the pickup then disappears through the
// gameplay view whatever its type.
class SkillView : public MovingSensorView<ShiningSprite> {
public:
    static constexpr float kBodyRadius = 56.0f;

    static SkillView* create(ResourceSkill* skill);
    SkillView();
    using ShiningSprite::init;
    virtual bool init(ResourceSkill* skill);

    void onBodyContack(PhysicsLinkValue* other) override;

    void boomDelay(float dt);

    int getSkillType() const { return _skillType; }

private:
    int _skillType = 0;
};
