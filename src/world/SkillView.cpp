#include "world/SkillView.h"

#include "engine/base/Log.h"
#include "level/ResourceSkill.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

SkillView* SkillView::create(ResourceSkill* skill) {
    if (skill == nullptr) return nullptr;
    return brisk::createInitialised<SkillView>(skill);
}

SkillView::SkillView() : MovingSensorView(kSkill, kBodyRadius, /*keepsBodyAngle*/ false) {}

bool SkillView::init(ResourceSkill* skill) {
    GamePlayCache* cache = GamePlayCache::getInstance();
    // Every skill type shows the shield pickup's picture.
    if (skill == nullptr) return false;
    // Without the picture the skill is an empty sprite: unseen, it still gives what it gives.
    if (!cache->frameSkillShield) {
        BRISK_LOG_WARN("SkillView: skill \"%s\" has no picture (skill/view/shield.png); built unseen", skill->name.c_str());
    }
    if (!ShiningSprite::init(cache->frameSkillShield.get())) return false;
    startShining(4.2f);
    setPosition(skill->position);
    _skillType = skill->type;
    startPath(skill->motionOn, skill->motions, skill->motionTimeFix);
    return true;
}

void SkillView::onBodyContack(PhysicsLinkValue* other) {
    if (other == nullptr || other->getValueType() != kBall) return;
    // What the skill gives is the ball's business, decided in this same contact report.
    unlinkBody();
    schedule(&SkillView::boomDelay);
}

void SkillView::boomDelay(float) {
    unschedule(&SkillView::boomDelay);
    brisk::Retained<SkillView> self(this);
    auto* view = dynamic_cast<GamePlayView*>(LevelView::instance);
    if (view != nullptr) {
        view->removeSkill(this);
    } else {
        removeFromParent(true);
    }
}
