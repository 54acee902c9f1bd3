#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// Short generated sounds as 16-bit mono PCM WAV files. A recipe is a list of notes played one after
// another:
//   {"wave": "square", "volume": 0.5, "notes": [[440, 120], [660, 80, 990]]}
// each note [start Hz, milliseconds] or [start Hz, milliseconds, end Hz] (a slide), with a short attack
// and a decay so nothing clicks. A frequency of 0 is a rest. "wave" is "sine", "square", "triangle",
// "saw" or "noise" (a fixed-seed generator, so the same recipe gives the same file). "repeat" plays the
// notes that many times (for music loops).
class SoundSynth {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr int kMaxMilliseconds = 60000;

    static bool render(const rapidjson::Value& recipe, std::vector<std::uint8_t>& wav, std::string& error);
};
