/*
 * Reaches the entries through HeldAbove, where a holder must enter first.
 */
#include "data/BallSkinEntries.h"

#include "core/HeldAbove.h"

BallSkinEntries* BallSkinEntries::held() { return HeldAbove<BallSkinEntries>::find(); }

void BallSkinEntries::enterHolder(Holder holder) { HeldAbove<BallSkinEntries>::enter(holder); }
