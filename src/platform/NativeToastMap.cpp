/*
 * Maintains a column of toast units and a running total of its size. pushToast adds a unit's
 * height and widens the column if needed; the unit's fade-out callback leads to removeToast, which
 * takes the height off again. Both finish through applyMapSize, which resizes the panel and places
 * the units anew. The width does not shrink while the stack lives, and the stack leaves its parent
 * once the last unit is gone.
 */
#include "platform/NativeToastMap.h"

#include <algorithm>

#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/render/ColorLayer.h"
#include "platform/NativeToast.h"
#include "platform/NativeToastUnit.h"
#include "platform/NimbelLabel.h"

NativeToastMap* NativeToastMap::create() { return brisk::createInitialised<NativeToastMap>(); }

bool NativeToastMap::init() {
    if (!Node::init()) return false;
    m_panel = brisk::ColorLayer::create(brisk::Rgba8(0, 0, 0, kPanelOpacity), 0.0f, 0.0f);
    if (m_panel == nullptr) return false;
    addChild(m_panel, -1);
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    return true;
}

void NativeToastMap::setBackgroundVisible(bool visible) { m_panel->setVisible(visible); }

bool NativeToastMap::isBackgroundVisible() const { return m_panel->isVisible(); }

void NativeToastMap::pushToast(NativeToastUnit* unit) {
    if (unit == nullptr) return;
    // The stack starts at opacity 0, so the first push fades it in; later pushes neither restart a
    // running fade nor repeat a finished one.
    if (opacity() != 255 && actionByTag(kFadeInTag) == nullptr) {
        brisk::Action* fade = brisk::Tween::fadeIn(kFadeTime);
        fade->setTag(kFadeInTag);
        runAction(fade);
    }
    const std::size_t shownLimit = static_cast<std::size_t>(NativeToast::getMaxLineCount());
    // With a limit of 5 and five toasts queued, index 4 is the oldest and starts to fade, so six
    // are briefly present. Another push during that fade picks index 4 again, now the second
    // oldest. setMaxLineCount keeps the limit at 1 or more, so the subtraction cannot wrap.
    if (m_toasts.size() >= shownLimit) m_toasts[shownLimit - 1]->startFadeOut(kFadeTime);
    unit->setOnFadeOutFinishedCallback([this](NativeToastUnit* finished) { _onToastFinished(finished); });
    addChild(unit);
    unit->startFadeInOut(kFadeTime, NativeToast::getShowTime(), kFadeTime);
    m_toasts.push_front(unit);
    BRISK_LOG_INFO("NativeToast: %s", unit->getLabel() ? unit->getLabel()->string().c_str() : "");
    m_mapSize.height += unit->contentSize().height;
    m_mapSize.width = std::max(m_mapSize.width, unit->contentSize().width);
    applyMapSize();
}

void NativeToastMap::removeToast(NativeToastUnit* unit) {
    auto found = std::find(m_toasts.begin(), m_toasts.end(), unit);
    if (found == m_toasts.end()) return;
    // Subtracts the size as it is now, so a unit must not be resized after its push or the total
    // drifts.
    m_mapSize.height -= unit->contentSize().height;
    m_toasts.erase(found);
    applyMapSize();
    // The unit's own fade-out action is running this: the engine keeps it alive until the step ends.
    unit->removeFromParent(true);
    // This may release the stack itself, so it has to stay the last statement.
    if (m_toasts.empty()) removeFromParent(true);
}

void NativeToastMap::applyMapSize() {
    setContentSize(m_mapSize);
    m_panel->setContentSize(m_mapSize);
    layoutToasts();
}

// A vertical layout: the oldest unit at the top, each centred horizontally.
void NativeToastMap::layoutToasts() {
    // Units are anchored at their bottom, so y is the lower edge: an older unit of height 30 above
    // a newer one of 40 gives a total of 70 and places them at 40 and 0.
    float top = m_mapSize.height;
    for (auto it = m_toasts.rbegin(); it != m_toasts.rend(); ++it) {
        NativeToastUnit* unit = *it;
        top -= unit->contentSize().height;
        unit->setPosition(m_mapSize.width * 0.5f, top);
    }
}
