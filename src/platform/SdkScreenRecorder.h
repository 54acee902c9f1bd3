#pragma once

// Screen recording. The base answers "available" and "not recording" and does nothing; the instance is
// an SdkScreenRecorderAndroid.
class SdkScreenRecorder {
public:
    static SdkScreenRecorder* getInstance();
    // Drops the instance; the next getInstance makes a fresh one (tests; the process exit does it too).
    static void destroyInstance();

    virtual bool isAvailable();
    virtual void startRecorder();
    virtual bool isRecording();
    virtual void finishRecorder();
    virtual void stopRecorder();

protected:
    SdkScreenRecorder() = default;
    ~SdkScreenRecorder() = default;
};
