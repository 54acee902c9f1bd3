#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of one save file: the document's JSON object written compactly, with the member
// "user device" (this device's code) appended last, in the compressed encoding of SecretCodec.
// A save is only taken back on the device that wrote it. Pure: no file access, so the fuzzers, the
// packer tool and GameIOTools share it.
class SaveFileFormat {
public:
    static constexpr const char* kDeviceMember = "user device";

    // Appends "user device" (a copy of `deviceCode`) to the root object of `document`, replacing any
    // such member it already had, and encodes the document. False when the root is not an object, holds
    // a real JSON cannot spell (infinite, NaN) or compression fails; the document keeps its new member in either case only when the root was an
    // object.
    [[nodiscard]] static bool encode(rapidjson::Document& document, const std::string& deviceCode,
                       std::vector<std::uint8_t>& bytes);

    // True when the bytes inflate, parse as a non-empty JSON object, and carry "user device" as a string
    // equal to `deviceCode`. On true `document` holds the parsed object; on a parse failure it is left
    // as it was.
    [[nodiscard]] static bool decode(const std::uint8_t* data, std::size_t size, const std::string& deviceCode,
                       rapidjson::Document& document);

    // The compact JSON text the file holds (exposed for the packer tool).
    static std::string compactText(const rapidjson::Value& value);
};
