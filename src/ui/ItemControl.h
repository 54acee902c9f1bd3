#pragma once

#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"

namespace brisk {
class Event;
class Node;
class Touch;
}  // namespace brisk

// The part every touch control shares: its one touch listener, its lock flag and the (empty) selection
// and pad hooks. It has no engine base; a control combines it with an engine node.
class ItemControl {
public:
    virtual void effectSelected() {}
    virtual void effecCancelSelected() {}
    virtual void doPadSelect() {}
    virtual void doPadCancelSelect() {}
    virtual void doPadInput(int) {}

    bool isLocked() const { return _locked; }
    // Whether this control is the process-wide selected one (nothing selects a control in this game).
    bool isSelected() const { return _current_selected == this; }
    brisk::TouchListener* getTouchListener() const { return _touchListener.get(); }

    static ItemControl* _current_selected;

    virtual ~ItemControl();

protected:
    ItemControl() = default;
    ItemControl(const ItemControl&) = delete;
    ItemControl& operator=(const ItemControl&) = delete;

    // Removes the listener from the input router and forgets it.
    void dropTouchListener();
    // Replaces the listener with a swallowing one for `node` at scene-graph priority that hands every
    // touch phase to the control's `onTouchBegan`, `onTouchMoved`, `onTouchEnded` and
    // `onTouchCancelled`. False, with no listener left, when there is no node or no listener.
    template <typename Control>
    bool listenToTouches(Control* control, brisk::Node* node);

    brisk::Retained<brisk::TouchListener> _touchListener;
    // The node this control is part of (known once it listens to touches): code that runs a callback
    // and then touches the control holds it with `brisk::KeepAlive`, as the callback may remove it.
    brisk::Node* _controlNode = nullptr;
    bool _locked = false;

private:
    // The part of `listenToTouches` after the handlers are set.
    void registerTouchListener(brisk::TouchListener* listener, brisk::Node* node);
};

template <typename Control>
bool ItemControl::listenToTouches(Control* control, brisk::Node* node) {
    dropTouchListener();
    brisk::TouchListener* listener = brisk::TouchListener::create();
    if (listener == nullptr || node == nullptr) return false;
    listener->onBegan = [control](brisk::Touch* t, brisk::Event* e) { return control->onTouchBegan(t, e); };
    listener->onMoved = [control](brisk::Touch* t, brisk::Event* e) { control->onTouchMoved(t, e); };
    listener->onEnded = [control](brisk::Touch* t, brisk::Event* e) { control->onTouchEnded(t, e); };
    listener->onCancelled = [control](brisk::Touch* t, brisk::Event* e) { control->onTouchCancelled(t, e); };
    registerTouchListener(listener, node);
    return true;
}
