/*
 * Animates one node property by treating it, whatever its kind, as up to three float lanes of a
 * Vec3. The named constructors pack their arguments into the lanes, start() reads the node to work
 * out the two ends, and update() writes the blend for t. Property, mode and value describe a tween
 * fully, so clone() and reverse() need only these and the ends are worked out afresh on each
 * start.
 */
#include "engine/actions/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace brisk {

namespace {

// The turn from `from` to `to` the short way round, in (-180, 180].
float shortTurn(float from, float to) {
    // The remainder keeps the sign of the difference and lies within (-360, 360), so one
    // correction is enough: from 350 to 10 gives -340, then 20. A half turn comes out as 180 in
    // either direction.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta <= -180.0f) delta += 360.0f;
    return delta;
}

Tween* make(float duration, Tween::Property property, Tween::Mode mode, const Vec3& value) {
    return createInitialised<Tween>(duration, property, mode, value);
}

}  // namespace

Tween* Tween::moveTo(float duration, const Vec2& position) {
    return make(duration, Property::Position, Mode::To, {position.x, position.y, 0.0f});
}
Tween* Tween::moveBy(float duration, const Vec2& offset) {
    return make(duration, Property::Position, Mode::By, {offset.x, offset.y, 0.0f});
}
Tween* Tween::scaleTo(float duration, float scale) { return scaleTo(duration, scale, scale); }
Tween* Tween::scaleTo(float duration, float scaleX, float scaleY) {
    return make(duration, Property::Scale, Mode::To, {scaleX, scaleY, 0.0f});
}
Tween* Tween::scaleBy(float duration, float factor) { return scaleBy(duration, factor, factor); }
Tween* Tween::scaleBy(float duration, float factorX, float factorY) {
    // Scale does not use the third lane; a factor of 1 leaves it as read.
    return make(duration, Property::Scale, Mode::Factor, {factorX, factorY, 1.0f});
}
Tween* Tween::rotateTo(float duration, float degrees) {
    // Both skews get the same angle, since a 2D rotation is read and written as a pair. A node
    // whose skews differ at the start has each one turned to this angle on its own way.
    return make(duration, Property::Rotation, Mode::To, {degrees, degrees, 0.0f});
}
Tween* Tween::rotateBy(float duration, float degrees) {
    return make(duration, Property::Rotation, Mode::By, {degrees, degrees, 0.0f});
}
Tween* Tween::rotateTo(float duration, const Vec3& degrees) {
    return make(duration, Property::Rotation3D, Mode::To, degrees);
}
Tween* Tween::rotateBy(float duration, const Vec3& degrees) {
    return make(duration, Property::Rotation3D, Mode::By, degrees);
}
Tween* Tween::fadeTo(float duration, std::uint8_t opacity) {
    return make(duration, Property::Opacity, Mode::To, {static_cast<float>(opacity), 0.0f, 0.0f});
}
Tween* Tween::fadeIn(float duration) { return fadeTo(duration, 255); }
Tween* Tween::fadeOut(float duration) { return fadeTo(duration, 0); }
Tween* Tween::tintTo(float duration, const Rgb8& color) {
    return make(duration, Property::Color, Mode::To,
                {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b)});
}
Tween* Tween::tintBy(float duration, int deltaRed, int deltaGreen, int deltaBlue) {
    return make(duration, Property::Color, Mode::By,
                {static_cast<float>(deltaRed), static_cast<float>(deltaGreen), static_cast<float>(deltaBlue)});
}

bool Tween::init(float duration, Property property, Mode mode, const Vec3& value) {
    if (!initInterval(duration)) return false;
    property_ = property;
    mode_ = mode;
    value_ = value;
    return true;
}

Tween* Tween::clone() const {
    return make(duration_, property_, mode_, value_);
}

Tween* Tween::reverse() const {
    switch (mode_) {
        case Mode::By:
            return make(duration_, property_, mode_, value_ * -1.0f);
        case Mode::Factor: {
            // Zero has no inverse and stays zero, which avoids the division: factors 4 and 0
            // reverse into 0.25 and 0.
            auto invert = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
            return make(duration_, property_, mode_, {invert(value_.x), invert(value_.y), 1.0f});
        }
        case Mode::To:
            // An absolute end does not tell where the node came from, so only a fade to 0 or 255
            // can be turned round, each into the other. A fade to 100 gives null.
            if (property_ == Property::Opacity && (value_.x == 0.0f || value_.x == 255.0f))
                return make(duration_, property_, mode_, {255.0f - value_.x, 0.0f, 0.0f});
            return nullptr;
    }
    return nullptr;
}

