/*
 * Holds the registered listeners and passes touches, keys, accelerometer samples and custom events
 * to them in a fixed order. Each dispatch walks a sorted, retained snapshot from ordered(), so
 * callbacks may add or remove listeners meanwhile, and isLive() is asked again just before each
 * call. A touch is tracked from press to lift, and its later phases reach only listeners that
 * claimed it when it began. Claims are plain pointers kept in the listeners, so they are removed
 * before the router lets go of the touch.
 */
#include "engine/input/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/input/AccelerationListener.h"
#include "engine/input/CustomListener.h"
#include "engine/input/KeyboardListener.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"

namespace brisk {

namespace {

// Gives every node of the tree its drawing position (negative-z children, the node, the rest),
// invisible nodes included: hidden nodes still take part in touch order.
void numberInDrawOrder(const Node* node, const std::unordered_set<const Node*>& wanted,
                       std::unordered_map<const Node*, std::uint64_t>& order, std::uint64_t& counter) {
    const std::vector<Node*>& children = node->children();
    std::size_t i = 0;
    // Relies on negative-z children standing first in the list. A node with childless children at
    // z -1 and 0 numbers them 1 and 3 and itself 2.
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) numberInDrawOrder(children[i], wanted, order, counter);
    ++counter;
    // Each node advances the counter, but only nodes with listeners are stored, which keeps the
    // map small.
    if (wanted.count(node) != 0) order[node] = counter;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], wanted, order, counter);
}

}  // namespace

InputRouter::InputRouter() = default;

// Gives back the reference held on each listener and clears its registered mark, so a listener
// that lives on can be added elsewhere.
InputRouter::~InputRouter() { removeAllListeners(); }

void InputRouter::addListener(Listener* listener, Node* node) {
    if (node == nullptr) {
        BRISK_LOG_ERROR("InputRouter: a scene-graph listener needs a node");
        return;
    }
    registerListener(listener, node, 0);
}

