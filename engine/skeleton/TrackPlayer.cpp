/*
 * Keeps animation entries per track, moves their clocks on and blends the sampled keys into a
 * pose. Entries set directly and entries leaving the queue both pass through start, which decides
 * whether the replaced one stays for a crossfade. update changes only the clocks and the track
 * contents, while apply reads them and writes only the bones' local values, so the pose's
 * updateWorld has to run after it.
 */
#include "engine/skeleton/TrackPlayer.h"

#include <cmath>

namespace brisk {

namespace {

// Value of a timeline at a time: keys interpolated linearly, the first and last held outside.
void sample(const BoneTimeline& timeline, float time, float* out, int width) {
    const std::vector<float>& times = timeline.times;
    std::size_t last = times.size() - 1;
    if (time <= times[0] || last == 0) {
        for (int i = 0; i < width; ++i) out[i] = timeline.values[static_cast<std::size_t>(i)];
        return;
    }
    if (time >= times[last]) {
        // Values lie back to back, width floats for each key: with width 2, key 3 starts at index
        // 6.
        for (int i = 0; i < width; ++i) out[i] = timeline.values[last * width + static_cast<std::size_t>(i)];
        return;
    }
    // The time now lies strictly between the first and last key, so the search ends inside the
    // list. With keys at 0, 1 and 3 and time 2, k becomes 2 and f 0.5.
    std::size_t k = 1;
    while (times[k] < time) ++k;
    float span = times[k] - times[k - 1];
    float f = span > 0 ? (time - times[k - 1]) / span : 1.0f;
    for (int i = 0; i < width; ++i) {
        float a = timeline.values[(k - 1) * width + static_cast<std::size_t>(i)];
        float b = timeline.values[k * width + static_cast<std::size_t>(i)];
        out[i] = a + (b - a) * f;
    }
}

void applyAnimation(const BoneAnimation& animation, float time, bool loop, float alpha, SkeletonPose& pose) {
    // A duration of 2 turns time 5 into 1, and exactly 2 into 0. Without looping, a time past the
    // last key holds that key.
    if (loop && animation.duration > 0) time = std::fmod(time, animation.duration);
    for (const BoneTimeline& timeline : animation.timelines) {
        PoseBone& bone = pose.bones()[static_cast<std::size_t>(timeline.bone)];
        const BoneData& setup = *bone.data;
        float v[2] = {0, 0};
        switch (timeline.channel) {
            case BoneTimeline::Channel::Rotate:
                sample(timeline, time, v, 1);
                // Rotation and translation keys are offsets from the setup pose, scale keys are
                // factors on it. With setup 30, key 10 and the bone at 0, alpha 0.5 gives 20.
                bone.rotation += (setup.rotation + v[0] - bone.rotation) * alpha;
                break;
            case BoneTimeline::Channel::Translate:
                sample(timeline, time, v, 2);
                bone.x += (setup.x + v[0] - bone.x) * alpha;
                bone.y += (setup.y + v[1] - bone.y) * alpha;
                break;
            case BoneTimeline::Channel::Scale:
                sample(timeline, time, v, 2);
                bone.scaleX += (setup.scaleX * v[0] - bone.scaleX) * alpha;
                bone.scaleY += (setup.scaleY * v[1] - bone.scaleY) * alpha;
                break;
        }
    }
}

}  // namespace

TrackPlayer::Track& TrackPlayer::track(int index) {
    if (index < 0) index = 0;
    // Growing may move the Track objects, but the entries are held by pointer, so a TrackEntry
    // handed out earlier stays valid.
    if (static_cast<std::size_t>(index) >= tracks_.size()) tracks_.resize(static_cast<std::size_t>(index) + 1);
    return tracks_[static_cast<std::size_t>(index)];
}

void TrackPlayer::start(Track& slot, std::unique_ptr<TrackEntry> entry) {
    // With nothing to fade from, mixDuration keeps its default of 0.
    if (slot.current && mixes_ != nullptr) {
        entry->mixDuration = mixes_->mix(slot.current->animation, entry->animation);
    }
    // The old entry must be moved out before current is overwritten, which would destroy it. Only
    // one earlier entry is kept: a new start during a fade drops the oldest.
    if (entry->mixDuration > 0) slot.previous = std::move(slot.current);
    else slot.previous.reset();
    slot.current = std::move(entry);
}

TrackEntry* TrackPlayer::setAnimation(int index, const BoneAnimation* animation, bool loop) {
    if (animation == nullptr) return nullptr;
    Track& slot = track(index);
    slot.queue.clear();
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    // Taken before the move, which leaves entry empty.
    TrackEntry* made = entry.get();
    start(slot, std::move(entry));
    return made;
}

TrackEntry* TrackPlayer::addAnimation(int index, const BoneAnimation* animation, bool loop, float delay) {
    if (animation == nullptr) return nullptr;
    Track& slot = track(index);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    TrackEntry* made = entry.get();
    if (!slot.current && slot.queue.empty()) {
        // On a current entry, delay is a wait that update counts down; in the queue it is a mark
        // on the previous entry's clock.
        entry->delay = delay > 0 ? delay : 0;
        start(slot, std::move(entry));
        return made;
    }
    const TrackEntry* before = slot.queue.empty() ? slot.current.get() : slot.queue.back().get();
    // A duration of 2 and a delay of -0.5 give 1.5, half a second before the previous entry's
    // first pass ends.
    if (delay <= 0) delay += before->animation->duration;
    entry->delay = delay;  // counted from the previous entry's start
    slot.queue.push_back(std::move(entry));
    return made;
}

TrackEntry* TrackPlayer::current(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(index)].current.get();
}

