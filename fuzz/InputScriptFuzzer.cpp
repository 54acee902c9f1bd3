// Feeds arbitrary text to the runner's input script reader. A script that is refused keeps nothing and
// says which line; one that is taken keeps its events sorted by frame, each found again by its frame.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "app/InputScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputScript script;
    std::string error;
    if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (!script.events().empty() || error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    long previous = -1;
    std::size_t found = 0;
    for (const ScriptEvent& event : script.events()) {
        if (event.frame < previous) std::abort();
        if (event.frame != previous) found += script.eventsAt(event.frame).size();
        previous = event.frame;
    }
    if (found != script.events().size()) std::abort();
    return 0;
}
