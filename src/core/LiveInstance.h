#pragma once

// The one way a view or scene is entered as its class's live `instance`: a member of the owner that
// sets the class-wide pointer when the owner is made and clears it when the owner goes, but only while
// it still points to that owner (a newer one may have taken it meanwhile). GL thread only.
template <typename T>
class LiveInstance {
public:
    LiveInstance(T*& slot, T* owner) : slot_(slot), owner_(owner) { slot_ = owner_; }
    ~LiveInstance() {
        if (slot_ == owner_) slot_ = nullptr;
    }
    LiveInstance(const LiveInstance&) = delete;
    LiveInstance& operator=(const LiveInstance&) = delete;

private:
    T*& slot_;
    T* owner_;
};
