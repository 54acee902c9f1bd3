/*
 * Gives the runner the game library's version as fixed text.
 */
#include "GameLibrary.h"

namespace gamecore {

const char* libraryVersion() { return "0.1.0"; }

}  // namespace gamecore
