#pragma once

#include <string>

#include "core/AudioEffect.h"

// A sound-effect handle backed by the host: it holds the id the Java side gave the sound and the id of
// the loop it runs. When the Java class is not reachable the sound id is -1 and every call is skipped.
class AudioEffectAndroid final : public AudioEffect {
public:
    static constexpr const char* kJavaClass = "tool/velbrook/audio/AudioEffect";
    static constexpr int kNoId = -1;

    // Asks Java to load the sound at `path` (already resolved, possibly ""). Always succeeds.
    bool init(const std::string& path);
    // A handle on the same sound id, with no loop, made without asking Java to load it again.
    bool init(int soundId);
    ~AudioEffectAndroid() override;

    AudioEffect* copyEffect() override;
    void playEffect() override;
    int playEffect(int loop) override;
    void loopEffect() override;
    void stopEffect() override;

    int soundId() const { return soundId_; }
    int loopStreamId() const { return loopStreamId_; }

private:
    int soundId_ = kNoId;
    int loopStreamId_ = kNoId;
};
