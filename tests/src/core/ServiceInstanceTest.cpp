/*
 * Drives ServiceInstance through a contended first get, destroy and re-creation, a failed
 * creation, and the end of the slot itself. The slot builds its object from the callback given to
 * get, so the tests observe it through counters that the objects keep. Those counters are static
 * and shared by the tests, so a test sets the one it reads to zero before its first get.
 */
#include "core/ServiceInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "engine/base/Counted.h"

namespace {

struct Service {
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> alive{0};
    Service() {
        ++made;
        ++alive;
    }
    ~Service() { --alive; }
    // Stays false until a callback or a test sets it, which makes an object handed out too early
    // recognisable.
    bool setUp = false;
};

struct CountedService : brisk::Counted {};

TEST(ServiceInstanceTest, ThreadsAskingFirstTogetherShareOneSetUpService) {
    ServiceInstance<Service> slot;
    Service::made = 0;
    // Start gate: the threads spin here until all eight exist, so their first get calls overlap.
    std::atomic<bool> go{false};
    std::atomic<int> sawUnsetUp{0};
    std::vector<std::thread> threads;
    std::vector<Service*> seen(8, nullptr);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            Service* service = slot.get([] { return new Service(); }, [](Service& s) {
                // Widens the gap between construction and setUp = true; a get that returned the
                // object before its setup had finished would be counted in sawUnsetUp.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                s.setUp = true;
            });
            if (!service->setUp) ++sawUnsetUp;
            seen[i] = service;
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(Service::made, 1);
    EXPECT_EQ(sawUnsetUp, 0);
    for (Service* service : seen) EXPECT_EQ(service, seen[0]);
    slot.destroy();
}

TEST(ServiceInstanceTest, DestroyDeletesAndTheNextGetMakesAFreshOne) {
    ServiceInstance<Service> slot;
    Service::alive = 0;
    Service* first = slot.get([] { return new Service(); });
    first->setUp = true;
    int dropped = 0;
    // The callback sees the old object while it is still readable. One call on the prepared object
    // adds 1; a second call would give 2, and an unprepared object 100.
    slot.destroy([&](Service& old) { dropped += old.setUp ? 1 : 100; });
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(Service::alive, 0);
    EXPECT_EQ(slot.existing(), nullptr);
    slot.destroy();  // nothing to drop

    EXPECT_FALSE(slot.get([] { return new Service(); })->setUp);
    EXPECT_EQ(Service::alive, 1);
    slot.destroy();
}

TEST(ServiceInstanceTest, AFailedMakeIsTriedAgainAndACountedServiceIsReleased) {
    ServiceInstance<CountedService> slot;
    // A null result is handed back but not kept, so the next get runs its own maker.
    EXPECT_EQ(slot.get([]() -> CountedService* { return nullptr; }), nullptr);
    const std::int64_t before = brisk::Counted::liveObjects();
    ASSERT_NE(slot.get([] { return new CountedService(); }), nullptr);
    EXPECT_EQ(brisk::Counted::liveObjects(), before + 1);
    slot.destroy();
    EXPECT_EQ(brisk::Counted::liveObjects(), before);
}

// The slot's own end (a static slot's is at process exit): a kept service stays, a destroyed one goes. The
// slots live in static buffers, so the kept service stays reachable as a static slot's would.
TEST(ServiceInstanceTest, AtItsSlotsEndAKeptServiceStaysAndADestroyedOneGoes) {
    using KeptSlot = ServiceInstance<Service, AtExit::Keep>;
    using DestroyedSlot = ServiceInstance<Service, AtExit::Destroy>;
    alignas(KeptSlot) static unsigned char keptBytes[sizeof(KeptSlot)];
    alignas(DestroyedSlot) static unsigned char destroyedBytes[sizeof(DestroyedSlot)];
    Service::alive = 0;

    auto* kept = new (keptBytes) KeptSlot();
    Service* service = kept->get([] { return new Service(); });
    kept->~KeptSlot();
    EXPECT_EQ(Service::alive, 1);
    service->setUp = true;  // still a live object

    auto* destroyed = new (destroyedBytes) DestroyedSlot();
    destroyed->get([] { return new Service(); });
    destroyed->~DestroyedSlot();
    // The count rose to 2 with the second service and fell back to 1; the one left is the kept
    // service.
    EXPECT_EQ(Service::alive, 1);
}

}  // namespace
