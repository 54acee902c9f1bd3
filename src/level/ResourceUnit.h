#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/base/Counted.h"

// Base of every record of a level tree: a shared engine object with a name. Inside one list the name
// identifies the element (a later element of the same name replaces an earlier one).
//
// Records are read from JSON by the rules of JsonMembers and write themselves back in the same form:
// every key a kind reads is written, in the kind's fixed order, defaults included. A written document
// refers to the records' names without copying them, so it must be turned into text while the records
// that wrote it live and stay unchanged.
class ResourceUnit : public brisk::Counted {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    static constexpr const char* kResourceFolder = "Data/Res/";
    static constexpr const char* kDefaultType = "Default/";
    static constexpr const char* kPackedExtension = ".res";
    static constexpr const char* kPlainExtension = ".json";

    // Reads "name" alone.
    explicit ResourceUnit(const rapidjson::Value& value);
    explicit ResourceUnit(const std::string& name);
    ~ResourceUnit() override = default;

    // Adds the record's keys to the JSON object `value`; the base adds "name".
    virtual void writeDataToJson(rapidjson::Value& value, Allocator& allocator) const;
    // The folder of the record's kind under "Res/": "Default/" unless a kind says otherwise.
    virtual const char* getResourceType() const { return kDefaultType; }

    // Finds "Data/Res/<type><name>.res", else ".json" (the data root first, then the package), reads it
    // through the compressed decoding (both extensions alike) and parses it into `document`. True when
    // the root is an object with at least one member. A missing, undecodable or unparsable file gives
    // false and leaves the document's root as it was; so does a level beyond the limits of LevelLimits,
    // with a log line naming the file and the limit.
    [[nodiscard]] static bool loadJson(rapidjson::Document& document, const std::string& type, const std::string& name);
    // Starts the read of loadJson(type, name) on a worker thread (the file is found here); the next
    // loadJson takes its result when it asks for the same type and name (waiting for it), and drops it
    // otherwise. One read ahead at a time: a new one replaces the last.
    static void loadJsonAhead(const std::string& type, const std::string& name);
    // The document read ahead for that type and name, once the worker has read it (waits for it); it
    // stays for loadJson to take. Null when no read ahead of that document waits, or when it failed.
    static const rapidjson::Document* jsonAhead(const std::string& type, const std::string& name);
    // Forgets the read ahead (a fresh process has none).
    static void dropJsonAhead();
    // Whether a read ahead waits for its loadJson (tests).
    static bool hasJsonAhead();
    // The parsing half of loadJson, on a decoded text.
    [[nodiscard]] static bool parseLevelText(rapidjson::Document& document, const std::string& text);

    // Writes the record under the data root as "Res/<type><name>.res" (compressed) and ".json" (plain).
    // Creates no folder. A name holding "/", ".." or a NUL is refused with a log line and writes nothing.
    // False when anything was refused or not written.
    [[nodiscard]] bool saveData() const;
    // The record's written form as compact JSON text.
    std::string toJsonText() const;

    std::string name;

protected:
    // For kinds that read "name" among their own fields, in one pass (JsonMembers::readFields).
    ResourceUnit() = default;
};
