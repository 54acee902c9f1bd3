#include "platform/SdkScreenRecorder.h"

#include "platform/SdkScreenRecorderAndroid.h"

SdkScreenRecorder* SdkScreenRecorder::getInstance() {
    static SdkScreenRecorderAndroid instance;
    return &instance;
}

bool SdkScreenRecorder::isAvailable() { return true; }
void SdkScreenRecorder::startRecorder() {}
bool SdkScreenRecorder::isRecording() { return false; }
void SdkScreenRecorder::finishRecorder() {}
void SdkScreenRecorder::stopRecorder() {}
