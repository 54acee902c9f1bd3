#pragma once

#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"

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

    brisk::Retained<brisk::TouchListener> _touchListener;
    bool _locked = false;
};
