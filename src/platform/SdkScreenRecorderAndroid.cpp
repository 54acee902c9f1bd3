/*
 * Turns each recorder call into a static Java call without arguments: questions go through ask,
 * which falls back to false, and commands through command. No recording state is kept here, so
 * isRecording reflects what Java answers.
 */
#include "platform/SdkScreenRecorderAndroid.h"

#include "engine/host/JavaMethod.h"

using brisk::JavaMethod;

namespace {

bool ask(const char* method) {
    return JavaMethod::findStatic(SdkScreenRecorderAndroid::kJavaClass, method, "()Z").callBool(false);
}

void command(const char* method) {
    JavaMethod::findStatic(SdkScreenRecorderAndroid::kJavaClass, method, "()V").callVoid();
}

}  // namespace

bool SdkScreenRecorderAndroid::isAvailable() { return ask("isAvailable"); }
void SdkScreenRecorderAndroid::startRecorder() { command("startRecord"); }
bool SdkScreenRecorderAndroid::isRecording() { return ask("isRecording"); }
void SdkScreenRecorderAndroid::finishRecorder() { command("finishRecord"); }
void SdkScreenRecorderAndroid::stopRecorder() { command("stopRecord"); }
