#pragma once

#include "core/ServiceInstance.h"
#include "platform/SdkScreenRecorder.h"

// Recording through the host's "sdk/group/screenrecorder/ScreenRecorderManager" ("startRecord",
// "finishRecord", "stopRecord" for the three commands), on the caller's thread. Without the class or
// method the questions answer false and the commands do nothing.
class SdkScreenRecorderAndroid final : public SdkScreenRecorder {
public:
    static constexpr const char* kJavaClass = "sdk/group/screenrecorder/ScreenRecorderManager";

    bool isAvailable() override;
    void startRecorder() override;
    bool isRecording() override;
    void finishRecorder() override;
    void stopRecorder() override;

private:
    SdkScreenRecorderAndroid() = default;
    friend class SdkScreenRecorder;
    static ServiceInstance<SdkScreenRecorderAndroid, AtExit::Destroy> _instance;
};
