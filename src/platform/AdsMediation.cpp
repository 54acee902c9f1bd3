/*
 * Holds only the fallback instance; HeldAbove stores the holder and chooses between them.
 */
#include "platform/AdsMediation.h"

#include "core/HeldAbove.h"

AdsMediation& AdsMediation::mediation() {
    static AdsMediation none;
    return HeldAbove<AdsMediation>::held(none);
}

void AdsMediation::enterHolder(Holder holder) { HeldAbove<AdsMediation>::enter(holder); }
