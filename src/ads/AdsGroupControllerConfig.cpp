// The configuration: settings, scenes, groups and units from the package files or the server copies.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ads/AdsGroupController.h"
#include "ads/NimbelValueMap.h"
#include "core/DataCoder.h"
#include "engine/base/Log.h"

namespace {

// Instance ids are unit id x 100 + n: one unit id serves at most this many queues.
constexpr int kQueuesPerUnit = 100;

// A missing or empty file leaves the document null (an empty table); text that is not JSON leaves the
// parse error in it.
void readConfigurationFile(const std::string& path, rapidjson::Document& document) {
    document.SetNull();
    // The document itself tells the caller what came of it (null, a parse error or the table).
    static_cast<void>(DataCoder::getInstance()->readJsonDocFromEncodeFile(path, document, false, false, true));
}

// Unit ids between "|"; an empty piece is unit id 0, a piece past the int range is skipped, and "-"
// alone lists nothing.
void readOrder(const std::string& text, std::vector<int>& order) {
    order.clear();
    if (text == "-") return;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t bar = text.find('|', begin);
        const std::string piece = text.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin);
        // The digits are read wide first: a number past the int range would otherwise name another unit.
        errno = 0;
        const long long wide = std::strtoll(piece.c_str(), nullptr, 10);
        if (errno == ERANGE || wide < INT_MIN || wide > INT_MAX) {
            BRISK_LOG_WARN("AdsGroupController: order \"%s\": piece \"%s\" lies outside the int range; skipped",
                           text.c_str(), piece.c_str());
        } else {
            order.push_back(DataCoder::getInstance()->fastConvertStringToInt(piece.c_str()));
        }
        if (bar == std::string::npos) return;
        begin = bar + 1;
    }
}

std::string dashIsEmpty(const std::string& text) { return text == "-" ? std::string() : text; }

}  // namespace

std::string AdsGroupController::serverCopyPath(const char* name) const {
    return DataCoder::getInstance()->getUserDataPath() + name;
}

void AdsGroupController::reloadStaticInfos() {
    ++m_generation;
    setting.useServerFiles = false;
    scenes.clear();
    // Queues before units: destroying a queue joins its worker, which reads the units.
    queues.clear();
    placements.clear();
    units.clear();
    loadNoAds();
    _reloadSettingInfo();
    _reloadAdsScene();
    _reloadGroupInfos();
    _reloadUnitsInfos();
    _mixPlacementInfos();
}

void AdsGroupController::_reloadSettingInfo() {
    rapidjson::Document document;
    readConfigurationFile(kSettingFile, document);
    if (document.HasParseError()) {
        BRISK_LOG_WARN("AdsGroupController: %s is not JSON, settings kept", kSettingFile);
        return;
    }
    if (document.IsObject() && document.MemberCount() > 0) {
        const NimbelValueMap first(document.MemberBegin()->value);
        setting.appID = first["appID"].asString();
        setting.mainServer = first["mainServer"].asString();
        setting.secondServer = first["secondServer"].asString();
        setting.versionNeed = first["versionNeed"].asInt();
        setting.version = first["version"].asInt();
        setting.controlVersion = first["controlVersion"].asInt();
        std::lock_guard<std::mutex> lock(m_extraArgsLock);
        setting.refreshAdsSettingWithExtraArgsStr(first["extraArgs"].asString());
    }
    setting.useServerFiles = false;
    _refreshServerAdsVersionToAdsSetting();
}

void AdsGroupController::_refreshServerAdsVersionToAdsSetting() {
    DataIO bytes;
    if (!DataCoder::getInstance()->readDataFromEncodeBinFile(serverCopyPath(kServerSettingFile), bytes, false, true)) {
        return;
    }
    // Three little-endian 32-bit integers; one that the file does not hold whole counts as 0.
    int values[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < 3 && (i + 1) * 4 <= bytes.size; ++i) {
        std::uint32_t word = 0;
        for (int b = 3; b >= 0; --b) word = (word << 8) | bytes.data[i * 4 + b];
        std::memcpy(&values[i], &word, sizeof word);
    }
    if (values[1] < setting.version) return;
    setting.versionNeed = values[0];
    setting.version = values[1];
    setting.controlVersion = values[2];
    setting.useServerFiles = true;
    std::string args;
    if (DataCoder::getInstance()->readStringFromEncodeFile(serverCopyPath(kServerArgsFile), args, false, false)) {
        std::lock_guard<std::mutex> lock(m_extraArgsLock);
        setting.refreshAdsSettingWithExtraArgsStr(args);
    }
}

void AdsGroupController::_reloadAdsScene() {
    rapidjson::Document document;
    readConfigurationFile(setting.useServerFiles ? serverCopyPath(kServerSceneFile) : kSceneFile, document);
    NimbelValueMap(document).forEach([this](const std::string&, const NimbelValueMap& record) {
        scenes[record["id"].asString()].queueID = record["queueID"].asInt();
    });
}

