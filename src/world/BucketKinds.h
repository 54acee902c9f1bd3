#pragma once

#include <array>
#include <cstdint>

#include "level/ResourceBucket.h"

class BucketView;

// One kind of bucket a level names by its "bucketType": the class built for it and the image set it
// draws (the body's "bucket/<set>/<step>.png" and the flag "bucket/flag/<set>.png").
struct BucketKind {
    std::int32_t type;
    // A fresh view of the kind's class, not yet initialised; null when it cannot be allocated.
    BucketView* (*make)();
    int frameSet;
};

// The table of bucket kinds: the only list of them. The bucket factory, the gameplay cache's preload and
// the level checker all read it.
class BucketKinds {
public:
    // The "bucketType" numbers of the kinds.
    static constexpr std::int32_t kPlain = 0;
    static constexpr std::int32_t kAuto = 1;
    static constexpr std::int32_t kAutoaim = 2;
    static constexpr std::int32_t kRotate = 3;
    static constexpr std::int32_t kPlainFourthSet = 4;  // a plain bucket drawn with image set 4
    static constexpr std::int32_t kRandom = 5;
    static constexpr std::int32_t kOnce = 6;
    static constexpr std::int32_t kRocket = 7;
    static constexpr std::int32_t kGoal = ResourceBucket::kGoalBucketType;  // body "bucket/gold.png" in every step

    static constexpr int kKindCount = 9;
    // Image sets 0 to kFrameSets - 1; the table's kinds use each of them (checked where it is written).
    static constexpr int kFrameSets = 8;

    // Every kind, in "bucketType" order.
    static const std::array<BucketKind, kKindCount>& all();
    // The kind of `type`; null for a number no kind has.
    static const BucketKind* find(std::int32_t type);
    // The image set a bucket of `type` draws: the kind's, or set 0 for a number no kind has.
    static int frameSetOf(std::int32_t type);
};
