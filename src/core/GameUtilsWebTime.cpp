// The web-time clock of the utility service: wall clock, time zone, local days, the web time asked from
// the web-time service and its saved copy "userdata/wt.atm" (four little-endian 64-bit integers:
// monotonic and wall clock at saving, web base time, web arrival time; all milliseconds).
#include <time.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/GameUtils.h"
#include "core/HttpSender.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Files.h"
#include "engine/scene/Stage.h"

namespace {

constexpr std::int64_t kMillisecondsPerHour = 3600000;
constexpr std::int64_t kMillisecondsPerDay = 86400000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

void putWide(std::vector<unsigned char>& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

std::int64_t getWide(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
    return static_cast<std::int64_t>(bits);
}

void announceWebTime() { brisk::Stage::shared().inputRouter().dispatchCustomEvent(GameUtils::kWebTimeEvent); }

}  // namespace

GameUtils::Clocks GameUtils::systemClocks() {
    Clocks clocks;
    clocks.monotonicNanoseconds = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    };
    clocks.wallMilliseconds = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    };
    return clocks;
}

void GameUtils::setClocks(Clocks clocks) {
    Clocks system = systemClocks();
    if (!clocks.monotonicNanoseconds) clocks.monotonicNanoseconds = system.monotonicNanoseconds;
    if (!clocks.wallMilliseconds) clocks.wallMilliseconds = system.wallMilliseconds;
    m_clocks = std::move(clocks);
}

std::int64_t GameUtils::monotonicNanoseconds() const { return m_clocks.monotonicNanoseconds(); }

std::int64_t GameUtils::getLocalTime() const { return m_clocks.wallMilliseconds(); }

int GameUtils::getTimeZone(bool refresh) {
    if (refresh) {
        const time_t now = static_cast<time_t>(getLocalTime() / 1000);
        tm local{};
        tm universal{};
        localtime_r(&now, &local);
        gmtime_r(&now, &universal);
        int difference = local.tm_hour - universal.tm_hour;
        if (difference < -12) difference += 24;
        if (difference > 12) difference -= 24;
        m_timeZone = difference;
    }
    return m_timeZone;
}

std::int64_t GameUtils::getLocalDay() const {
    return (getLocalTime() + m_timeZone * kMillisecondsPerHour) / kMillisecondsPerDay;
}

std::int64_t GameUtils::getWebTime() const {
    if (m_webBaseTime == 0) return 0;
    return m_webBaseTime + (monotonicNanoseconds() - m_webArrivalTime) / kNanosecondsPerMillisecond;
}

int GameUtils::getLocalDayByWebTime() const {
    if (m_webBaseTime == 0) return 0;
    return static_cast<int>((getWebTime() + m_timeZone * kMillisecondsPerHour) / kMillisecondsPerDay);
}

void GameUtils::formatTime(std::int64_t milliseconds, bool withTimeZone, std::int64_t* seconds, int* minutes,
                           int* hours, int* days) const {
    std::int64_t s = milliseconds / 1000;
    if (withTimeZone) s += static_cast<std::int64_t>(m_timeZone) * 3600;
    if (seconds != nullptr) *seconds = s % 60;
    if (minutes != nullptr) *minutes = static_cast<int>((s / 60) % 60);
    if (hours != nullptr) *hours = static_cast<int>((s / 3600) % 24);
    if (days != nullptr) *days = static_cast<int>(s / 86400);
}

void GameUtils::takeWebTime(std::int64_t webMilliseconds, std::int64_t arrivalNanoseconds) {
    m_webBaseTime = webMilliseconds;
    m_webArrivalTime = arrivalNanoseconds;
}

