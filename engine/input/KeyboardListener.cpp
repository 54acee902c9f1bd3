/*
 * Makes keyboard listeners with both callbacks empty, for the caller to set.
 */
#include "engine/input/KeyboardListener.h"

namespace brisk {

KeyboardListener* KeyboardListener::create() { return createInitialised<KeyboardListener>(); }

}  // namespace brisk