void InputRouter::addListener(Listener* listener, int fixedPriority) {
    // The sign picks the side: negative priorities run before the scene-graph listeners, positive
    // ones after them.
    if (fixedPriority == 0) {
        BRISK_LOG_ERROR("InputRouter: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    registerListener(listener, nullptr, fixedPriority);
}

void InputRouter::registerListener(Listener* listener, Node* node, int fixedPriority) {
    if (listener == nullptr) {
        BRISK_LOG_ERROR("InputRouter: null listener refused");
        return;
    }
    // A listener has room for one registration only: one node, one priority, one sequence number.
    if (!BRISK_ASSERT(!listener->registered_, "InputRouter: listener already registered")) return;
    // Balanced by the release in unregister().
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = fixedPriority;
    // Breaks ties: listeners with equal priority, or on the same node, run in the order they were
    // added.
    listener->sequence_ = nextSequence_++;
    listeners_.push_back(listener);
}

// Does nothing for a listener that is not registered, so removing one twice is harmless.
void InputRouter::removeListener(Listener* listener) {
    if (listener == nullptr || !listener->registered_) return;
    unregister(listener);
}

void InputRouter::unregister(Listener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    // A listener registered with a different router has its mark set but is not in this list, and
    // stays untouched.
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    listener->registered_ = false;
    listener->node_ = nullptr;
    // A listener that is added again must not go on with touches claimed in its earlier
    // registration.
    if (listener->kind() == Listener::Kind::Touch) static_cast<TouchListener*>(listener)->claimed_.clear();
    // Comes last, since this may be the final reference and the listener may be gone afterwards.
    listener->release();
}

void InputRouter::removeListenersFor(Node* node, bool recursive) {
    if (node == nullptr) return;
    std::unordered_set<const Node*> nodes{node};
    // Collects the whole subtree with an explicit stack, so deep trees do not use up the call
    // stack.
    if (recursive) {
        std::vector<const Node*> open{node};
        while (!open.empty()) {
            const Node* current = open.back();
            open.pop_back();
            for (const Node* child : current->children()) {
                nodes.insert(child);
                open.push_back(child);
            }
        }
    }
    // Matches are gathered first, because unregister() erases from listeners_ and would invalidate
    // the loop over it.
    std::vector<Listener*> matches;
    for (Listener* listener : listeners_) {
        if (listener->node_ != nullptr && nodes.count(listener->node_) != 0) matches.push_back(listener);
    }
    for (Listener* listener : matches) unregister(listener);
}

void InputRouter::removeCustomListeners(const std::string& eventName) {
    std::vector<Listener*> matches;
    for (Listener* listener : listeners_) {
        if (listener->kind() == Listener::Kind::Custom &&
            static_cast<CustomListener*>(listener)->eventName() == eventName)
            matches.push_back(listener);
    }
    for (Listener* listener : matches) unregister(listener);
}

void InputRouter::removeAllListeners() {
    // Works on a copy, as unregister() shrinks the member while this loop runs.
    std::vector<Listener*> all = listeners_;
    for (Listener* listener : all) unregister(listener);
}

std::size_t InputRouter::listenerCount() const { return listeners_.size(); }

// Fixed-priority listeners have no node and depend on their own flags alone; the others also need
// an active node.
bool InputRouter::isLive(const Listener* listener) const {
    if (!listener->registered_ || !listener->enabled_) return false;
    return listener->node_ == nullptr || listener->node_->isActive();
}

// Returns the listeners of one kind in calling order: negative priorities, scene graph, positive
// priorities, for example -5, -1, the nodes from front to back, 1, 3. eventName may be non-null
// only for the Custom kind, because the filter casts to CustomListener. Enabled state is not
// checked here, since it can change between two callbacks.
std::vector<Retained<Listener>> InputRouter::ordered(int kind, const std::string* eventName) const {
    std::vector<Listener*> before, graph, after;
    std::unordered_set<const Node*> nodes;
    for (Listener* listener : listeners_) {
        if (static_cast<int>(listener->kind()) != kind) continue;
        if (eventName != nullptr && static_cast<CustomListener*>(listener)->eventName() != *eventName) continue;
        if (listener->node_ != nullptr) {
            graph.push_back(listener);
            nodes.insert(listener->node_);
        } else if (listener->fixedPriority_ < 0) {
            before.push_back(listener);
        } else {
            after.push_back(listener);
        }
    }
    auto byPriority = [](const Listener* a, const Listener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->sequence_ < b->sequence_;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    if (!graph.empty()) {
        // Rebuilt for each dispatch, so it fits the tree as it is now; without scene-graph
        // listeners the walk is skipped.
        std::unordered_map<const Node*, std::uint64_t> order;
        std::uint64_t counter = 0;
        Stage& stage = Stage::shared();
        if (stage.runningScene() != nullptr) numberInDrawOrder(stage.runningScene(), nodes, order, counter);
        // The counter runs on from the scene, so at equal global z the notification node's tree
        // counts as in front of it.
        if (stage.notificationNode() != nullptr) numberInDrawOrder(stage.notificationNode(), nodes, order, counter);
        // Nodes outside the drawn trees take no part.
        graph.erase(std::remove_if(graph.begin(), graph.end(),
                                   [&order](const Listener* l) { return order.count(l->node_) == 0; }),
                    graph.end());
        // Front-most first: later in drawing (higher global z, then later in the tree) comes first;
        // listeners of one node keep their order of adding.
        std::sort(graph.begin(), graph.end(), [&order](const Listener* a, const Listener* b) {
            if (a->node_ != b->node_) {
                float za = a->node_->globalZOrder(), zb = b->node_->globalZOrder();
                if (za != zb) return za > zb;
                // at() finds both nodes, because listeners without a drawing position were removed
                // above.
                return order.at(a->node_) > order.at(b->node_);
            }
            return a->sequence_ < b->sequence_;
        });
    }

    std::vector<Retained<Listener>> result;
    result.reserve(before.size() + graph.size() + after.size());
    // The retained handles keep a listener alive through the dispatch even if a callback removes
    // it.
    for (Listener* l : before) result.emplace_back(l);
    for (Listener* l : graph) result.emplace_back(l);
    for (Listener* l : after) result.emplace_back(l);
    return result;
}

// ---- Touches ------------------------------------------------------------------------------------

void InputRouter::handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    handleTouches(Phase::Began, ids, viewPoints);
}

void InputRouter::handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    handleTouches(Phase::Moved, ids, viewPoints);
}

void InputRouter::handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    handleTouches(Phase::Ended, ids, viewPoints);
}

