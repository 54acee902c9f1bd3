/*
 * Checks that an autoreleased object lives until its pool drains unless a retain or a Retained
 * holder keeps it, using a probe that counts destructions.
 */
#include "engine/base/Counted.h"

#include <gtest/gtest.h>

#include "engine/base/DrainPool.h"

namespace brisk {
namespace {

struct Probe : Counted {
    // Shared by all the tests here, so each one sets it to 0 first.
    static int destroyed;
    bool initResult = true;
    bool init(bool ok) { return ok; }
    ~Probe() override { ++destroyed; }
};
int Probe::destroyed = 0;

TEST(Counted, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    DrainPool pool;
    Probe::destroyed = 0;
    Probe* kept = createInitialised<Probe>(true);
    Probe* dropped = createInitialised<Probe>(true);
    ASSERT_NE(kept, nullptr);
    kept->retain();
    // One reference belongs to the pool and one to the retain; the drain gives up the first.
    EXPECT_EQ(kept->referenceCount(), 2u);
    pool.drain();
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(kept->referenceCount(), 1u);
    (void)dropped;
    kept->release();
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST(Counted, FailedInitReleasesAndReturnsNull) {
    DrainPool pool;
    Probe::destroyed = 0;
    EXPECT_EQ(createInitialised<Probe>(false), nullptr);
    EXPECT_EQ(Probe::destroyed, 1);
    // The failed object was destroyed at once, with nothing left in the pool.
    EXPECT_EQ(pool.size(), 0u);
}

TEST(Counted, RetainedHolderKeepsObjectAcrossDrain) {
    DrainPool pool;
    Probe::destroyed = 0;
    Retained<Probe> holder(createInitialised<Probe>(true));
    pool.drain();
    EXPECT_EQ(Probe::destroyed, 0);
    holder.reset();
    EXPECT_EQ(Probe::destroyed, 1);
}

}  // namespace
}  // namespace brisk
