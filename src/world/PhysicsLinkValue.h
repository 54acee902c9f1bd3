#pragma once

#include <cstdint>

class b2Body;

// What a physics body is, stored as the body's user data, and the callbacks through which the view that
// owns the body hears that another linked body began or stopped touching it (PhysicsListener calls
// them from inside the world step: no body, fixture or joint may be created, destroyed or moved there).
class PhysicsLinkValue {
public:
    enum ValueType : std::int32_t {
        kNone = 0,
        kWorldBound = 1,
        kTopLine = 2,
        kBall = 3,
        kBucket = 4,
        kMonster = 5,
        kFood = 6,
        kSkill = 7,
        kChest = 8,
        kCheckPoint = 9,
    };

    PhysicsLinkValue() = default;
    explicit PhysicsLinkValue(ValueType type) : valueType_(type) {}
    virtual ~PhysicsLinkValue() = default;
    PhysicsLinkValue(const PhysicsLinkValue&) = default;
    PhysicsLinkValue& operator=(const PhysicsLinkValue&) = default;

    virtual void onBodyContack(PhysicsLinkValue* other) { (void)other; }
    virtual void onBodyContackOut(PhysicsLinkValue* other) { (void)other; }
    virtual void onBodyContackBegan(b2Body* body) { (void)body; }
    virtual void onBodyContackEnded(b2Body* body) { (void)body; }

    ValueType getValueType() const { return valueType_; }
    void setValueType(ValueType type) { valueType_ = type; }

    // Stores this link as the body's user data; a null body is ignored.
    void linkData(b2Body* body);
    // Clears a body's user data, so that no further contact of it reaches a link.
    static void unlinkData(b2Body* body);
    // The link a body carries, or null.
    static PhysicsLinkValue* linkOf(const b2Body* body);

private:
    ValueType valueType_ = kNone;
};
