#pragma once

// The way from a lower layer to an object of a higher one: the lower layer declares an interface, the
// higher one implements it and, when the library is loaded, enters a holder, the function that gives
// its instance (often its getInstance, so the instance is still made on first use). The lower layer
// asks `find()` or `held()` each time and so always reaches the instance of the moment.
//
// Use it from source files only, so that the game library holds the one holder of each interface.
template <typename Interface>
class HeldAbove {
public:
    using Holder = Interface* (*)();

    static void enter(Holder holder) { holder_ = holder; }
    // The holder's instance; null before a holder has entered, or when it gives none.
    static Interface* find() { return holder_ != nullptr ? holder_() : nullptr; }
    // The holder's instance, or `fallback` where find() is null.
    static Interface& held(Interface& fallback) {
        Interface* instance = find();
        return instance != nullptr ? *instance : fallback;
    }

private:
    static inline Holder holder_ = nullptr;
};
