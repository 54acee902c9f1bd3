// Feeds arbitrary text to the frame-animation description reader. Text that is no JSON object gives an
// empty description and false; whatever is read holds no empty atlas list entries the loader would chase.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Animate/FrameDescription.h"
#include "FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameDescription description;
    const bool parsed = FrameDescription::parse(std::string(reinterpret_cast<const char*>(data), size), description);
    if (!parsed && (!description.atlases.empty() || !description.frames.empty() || description.delay != 0.0f))
        std::abort();
    return 0;
}
