#include "platform/AdsMediation.h"

namespace {
AdsMediation::Holder g_holder = nullptr;
}  // namespace

AdsMediation& AdsMediation::mediation() {
    if (AdsMediation* held = g_holder != nullptr ? g_holder() : nullptr) return *held;
    static AdsMediation none;
    return none;
}

void AdsMediation::enterHolder(Holder holder) { g_holder = holder; }
