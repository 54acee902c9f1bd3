// The server ad order: a newer configuration asked from the game server and kept as the server copies
// of the configuration, which the next reload takes when their version allows.
#include <cstdio>

#include "ads/AdsGroupController.h"
#include "ads/NimbelValueMap.h"
#include "core/DataCoder.h"
#include "core/HttpSender.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"

namespace {

// The result holds at least one piece, so callers may read index 0 unchecked: "" gives one empty
// piece, "a,,b" gives "a", "" and "b", and "5," gives "5" and "".
std::vector<std::string> cutAtEveryComma(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == ',') {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

int readDecimal(const std::string& text) { return DataCoder::getInstance()->fastConvertStringToInt(text.c_str()); }

// A server copy that cannot be written leaves the previous one (or none) for the next start.
bool reportUnsaved(bool written, const std::string& path) {
    if (!written) BRISK_LOG_WARN("AdsGroupController: the server copy %s was not saved", path.c_str());
    return written;
}

}  // namespace

// At most one order request runs at a time. The flag spans both attempts, main server and then
// second server, and is cleared in `handleServerOrder`, so each outcome has to end there or later
// calls would return at once.
void AdsGroupController::requireServerAdsOrder() {
    if (orderRequestInFlight) return;
    orderRequestInFlight = true;
    sendServerOrder(setting.mainServer, true);
}

void AdsGroupController::sendServerOrder(const std::string& server, bool fallbackAfter) {
    const std::string body = "gameId=" + setting.appID + "&table=5";
    HttpSender* sender = HttpSender::getInstance();
    // The sender is shared and holds a single server URL, so it is switched for this one call and
    // put back as soon as `sendServerRequest` returns, not when the answer arrives.
    const std::string remembered = sender->getServerURL();
    sender->setServerURL(server);
    sender->sendServerRequest(
        kServerOrderPath, body,
        [fallbackAfter](const rapidjson::Value* data, const std::string&) {
            // The callback captures no controller pointer; it looks the instance up when the
            // answer comes, which may be after the one that asked is gone.
            AdsGroupController* controller = AdsGroupController::getInstance();
            if (data == nullptr && fallbackAfter) {
                BRISK_LOG_INFO("AdsGroupController: Main server request failed!");
                // Passing false ends the chain: a failure of the second server goes on to
                // `handleServerOrder` as null instead of starting a third request.
                controller->sendServerOrder(controller->setting.secondServer, false);
                return;
            }
            controller->handleServerOrder(data);
        },
        kServerOrderTimeout);
    sender->setServerURL(remembered);
}

void AdsGroupController::handleServerOrder(const void* answer) {
    // Cleared before any check, so a failed or refused answer also leaves the way open for a new
    // request.
    orderRequestInFlight = false;
    const auto* data = static_cast<const rapidjson::Value*>(answer);
    if (data == nullptr) {
        BRISK_LOG_INFO("AdsGroupController: Request order failed!");
        return;
    }
    BRISK_LOG_INFO("AdsGroupController: Request order succeed!");
    const NimbelValueMap reply(*data);
    // The text is "need,version,control", and a piece that is absent counts as 0. With "10,12,3" a
    // client at version 11 passes both checks below (11 is not under 10, nor over 12); with
    // "12,15" it is refused, since 11 is under 12.
    const std::vector<std::string> version = cutAtEveryComma(reply["version"].asString());
    auto piece = [&version](std::size_t i) { return i < version.size() ? readDecimal(version[i]) : 0; };
    const int need = piece(0);
    const int serverVersion = piece(1);
    const int control = piece(2);
    if (setting.version < need) {
        BRISK_LOG_INFO("AdsGroupController: Server version need %d, but this version is %d, exit!", need,
                       setting.version);
        return;
    }
    // Equal versions pass, so the same order can be fetched and written again;
    // `_refreshServerAdsVersionToAdsSetting` likewise accepts a copy whose version equals the
    // package's.
    if (setting.version > serverVersion) {
        BRISK_LOG_INFO("AdsGroupController: Server version is %d, but this version is higher %d, exit!",
                       serverVersion, setting.version);
        return;
    }
    // Declared outside the lambda so that it outlives the maps built on it. A section the reply
    // lacks is then saved as an empty table.
    const rapidjson::Value null;
    auto section = [&reply, &null](const char* key) {
        const NimbelValueMap found = reply[key];
        return found.hasError() ? NimbelValueMap(null) : found;
    };
    bool saved = _saveServerAdsGroup(section("four"));
    // The writer stands left of `&&` so that it runs even after an earlier one failed; the other
    // way round, the first failure would skip the remaining copies.
    saved = _saveServerAdsUnits(section("thr")) && saved;
    saved = _saveServerAdsScene(section("one")) && saved;
    saved = _saveServerAdsArgs(section("two")) && saved;
    // The version copy puts the others in force at the next reload: without all of them written, the
    // package configuration (or the previous complete set) stays.
    if (!saved) {
        BRISK_LOG_WARN("AdsGroupController: server copies could not all be written, version kept");
        return;
    }
    // `setting` itself is not touched here: the queues and units in use stay as they are until
    // `reloadStaticInfos` reads the copies.
    static_cast<void>(_saveServerAdsVersion(need, serverVersion, control));  // logged when it fails
}

bool AdsGroupController::_saveServerAdsGroup(const NimbelValueMap& section) {
    brisk::ValueMap table;
    section.forEach([&table](const std::string& groupId, const NimbelValueMap& group) {
        // Turns the server's comma list into the form `readOrder` takes: "3,7," becomes "3|7|" and
        // then "3|7". Left in place, the last bar would add an empty piece, which `readOrder`
        // takes as unit id 0.
        std::string order = group["idData"].asString();
        for (char& c : order) {
            if (c == ',') c = '|';
        }
        if (!order.empty() && order.back() == '|') order.pop_back();
        brisk::ValueMap record;
        rapidjson::Document keys;
        // "keydata" is JSON carried inside a string. Its fields are copied first, so the id, type
        // and order set below win over fields of the same name; text that does not parse to an
        // object adds nothing.
        if (brisk::JsonReader::parse(keys, group["keydata"].asString()) && keys.IsObject()) {
            NimbelValueMap(keys).copyMapToValueMap(record);
        }
        record["id"] = groupId;
        record["type"] = group["state"].asString();
        record["order"] = order;
        const auto size = record.find("subQueue");
        if (size == record.end() || size->second.asInt() == 0) record["subQueue"] = 1;
        table[groupId] = brisk::Value(std::move(record));
    });
    return reportUnsaved(
        DataCoder::getInstance()->writeValueMapToEncodeFile(serverCopyPath(kServerGroupFile), table, false, false),
        serverCopyPath(kServerGroupFile));
}

bool AdsGroupController::_saveServerAdsUnits(const NimbelValueMap& section) {
    brisk::ValueMap table;
    section.forEach([&table](const std::string& unitId, const NimbelValueMap& unit) {
        const std::string text = unit.asString();
        // Only the first comma separates the name from the JSON, which has commas of its own:
        // `Top,{"type":2,"prior":1}` gives the name "Top" and the rest as keys. Without a comma
        // the whole text is tried as JSON and also serves as the name.
        const std::size_t comma = text.find(',');
        const std::string keysText = comma == std::string::npos ? text : text.substr(comma + 1);
        brisk::ValueMap record;
        rapidjson::Document keys;
        if (brisk::JsonReader::parse(keys, keysText) && keys.IsObject()) NimbelValueMap(keys).copyMapToValueMap(record);
        const auto type = record.find("type");
        // A record whose type is missing or 0 is still stored, but gets no id from here.
        // `_reloadUnitsInfos` files records by their "id" field and ignores the table key, so
        // nothing set here ties such a record to `unitId`.
        if (type != record.end() && type->second.asInt() != 0) {
            record["id"] = unitId;
            record["name"] = comma == std::string::npos ? text : text.substr(0, comma);
        }
        table[unitId] = brisk::Value(std::move(record));
    });
    return reportUnsaved(
        DataCoder::getInstance()->writeValueMapToEncodeFile(serverCopyPath(kServerUnitsFile), table, false, false),
        serverCopyPath(kServerUnitsFile));
}

bool AdsGroupController::_saveServerAdsScene(const NimbelValueMap& section) {
    brisk::ValueMap table;
    section.forEach([&table](const std::string&, const NimbelValueMap& scene) {
        // "shop,12" maps scene "shop" to queue 12; a text without a comma gets queue 0, meaning
        // none. The table is keyed by the scene's own id, so of two entries for one scene the
        // later stays.
        const std::vector<std::string> pieces = cutAtEveryComma(scene.asString());
        brisk::ValueMap record;
        record["id"] = pieces[0];
        record["queueID"] = pieces.size() > 1 ? pieces[1] : std::string("0");
        table[pieces[0]] = brisk::Value(std::move(record));
    });
    return reportUnsaved(
        DataCoder::getInstance()->writeValueMapToEncodeFile(serverCopyPath(kServerSceneFile), table, false, false),
        serverCopyPath(kServerSceneFile));
}

bool AdsGroupController::_saveServerAdsArgs(const NimbelValueMap& section) {
    std::string text;
    // Only the first entry counts: returning false ends the walk. An empty section saves an empty
    // text.
    section.forEachWithBreak([&text](const std::string&, const NimbelValueMap& first) {
        text = first.asString();
        return false;
    });
    return reportUnsaved(DataCoder::getInstance()->writeStringToEncodeFile(serverCopyPath(kServerArgsFile), text, false),
                         serverCopyPath(kServerArgsFile));
}

// Writes the 12 bytes that `_refreshServerAdsVersionToAdsSetting` reads back, so order and width
// must match there: need, version, control, each lowest byte first. 258 is stored as 02 01 00 00.
// The unsigned cast keeps the shifts well defined for negative numbers, which come back unchanged.
bool AdsGroupController::_saveServerAdsVersion(int need, int serverVersion, int control) {
    unsigned char bytes[12];
    const int values[3] = {need, serverVersion, control};
    for (int i = 0; i < 3; ++i) {
        const auto word = static_cast<std::uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(word >> (8 * b));
    }
    return reportUnsaved(DataCoder::getInstance()->writeDataToEncodeBinFile(serverCopyPath(kServerSettingFile), bytes,
                                                                            sizeof bytes, false, true),
                         serverCopyPath(kServerSettingFile));
}

void AdsGroupController::_deleteServerAdsInfos() {
    // The version copy goes first: a reload uses the other copies only after reading it, so a
    // deletion cut short leaves no partial set in force. A file that does not exist is simply
    // passed over, and the settings in memory stay until the next reload.
    for (const char* name : {kServerSettingFile, kServerGroupFile, kServerUnitsFile, kServerSceneFile, kServerArgsFile}) {
        std::remove(serverCopyPath(name).c_str());
    }
}
