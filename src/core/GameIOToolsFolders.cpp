// File and folder utilities of the file layer: folder removal and creation, zip extraction into the data
// root, moves and copies, raw byte files, two text helpers, identification codes and node clearing.

#include "core/GameIOTools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/DirDelete.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/platform/Files.h"
#include "engine/scene/Node.h"

namespace {

// An entry name has to fit this buffer with its terminator; longer names are refused, never cut.
constexpr std::size_t kEntryNameBuffer = 256;
constexpr std::size_t kEntryNameLimit = kEntryNameBuffer - 1;
constexpr std::size_t kCopyPiece = 1024;
constexpr std::size_t kMoveBuffer = 64 * 1024;
constexpr const char kCodeSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr unsigned kCodeBase = 36;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// An archive entry name that stays inside the target folder: relative, no ".." component, no drive
// prefix, no embedded terminator.
bool isSafeEntryName(const std::string& name) {
    if (name.empty() || isSeparator(name.front())) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Every folder between `root` and the entry must be a real folder (no link leading elsewhere).
bool parentsAreRealFolders(const std::string& root, const std::string& name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {  // a folder entry's own trailing slash is not a parent
        if (name[i] != '/') continue;
        struct stat info {};
        if (::lstat((root + name.substr(0, i)).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    return true;
}

// Reads the current entry's name; false when it cannot be read or does not fit the name buffer.
bool currentEntryName(unzFile archive, std::string& name) {
    unz_file_info64 info{};
    char buffer[kEntryNameBuffer] = {};
    if (unzGetCurrentFileInfo64(archive, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.size_filename > kEntryNameLimit) return false;
    name.assign(buffer, static_cast<std::size_t>(info.size_filename));
    return true;
}

// Walks every entry once before anything is written, so a hostile archive writes nothing at all.
bool allEntryNamesSafe(unzFile archive, std::uint64_t entries) {
    if (unzGoToFirstFile(archive) != UNZ_OK) return false;
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::string name;
        if (!currentEntryName(archive, name) || !isSafeEntryName(name)) return false;
        if (i + 1 < entries && unzGoToNextFile(archive) != UNZ_OK) return false;
    }
    return unzGoToFirstFile(archive) == UNZ_OK;
}

// What one extraction may still write, and what it wrote (removed again when a cap is hit).
struct ExtractionBudget {
    std::uint64_t totalLeft = GameIOTools::kMaxUnzipTotalBytes;
    bool capHit = false;
    std::vector<std::string> writtenFiles;
    std::vector<std::string> madeFolders;

    void removeWritten() const {
        for (auto it = writtenFiles.rbegin(); it != writtenFiles.rend(); ++it) ::unlink(it->c_str());
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::rmdir(it->c_str());
    }
};

bool extractCurrentFile(unzFile archive, const std::string& path, const std::string& password,
                        ExtractionBudget& budget) {
    const int opened = password.empty() ? unzOpenCurrentFile(archive)
                                        : unzOpenCurrentFilePassword(archive, password.c_str());
    if (opened != UNZ_OK) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (out == nullptr) {
        if (fd >= 0) ::close(fd);
        unzCloseCurrentFile(archive);
        return false;
    }
    budget.writtenFiles.push_back(path);
    bool ok = true;
    std::uint64_t entryBytes = 0;
    char piece[kCopyPiece];
    for (;;) {
        const int got = unzReadCurrentFile(archive, piece, sizeof piece);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // The sizes an archive declares are not trusted: the bytes that really come out are counted.
        entryBytes += static_cast<std::uint64_t>(got);
        if (entryBytes > GameIOTools::kMaxUnzipEntryBytes || static_cast<std::uint64_t>(got) > budget.totalLeft) {
            budget.capHit = true;
            ok = false;
            break;
        }
        budget.totalLeft -= static_cast<std::uint64_t>(got);
        if (std::fwrite(piece, 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
            ok = false;
            break;
        }
    }
    if (std::fclose(out) != 0) ok = false;
    // Closing checks the entry's CRC: damaged data is a failed entry too.
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    return ok;
}

// The zip reader cannot open an archive that is nothing but its end record (the record then starts at
// offset 0, where the reader never looks), so an archive without entries is recognised here.
bool isEmptyArchive(const std::string& path) {
    constexpr std::size_t kEndRecordSize = 22;
    std::vector<std::uint8_t> bytes;
    if (!brisk::Files::shared().readBytes(path, bytes) || bytes.size() < kEndRecordSize) return false;
    const std::size_t commentSize = static_cast<std::size_t>(bytes[20] | (bytes[21] << 8));
    return bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 5 && bytes[3] == 6 && bytes[8] == 0 && bytes[9] == 0 &&
           bytes[10] == 0 && bytes[11] == 0 && bytes.size() == kEndRecordSize + commentSize;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

long long sizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

int GameIOTools::removeFolder(const std::string& path) { return DirDelete::delete_dir(path.c_str()); }

void GameIOTools::removeFolderInDataRoot(const std::string& name) const { removeFolder(dataRoot_ + name); }

void GameIOTools::getFoldersFromPath(const std::string& path, std::vector<std::string>& out) const {
    out.clear();
    std::string accumulated;
    for (char c : path) {
        if (c == '/' && !accumulated.empty()) out.push_back(accumulated);
        accumulated.push_back(c);
    }
}

void GameIOTools::cheateAllNeededFolders(const std::string& path) const {
    std::vector<std::string> prefixes;
    getFoldersFromPath(path, prefixes);
    for (const std::string& prefix : prefixes) createFolderInDataRoot(prefix);
}

bool GameIOTools::unzipFile(const std::string& zipName, const std::string& folder, const std::string& password) const {
    if (!brisk::Files::staysInsideRoot(zipName) || !brisk::Files::staysInsideRoot(folder)) {
        BRISK_LOG_WARN("GameIOTools: refused to unzip %s into %s: it leaves the data root", zipName.c_str(),
                       folder.c_str());
        return false;
    }
    const std::string archivePath = dataRoot_ + zipName;
    const std::string target = dataRoot_ + folder;
    cheateAllNeededFolders(folder);

    unzFile archive = unzOpen64(archivePath.c_str());
    if (archive == nullptr) {
        if (!isEmptyArchive(archivePath)) return false;
        std::remove(archivePath.c_str());
        return true;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        unzClose(archive);
        return false;
    }
    if (global.number_entry == 0) {
        unzClose(archive);
        std::remove(archivePath.c_str());
        return true;
    }
    if (!allEntryNamesSafe(archive, global.number_entry)) {
        unzClose(archive);
        return false;
    }
    ExtractionBudget budget;
    const auto stop = [&] {
        unzClose(archive);
        if (budget.capHit) {
            BRISK_LOG_WARN("GameIOTools: %s inflates beyond the size cap; what it wrote is removed", zipName.c_str());
            budget.removeWritten();
        }
        return false;
    };
    for (std::uint64_t i = 0; i < global.number_entry; ++i) {
        std::string name;
        if (!currentEntryName(archive, name) || !parentsAreRealFolders(target, name)) {
            unzClose(archive);
            return false;
        }
        if (name.back() == '/') {
            const std::string made = target + name.substr(0, name.size() - 1);
            struct stat info {};
            const bool present = ::lstat(made.c_str(), &info) == 0;
            if (present ? !S_ISDIR(info.st_mode) : ::mkdir(made.c_str(), static_cast<mode_t>(kFolderMode)) != 0) {
                return stop();
            }
            if (!present) budget.madeFolders.push_back(made);
        } else if (!extractCurrentFile(archive, target + name, password, budget)) {
            return stop();
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK) {
            unzClose(archive);
            return false;
        }
    }
    unzClose(archive);
    std::remove(archivePath.c_str());
    return true;
}

bool GameIOTools::moveFile(const std::string& from, const std::string& to) const {
    if (sameFile(from, to)) return true;  // already where it should be; opening it "wb" would empty it
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(kMoveBuffer);
    long long copied = 0;
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out) != got) ok = false;
        copied += static_cast<long long>(got);
        if (!ok || got < buffer.size()) break;
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0) ok = false;
    if (std::fclose(out) != 0) ok = false;
    // The source goes only when the whole of it is safely in the copy.
    if (!ok || sizeOf(to) != copied || sizeOf(from) != copied) {
        std::remove(to.c_str());
        return false;
    }
    return std::remove(from.c_str()) == 0;
}

bool GameIOTools::copyFileToDataRoot(const std::string& from, const std::string& toName) const {
    std::vector<std::uint8_t> bytes;
    // A source that cannot be read is no empty file: nothing is written and the copy fails.
    if (!brisk::Files::shared().readBytes(from, bytes)) return false;
    FILE* out = std::fopen((dataRoot_ + toName).c_str(), "w+");
    if (out == nullptr) return false;
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), out);
    const bool closed = std::fclose(out) == 0;
    return closed && written > 0 && written == bytes.size();
}

void GameIOTools::readBufferFromFullPath(std::string& out, const std::string& path) {
    out.clear();
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return;
    char piece[kCopyPiece];
    std::size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) out.append(piece, got);
    std::fclose(in);
}

void GameIOTools::writeBufferToFullPath(const std::string& bytes, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

bool GameIOTools::isCharInStr(char c, const std::string& text) { return text.find(c) != std::string::npos; }

void GameIOTools::cutStringByFlag(const std::string& text, std::vector<std::string>& out, char flag,
                                  const std::string& ignored) {
    out.clear();
    std::string piece;
    for (char c : text) {
        if (c == flag) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else if (!isCharInStr(c, ignored)) {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) out.push_back(piece);
}

std::string GameIOTools::createIdentifyCode(unsigned int length) const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t t = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    std::string code;
    while (t != 0) {
        code.push_back(kCodeSymbols[t % kCodeBase]);
        t /= kCodeBase;
    }
    while (code.size() < length) code.push_back(kCodeSymbols[brisk::Random::integer(0, kCodeBase - 1)]);
    return std::string(code.rbegin(), code.rend());
}

void GameIOTools::loopClearChild(brisk::Node* node) {
    if (node == nullptr) return;
    const std::vector<brisk::Node*> children = node->children();
    for (brisk::Node* child : children) loopClearChild(child);
    node->removeAllChildren(true);
}

void GameIOTools::logEvent(const std::string& name) const {
    const brisk::JavaMethod method = brisk::JavaMethod::findStatic(kHostActivityClass, "logEvent", "(Ljava/lang/String;)V");
    if (method) method.callVoid(brisk::JavaString(method.env(), name));
}

void GameIOTools::findFiles(std::string folder, std::vector<std::string>& out) {}
