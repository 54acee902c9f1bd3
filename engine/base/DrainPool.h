#pragma once

#include <vector>

namespace brisk {

class Counted;

// Holds the references handed over by `Counted::autorelease` and drops them when drained. The stage
// drains the pool after every frame; tests drain it by hand. Pools nest: the innermost one receives.
class DrainPool {
public:
    DrainPool();
    ~DrainPool();
    DrainPool(const DrainPool&) = delete;
    DrainPool& operator=(const DrainPool&) = delete;

    void add(Counted* object);
    // Releases every object held, including those added while draining.
    void drain();
    bool contains(const Counted* object) const;
    std::size_t size() const { return objects_.size(); }

    // The pool that receives autoreleased objects now (a process-wide one exists from the start).
    static DrainPool& current();

private:
    std::vector<Counted*> objects_;
};

}  // namespace brisk
