#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/MyLuaHandler.h"
#include "ui/ItemControl.h"

namespace brisk {
class Event;
class Node;
class Touch;
}  // namespace brisk
class AudioEffect;
class ShiningObject;
class SmartLabel;

// The touch logic of a push button: one press at a time in the whole process, a press given up when the
// finger strays more than `kCancelDistance` points or leaves the button, pressed / released / canceled
// callbacks, named blockers, a lock with its own look and a press sound ("button" unless changed).
// The concrete buttons combine it with a kit node and supply the hit test and the looks; they call
// `init(node)` once their node is built and `exitButton(node)` when their node leaves the running scene.
class ItemButton : public ItemControl {
public:
    using Callback = std::function<void()>;
    using ControlBlocker = std::function<bool(ItemButton*)>;
    using TouchBlocker = std::function<bool(brisk::Touch*)>;

    static constexpr float kCancelDistance = 36.0f;
    static constexpr const char* kDefaultPressEffect = "button";

    // The button holding the current press, or null.
    static ItemButton* _lastSelected;

    ~ItemButton() override;

    // An empty callable is stored as a no-op.
    void setPressedCallback(const Callback& callback);
    void setReleasedCallback(const Callback& callback);
    void setCanceledCallback(const Callback& callback);
    // A name without an effect leaves the button silent.
    void setPressAudioEffect(const std::string& effectName);
    AudioEffect* getPressAudioEffect() const { return _pressEffect; }

    // Relabel the button's own label (nothing for a button without one).
    void setString(const std::string& text);
    void setText(const std::string& textTag);
    SmartLabel* getLabel() const { return _label; }

    void lockButton();
    void unlockButton();
    // Ends a press held by this button as canceled and shows the released look.
    void forceRelease();
    // Whether the touches the button claims are kept from the listeners below (true after init).
    void setTouchBlock(bool block);

    // A name already present keeps its blocker; empty callables are refused.
    void addControlBlocker(const ControlBlocker& blocker, const std::string& name);
    void addTouchBlocker(const TouchBlocker& blocker, const std::string& name);
    void removeControlBlocker(const std::string& name);
    void removeTouchBlocker(const std::string& name);
    // Control blockers (in name order, asked with the button) then touch blockers (with the touch).
    bool checkBlocker(brisk::Touch* touch);

    bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    void onTouchMoved(brisk::Touch* touch, brisk::Event* event);
    void onTouchEnded(brisk::Touch* touch, brisk::Event* event);
    // A touch the system cancels is handled like one that ends: inside the button it counts as a release.
    void onTouchCancelled(brisk::Touch* touch, brisk::Event* event);

    bool isPressed() const { return _pressTouch != nullptr; }

    // ---- For the concrete buttons ------------------------------------------------------------------
    virtual bool checkTouchInArea(brisk::Touch* touch) { return false; }
    virtual void effectLocked() {}
    virtual void effectUnlocked() {}
    virtual void effectReleased() {}
    virtual void effectPressed() {}
    // Registers the button's listener for `node` (its own node) at scene-graph priority, swallowing.
    virtual bool init(brisk::Node* node);
    // The button's part of its node leaving the running scene: no sound, no listener, no press. The
    // button never takes a touch again.
    virtual void exitButton(brisk::Node* node);
    virtual void addToGuide(std::string) {}

protected:
    ItemButton();

    // Looks for the buttons whose node is a shining one (`look`, the button itself): the node and its
    // own label, when there is one, shine, stop shining and grey together.
    void shineWithLabel(ShiningObject& look, float speed, float labelSpeed);
    void stopShiningWithLabel(ShiningObject& look);
    void greyWithLabel(ShiningObject& look, bool grey);

    // Centres `label` on the button's node as its caption, then registers the button; false for a
    // null label (a button whose caption cannot be made is not made at all).
    bool initWithLabel(brisk::Node* node, SmartLabel* label);

    SmartLabel* _label = nullptr;  // a child of the button's node, not held here

private:
    void endLook();
    void cancelPress();
    // Forgets the press and the selection it made; a press under way is reported cancelled (no look).
    void dropPress();
    void releasePress();
    bool isPressTouch(brisk::Touch* touch) const { return !_locked && touch != nullptr && touch == _pressTouch; }

    std::map<std::string, ControlBlocker> _controlBlockers;
    std::map<std::string, TouchBlocker> _touchBlockers;
    Callback _pressedCallback;
    Callback _releasedCallback;
    Callback _canceledCallback;
    brisk::Touch* _pressTouch = nullptr;  // compared by identity only
    AudioEffect* _pressEffect = nullptr;  // one reference held
    MyLuaHandler _luaPressed;
    MyLuaHandler _luaReleased;
    MyLuaHandler _luaCanceled;
};
