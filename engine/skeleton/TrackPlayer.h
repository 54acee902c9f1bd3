#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/skeleton/MixTable.h"
#include "engine/skeleton/SkeletonPose.h"

namespace brisk {

// One animation played on a track. Owned by the player; valid until it has finished and been
// replaced (or the player dies).
struct TrackEntry {
    const BoneAnimation* animation = nullptr;
    bool loop = false;
    float delay = 0;  // seconds before it starts
    float time = 0;   // seconds played
    float mixDuration = 0;
    float mixTime = 0;
};

// Plays animations on numbered tracks, each track with a current entry and a queue; higher tracks are
// applied over lower ones. An entry that replaces another crossfades from it for the mix table's time.
class TrackPlayer {
public:
    explicit TrackPlayer(const MixTable* mixes) : mixes_(mixes) {}

    // Replaces the track's current entry and empties its queue.
    TrackEntry* setAnimation(int track, const BoneAnimation* animation, bool loop);
    // Queues an entry that starts `delay` seconds after the previous one starts (a delay of 0 or less
    // counts from the previous one's end); with nothing playing it starts after `delay`.
    TrackEntry* addAnimation(int track, const BoneAnimation* animation, bool loop, float delay);
    TrackEntry* current(int track) const;
    void clearTracks();

    void update(float dt);
    void apply(SkeletonPose& pose) const;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::unique_ptr<TrackEntry> previous;  // crossfaded from
        std::deque<std::unique_ptr<TrackEntry>> queue;
    };
    Track& track(int index);
    void start(Track& track, std::unique_ptr<TrackEntry> entry);

    const MixTable* mixes_;
    std::vector<Track> tracks_;
};

}  // namespace brisk
