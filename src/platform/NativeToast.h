#pragma once

#include <string>

#include "engine/math/Color.h"

class NativeToastMap;

// Short text messages drawn by the engine inside the running scene (beside the system toasts that
// SystemManager asks the host for). The toasts of a scene stack in one NativeToastMap near the bottom
// of the screen, over every other node. Static members only. GL thread only.
class NativeToast {
public:
    static constexpr int kMapTag = 983163;
    static constexpr int kMapZOrder = 2147483647;
    static constexpr float kMapBottom = 0.16f;
    static constexpr float kDefaultMaxLineLength = 640.0f;
    static constexpr int kDefaultMaxLineCount = 5;
    static constexpr float kDefaultShowTime = 3.0f;

    NativeToast() = delete;

    static void setMaxLineLength(float length) { m_maxLineLength = length; }
    // Fewer than one toast cannot be shown: counts below 1 are stored as 1.
    static void setMaxLineCount(int count) { m_maxLineCount = count < 1 ? 1 : count; }
    static void setShowTime(float seconds) { m_showTime = seconds; }
    static void setShowBackground(bool show);
    static float getMaxLineLength() { return m_maxLineLength; }
    static int getMaxLineCount() { return m_maxLineCount; }
    static float getShowTime() { return m_showTime; }
    static bool isShowBackground() { return m_showBackground; }

    // Nothing when no scene runs, or when the stack or the toast cannot be made.
    static void showToast(const std::string& message, const brisk::Rgba8& color);
    static void showToastWithTextID(const std::string& id, const brisk::Rgba8& color);
    // The running scene's stack, or null.
    static NativeToastMap* currentMap();
    // The settings as the process starts with them, and no stack remembered.
    static void restoreDefaults();

    static float m_maxLineLength;
    static int m_maxLineCount;
    static bool m_showBackground;
    static float m_showTime;
    static NativeToastMap* m_nowNativeToastMap;
};
