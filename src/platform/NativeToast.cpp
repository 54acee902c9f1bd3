/*
 * Shows a message by finding or making the toast stack of the running scene, filling a new unit's
 * label and pushing the unit onto the stack. The settings are static, so they outlive scenes and
 * apply to whichever one runs. Line length is read when a toast is built, while the stack reads
 * the count limit and show time at each push.
 */
#include "platform/NativeToast.h"

#include "core/LanguageManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "platform/NativeToastMap.h"
#include "platform/NativeToastUnit.h"
#include "platform/NimbelLabel.h"

float NativeToast::m_maxLineLength = kDefaultMaxLineLength;
int NativeToast::m_maxLineCount = kDefaultMaxLineCount;
bool NativeToast::m_showBackground = true;
float NativeToast::m_showTime = kDefaultShowTime;
// A bare pointer that keeps nothing alive. The code here overwrites it from the running scene
// before using it, since its stack may have gone with an earlier scene.
NativeToastMap* NativeToast::m_nowNativeToastMap = nullptr;

void NativeToast::restoreDefaults() {
    m_maxLineLength = kDefaultMaxLineLength;
    m_maxLineCount = kDefaultMaxLineCount;
    m_showBackground = true;
    m_showTime = kDefaultShowTime;
    m_nowNativeToastMap = nullptr;
}

NativeToastMap* NativeToast::currentMap() {
    brisk::Scene* scene = brisk::Stage::shared().runningScene();
    // The cast is unchecked, so no other kind of node may carry kMapTag directly under a scene.
    return scene ? static_cast<NativeToastMap*>(scene->childByTag(kMapTag)) : nullptr;
}

void NativeToast::setShowBackground(bool show) {
    if (show == m_showBackground) return;
    m_showBackground = show;
    // The choice is already stored, so a stack made later picks it up in showToast.
    if (brisk::Stage::shared().runningScene() == nullptr) return;
    m_nowNativeToastMap = currentMap();
    if (m_nowNativeToastMap != nullptr) m_nowNativeToastMap->setBackgroundVisible(show);
}

void NativeToast::showToast(const std::string& message, const brisk::Rgba8& color) {
    brisk::Scene* scene = brisk::Stage::shared().runningScene();
    if (scene == nullptr) return;
    NativeToastMap* map = currentMap();
    if (map == nullptr) {
        map = NativeToastMap::create();
        if (map == nullptr) return;
        map->setAnchorPoint(brisk::Vec2(0.5f, 0.0f));
        const brisk::Size& size = scene->contentSize();
        // In a 720 by 1280 scene this gives (360, 204.8); with the anchor at the middle bottom,
        // the stack grows upwards from there.
        map->setPosition(size.width * 0.5f, size.height * kMapBottom);
        scene->addChild(map, kMapZOrder, kMapTag);
        if (!m_showBackground) map->setBackgroundVisible(false);
    }
    m_nowNativeToastMap = map;
    NativeToastUnit* unit = NativeToastUnit::create();
    if (unit == nullptr) return;
    NimbelLabel* label = unit->getLabel();
    label->setMaxLineWidth(m_maxLineLength);
    label->setString(message);
    label->setTextColor(color);
    // Must follow setString and precede pushToast, which adds the unit's height to the stack's
    // total.
    unit->refreshContentSizeByLabel();
    map->pushToast(unit);
}

void NativeToast::showToastWithTextID(const std::string& id, const brisk::Rgba8& color) {
    // The coder service's text lookup is the language manager's.
    LanguageManager* languages = LanguageManager::getInstance();
    showToast(languages ? languages->getStringByTextID(id) : std::string(), color);
}
