/*
 * One SdkScreenRecorderAndroid is built on first request and handed out as the base type, whose
 * own methods start nothing and report a recorder that is available but not recording.
 */
#include "platform/SdkScreenRecorder.h"

#include "platform/SdkScreenRecorderAndroid.h"

ServiceInstance<SdkScreenRecorderAndroid, AtExit::Destroy> SdkScreenRecorderAndroid::_instance;

SdkScreenRecorder* SdkScreenRecorder::getInstance() {
    return SdkScreenRecorderAndroid::_instance.get([] { return new SdkScreenRecorderAndroid(); });
}

void SdkScreenRecorder::destroyInstance() { SdkScreenRecorderAndroid::_instance.destroy(); }

bool SdkScreenRecorder::isAvailable() { return true; }
void SdkScreenRecorder::startRecorder() {}
bool SdkScreenRecorder::isRecording() { return false; }
void SdkScreenRecorder::finishRecorder() {}
void SdkScreenRecorder::stopRecorder() {}
