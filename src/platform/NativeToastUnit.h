#pragma once

#include <functional>

#include "engine/scene/Node.h"

class NimbelLabel;

// One native toast: a value label that fades in, stays, fades out and then reports through its
// callback. Anchored at its middle bottom; starts transparent.
class NativeToastUnit : public brisk::Node {
public:
    static constexpr int kFadeInTag = 22;
    static constexpr int kFadeOutTag = 23;

    static NativeToastUnit* create();
    bool init() override;

    NimbelLabel* getLabel() const { return m_label; }
    // The unit's content size becomes its label's.
    void refreshContentSizeByLabel();
    void setOnFadeOutFinishedCallback(const std::function<void(NativeToastUnit*)>& callback) {
        m_onFadeOutFinishedCallback = callback;
    }
    // Ignored while a fade-in runs; stops a fade-out.
    void startFadeInOut(float fadeInTime, float showTime, float fadeOutTime);
    // Ignored while a fade-out runs; cuts a fade-in (or the shown time) short, from the current opacity.
    void startFadeOut(float fadeOutTime);
    void _onFadeOutFinished();

private:
    NimbelLabel* m_label = nullptr;
    std::function<void(NativeToastUnit*)> m_onFadeOutFinishedCallback;
};
