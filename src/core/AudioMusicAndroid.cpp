/*
 * Ties one Java player object to the life of a native track: init obtains it, the playback methods
 * call it, and the destructor hands it back. A null music_ marks a track without a player, on
 * which playback calls do nothing.
 */
#include "core/AudioMusicAndroid.h"

#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"

using brisk::JavaLocalRef;
using brisk::JavaMethod;
using brisk::JavaString;

bool AudioMusicAndroid::init(const std::string& path) {
    const JavaMethod create =
        JavaMethod::findStatic(kJavaClass, "createMusic", "(Ljava/lang/String;)Ltool/velbrook/audio/AudioMusic;");
    if (!create) return true;
    JavaLocalRef<jobject> player(create.env(), create.callObject(JavaString(create.env(), path)));
    // Java returns a local reference, which is not valid beyond the current native call, so a
    // global one is needed to keep the player for later calls.
    if (player) music_ = create.env()->NewGlobalRef(player.get());
    return true;
}

AudioMusicAndroid::~AudioMusicAndroid() {
    if (music_ == nullptr) return;
    // Has to come before the global reference is deleted, because music_ is the argument.
    JavaMethod::findStatic(kJavaClass, "removeMusic", "(Ltool/velbrook/audio/AudioMusic;)V").callVoid(music_);
    // Deleted even when "removeMusic" could not be reached.
    if (JNIEnv* env = brisk::JavaVm::env()) env->DeleteGlobalRef(music_);
    music_ = nullptr;
}

void AudioMusicAndroid::playMusic(bool loop) {
    if (music_ == nullptr) return;
    JavaMethod::findInstance(kJavaClass, "play", "(Z)V").callVoidOn(music_, loop);
}

void AudioMusicAndroid::stopMusic() { callOnPlayer("stop"); }

void AudioMusicAndroid::pauseMusic() { callOnPlayer("pause"); }

void AudioMusicAndroid::resumeMusic() { callOnPlayer("resume"); }

void AudioMusicAndroid::callOnPlayer(const char* method) const {
    if (music_ == nullptr) return;
    JavaMethod::findInstance(kJavaClass, method, "()V").callVoidOn(music_);
}
