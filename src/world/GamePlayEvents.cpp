#include "world/GamePlayEvents.h"

GamePlayEvents& GamePlayEvents::none() {
    static GamePlayEvents harmless;  // no state: every method is a default
    return harmless;
}
