// Unit instances and their placement-wide states.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/src/support/AdsRoot.h"

namespace {

class AdsUnits : public testsupport::AdsRoot {
protected:
    // Unit 1 (placement "shared") in queues 1 and 2: instances 100 and 101.
    void SetUp() override {
        AdsRoot::SetUp();
        writeConfig("{}", object({scene("one", 1), scene("two", 2)}),
                    object({group(1, 1, "1|2"), group(2, 1, "1|3")}),
                    object({unit(1, 1, "shared", "\"limitMinutes\":30"), unit(2, 1, "auto_first", "\"isAutoLoad\":1"),
                            unit(3, 1, "auto_first"), unit(4, 1, "nofill", "\"noFillWait\":60")}));
        reloaded();
    }
};

TEST_F(AdsUnits, PlacementWideStatesReachEveryInstance) {
    AdsUnit& a = unitOf(100);
    AdsUnit& b = unitOf(101);
    // The report names a placement, not an instance, so it has to reach both units that share it.
    ads()._onPlacementReady("shared", false);
    EXPECT_TRUE(a.isReady());
    EXPECT_TRUE(b.isReady());
    ads()._onUnitShow(&a);
    EXPECT_TRUE(b.shown);
    EXPECT_FALSE(b.isReady());
    ads()._onUnitClosed(&a, false);
    EXPECT_FALSE(b.shown);
    // The close uses up the ad for the whole placement: the instance that was not shown loses its
    // ready mark and minute as well.
    EXPECT_FALSE(b.ready);
    EXPECT_EQ(b.readyMinute, 0);
}

TEST_F(AdsUnits, AReadyAdExpiresAfterItsMinuteLimit) {
    setMinute(1000);
    ads()._onPlacementReady("shared", false);
    AdsUnit& a = unitOf(100);
    EXPECT_EQ(a.readyMinute, 1000);
    // The limit is 30 minutes and the ad became ready at 1000. At 1030 its age is exactly 30 and
    // it still counts; at 1031 it is 31 and has expired.
    for (const auto& c : {std::make_pair(1029, true), std::make_pair(1030, true), std::make_pair(1031, false)}) {
        setMinute(c.first);
        EXPECT_EQ(a.isReady(), c.second) << "minute " << c.first;
        EXPECT_EQ(a.isTimeout(), !c.second) << "minute " << c.first;
    }
    // Expired: the next load asks Java for a new ad.
    a.load();
    EXPECT_EQ(loadedPlacements(), (std::vector<std::string>{"shared"}));
}

TEST_F(AdsUnits, ReportsStopAtTheFirstAutoLoadUnitOfThePlacementUnlessForced) {
    // "auto_first" in index order: unit 3's instance 300, then unit 2's auto-load instance 200.
    ASSERT_EQ(ads().getPlacementUnits("auto_first").front()->instanceID, 300);
    // An unforced report walks the placement's units in index order and stops at the first
    // auto-load one, so 300 is marked and 200 is not.
    ads()._onPlacementReady("auto_first", false);
    EXPECT_TRUE(unitOf(300).ready);
    EXPECT_FALSE(unitOf(200).ready) << "the auto-load unit polls Java itself";
    ads()._onPlacementLoadError("auto_first", false, false);
    // The second argument forces the report past the auto-load unit.
    ads()._onPlacementReady("auto_first", true);
    EXPECT_TRUE(unitOf(200).ready);
}

TEST_F(AdsUnits, AutoLoadUnitsArePolledOnlyWhenForcedAndNeverMarkedLoading) {
    AdsUnit& autoLoad = unitOf(200);
    setJavaReady("auto_first", true);
    // Java would answer yes, but an unforced refresh of an auto-load unit does not ask; the empty
    // call list below proves it.
    EXPECT_FALSE(autoLoad.refreshReadyState(false));
    EXPECT_TRUE(javaCalls("isAdsReady").empty());
    EXPECT_TRUE(autoLoad.refreshReadyState(true));
    setJavaReady("auto_first", false);
    forgetJavaCalls();
    // Java has lost the ad, so the unit's ready mark is out of date; without the poll the load
    // would stop at it and request nothing.
    autoLoad.load();  // a forced poll finds it gone, then a load that does not mark it loading
    EXPECT_FALSE(autoLoad.loading);
    EXPECT_EQ(loadedPlacements(), (std::vector<std::string>{"auto_first"}));
}

TEST_F(AdsUnits, NoFillWaitHoldsLoadsForItsSeconds) {
    writeConfig("{}", "", object({group(1, 1, "4|5")}),
                object({unit(4, 1, "wait", "\"noFillWait\":60"), unit(5, 1, "nowait")}));
    reloaded();
    AdsUnit& waiting = unitOf(400);
    AdsUnit& plain = unitOf(500);
    setSecond(5000);
    // The second argument reports a lack of fill. The wait starts at second 5000 and, with 60
    // configured, holds loads through 5059.
    ads()._onPlacementLoadError("wait", true, false);
    ads()._onPlacementLoadError("nowait", true, false);
    EXPECT_TRUE(waiting.inNoFill);
    EXPECT_FALSE(plain.inNoFill) << "no wait configured: idle at once";
    plain.load();
    EXPECT_EQ(loadedPlacements(), (std::vector<std::string>{"nowait"}));

    brisk::LogCapture log;
    for (std::int64_t second : {5000, 5059}) {
        setSecond(second);
        waiting.load();
    }
    EXPECT_EQ(loadedPlacements().size(), 1u) << "nothing asked during the wait";
    EXPECT_TRUE(log.contains("AdsGroupController: unit4 load fail by In No Fill Status!"));
    // At 5060 the full 60 seconds have passed. No timer ends the wait: the load itself clears
    // inNoFill and then asks Java.
    setSecond(5060);
    waiting.load();
    EXPECT_FALSE(waiting.inNoFill);
    EXPECT_EQ(loadedPlacements().back(), "wait");
}

TEST_F(AdsUnits, AShowThatJavaRefusesBecomesACloseWithoutRewardAndANewLoad) {
    // The unit is reported ready, but Java was not made ready, so the queue picks the unit and the
    // show is refused only when Java is asked.
    ads()._onPlacementReady("shared", false);
    int calls = 0;
    AdsUnit* closed = nullptr;
    bool rewardedSeen = true;
    EXPECT_EQ(ads().showAdsScene("one", "", [&](AdsUnit* unit, bool rewarded) {
        ++calls;
        closed = unit;
        rewardedSeen = rewarded;
    }), nullptr);
    // Though the show returns null, the callback still runs once, with the unit and no reward, so
    // a waiting caller is not left hanging.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(closed, &unitOf(100));
    EXPECT_FALSE(rewardedSeen);
    EXPECT_TRUE(javaCalls("showAds").empty());
    EXPECT_EQ(loadedPlacements(), (std::vector<std::string>{"shared"}));
}

TEST_F(AdsUnits, ADestroyedPlacementNeverLoadsOrShowsAgain) {
    AdsUnit& a = unitOf(100);
    a.destroy();
    EXPECT_TRUE(unitOf(101).destroyed);
    // Java is told once for the placement, although two instances share it.
    EXPECT_EQ(javaCalls("destroyAds").size(), 1u);
    ads()._onPlacementReady("shared", false);
    // The report and Java's own answer both say ready, so only the destroyed mark can keep the
    // unit from loading and showing.
    setJavaReady("shared", true);
    EXPECT_FALSE(a.isReady());
    EXPECT_FALSE(a.show());
    a.load();
    EXPECT_TRUE(loadedPlacements().empty());
}

}  // namespace
