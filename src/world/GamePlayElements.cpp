#include "world/GamePlayElements.h"

#include "data/UserPropertyData.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteBatch.h"
#include "level/ResourceLevel.h"
#include "world/CheckPointView.h"
#include "world/ChestView.h"
#include "world/FoodView.h"
#include "world/GamePlayView.h"
#include "world/MonsterView.h"
#include "world/SkillView.h"
#include "world/WindView.h"

namespace {

// Half the side of the square around an element's origin that its subtree bounds always cover: more
// than any picture an element adds after it is built (lights, exhausts, shots, bursts sit within two
// hundred points of it).
constexpr float kElementReach = 512.0f;

// `bounds` grown by what the subtree below `node` draws, in `node`'s space.
void uniteDrawnBounds(brisk::Node* node, const brisk::Mat4& toElement, brisk::Rect& bounds) {
    for (brisk::Node* child : node->children()) {
        const brisk::Mat4 childToElement = toElement * child->nodeToParentTransform();
        brisk::Rect drawn;
        if (child->drawnBounds(drawn)) bounds = bounds.united(childToElement.transformRect(drawn));
        uniteDrawnBounds(child, childToElement, bounds);
    }
}

// Wind zones declare no bounds: their sprites are born all over the zone as it runs.
template <typename View, typename Record>
void addViews(GamePlayView* view, const ResourceVector<Record>& records, int z, bool bounded = true) {
    for (Record* record : records) {
        if (View* made = View::create(record)) {
            if (bounded) GamePlayElements::declareSubtreeBounds(made);
            view->addChild(made, z);
        }
    }
}

}  // namespace

void GamePlayElements::declareSubtreeBounds(brisk::Node* element) {
    if (element == nullptr) return;
    const brisk::Vec2 origin = element->anchorPointInPoints();
    brisk::Rect bounds(origin.x - kElementReach, origin.y - kElementReach, 2 * kElementReach, 2 * kElementReach);
    const brisk::Size& size = element->contentSize();
    bounds = bounds.united(brisk::Rect(0.0f, 0.0f, size.width, size.height));
    brisk::Rect drawn;
    if (element->drawnBounds(drawn)) bounds = bounds.united(drawn);
    uniteDrawnBounds(element, brisk::Mat4::identity(), bounds);
    element->setSubtreeBounds(bounds);
}

void GamePlayElements::addLevelElements(GamePlayView* view, ResourceLevel* level) {
    if (view == nullptr || level == nullptr) return;
    addViews<MonsterView>(view, level->monsters, 2);
    addViews<FoodView>(view, level->foods, 2);
    UserPropertyData* property = UserPropertyData::getInstance();
    for (ResourceChest* record : level->chests) {
        // A chest already opened is not built again.
        if (property->isOpendChest(record->id)) continue;
        if (ChestView* chest = ChestView::create(record)) {
            declareSubtreeBounds(chest);
            view->addChild(chest, 2);
        }
    }
    addViews<WindView>(view, level->winds, 6, false);
    addViews<CheckPointView>(view, level->checkpoints, 1);
}

brisk::Node* GamePlayElements::createSkill(ResourceSkill* skill) { return SkillView::create(skill); }

int GamePlayElements::skillTypeOf(PhysicsLinkValue* link) {
    if (link == nullptr || link->getValueType() != PhysicsLinkValue::kSkill) return -1;
    auto* skill = dynamic_cast<SkillView*>(link);
    return skill != nullptr ? skill->getSkillType() : -1;
}

void GamePlayElements::clearWindState() { WindView::clearWinds(); }

void GamePlayElements::setWindUnitColor(const brisk::Rgb8& colour) { WindView::windUnitColor = colour; }

void GamePlayElements::setWindSkin(int windSkin) {
    // Skin 0 spins its wind sprites, skin 1 does not; other skins keep what the last level set.
    if (windSkin == 0) WindView::windUnitRotate = true;
    if (windSkin == 1) WindView::windUnitRotate = false;
}

void GamePlayElements::windGlobalStep(GamePlayView* view, brisk::Node* windLayer) {
    if (view == nullptr) return;
    WindView::_global_screen_origin = {-540.0f - view->position().x, -960.0f - view->position().y};
    if (brisk::Random::integer(0, 2) == 0) WindView::spawnGlobalSprite(dynamic_cast<brisk::SpriteBatch*>(windLayer));
}
