#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"

namespace brisk {

// Moves one property of a node from its value at start to an end value over the duration: position,
// scale, 2D rotation, 3-axis rotation, opacity or colour. The end is given absolutely ("to"), as an
// offset ("by") or, for scale, as a factor. The named constructors make every kind.
class Tween : public IntervalAction {
public:
    enum class Property : std::uint8_t { Position, Scale, Rotation, Rotation3D, Opacity, Color };
    enum class Mode : std::uint8_t { To, By, Factor };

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
    // Sets the property of `node` to its state at progress `t` from `from` to `to`; the end state (`t`
    // 1) is set exactly, not as a sum that rounding may miss.
    [[gnu::always_inline]] static void writeAt(Node* node, Property property, const Vec3& from, const Vec3& to, float t) {
        write<false>(node, property, from, to, t);
    }
    // Whether writing `property` to `node` runs only Node's own setters (its class overrides none that the
    // write calls): then no other code can run in the write, and `writeFieldsAt` may take its place.
    // Always false for opacity and colour, whose setters reach the node's (and children's) own code.
    static bool writesFieldsOnly(const Node* node, Property property);
    // `writeAt` for such a node: the same fields and dirty flags set, without a virtual call.
    [[gnu::always_inline]] static void writeFieldsAt(Node* node, Property property, const Vec3& from, const Vec3& to,
                                                     float t) {
        write<true>(node, property, from, to, t);
    }
    // The write of one property (both forms above are made of these).
    template <bool kFieldsOnly, Property kProperty>
    [[gnu::always_inline]] static void writeProperty(Node* node, const Vec3& from, const Vec3& to, float t);

private:
    // Forced inline (else a shared library calls it through its symbol table): the action runner's walk
    // runs it for every stepping tween.
    template <bool kFieldsOnly>
    [[gnu::always_inline]] static void write(Node* node, Property property, const Vec3& from, const Vec3& to, float t) {
        switch (property) {
            case Property::Position: writeProperty<kFieldsOnly, Property::Position>(node, from, to, t); break;
            case Property::Scale: writeProperty<kFieldsOnly, Property::Scale>(node, from, to, t); break;
            case Property::Rotation: writeProperty<kFieldsOnly, Property::Rotation>(node, from, to, t); break;
            case Property::Rotation3D: writeProperty<kFieldsOnly, Property::Rotation3D>(node, from, to, t); break;
            case Property::Opacity: writeProperty<kFieldsOnly, Property::Opacity>(node, from, to, t); break;
            case Property::Color: writeProperty<kFieldsOnly, Property::Color>(node, from, to, t); break;
        }
    }
    static Vec3 read(const Node* node, Property property);
    static std::uint8_t toChannel(float value);
    // The action runner steps plain tweens as data and hands their state back when they stop.
    friend class ActionRunner;

    Property property_ = Property::Position;
    Mode mode_ = Mode::To;
    Vec3 value_;
    Vec3 from_;
    Vec3 to_;
};

template <bool kFieldsOnly, Tween::Property kProperty>
inline void Tween::writeProperty(Node* node, const Vec3& from, const Vec3& to, float t) {
    // Only the lanes the property uses, each as `from + (to - from) * t`.
    const bool end = t == 1.0f;
    auto at = [end, t](float a, float b) { return end ? b : a + (b - a) * t; };
    if constexpr (kProperty == Property::Position) {
        if (kFieldsOnly) {
            node->assignPosition(at(from.x, to.x), at(from.y, to.y));
        } else {
            node->setPosition(at(from.x, to.x), at(from.y, to.y));
        }
    } else if constexpr (kProperty == Property::Scale) {
        if (kFieldsOnly) {
            node->assignScale(at(from.x, to.x), at(from.y, to.y));
        } else {
            node->setScale(at(from.x, to.x), at(from.y, to.y));
        }
    } else if constexpr (kProperty == Property::Rotation) {
        const float x = at(from.x, to.x);
        const float y = at(from.y, to.y);
        if (kFieldsOnly) {
            node->assignRotationSkews(x, y);
        } else if (x == y) {
            node->setRotation(x);
        } else {
            node->setRotationSkewX(x);
            node->setRotationSkewY(y);
        }
    } else if constexpr (kProperty == Property::Rotation3D) {
        const Vec3 degrees{at(from.x, to.x), at(from.y, to.y), at(from.z, to.z)};
        if (kFieldsOnly) {
            node->assignRotation3D(degrees);
        } else {
            node->setRotation3D(degrees);
        }
    } else if constexpr (kProperty == Property::Opacity) {
        // Never written fields-only: through the setter either way.
        node->setOpacity(toChannel(at(from.x, to.x)));
    } else {
        node->setColor(Rgb8{toChannel(at(from.x, to.x)), toChannel(at(from.y, to.y)), toChannel(at(from.z, to.z))});
    }
}

}  // namespace brisk
