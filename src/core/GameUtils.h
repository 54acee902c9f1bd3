#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/ServiceInstance.h"
#include "engine/base/Counted.h"
#include "engine/input/CustomListener.h"
#include "engine/input/KeyboardListener.h"
#include "engine/input/TouchListener.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/PixelFormat.h"

namespace brisk {
class Node;
class Sprite;
class RenderCanvas;
}
class MainThreadNode;

// Process-wide utilities of the ad mediation: a job queue that any thread fills and the GL thread empties
// once per drawn frame (through `MainThreadNode`, the stage's notification node), delayed calls, and a
// web-time clock asked once from a web-time service and saved in "userdata/wt.atm".
//
// Threads: `getInstance`, `runOnMainThread`, `runOnMainThreadPerFrame` and the two stop calls may be used
// from any thread; everything else runs on the GL thread. The queue lock and the web-time file lock are
// never held together, and no job or event listener runs while either is held.
class GameUtils : public std::enable_shared_from_this<GameUtils> {
public:
    using Job = std::function<void()>;
    using WebTimeDone = std::function<void(std::int64_t)>;

    // The clocks the web-time clock reads; tests put their own in.
    struct Clocks {
        std::function<std::int64_t()> monotonicNanoseconds;
        std::function<std::int64_t()> wallMilliseconds;
    };

    static constexpr const char* kWebTimeFile = "userdata/wt.atm";
    static constexpr const char* kWebTimeEvent = "RefreshWebTimeFin";
    static constexpr std::size_t kWebTimeFileSize = 32;
    // Saved web time is taken only while the monotonic and wall clocks moved apart by at most this.
    static constexpr std::int32_t kMaxClockDriftMilliseconds = 9999;
    static constexpr float kStartWebTimeTimeoutSeconds = 3.0f;
    // Web times (answers and saved copies) outside 2000-01-01 .. 2200-01-01 UTC are refused, as is a
    // saved arrival whose nanoseconds would not leave room for the clock arithmetic: the clock then
    // stays on its local fallback.
    static constexpr std::int64_t kEarliestWebTimeMilliseconds = 946684800000;
    static constexpr std::int64_t kLatestWebTimeMilliseconds = 7258118400000;
    static constexpr std::int64_t kMaxArrivalMilliseconds = (std::int64_t{1} << 62) / 1000000;
    static bool isSaneWebTime(std::int64_t milliseconds) {
        return milliseconds >= kEarliestWebTimeMilliseconds && milliseconds <= kLatestWebTimeMilliseconds;
    }

    // Created on the first call, from whichever thread comes first; creation runs once and starts the
    // web-time request.
    static GameUtils* getInstance();
    // Ends the service (tests only: no path of the game destroys it). Removes the pump first; replies
    // that arrive later find no service and are dropped. GL thread, with no other thread using it.
    static void destroyInstance();

    ~GameUtils();
    GameUtils(const GameUtils&) = delete;
    GameUtils& operator=(const GameUtils&) = delete;

    // ---- Main-thread job queue --------------------------------------------------------------------
    // A one-shot job, run once on the GL thread at the next pumped frame.
    void runOnMainThread(const Job& job);
    // A job run at every pumped frame, in name order, until it is stopped; a name already in use keeps
    // its first job.
    void runOnMainThreadPerFrame(const Job& job, const std::string& name);
    void stopRunOnMainThreadPerFrame(const std::string& name);
    void stopAllRunOnMainThreadPerFrame();
    // Installs the pump as the stage's notification node; queued jobs then run once per drawn frame.
    void startMainThreadCheck();
    // Removes the pump; queued jobs wait until it is installed again.
    void closeMainThreadCheck();
    bool isMainThreadCheckRunning() const;
    // The pump. Returns at once (one atomic read) when nothing is queued; skips the frame when another
    // thread holds the queue lock.
    void _checkOnceMainThread();
    // Runs `job` once on the GL thread after `delay` seconds, as an action of `node`.
    static void delayCall(brisk::Node* node, float delay, const Job& job);
    // Blocks the calling thread; an interrupted sleep is not resumed.
    static void sleepFor(int microseconds);
    // The queue lock, for tests that hold it across the pump's try.
    std::mutex& _queueLock() { return m_queueLock; }

