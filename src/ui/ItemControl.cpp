/*
 * Ties a control's single touch listener to the control's lifetime: registering stores and routes
 * it, and dropping it or destroying the control takes it out of the input router.
 */
#include "ui/ItemControl.h"

#include "engine/input/InputRouter.h"
#include "engine/scene/Stage.h"

ItemControl* ItemControl::_current_selected = nullptr;

ItemControl::~ItemControl() {
    if (_current_selected == this) _current_selected = nullptr;
    dropTouchListener();
}

void ItemControl::dropTouchListener() {
    if (!_touchListener) return;
    // Unregistered while the pointer is still held, since the reset below gives up this control's
    // reference.
    if (_touchListener->isRegistered()) brisk::Stage::shared().inputRouter().removeListener(_touchListener.get());
    _touchListener.reset();
}

void ItemControl::registerTouchListener(brisk::TouchListener* listener, brisk::Node* node) {
    listener->setSwallowTouches(true);
    _touchListener.reset(listener);
    _controlNode = node;
    brisk::Stage::shared().inputRouter().addListener(listener, node);
}
