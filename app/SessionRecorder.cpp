/*
 * Writes a session to a text file: open puts the run's settings at the top, add appends one line
 * per event, and close ends it with the frame count. A null file_ means not open, which makes add
 * and close do nothing.
 */
#include "app/SessionRecorder.h"

SessionRecorder::~SessionRecorder() {
    // Reached with an open file only if close was not called; the length line is then absent.
    if (file_ != nullptr) std::fclose(file_);
}

bool SessionRecorder::open(const std::string& path, std::uint32_t seed, float frameSeconds) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) return false;
    // Nine significant digits are enough to read the same float back.
    std::fprintf(file_,
                 "# A session recorded by game --record: frames of %.9g s, --seed %u. Replay it with\n"
                 "# game --script FILE and the same --seed, --dt and --frames, on a data folder as it was.\n",
                 static_cast<double>(frameSeconds), static_cast<unsigned>(seed));
    std::fflush(file_);
    return true;
}

void SessionRecorder::add(const ScriptEvent& event) {
    if (file_ == nullptr) return;
    // Written at once, so a session that ends abruptly keeps what it had.
    std::fprintf(file_, "%s\n", InputScript::format(event).c_str());
    std::fflush(file_);
}

void SessionRecorder::close(long frames) {
    if (file_ == nullptr) return;
    std::fprintf(file_, "# The session ran %ld frames (--frames %ld).\n", frames, frames);
    std::fclose(file_);
    file_ = nullptr;
}