void AdsGroupController::_reloadGroupInfos() {
    rapidjson::Document document;
    readConfigurationFile(setting.useServerFiles ? serverCopyPath(kServerGroupFile) : kGroupFile, document);
    NimbelValueMap(document).forEach([this](const std::string&, const NimbelValueMap& record) {
        const int queueId = record["id"].asInt();
        AdsQueue& queue = queues[queueId];
        queue.initWithID(queueId);
        queue.generation = m_generation;
        queue.type = static_cast<std::int8_t>(record["type"].asInt());
        // A size below 1 would make the sub-queue walks stand still: 1 is what the server conversion
        // writes for a missing or zero size.
        const int size = record["subQueue"].asInt();
        if (size < 0) BRISK_LOG_WARN("AdsGroupController: queue %d has sub-queue size %d, using 1", queueId, size);
        queue.subQueue = size < 1 ? 1 : size;
        queue.subTimeout = record["subTimeout"].asInt();
        queue.initLoad = record["initLoad"].asBool();
        queue.closeLoad = record["closeLoad"].asBool();
        queue.loadMethod = record["loadMethod"].asBool();
        readOrder(record["order"].asString(), queue.order);
    });
}

void AdsGroupController::_reloadUnitsInfos() {
    rapidjson::Document document;
    readConfigurationFile(setting.useServerFiles ? serverCopyPath(kServerUnitsFile) : kUnitsFile, document);
    std::map<int, AdsUnit> records;
    NimbelValueMap(document).forEach([&records](const std::string&, const NimbelValueMap& value) {
        AdsUnit& record = records[value["id"].asInt()];
        record.name = value["name"].asString();
        record.platform = static_cast<std::int8_t>(value["platform"].asInt());
        record.type = static_cast<AdsType>(static_cast<std::int8_t>(value["type"].asInt()));
        record.limitMinutes = value["limitMinutes"].asInt();
        record.appID = dashIsEmpty(value["appID"].asString());
        record.placementID = dashIsEmpty(value["placementID"].asString());
        record.destroyOnClose = value["destroyOnClose"].asBool();
        record.prior = value["prior"].asBool();
        record.isAutoLoad = value["isAutoLoad"].asBool();
        record.noFillWait = value["noFillWait"].asInt();
        record.invisibleMode = value["invisibleMode"].asBool();
    });
    std::map<int, int> queuesListing;  // unit id -> how many queues listed it so far
    for (auto& entry : queues) {
        AdsQueue& queue = entry.second;
        queue.units.clear();
        std::map<int, int> instanceHere;  // unit id -> its instance in this queue; -1 when refused
        for (int unitId : queue.order) {
            const auto record = records.find(unitId);
            if (record == records.end()) continue;
            auto here = instanceHere.find(unitId);
            if (here == instanceHere.end()) {
                const int n = queuesListing[unitId];
                const long long wide = static_cast<long long>(unitId) * kQueuesPerUnit + n;
                // Past 100 queues the ids would run into the next unit's; past 32 bits they would wrap.
                if (n >= kQueuesPerUnit || wide > INT_MAX || wide < INT_MIN) {
                    BRISK_LOG_WARN("AdsGroupController: unit %d in queue %d skipped: no instance id is left for it",
                                   unitId, queue.id);
                    instanceHere.emplace(unitId, -1);
                    continue;
                }
                queuesListing[unitId] = n + 1;
                const int instanceId = static_cast<int>(wide);
                AdsUnit& unit = units[instanceId];
                unit.instanceID = instanceId;
                unit.copyConfigurationFrom(record->second);
                here = instanceHere.emplace(unitId, instanceId).first;
            }
            if (here->second < 0) continue;
            AdsUnit& unit = units.at(here->second);
            queue.units.push_back(&unit);
            unit.queueID = queue.id;
        }
    }
}

void AdsGroupController::_mixPlacementInfos() {
    for (auto& entry : units) {
        std::vector<AdsUnit*>& members = placements[entry.second.placementID];
        members.insert(members.begin(), &entry.second);
    }
}

std::vector<AdsUnit*> AdsGroupController::getInitUnits() {
    std::set<int> queueIds;
    for (const auto& entry : scenes) queueIds.insert(entry.second.queueID);
    std::map<std::pair<std::int8_t, std::int8_t>, AdsUnit*> filed;
    for (int queueId : queueIds) {
        AdsQueue* queue = getQueue(queueId);
        if (queue == nullptr || queue->type == 0) continue;
        for (AdsUnit* unit : queue->units) filed.emplace(std::make_pair(unit->platform, unit->type), unit);
    }
    std::vector<AdsUnit*> result;
    for (const auto& entry : filed) result.push_back(entry.second);
    return result;
}