void InputRouter::handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    handleTouches(Phase::Cancelled, ids, viewPoints);
}

Vec2 InputRouter::saneViewPoint(const Vec2& point) {
    // NaN is tested first because comparisons with it are false, and the clamp would turn it into
    // -kTouchReach. Infinities end at the limit of their sign.
    const auto sane = [](float v) { return std::isnan(v) ? 0.0f : std::max(-kTouchReach, std::min(v, kTouchReach)); };
    return Vec2(sane(point.x), sane(point.y));
}

// Takes the fingers one after another, each with its full dispatch before the next. A batch whose
// ids and points differ in number is dropped whole, as there is no telling which point belongs to
// which finger.
void InputRouter::handleTouches(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    if (ids.size() != viewPoints.size()) {
        BRISK_LOG_ERROR("InputRouter: %zu touch ids but %zu points; ignored", ids.size(), viewPoints.size());
        return;
    }
    Stage& stage = Stage::shared();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Vec2 view = saneViewPoint(viewPoints[i]);
        Vec2 scene = stage.viewToScene(view);
        Retained<Touch> touch;
        if (phase == Phase::Began) {
            // A finger that goes down again without having been lifted starts afresh.
            auto old = touches_.find(ids[i]);
            if (old != touches_.end()) {
                // Holds the old touch until its claims are gone, so the new touch cannot get the
                // same address and inherit them. No cancel callback is sent for it.
                Retained<Touch> stale = old->second;
                touches_.erase(old);
                for (Listener* listener : listeners_) {
                    if (listener->kind() == Listener::Kind::Touch) {
                        auto& claimed = static_cast<TouchListener*>(listener)->claimed_;
                        claimed.erase(std::remove(claimed.begin(), claimed.end(), stale.get()), claimed.end());
                    }
                }
            }
            touch.reset(Touch::create(ids[i], view, scene));
            touches_[ids[i]] = touch;
        } else {
            auto it = touches_.find(ids[i]);
            if (it == touches_.end()) continue;  // a finger we never saw go down
            touch = it->second;
            touch->moveTo(view, scene);
            // The local handle keeps the lifted touch alive through the dispatch below.
            if (phase != Phase::Moved) touches_.erase(it);
        }
        // Tracking goes on while the router is disabled, so positions and lifts stay right. A
        // touch that began in that time has no claims and stays unheard after enabling.
        if (enabled_) dispatchTouch(phase, touch.get());
        // Done after the dispatch, which needs the claims to find the receivers, and also when the
        // dispatch was skipped.
        if (phase == Phase::Ended || phase == Phase::Cancelled) {
            for (Listener* listener : listeners_) {
                if (listener->kind() == Listener::Kind::Touch) {
                    auto& claimed = static_cast<TouchListener*>(listener)->claimed_;
                    claimed.erase(std::remove(claimed.begin(), claimed.end(), touch.get()), claimed.end());
                }
            }
        }
    }
}

