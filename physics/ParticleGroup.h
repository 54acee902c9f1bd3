#pragma once

#include <cstdint>

namespace brisk {

class ParticleSystem;

// A run of consecutive particles made together from one shape. Its particles always occupy the
// buffer indices [firstIndex(), lastIndex()); compaction after destruction moves the run but keeps it
// whole, so read firstIndex() again after every step. The system owns its groups: a group lives until
// ParticleSystem::destroyGroup or the system's end, even once it has no particles left.
class ParticleGroup {
public:
    ParticleGroup(const ParticleGroup&) = delete;
    ParticleGroup& operator=(const ParticleGroup&) = delete;

    int firstIndex() const { return first_; }
    int lastIndex() const { return last_; }
    int particleCount() const { return last_ - first_; }
    bool contains(int index) const { return index >= first_ && index < last_; }
    std::uint32_t groupFlags() const { return groupFlags_; }
    void setGroupFlags(std::uint32_t flags) { groupFlags_ = flags; }
    float strength() const { return strength_; }
    ParticleSystem* system() const { return system_; }
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

private:
    friend class ParticleSystem;
    ParticleGroup(ParticleSystem* system, int first, int last, std::uint32_t groupFlags, float strength, void* userData)
        : system_(system), first_(first), last_(last), groupFlags_(groupFlags), strength_(strength), userData_(userData) {}

    ParticleSystem* system_;
    int first_;
    int last_;
    std::uint32_t groupFlags_;
    float strength_;
    void* userData_;
};

}  // namespace brisk
