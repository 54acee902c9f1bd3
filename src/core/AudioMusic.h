#pragma once

#include <string>

#include "engine/base/Counted.h"

// The music track. One track plays at a time: the class-wide current track, changed with
// rebuildInstance, lives across scene changes. The host's Java class "tool/velbrook/audio/AudioMusic"
// plays it, one Java object per track; the tracks are AudioMusicAndroid objects.
// GL thread only.
class AudioMusic : public brisk::Counted {
public:
    static constexpr const char* kMusicFolder = "Audio/Music/";

    // Drops the current track (destroyed at once unless someone else holds it), then makes the track of
    // `name` current. The same name as before makes a new track too.
    static void rebuildInstance(const std::string& name);
    // The current track; null before the first rebuildInstance.
    static AudioMusic* getInstance();
    // Drops the current track, leaving none (nothing in the game does; tests and shutdown do).
    static void destroyInstance();
    // A track for "Audio/Music/<name>" with the file lookup of AudioEffect::getPreloadPath; autoreleased.
    static AudioMusic* create(const std::string& name);
    // A track for an already resolved path (possibly ""); autoreleased; null only when memory runs out.
    static AudioMusic* createByPath(const std::string& path);

    static void setGlobalVolume(float volume);
    // Class-wide on the host side; the current track's handle is not touched.
    static void pauseAllMusic();
    static void resumeAllMusic();

    static AudioMusic* instance;

    virtual void playMusic(bool loop);
    virtual void stopMusic();
    virtual void pauseMusic();
    virtual void resumeMusic();

protected:
    AudioMusic() = default;
};
