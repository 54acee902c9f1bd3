#include "world/GamePlayElements.h"

#include "engine/base/Log.h"
#include "level/ResourceLevel.h"

namespace {

void skipKind(const char* kind, std::size_t count) {
    if (count > 0) BRISK_LOG_INFO("GamePlayView: %zu %s not built in this game build; skipped", count, kind);
}

}  // namespace

void GamePlayElements::addLevelElements(GamePlayView* view, ResourceLevel* level) {
    if (view == nullptr || level == nullptr) return;
    skipKind("monsters", level->monsters.size());
    skipKind("foods", level->foods.size());
    skipKind("chests", level->chests.size());
    skipKind("winds", level->winds.size());
    skipKind("checkpoints", level->checkpoints.size());
}

brisk::Node* GamePlayElements::createSkill(ResourceSkill*) {
    return nullptr;
}

int GamePlayElements::skillTypeOf(PhysicsLinkValue*) {
    return -1;
}

void GamePlayElements::clearWindState() {}

void GamePlayElements::setWindUnitColor(const brisk::Rgb8&) {}

void GamePlayElements::setWindSkin(int) {}

void GamePlayElements::windGlobalStep(GamePlayView*, brisk::Node*) {}