    // ---- Web-time clock ---------------------------------------------------------------------------
    void setClocks(Clocks clocks);
    static Clocks systemClocks();
    // Wall clock, milliseconds since 1970-01-01 00:00 UTC.
    std::int64_t getLocalTime() const;
    // Local minus universal time in whole hours, -12..12; `refresh` computes it again first.
    int getTimeZone(bool refresh);
    std::int64_t getLocalDay() const;
    // Web base time advanced by the monotonic clock, milliseconds; 0 while there is no web time.
    std::int64_t getWebTime() const;
    std::int64_t getWebBeginTime() const { return m_webBaseTime; }
    int getLocalDayByWebTime() const;
    // Splits a duration; every out-pointer may be null.
    void formatTime(std::int64_t milliseconds, bool withTimeZone, std::int64_t* seconds, int* minutes, int* hours,
                    int* days) const;
    bool isInRefreshWebTime() const { return m_refreshing; }
    // Asks the web-time service; `done` gets the answer in milliseconds, or 0.
    void refreshWebTime(const WebTimeDone& done, float timeoutSeconds);
    // Takes the web time saved in the file, when the clocks allow it.
    [[nodiscard]] bool refreshWebTimeFromSaveData();
    void _saveWebTimeData();
    [[nodiscard]] bool _loadWebTimeData();
    std::string webTimeFilePath() const;


    // ---- Input guards, event bus and node helpers (GameUtilsNodes.cpp) ---------------------------
    using GlobalEventCallback = std::function<void(int, const std::string&, void*)>;
    using EnumEventCallback = std::function<void(int, int, const std::string&, void*)>;
    using CustomEventCallback = std::function<void(brisk::CustomEvent*)>;
    static constexpr const char* kGlobalEventName = "GU_EV";
    static constexpr const char* kEnumEventName = "GU_EE";
    static constexpr const char* kAutoRotationKey = "GU:AutoRotation";
    static constexpr const char* kAutoRotationEffectKey = "GU:AutoRotationEffect";
    static constexpr int kAutoRotationActionTag = 54329534;
    // The guards are asked before every other listener.
    static constexpr int kGuardPriority = -2147483647 - 1;

    bool isGlobalTouchEnabled() const { return m_globalTouchEnabled; }
    bool isGlobalKeyboardEnabled() const { return m_globalKeyboardEnabled; }
    // While switched off, a guard listener takes every touch (key) before anyone else sees it.
    void setGlobalTouchEnabled(bool enabled);
    void setGlobalKeyboardEnabled(bool enabled);
    void setGlobalTouchAndKeyEnabled(bool enabled);
    brisk::TouchListener* getGlobalTouchEventListener();
    brisk::KeyboardListener* getGlobalKeyboardEventListener();

    static void dispatchGlobalEvent(int type, const std::string& text, void* data);
    static void dispatchEnumEvent(int type, int value, const std::string& text, void* data);
    static void dispatchCustomEvent(const std::string& name, void* data);
    static brisk::CustomListener* bindGlobalListener(brisk::Node* node, const GlobalEventCallback& callback);
    static brisk::CustomListener* bindEnumListener(brisk::Node* node, const EnumEventCallback& callback);
    static brisk::CustomListener* bindCustomListener(brisk::Node* node, const std::string& name,
                                                    const CustomEventCallback& callback);
    // Runs `callback` for the first event only, then removes itself. The listener keeps itself in its own
    // closure: the node's user data is left alone, and several such listeners on one node are independent.
    static brisk::CustomListener* bindCustomListenerForUseOnce(brisk::Node* node, const std::string& name,
                                                              const CustomEventCallback& callback);
    static void _globalEventCallback(brisk::CustomEvent* event, const GlobalEventCallback& callback);
    static void _enumEventCallback(brisk::CustomEvent* event, const EnumEventCallback& callback);

