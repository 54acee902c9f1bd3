#pragma once

#include <deque>

#include "engine/math/Size.h"
#include "engine/scene/Node.h"

namespace brisk {
class ColorLayer;
}
class NativeToastUnit;

// The toasts of one scene, stacked from the top down in the order they came (the newest lowest), over a
// translucent black panel as large as the stack. Units and panel fade with the stack.
class NativeToastMap : public brisk::Node {
public:
    static constexpr int kFadeInTag = 22;
    static constexpr std::uint8_t kPanelOpacity = 128;
    static constexpr float kFadeTime = 0.3f;

    static NativeToastMap* create();
    bool init() override;

    // Solid panel or none.
    void setBackgroundVisible(bool visible);
    bool isBackgroundVisible() const;
    void pushToast(NativeToastUnit* unit);
    void removeToast(NativeToastUnit* unit);
    void _onToastFinished(NativeToastUnit* unit) { removeToast(unit); }

    // Newest first; the units are children of the stack (the queue holds no reference).
    const std::deque<NativeToastUnit*>& toasts() const { return m_toasts; }
    const brisk::Size& mapSize() const { return m_mapSize; }

private:
    void applyMapSize();
    void layoutToasts();

    std::deque<NativeToastUnit*> m_toasts;
    brisk::Size m_mapSize;
    brisk::ColorLayer* m_panel = nullptr;
};