// Destroys the entries, so pointers handed out before become invalid.
void TrackPlayer::clearTracks() { tracks_.clear(); }

void TrackPlayer::update(float dt) {
    for (Track& slot : tracks_) {
        if (!slot.current) continue;
        float step = dt;
        TrackEntry& entry = *slot.current;
        if (entry.delay > 0) {
            // Only the rest of the step is played: a delay of 0.1 and a step of 0.25 leave 0.15.
            float used = step < entry.delay ? step : entry.delay;
            entry.delay -= used;
            step -= used;
        }
        // The clock is not wrapped for loops, so a queued delay longer than the duration can still
        // be reached.
        entry.time += step;
        entry.mixTime += step;
        if (slot.previous) {
            slot.previous->time += step;
            if (entry.mixTime >= entry.mixDuration) slot.previous.reset();
        }
        // Queued entries start once the current one has played for their delay.
        while (!slot.queue.empty() && slot.current->time >= slot.queue.front()->delay) {
            // The overshoot is carried on, so timing doesn't depend on frame length: a delay of 1
            // reached at 1.25 starts the next entry at 0.25. Several short entries may pass in one
            // update.
            float over = slot.current->time - slot.queue.front()->delay;
            std::unique_ptr<TrackEntry> next = std::move(slot.queue.front());
            slot.queue.pop_front();
            // Left as it was, the queue mark would be taken for a wait and hold the entry back.
            next->delay = 0;
            next->time = over;
            next->mixTime = over;
            start(slot, std::move(next));
        }
    }
}

void TrackPlayer::apply(SkeletonPose& pose) const {
    for (const Track& slot : tracks_) {
        if (!slot.current || slot.current->delay > 0) continue;
        const TrackEntry& entry = *slot.current;
        // The outgoing animation goes on at full weight and the new one is blended over it. If
        // they give x 10 and 20, a mixTime of 0.1 out of 0.4 yields 12.5.
        if (slot.previous) applyAnimation(*slot.previous->animation, slot.previous->time, slot.previous->loop, 1.0f, pose);
        float alpha = entry.mixDuration > 0 && entry.mixTime < entry.mixDuration ? entry.mixTime / entry.mixDuration : 1.0f;
        applyAnimation(*entry.animation, entry.time, entry.loop, alpha, pose);
    }
}

}  // namespace brisk