    void startAutoRotation(brisk::Node* node, float angleOffset, float degreesPerSecond);
    void stopAutoRotation(brisk::Node* node);
    // Scales base + e, base - e' ... count times with a shrinking e; a count of 0 or less runs nothing.
    void shakeNode(brisk::Node* node, int tag, float baseScale, float peakScale, int count, float stepDuration,
                   bool stopPrevious);
    void setGlobalZOrderRecursively(brisk::Node* node, float z);
    void pauseRecursively(brisk::Node* node);
    void resumeRecursively(brisk::Node* node);
    void setCascadeOpacityEnabledRecursively(brisk::Node* node, bool enabled);
    brisk::Vec2 convertNodePosToOtherNodePosSystem(brisk::Node* node, brisk::Node* other);
    void changeNodeParent(brisk::Node* node, brisk::Node* newParent, bool keepWorldPosition, bool cleanup);
    brisk::Rect getWorldBoundingBox(brisk::Node* node, bool keepSize);
    brisk::Rect convertToWorldBoundingBox(brisk::Node* node, const brisk::Rect& rect, bool keepSize);
    brisk::Rect makeRectWithTwoPoints(const brisk::Vec2& a, const brisk::Vec2& b);
    // Not clipped: rectangles apart give a negative width or height.
    brisk::Rect getIntersectionByTwoRects(const brisk::Rect& r, const brisk::Rect& s);
    void insertSearchPathToTop(const std::string& path);

    // ---- Sprite effects, captures and sprite sheets (GameUtilsEffects.cpp) ----------------------
    using CaptureDone = std::function<void(bool, const std::string&)>;
    // Each effect builds a program of its own for the sprite (standard vertex shader, the effect's
    // fragment source), makes a state on it with the effect's uniforms and gives it to the sprite.
    // Null sprites are ignored; a program that does not build leaves the sprite as it was.
    void makeSpriteBlur(brisk::Sprite* sprite, float radius, float samples, const brisk::Vec2* resolution);
    void makeSpriteOutline(brisk::Sprite* sprite, const brisk::Rgb8& color, float threshold, float radius);
    void makeSpriteLightly(brisk::Sprite* sprite, float lightly);
    void makeSpriteBrightness(brisk::Sprite* sprite, float brightness);
    // Sets "brightness" on the sprite's present state (one made by makeSpriteBrightness).
    void setSpriteBrightness(brisk::Sprite* sprite, float brightness);
    void makeSpriteReflective(brisk::Sprite* sprite, float lightly, float depth);
    // The node (the running scene when null) drawn into a canvas of the visible size.
    brisk::RenderCanvas* screenShot(brisk::Node* node, brisk::PixelFormat format);
    // The node (the running scene when null) drawn at `scale` times its own scale into a PNG file,
    // optionally only the part `rect`; `done` gets (true, full path) once written, (false, name) when the
    // save cannot start. The node keeps its position, scale and anchor.
    void screenShot(const std::string& fileName, const CaptureDone& done, float scale, const brisk::Rect* rect,
                    brisk::Node* node);
    void addImageToTextureCache(const std::string& sheetFile, const std::string& imageFile);
    void addPVRToTextureCache(const std::string& baseName);
    void removeImageFromeTextureCache(const std::string& sheetFile, const std::string& imageFile);
    void removePVRFromTextureCache(const std::string& baseName);

private:
    friend class MainThreadNode;
    GameUtils() = default;
    void _init();
    void takeWebTime(std::int64_t webMilliseconds, std::int64_t arrivalNanoseconds);
    std::int64_t monotonicNanoseconds() const;

    static ServiceInstance<GameUtils, AtExit::Destroy> _instance;

    int m_timeZone = 0;
    std::int64_t m_webBaseTime = 0;
    bool m_refreshing = false;
    std::int64_t m_webArrivalTime = 0;
    std::mutex m_webTimeFileLock;
    Clocks m_clocks = systemClocks();

    std::deque<Job> m_oneShotJobs;
    std::map<std::string, std::shared_ptr<Job>> m_perFrameJobs;
    std::mutex m_queueLock;
    // One-shot plus named jobs, changed under the queue lock and read by the pump without it.
    std::atomic<std::size_t> m_jobCount{0};
    brisk::Retained<MainThreadNode> m_pumpNode;

    // Input guards (GameUtilsNodes.cpp).
    bool m_globalTouchEnabled = true;
    bool m_globalKeyboardEnabled = true;
    brisk::Retained<brisk::TouchListener> m_globalTouchListener;
    brisk::Retained<brisk::KeyboardListener> m_globalKeyboardListener;
};
