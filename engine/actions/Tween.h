#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace brisk {

// Moves one property of a node from its value at start to an end value over the duration: position,
// scale, 2D rotation, 3-axis rotation, opacity or colour. The end is given absolutely ("to"), as an
// offset ("by") or, for scale, as a factor. The named constructors make every kind.
class Tween : public IntervalAction {
public:
    enum class Property { Position, Scale, Rotation, Rotation3D, Opacity, Color };
    enum class Mode { To, By, Factor };

    static Tween* moveTo(float duration, const Vec2& position);
    static Tween* moveBy(float duration, const Vec2& offset);
    static Tween* scaleTo(float duration, float scale);
    static Tween* scaleTo(float duration, float scaleX, float scaleY);
    static Tween* scaleBy(float duration, float factor);
    static Tween* scaleBy(float duration, float factorX, float factorY);
    // 2D rotation in degrees clockwise; "to" turns the short way round.
    static Tween* rotateTo(float duration, float degrees);
    static Tween* rotateBy(float duration, float degrees);
    // 3-axis rotation (x, y, z degrees; see Node::setRotation3D); "to" turns each axis the short way.
    static Tween* rotateTo(float duration, const Vec3& degrees);
    static Tween* rotateBy(float duration, const Vec3& degrees);
    static Tween* fadeTo(float duration, std::uint8_t opacity);
    static Tween* fadeIn(float duration);
    static Tween* fadeOut(float duration);
    static Tween* tintTo(float duration, const Rgb8& color);
    static Tween* tintBy(float duration, int deltaRed, int deltaGreen, int deltaBlue);

    Tween() = default;
    bool init(float duration, Property property, Mode mode, const Vec3& value);

    Tween* clone() const override;
    // "By" and factor kinds reverse; fades to full or to nothing reverse into each other; others: null.
    Tween* reverse() const override;
    void start(Node* target) override;
    void update(float t) override;

    Property property() const { return property_; }
    Mode mode() const { return mode_; }
    const Vec3& value() const { return value_; }

    // What a tween of that kind goes through from `node`'s present state: its start and end values.
    static void startAndEnd(const Node* node, Property property, Mode mode, const Vec3& value, Vec3& from, Vec3& to);
    // Sets the property of `node` to `value`.
    static void write(Node* node, Property property, const Vec3& value);

private:
    static Vec3 read(const Node* node, Property property);
    // The action runner steps plain tweens as data and hands their state back when they stop.
    friend class ActionRunner;

    Property property_ = Property::Position;
    Mode mode_ = Mode::To;
    Vec3 value_;
    Vec3 from_;
    Vec3 to_;
};

}  // namespace brisk
