/*
 * Ties each bucket type number of a level to the function that builds its class and to the image
 * set it draws. Building goes through find, which gives null for an unknown number, while the
 * image set lookup falls back to set 0. The table is constant and checked during the build.
 */
#include "world/BucketKinds.h"

#include <new>

#include "world/BucketView.h"
#include "world/BucketViewAuto.h"
#include "world/BucketViewAutoaim.h"
#include "world/BucketViewGold.h"
#include "world/BucketViewOnce.h"
#include "world/BucketViewRandom.h"
#include "world/BucketViewRocket.h"
#include "world/BucketViewRotate.h"

namespace {

// One instance per class gives the table plain function pointers of a single signature. The caller
// owns the new view's reference.
template <typename View>
BucketView* makeBucket() {
    return new (std::nothrow) View();
}

constexpr std::array<BucketKind, BucketKinds::kKindCount> kKinds = {{
    {BucketKinds::kPlain, &makeBucket<BucketView>, 0},
    {BucketKinds::kAuto, &makeBucket<BucketViewAuto>, 1},
    {BucketKinds::kAutoaim, &makeBucket<BucketViewAutoaim>, 2},
    {BucketKinds::kRotate, &makeBucket<BucketViewRotate>, 3},
    {BucketKinds::kPlainFourthSet, &makeBucket<BucketView>, 4},
    {BucketKinds::kRandom, &makeBucket<BucketViewRandom>, 5},
    {BucketKinds::kOnce, &makeBucket<BucketViewOnce>, 6},
    {BucketKinds::kRocket, &makeBucket<BucketViewRocket>, 7},
    {BucketKinds::kGoal, &makeBucket<BucketViewGold>, 0},
}};

// The range test must precede the write, since frameSet indexes the array. Kinds may share a set,
// as plain and goal share 0, but an unused set fails.
constexpr bool everySetUsedAndInRange() {
    bool used[BucketKinds::kFrameSets] = {};
    for (const BucketKind& kind : kKinds) {
        if (kind.frameSet < 0 || kind.frameSet >= BucketKinds::kFrameSets) return false;
        used[kind.frameSet] = true;
    }
    for (bool set : used) {
        if (!set) return false;
    }
    return true;
}
static_assert(everySetUsedAndInRange(), "every image set 0 to kFrameSets - 1 belongs to a kind, and no other");

}  // namespace

const std::array<BucketKind, BucketKinds::kKindCount>& BucketKinds::all() { return kKinds; }

const BucketKind* BucketKinds::find(std::int32_t type) {
    for (const BucketKind& kind : kKinds) {
        if (kind.type == type) return &kind;
    }
    return nullptr;
}

int BucketKinds::frameSetOf(std::int32_t type) {
    const BucketKind* kind = find(type);
    return kind != nullptr ? kind->frameSet : 0;
}
