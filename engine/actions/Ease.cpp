/*
 * Shapes the progress of an inner interval action. The curves are pure functions of progress and
 * one parameter, chosen by easeValue; Ease holds the inner action, starts and stops it along with
 * itself, and on each update passes it the shaped progress instead of the plain one. Init settles
 * the parameter once, so clones and reverses carry the resolved value.
 */
#include "engine/actions/Ease.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/math/Vec2.h"

namespace brisk {

namespace {

constexpr float kBackOvershoot = 1.70158f;
// inOut halves the depth of the curve it is given, so the in-out form needs a larger overshoot: at
// 1.70158 BackIn dips to about -0.1, and at this value the dip is about -0.2, halved back to -0.1.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

// k is 2.75 squared, which makes neighbouring arcs meet at exactly 1, so changing one constant
// alone breaks the joins. At t = 0.5 the second arc applies: the offset is about -0.045, giving
// 0.0156 + 0.75 = 0.766.
float bounceOut(float t) {
    // Four parabolic arcs, each lower than the one before.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

float elasticOut(float t, float period) {
    // The decaying wave has not died out at t = 1: with period 0.3 it would still give about
    // 1.0005, so the ends are returned as they are. The period divides below and must not be zero.
    if (t <= 0.0f || t >= 1.0f) return t;
    float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2.0f * kPi / period) + 1.0f;
}

float elasticIn(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t;
    return 1.0f - elasticOut(1.0f - t, period);
}

// Builds an in-out curve from its "in" half: in for the first half, the mirrored in for the second.
template <typename In>
float inOut(float t, In in) {
    // Both halves meet at 0.5 as long as `in` gives 1 at 1. For a square, t = 0.25 gives 0.5 *
    // 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    if (t < 0.5f) return 0.5f * in(t * 2.0f);
    return 1.0f - 0.5f * in((1.0f - t) * 2.0f);
}

float defaultParameter(EaseCurve curve) {
    switch (curve) {
        case EaseCurve::RateIn:
        case EaseCurve::RateOut:
        case EaseCurve::RateInOut: return Ease::kDefaultRate;
        case EaseCurve::ElasticIn:
        case EaseCurve::ElasticOut:
        case EaseCurve::ElasticInOut: return Ease::kDefaultPeriod;
        default: return 0.0f;
    }
}

}  // namespace

float easeValue(EaseCurve curve, float t, float parameter) {
    switch (curve) {
        case EaseCurve::Linear: return t;
        case EaseCurve::SineIn: return 1.0f - std::cos(t * kPi * 0.5f);
        case EaseCurve::SineOut: return std::sin(t * kPi * 0.5f);
        case EaseCurve::SineInOut: return 0.5f * (1.0f - std::cos(t * kPi));
        case EaseCurve::QuadIn: return t * t;
        case EaseCurve::QuadOut: return 1.0f - (1.0f - t) * (1.0f - t);
        case EaseCurve::QuadInOut: return inOut(t, [](float x) { return x * x; });
        case EaseCurve::CubicIn: return t * t * t;
        case EaseCurve::CubicOut: return 1.0f - std::pow(1.0f - t, 3.0f);
        case EaseCurve::CubicInOut: return inOut(t, [](float x) { return x * x * x; });
        case EaseCurve::RateIn: return std::pow(t, parameter);
        case EaseCurve::RateOut: return std::pow(t, 1.0f / parameter);
        case EaseCurve::RateInOut: return inOut(t, [parameter](float x) { return std::pow(x, parameter); });
        // The power alone gives 2^-10, about 0.001, at t = 0, which would make the inner action
        // jump at its start; ExponentialOut has the same gap at its end.
        case EaseCurve::ExponentialIn: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case EaseCurve::ExponentialOut: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case EaseCurve::ExponentialInOut:
            if (t <= 0.0f || t >= 1.0f) return t;
            return inOut(t, [](float x) { return std::pow(2.0f, 10.0f * (x - 1.0f)); });
        case EaseCurve::BackIn: return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
        case EaseCurve::BackOut: {
            float u = t - 1.0f;
            return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
        }
        case EaseCurve::BackInOut:
            return inOut(t, [](float x) { return x * x * ((kBackInOutOvershoot + 1.0f) * x - kBackInOutOvershoot); });
        case EaseCurve::ElasticIn: return elasticIn(t, parameter);
        case EaseCurve::ElasticOut: return elasticOut(t, parameter);
        case EaseCurve::ElasticInOut:
            if (t <= 0.0f || t >= 1.0f) return t;
            return inOut(t, [parameter](float x) { return elasticIn(x, parameter); });
        case EaseCurve::BounceIn: return 1.0f - bounceOut(1.0f - t);
        case EaseCurve::BounceOut: return bounceOut(t);
        case EaseCurve::BounceInOut: return inOut(t, [](float x) { return 1.0f - bounceOut(1.0f - x); });
    }
    // Reached only for a value outside the enumerators, which then acts as linear.
    return t;
}

// Playing a curve backwards means 1 - f(1 - t): for QuadIn that is 1 - (1 - t)^2, which is
// QuadOut.
EaseCurve reversedCurve(EaseCurve curve) {
    switch (curve) {
        case EaseCurve::SineIn: return EaseCurve::SineOut;
        case EaseCurve::SineOut: return EaseCurve::SineIn;
        case EaseCurve::QuadIn: return EaseCurve::QuadOut;
        case EaseCurve::QuadOut: return EaseCurve::QuadIn;
        case EaseCurve::CubicIn: return EaseCurve::CubicOut;
        case EaseCurve::CubicOut: return EaseCurve::CubicIn;
        case EaseCurve::RateIn: return EaseCurve::RateOut;
        case EaseCurve::RateOut: return EaseCurve::RateIn;
        case EaseCurve::ExponentialIn: return EaseCurve::ExponentialOut;
        case EaseCurve::ExponentialOut: return EaseCurve::ExponentialIn;
        case EaseCurve::BackIn: return EaseCurve::BackOut;
        case EaseCurve::BackOut: return EaseCurve::BackIn;
        case EaseCurve::ElasticIn: return EaseCurve::ElasticOut;
        case EaseCurve::ElasticOut: return EaseCurve::ElasticIn;
        case EaseCurve::BounceIn: return EaseCurve::BounceOut;
        case EaseCurve::BounceOut: return EaseCurve::BounceIn;
        default: return curve;  // linear and the in-out curves are their own mirror
    }
}

Ease* Ease::create(EaseCurve curve, IntervalAction* action, float parameter) {
    return createInitialised<Ease>(curve, action, parameter);
}

Ease::~Ease() {
    if (action_ != nullptr) action_->release();
}

bool Ease::init(EaseCurve curve, IntervalAction* action, float parameter) {
    if (action == nullptr) {
        BRISK_LOG_ERROR("Ease: needs an action");
        return false;
    }
    // This reference is given back in the destructor; a refused init leaves action_ null, which
    // the destructor allows for.
    action->retain();
    action_ = action;
    curve_ = curve;
    // Zero, the factories' default argument, and negative values both take the curve's default,
    // which also keeps RateOut and the elastic curves from dividing by zero.
    parameter_ = parameter > 0.0f ? parameter : defaultParameter(curve);
    return initInterval(action->duration());
}

Ease* Ease::clone() const {
    IntervalAction* copy = action_->clone();
    return copy != nullptr ? create(curve_, copy, parameter_) : nullptr;
}

Ease* Ease::reverse() const {
    IntervalAction* back = action_->reverse();
    // An inner action that yields no reverse makes the ease yield none either.
    return back != nullptr ? create(reversedCurve(curve_), back, parameter_) : nullptr;
}

void Ease::start(Node* target) {
    IntervalAction::start(target);
    action_->start(target);
}

void Ease::stop() {
    // The inner action is stopped only when the ease has a target, and before the base class ends
    // its own run.
    if (target_ != nullptr) action_->stop();
    IntervalAction::stop();
}

void Ease::update(float t) {
    // The end is exactly 1 whatever the curve's rounding.
    action_->update(t >= 1.0f ? 1.0f : easeValue(curve_, t, parameter_));
}

}  // namespace brisk
