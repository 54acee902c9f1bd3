#pragma once

// Entry points of the game library, called by the runner (the stand-in for the phone's host activity).
namespace gamecore {

// Version text of the game library; also proves that the library is loaded.
const char* libraryVersion();

}  // namespace gamecore
