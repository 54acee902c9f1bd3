#pragma once

#include <vector>

namespace brisk {

// Something that holds objects of a GL context (texture, buffer, framebuffer, program names) and keeps
// what it needs to make them again in another context. Every one registers itself while it lives, and
// `ContextObjects` makes them follow the context that is current.
class ContextObject {
public:
    ContextObject(const ContextObject&) = delete;
    ContextObject& operator=(const ContextObject&) = delete;

    // Which objects are made again first: textures and programs, then what draws into or with them
    // (framebuffers on a texture, buffers).
    enum class Order { Base, Dependent };

protected:
    explicit ContextObject(Order order = Order::Base);
    virtual ~ContextObject();

    // The names belong to a context that ended, or is no longer drawn with: they are dropped without a
    // GL call, which could otherwise delete an unrelated object of the same name in the current context.
    virtual void forgetContext() = 0;
    // Makes the GL objects again in the current context from what the object keeps. False (logged) when
    // they cannot be made.
    virtual bool remakeInContext() = 0;

private:
    friend class ContextObjects;
    Order order_;
};

// The context the engine's GL objects belong to, and every object that holds some. GL thread only.
//
// A GL name only means something in the context that made it, so the objects belong to one context at a
// time. Every view reports its context (RenderView::contextMadeCurrent on each makeCurrent,
// RenderView::contextEnding before the context is destroyed or once it was found lost):
//   - another context becomes current (a second view, a lost context made anew): every live object
//     forgets its names and is made again in it, textures and programs first;
//   - the objects' context ends: the names are forgotten without GL calls until the next context
//     becomes current.
class ContextObjects {
public:
    static ContextObjects& shared();

    // A view made `context` current (an opaque handle of its GL context).
    void contextMadeCurrent(const void* context);
    // `context` is about to be destroyed, or was found lost.
    void contextEnded(const void* context);
    // The context the objects are made in; null before the first view and between two contexts.
    const void* context() const { return context_; }

    // Makes every live object again in the current context; false when one could not be made.
    bool remakeAll();

private:
    friend class ContextObject;
    ContextObjects() = default;
    void track(ContextObject* object);
    void untrack(ContextObject* object);
    void forgetAll();

    std::vector<ContextObject*> live_;
    const void* context_ = nullptr;
};

}  // namespace brisk
