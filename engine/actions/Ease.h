#pragma once

#include "engine/actions/Action.h"

namespace brisk {

// Easing curves: progress 0..1 in, shaped progress out (0 at 0 and 1 at 1; back and elastic curves
// leave [0, 1] on the way).
enum class EaseCurve {
    Linear,
    SineIn, SineOut, SineInOut,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    RateIn, RateOut, RateInOut,          // parameter: the rate (exponent), default 2
    ExponentialIn, ExponentialOut, ExponentialInOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,  // parameter: the period, default 0.3
    BounceIn, BounceOut, BounceInOut,
};

// The value of `curve` at progress `t`; `parameter` is the rate or the period (ignored by the others).
float easeValue(EaseCurve curve, float t, float parameter);
// The curve that runs the other way in time (in <-> out).
EaseCurve reversedCurve(EaseCurve curve);

// Runs an interval action with its progress shaped by a curve. Eases compose: the inner action may
// itself be an Ease (or a sequence of eased actions).
class Ease : public IntervalAction {
public:
    static constexpr float kDefaultRate = 2.0f;
    static constexpr float kDefaultPeriod = 0.3f;

    // `parameter` <= 0 takes the curve's default.
    static Ease* create(EaseCurve curve, IntervalAction* action, float parameter = 0.0f);
    static Ease* sineIn(IntervalAction* action) { return create(EaseCurve::SineIn, action); }
    static Ease* sineOut(IntervalAction* action) { return create(EaseCurve::SineOut, action); }
    static Ease* sineInOut(IntervalAction* action) { return create(EaseCurve::SineInOut, action); }
    static Ease* rateIn(IntervalAction* action, float rate) { return create(EaseCurve::RateIn, action, rate); }
    static Ease* rateOut(IntervalAction* action, float rate) { return create(EaseCurve::RateOut, action, rate); }
    static Ease* rateInOut(IntervalAction* action, float rate) { return create(EaseCurve::RateInOut, action, rate); }
    static Ease* backIn(IntervalAction* action) { return create(EaseCurve::BackIn, action); }
    static Ease* backOut(IntervalAction* action) { return create(EaseCurve::BackOut, action); }
    static Ease* backInOut(IntervalAction* action) { return create(EaseCurve::BackInOut, action); }
    static Ease* exponentialIn(IntervalAction* action) { return create(EaseCurve::ExponentialIn, action); }
    static Ease* exponentialOut(IntervalAction* action) { return create(EaseCurve::ExponentialOut, action); }
    static Ease* exponentialInOut(IntervalAction* action) { return create(EaseCurve::ExponentialInOut, action); }
    static Ease* elasticIn(IntervalAction* action, float period = kDefaultPeriod) { return create(EaseCurve::ElasticIn, action, period); }
    static Ease* elasticOut(IntervalAction* action, float period = kDefaultPeriod) { return create(EaseCurve::ElasticOut, action, period); }
    static Ease* elasticInOut(IntervalAction* action, float period = kDefaultPeriod) { return create(EaseCurve::ElasticInOut, action, period); }
    static Ease* bounceIn(IntervalAction* action) { return create(EaseCurve::BounceIn, action); }
    static Ease* bounceOut(IntervalAction* action) { return create(EaseCurve::BounceOut, action); }
    static Ease* bounceInOut(IntervalAction* action) { return create(EaseCurve::BounceInOut, action); }
    static Ease* quadIn(IntervalAction* action) { return create(EaseCurve::QuadIn, action); }
    static Ease* quadOut(IntervalAction* action) { return create(EaseCurve::QuadOut, action); }
    static Ease* quadInOut(IntervalAction* action) { return create(EaseCurve::QuadInOut, action); }

    Ease() = default;
    ~Ease() override;
    bool init(EaseCurve curve, IntervalAction* action, float parameter);

    Ease* clone() const override;
    // The inner action's reverse under the reversed curve.
    Ease* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

    EaseCurve curve() const { return curve_; }
    float parameter() const { return parameter_; }
    IntervalAction* inner() const { return action_; }

private:
    EaseCurve curve_ = EaseCurve::Linear;
    float parameter_ = 0.0f;
    IntervalAction* action_ = nullptr;  // retained
};

}  // namespace brisk
