#pragma once

#include <map>
#include <string>

#include "engine/base/Counted.h"

// A sound effect played by name. The host's Java class "tool/velbrook/audio/AudioEffect" loads, mixes
// and plays the sounds; the native side keeps one handle per sound name in a class-wide cache (which
// holds one reference to each) and forwards every request. The handles are AudioEffectAndroid objects.
// GL thread only.
class AudioEffect : public brisk::Counted {
public:
    static constexpr const char* kEffectFolder = "Audio/Effect/";

    // The cached handle of the name, made on the first request (also when no file exists); null for an
    // empty name. The cache owns it: a caller that keeps it takes its own reference.
    static AudioEffect* getEffectByName(const std::string& name);
    // The first of path + ".mp3", ".m4a", ".wav", ".ogg" that GameIOTools resolves, as it resolves it;
    // "" when none exists. Music uses the same lookup.
    static std::string getPreloadPath(const std::string& path);
    // A new handle (autoreleased) for an already resolved path; null only when memory runs out.
    static AudioEffect* create(const std::string& path);

    static void removeEffect(const std::string& name);
    // Removes every handle that only the cache still holds.
    static void clearUnusedEffects();
    static void clearEffects();
    static void setGlobalVolume(float volume);
    static void pauseAllEffects();
    static void resumeAllEffects();

    static std::map<std::string, AudioEffect*>& _cached_effects;

    ~AudioEffect() override;
    // A second handle on the same sound, so one sound can run two loops; it keeps this one alive.
    virtual AudioEffect* copyEffect();
    // Plays once.
    virtual void playEffect();
    // Plays with a loop count (0 once, -1 until stopped); the host's stream id, or -1.
    virtual int playEffect(int loop);
    // Stops this handle's loop, if any, and starts a new one.
    virtual void loopEffect();
    virtual void stopEffect();

    void setCopyTarget(AudioEffect* target);
    AudioEffect* copyTarget() const { return copyTarget_; }

protected:
    AudioEffect() = default;

private:
    AudioEffect* copyTarget_ = nullptr;
};
