#include "data/BallSkinEntries.h"

namespace {
BallSkinEntries::Holder g_holder = nullptr;
}  // namespace

BallSkinEntries* BallSkinEntries::held() { return g_holder != nullptr ? g_holder() : nullptr; }

void BallSkinEntries::enterHolder(Holder holder) { g_holder = holder; }
