#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/InputScript.h"

// Writes the input a session delivered to the game, event by event as it happens, in the script format
// (InputScript), so `--script` replays the session. The first lines say how it was run; the last one how
// many frames it lasted, as a replay needs the same seed, frame time and length.
class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // False when the file cannot be written.
    [[nodiscard]] bool open(const std::string& path, std::uint32_t seed, float frameSeconds);
    bool isOpen() const { return file_ != nullptr; }
    void add(const ScriptEvent& event);
    // Notes the session's length and closes the file; nothing when it is not open.
    void close(long frames);

private:
    std::FILE* file_ = nullptr;
};