void Tween::start(Node* target) {
    IntervalAction::start(target);
    // Reading the node here and not at creation lets a tween in a sequence begin where the one
    // before it left the node.
    startAndEnd(target, property_, mode_, value_, from_, to_);
}

void Tween::startAndEnd(const Node* node, Property property, Mode mode, const Vec3& value, Vec3& from, Vec3& to) {
    from = read(node, property);
    switch (mode) {
        case Mode::To:
            to = value;
            // The end is kept as the start plus the short turn, so it may lie outside 0 to 360.
            // From 350 to 10 the end is 370: the blend passes through 360 instead of running back,
            // and the node finishes at 370.
            if (property == Property::Rotation || property == Property::Rotation3D) {
                to = {from.x + shortTurn(from.x, value.x), from.y + shortTurn(from.y, value.y),
                      from.z + shortTurn(from.z, value.z)};
            }
            break;
        case Mode::By:
            to = from + value;
            break;
        case Mode::Factor:
            to = {from.x * value.x, from.y * value.y, from.z * value.z};
            break;
    }
}

namespace {

#if defined(__GNUC__) && !defined(__clang__)
// GNU C++ gives the function a virtual call would reach on an object (a bound member pointer turned into
// a plain function pointer); the member's own function comes from its constant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
template <typename... Args>
bool reaches(const Node* node, void (Node::*setter)(Args...), void (*own)(Node*, Args...)) {
    using Function = void (*)(Node*, Args...);
    // Binding the pointer to the node looks up its class's override without calling it, so the
    // node must be a live object. The const_cast is needed only for that lookup.
    return (Function)(const_cast<Node*>(node)->*setter) == own;
}
// Expands to two arguments for reaches(): the member pointer and Node's own function. The
// static_cast picks the overload with the listed parameter types.
#define BRISK_NODES_OWN(setter, ...) \
    (&Node::setter), (void (*)(Node*, __VA_ARGS__))(static_cast<void (Node::*)(__VA_ARGS__)>(&Node::setter))
#endif

}  // namespace

// The setters compared here must match those that writeProperty() calls for the same property. If
// a write there gains another virtual setter, it has to be checked here too, or an override would
// be bypassed.
bool Tween::writesFieldsOnly(const Node* node, Property property) {
#if defined(__GNUC__) && !defined(__clang__)
    switch (property) {
        case Property::Position: return reaches<float, float>(node, BRISK_NODES_OWN(setPosition, float, float));
        case Property::Scale: return reaches<float, float>(node, BRISK_NODES_OWN(setScale, float, float));
        // The write uses setRotation() when both skews are equal and the two skew setters
        // otherwise, which can change from step to step, so all three must be Node's own.
        case Property::Rotation:
            return reaches<float>(node, BRISK_NODES_OWN(setRotation, float)) &&
                   reaches<float>(node, BRISK_NODES_OWN(setRotationSkewX, float)) &&
                   reaches<float>(node, BRISK_NODES_OWN(setRotationSkewY, float));
        case Property::Rotation3D: return reaches<const Vec3&>(node, BRISK_NODES_OWN(setRotation3D, const Vec3&));
        case Property::Opacity:
        case Property::Color: return false;
    }
    return false;
#else
    // Elsewhere every write takes the virtual setters.
    (void)node;
    (void)property;
    return false;
#endif
}

#if defined(__GNUC__) && !defined(__clang__)
#undef BRISK_NODES_OWN
#pragma GCC diagnostic pop
#endif

void Tween::update(float t) {
    // Once the tween is stopped there is no target, and a late update writes nothing.
    if (target_ != nullptr) writeAt(target_, property_, from_, to_, t);
}

std::uint8_t Tween::toChannel(float value) {
    // Rounds and clamps before narrowing, because a "by" tint can leave the channel range: 300
    // becomes 255 and -20 becomes 0, where a bare cast would wrap.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The lane order here must agree with the named constructors and writeProperty(), since start and
// end values are combined lane by lane. Unused lanes are 0.
Vec3 Tween::read(const Node* node, Property property) {
    switch (property) {
        case Property::Position: return {node->positionX(), node->positionY(), 0.0f};
        case Property::Scale: return {node->scaleX(), node->scaleY(), 0.0f};
        // The two rotation skews (equal for a plain rotation).
        case Property::Rotation: return {node->rotationSkewX(), node->rotationSkewY(), 0.0f};
        case Property::Rotation3D: return node->rotation3D();
        case Property::Opacity: return {static_cast<float>(node->opacity()), 0.0f, 0.0f};
        case Property::Color: {
            Rgb8 c = node->color();
            return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
        }
    }
    return {};
}

}  // namespace brisk