void InputRouter::dispatchTouch(Phase phase, Touch* touch) {
    Event event(Event::Type::Touch);
    for (const Retained<Listener>& held : ordered(static_cast<int>(Listener::Kind::Touch), nullptr)) {
        auto* listener = static_cast<TouchListener*>(held.get());
        if (phase == Phase::Began) {
            // A listener without onBegan never claims a touch, so its other touch callbacks are
            // not called.
            if (!isLive(listener) || !listener->onBegan) continue;
            TouchListener::BeganCallback began = listener->onBegan;  // the callback may replace itself
            event.setCurrentTarget(listener->node_);
            bool claimed = began(touch, &event);
            // The callback may have removed its own listener; a claim added then would outlast the
            // clearing in unregister().
            if (claimed && listener->registered_) listener->claimed_.push_back(touch);
            // A swallowing claim ends the round, so listeners further back are not asked and get
            // none of this touch's later phases. Stopping the event does the same without a claim.
            if ((claimed && listener->swallow_) || event.isStopped()) break;
            continue;
        }
        if (!listener->hasClaimed(touch)) continue;
        // A listener that is disabled or inactive now misses this phase but keeps its claim, and
        // hears later phases once it is live again.
        if (isLive(listener)) {
            TouchListener::TouchCallback callback = phase == Phase::Moved   ? listener->onMoved
                                                    : phase == Phase::Ended ? listener->onEnded
                                                                            : listener->onCancelled;
            event.setCurrentTarget(listener->node_);
            if (callback) callback(touch, &event);
        }
        // A swallowing claimant ends the round even if it was not live for this phase, so the
        // touch does not fall through to listeners behind it.
        if (listener->swallow_ || event.isStopped()) break;
    }
}

// ---- Keys, accelerometer, custom events ---------------------------------------------------------

void InputRouter::handleKey(KeyCode key, bool pressed) {
    // Keys have no claims: a release goes to each live listener with onReleased until one stops
    // it, whether or not that listener saw the press.
    if (!enabled_) return;
    Event event(Event::Type::Keyboard);
    for (const Retained<Listener>& held : ordered(static_cast<int>(Listener::Kind::Keyboard), nullptr)) {
        auto* listener = static_cast<KeyboardListener*>(held.get());
        if (!isLive(listener)) continue;
        // Copied, so the callback may replace the listener's handler while it runs.
        KeyboardListener::KeyCallback callback = pressed ? listener->onPressed : listener->onReleased;
        if (!callback) continue;
        event.setCurrentTarget(listener->node());
        callback(key, &event);
        if (event.isStopped()) break;
    }
}

void InputRouter::handleAcceleration(const Acceleration& sample) {
    // Needs both switches on; samples arriving otherwise are dropped, not kept for later.
    if (!enabled_ || !accelerometerEnabled_) return;
    Event event(Event::Type::Acceleration);
    for (const Retained<Listener>& held : ordered(static_cast<int>(Listener::Kind::Acceleration), nullptr)) {
        auto* listener = static_cast<AccelerationListener*>(held.get());
        if (!isLive(listener) || !listener->onAcceleration) continue;
        AccelerationListener::AccelerationCallback callback = listener->onAcceleration;
        event.setCurrentTarget(listener->node());
        callback(sample, &event);
        if (event.isStopped()) break;
    }
}

void InputRouter::dispatchCustomEvent(const std::string& name, void* data) {
    if (!enabled_) return;
    // The event lives on the stack for this call only, so a callback must not keep the pointer.
    // `data` is passed through untouched.
    CustomEvent event(name, data);
    // The name filter compares whole names, so listeners for other events are not even in the
    // snapshot.
    for (const Retained<Listener>& held : ordered(static_cast<int>(Listener::Kind::Custom), &name)) {
        auto* listener = static_cast<CustomListener*>(held.get());
        if (!isLive(listener) || !listener->onEvent) continue;
        CustomListener::CustomCallback callback = listener->onEvent;
        event.setCurrentTarget(listener->node());
        callback(&event);
        if (event.isStopped()) break;
    }
}

}  // namespace brisk
