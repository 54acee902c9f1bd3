/*
 * Only the factory lives here; the timing comes from IntervalAction.
 */
#include "engine/actions/Delay.h"

namespace brisk {

Delay* Delay::create(float duration) { return createInitialised<Delay>(duration); }

}  // namespace brisk
