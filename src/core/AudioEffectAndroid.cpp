#include "core/AudioEffectAndroid.h"

#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"

using brisk::JavaMethod;
using brisk::JavaString;

bool AudioEffectAndroid::init(const std::string& path) {
    const JavaMethod create = JavaMethod::findStatic(kJavaClass, "createEffect", "(Ljava/lang/String;)I");
    if (create) soundId_ = create.callInt(kNoId, JavaString(create.env(), path));
    return true;
}

bool AudioEffectAndroid::init(int soundId) {
    soundId_ = soundId;
    return true;
}

AudioEffectAndroid::~AudioEffectAndroid() {
    // A copy shares its target's id: only the handle that created the sound removes it, so dropping a
    // copy never unloads the sound its target (and other copies) still play. A running loop is left to
    // the host.
    if (copyTarget() != nullptr) return;
    JavaMethod::findStatic(kJavaClass, "removeEffect", "(I)V").callVoid(static_cast<jint>(soundId_));
}

AudioEffect* AudioEffectAndroid::copyEffect() {
    AudioEffectAndroid* copy = brisk::createInitialised<AudioEffectAndroid>(soundId_);
    if (copy != nullptr) copy->setCopyTarget(this);
    return copy;
}

void AudioEffectAndroid::playEffect() { playEffect(0); }

int AudioEffectAndroid::playEffect(int loop) {
    return JavaMethod::findStatic(kJavaClass, "playEffect", "(II)I")
        .callInt(kNoId, static_cast<jint>(soundId_), static_cast<jint>(loop));
}

void AudioEffectAndroid::loopEffect() {
    stopEffect();  // one handle runs at most one loop
    loopStreamId_ = playEffect(-1);
}

void AudioEffectAndroid::stopEffect() {
    if (loopStreamId_ > 0)
        JavaMethod::findStatic(kJavaClass, "stopEffect", "(I)V").callVoid(static_cast<jint>(loopStreamId_));
    loopStreamId_ = kNoId;
}