void GameUtils::refreshWebTime(const WebTimeDone& done, float timeoutSeconds) {
    m_refreshing = true;
    std::weak_ptr<GameUtils> self = weak_from_this();
    HttpSender* sender = HttpSender::getInstance();
    if (sender == nullptr) {
        m_refreshing = false;
        if (done) done(0);
        return;
    }
    sender->checkWebTime(
        [self, done](std::uint64_t answer) {
            std::shared_ptr<GameUtils> utils = self.lock();
            if (!utils) return;
            // An answer beyond the sane range (or beyond a signed 64-bit number) is no time at all.
            const std::int64_t milliseconds =
                answer <= static_cast<std::uint64_t>(kLatestWebTimeMilliseconds) &&
                        isSaneWebTime(static_cast<std::int64_t>(answer))
                    ? static_cast<std::int64_t>(answer)
                    : 0;
            if (milliseconds == 0 && answer != 0) {
                BRISK_LOG_WARN("GameUtils: web time answer %llu ms is out of range; the local clock stays",
                               static_cast<unsigned long long>(answer));
            }
            utils->m_refreshing = false;
            if (milliseconds != 0) {
                utils->takeWebTime(milliseconds, utils->monotonicNanoseconds());
                announceWebTime();
                utils->_saveWebTimeData();
            }
            if (done) done(milliseconds);
        },
        timeoutSeconds);
}

bool GameUtils::refreshWebTimeFromSaveData() { return _loadWebTimeData(); }

std::string GameUtils::webTimeFilePath() const { return brisk::Files::shared().writablePath() + kWebTimeFile; }

void GameUtils::_saveWebTimeData() {
    const std::string path = webTimeFilePath();
    std::vector<unsigned char> bytes;
    putWide(bytes, monotonicNanoseconds() / kNanosecondsPerMillisecond);
    putWide(bytes, getLocalTime());
    putWide(bytes, m_webBaseTime);
    putWide(bytes, m_webArrivalTime / kNanosecondsPerMillisecond);
    std::lock_guard<std::mutex> lock(m_webTimeFileLock);
    // The folder belongs to the key store; without it there is nowhere to save, and nothing is said.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (!brisk::Files::shared().directoryExists(folder)) return;
    // Replaced atomically: a crash while saving leaves the previous file.
    if (!brisk::Files::shared().writeBytes(path, bytes.data(), bytes.size()))
        BRISK_LOG_WARN("GameUtils: the web time was not saved to %s", path.c_str());
}

bool GameUtils::_loadWebTimeData() {
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard<std::mutex> lock(m_webTimeFileLock);
        if (!brisk::Files::shared().readBytes(webTimeFilePath(), bytes)) return false;
    }
    // A cut file cannot be trusted, and 0 means no web time: neither is taken.
    if (bytes.size() < kWebTimeFileSize) {
        BRISK_LOG_WARN("GameUtils: saved web time in %s has %zu bytes, fewer than %zu; the local clock stays",
                       kWebTimeFile, bytes.size(), static_cast<std::size_t>(kWebTimeFileSize));
        return false;
    }
    const std::int64_t nowMonotonic = monotonicNanoseconds() / kNanosecondsPerMillisecond;
    const std::int64_t nowWall = getLocalTime();
    const std::int64_t savedMonotonic = getWide(bytes, 0);
    const std::int64_t savedWall = getWide(bytes, 8);
    // The drift on the low 32 bits of the four values, read as a signed 32-bit number.
    const auto low = [](std::int64_t v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)); };
    const std::uint32_t driftBits = (low(nowMonotonic) - low(savedMonotonic)) - (low(nowWall) - low(savedWall));
    std::int32_t drift = 0;
    std::memcpy(&drift, &driftBits, sizeof drift);
    if (drift < -kMaxClockDriftMilliseconds || drift > kMaxClockDriftMilliseconds) {
        BRISK_LOG_WARN("GameUtils: saved web time in %s drifted %d ms from the clocks (limit %d); the local clock stays",
                       kWebTimeFile, drift, static_cast<int>(kMaxClockDriftMilliseconds));
        return false;
    }
    const std::int64_t base = getWide(bytes, 16);
    const std::int64_t arrival = getWide(bytes, 24);
    if (base == 0) return false;
    // The time the clock would show now must be sane too: an arrival far from this monotonic clock (a
    // damaged or crafted file) would carry a sane saved time out of range. Both terms are bounded here.
    if (!isSaneWebTime(base) || arrival < -kMaxArrivalMilliseconds || arrival > kMaxArrivalMilliseconds ||
        !isSaneWebTime(base + (nowMonotonic - arrival))) {
        BRISK_LOG_WARN("GameUtils: saved web time in %s is out of range; the local clock stays", kWebTimeFile);
        return false;
    }
    takeWebTime(base, arrival * kNanosecondsPerMillisecond);
    // Announced after the file lock is released, so a listener may save again.
    announceWebTime();
    return true;
}
