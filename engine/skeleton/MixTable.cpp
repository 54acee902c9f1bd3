/*
 * Keeps crossfade seconds per ordered pair of animations, keyed by their pointers.
 */
#include "engine/skeleton/MixTable.h"

#include "engine/base/Log.h"

namespace brisk {

void MixTable::setMix(const BoneAnimation* from, const BoneAnimation* to, float seconds) {
    if (from == nullptr || to == nullptr) return;
    mixes_[{from, to}] = seconds;
}

// Both names must resolve before anything is stored; without skeleton data neither does.
bool MixTable::setMix(const std::string& from, const std::string& to, float seconds) {
    const BoneAnimation* a = data_ != nullptr ? data_->findAnimation(from) : nullptr;
    const BoneAnimation* b = data_ != nullptr ? data_->findAnimation(to) : nullptr;
    if (a == nullptr || b == nullptr) {
        BRISK_LOG_WARN("skeleton mix: no animation '%s' or '%s'", from.c_str(), to.c_str());
        return false;
    }
    setMix(a, b, seconds);
    return true;
}

// Direction matters: 0.2 set from a to b leaves b to a at the default.
float MixTable::mix(const BoneAnimation* from, const BoneAnimation* to) const {
    auto found = mixes_.find({from, to});
    return found != mixes_.end() ? found->second : defaultMix_;
}

}  // namespace brisk
