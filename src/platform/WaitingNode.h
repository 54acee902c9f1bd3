#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

// A full-screen overlay that waits for the ad mediation to have a rewarded video ready for a placement,
// shows it and reports whether it earned its reward. While it waits it darkens the screen, plays the
// loading animation and swallows every touch; after 15 seconds without a video, or once loading has
// finished without one, it gives up with the network-problem notice. It always ends by removing itself.
// GL thread only.
class WaitingNode : public brisk::Node {
public:
    using FinishedCallback = std::function<void(bool rewarded)>;

    static constexpr float kWaitSeconds = 15.0f;
    static constexpr const char* kLoadingAnimation = "ui_loading";

    static WaitingNode* create() { return brisk::createInitialised<WaitingNode>(); }

    WaitingNode() = default;
    ~WaitingNode() override = default;

    bool init() override;
    void onExit() override;

    void setVideoPlayFinishedCallback(const FinishedCallback& callback) { m_finished = callback; }
    void checkVideoToShowUp(const std::string& scene, const std::string& extra);
    void _CheckIsVideoID(float dt);
    void _CheckVideIDFinish();

    float remainingWait() const { return m_remainingWait; }
    brisk::Node* indicator() const { return m_indicator; }

private:
    void giveUp();

    FinishedCallback m_finished;
    std::string m_scene;
    std::string m_extra;
    brisk::Node* m_indicator = nullptr;
    float m_remainingWait = kWaitSeconds;
};
