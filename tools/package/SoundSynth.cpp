/*
 * Turns a JSON recipe into the bytes of a complete WAV file. The settings are checked first, then
 * the notes are rendered in order into a sample buffer, and the header comes last because it holds
 * the data size. The output is replaced only on success; a failure sets the error text and leaves
 * the output as it was. Oscillator phase and noise state run on through notes and repeats.
 */
#include "tools/package/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackSeconds = 0.004;

// Low byte first, as WAV requires: 22050 (0x5622) becomes 0x22, 0x56.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

double waveAt(const std::string& wave, double cycle, std::uint32_t& noise) {
    const double f = cycle - std::floor(cycle);
    if (wave == "square") return f < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle") return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    if (wave == "saw") return 2 * f - 1;
    if (wave == "noise") {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits over 2^23 span 0 to just under 2; less 1, the level stays within -1 to
        // 1.
        return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    return std::sin(2 * kPi * f);
}

}  // namespace

bool SoundSynth::render(const rapidjson::Value& recipe, std::vector<std::uint8_t>& wav, std::string& error) {
    if (!recipe.IsObject() || !recipe.HasMember("notes") || !recipe["notes"].IsArray() || recipe["notes"].Empty()) {
        error = "a sound recipe needs a non-empty 'notes' array";
        return false;
    }
    const std::string wave = recipe.HasMember("wave") && recipe["wave"].IsString() ? recipe["wave"].GetString() : "sine";
    static const char* const kWaves[] = {"sine", "square", "triangle", "saw", "noise"};
    if (std::find(std::begin(kWaves), std::end(kWaves), wave) == std::end(kWaves)) {
        error = "unknown wave '" + wave + "'";
        return false;
    }
    const double volume = recipe.HasMember("volume") && recipe["volume"].IsNumber() ? recipe["volume"].GetDouble() : 0.5;
    const int repeat = recipe.HasMember("repeat") && recipe["repeat"].IsInt() ? recipe["repeat"].GetInt() : 1;
    if (volume <= 0 || volume > 1 || repeat < 1) {
        error = "'volume' must lie in (0, 1] and 'repeat' be at least 1";
        return false;
    }

    std::vector<std::int16_t> samples;
    std::uint32_t noise = 0x2545F491u;
    double cycle = 0;
    for (int r = 0; r < repeat; ++r) {
        for (const auto& note : recipe["notes"].GetArray()) {
            if (!note.IsArray() || note.Size() < 2 || note.Size() > 3 || !note[0].IsNumber() || !note[1].IsNumber() ||
                (note.Size() == 3 && !note[2].IsNumber())) {
                error = "a note is [Hz, ms] or [Hz, ms, end Hz]";
                return false;
            }
            const double from = note[0].GetDouble();
            const double to = note.Size() == 3 ? note[2].GetDouble() : from;
            const double seconds = note[1].GetDouble() / 1000.0;
            if (seconds <= 0 || from < 0 || to < 0) {
                error = "a note needs a positive length and frequencies of 0 or more";
                return false;
            }
            // 500 ms gives 11025 samples; a note shorter than one sample gives none, and the
            // division by count below is never reached.
            const int count = static_cast<int>(seconds * kSampleRate);
            for (int i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                const double k = static_cast<double>(i) / count;
                const double hz = from + (to - from) * k;
                // Adding up the phase per sample keeps the wave continuous while the pitch slides
                // and across note boundaries.
                cycle += hz / kSampleRate;
                // Rises over the first 4 ms, about 88 samples, while decaying towards 0 at the
                // end; halfway through a long note the factor is 0.5^1.5, about 0.35.
                double envelope = std::min(1.0, t / kAttackSeconds) * std::pow(1.0 - k, 1.5);
                // A rest still adds its samples, as silence, but does not advance the noise state.
                double v = hz <= 0 ? 0.0 : waveAt(wave, cycle, noise) * envelope * volume;
                samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000)));
            }
            // Tested after each note, so a high repeat count stops once the total passes 1,323,000
            // samples.
            if (samples.size() > static_cast<std::size_t>(kMaxMilliseconds) * kSampleRate / 1000) {
                error = "the sound is longer than the limit";
                return false;
            }
        }
    }

    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    wav.clear();
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
    put32(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kSampleRate);
    put32(wav, kSampleRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put32(wav, dataBytes);
    for (std::int16_t s : samples) put16(wav, static_cast<std::uint16_t>(s));
    return true;
}
