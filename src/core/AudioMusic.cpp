/*
 * Holds the one current music track and builds tracks as AudioMusicAndroid objects. Changing the
 * track gives up the old one before the new file is looked up and loaded. Volume, pause and resume
 * for all music skip the track and call static Java methods.
 */
#include "core/AudioMusic.h"

#include "core/AudioEffect.h"
#include "core/AudioMusicAndroid.h"
#include "engine/host/JavaMethod.h"

using brisk::JavaMethod;

AudioMusic* AudioMusic::instance = nullptr;

void AudioMusic::rebuildInstance(const std::string& name) {
    destroyInstance();
    instance = create(name);
    // The track arrives autoreleased; this reference is what keeps it alive across scenes.
    if (instance != nullptr) instance->retain();
}

AudioMusic* AudioMusic::getInstance() { return instance; }

void AudioMusic::destroyInstance() {
    AudioMusic* old = instance;
    // Cleared before the release, so getInstance() never returns a track that is being destroyed.
    instance = nullptr;
    if (old != nullptr) old->release();
}

AudioMusic* AudioMusic::create(const std::string& name) {
    return createByPath(AudioEffect::getPreloadPath(kMusicFolder + name));
}

AudioMusic* AudioMusic::createByPath(const std::string& path) {
    return brisk::createInitialised<AudioMusicAndroid>(path);
}

void AudioMusic::setGlobalVolume(float volume) {
    JavaMethod::findStatic(AudioMusicAndroid::kJavaClass, "setGlobalVolume", "(F)V").callVoid(volume);
}

void AudioMusic::pauseAllMusic() {
    JavaMethod::findStatic(AudioMusicAndroid::kJavaClass, "pauseAllMusic", "()V").callVoid();
}

void AudioMusic::resumeAllMusic() {
    JavaMethod::findStatic(AudioMusicAndroid::kJavaClass, "resumeAllMusic", "()V").callVoid();
}

void AudioMusic::playMusic(bool) {}

void AudioMusic::stopMusic() {}

void AudioMusic::pauseMusic() {}

void AudioMusic::resumeMusic() {}
