#pragma once

#include <jni.h>

#include <string>

#include "core/AudioMusic.h"

// A music track backed by a Java "tool/velbrook/audio/AudioMusic" object, held through a global
// reference. When the Java side was not reachable at creation the object is null and every call does
// nothing.
class AudioMusicAndroid final : public AudioMusic {
public:
    static constexpr const char* kJavaClass = "tool/velbrook/audio/AudioMusic";

    // Asks Java for a player of `path` (already resolved, possibly ""). Always succeeds.
    bool init(const std::string& path);
    // Hands the object to Java "removeMusic" (which stops it), then drops the global reference.
    ~AudioMusicAndroid() override;

    void playMusic(bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;

    bool hasPlayer() const { return music_ != nullptr; }

private:
    void callOnPlayer(const char* method) const;

    jobject music_ = nullptr;
};
