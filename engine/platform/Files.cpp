/*
 * Gives the engine its file access on POSIX calls. Reads turn a name into a full path in
 * `fullPathFor`, which tries the search paths in order, and then open that path. Writes of file
 * contents take a path, check it with `insideWritableRoot`, and go through `writeSynced` to a
 * temporary that is renamed into place; the folder's own sync is handed to the `FolderSyncer`. The
 * roots are state shared by these paths and are anchored when set, so they need to be set before
 * names are resolved or files written. The path checks work on folded text, and the write check
 * also on where links really lead.
 */
#include "engine/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FolderSyncer.h"

namespace brisk {

namespace {

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty rather than becoming "/", so a root that was never set cannot turn
    // into the whole file system.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}


std::vector<std::string> splitComponents(const std::string& path) {
    // Empty components are kept: "/a//b/" gives "", "a", "", "b", "". The callers skip them, which
    // is how doubled and trailing slashes lose their meaning.
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    // `stat` follows links, so a link to a regular file counts as one here, unlike in
    // `holdsBytes`.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string parentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // "a.txt" gives "." and "/a.txt" gives "/", so the result can be opened as a folder even when
    // the path has a single component.
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // `write` may take fewer bytes than asked for, so the loop moves on by what was accepted;
        // a call interrupted by a signal before it wrote anything is simply repeated.
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

Files& Files::shared() {
    // Allocated once and never deleted, so the object can still be used by code that runs during
    // process exit.
    static Files* files = new Files();
    return *files;
}

void Files::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (auto& p : paths) searchPaths_.push_back(withTrailingSlash(anchored(p)));
}

void Files::addSearchPath(const std::string& path, bool front) {
    std::string p = withTrailingSlash(anchored(path));
    // A path already in the list keeps its position, even when `front` is set. The comparison
    // works because both sides are anchored and end with "/".
    if (std::find(searchPaths_.begin(), searchPaths_.end(), p) != searchPaths_.end()) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

void Files::setWritablePath(const std::string& path) { writablePath_ = withTrailingSlash(anchored(path)); }

bool Files::isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string Files::anchored(const std::string& path) {
    if (path.empty() || isAbsolute(path)) return path;
    char working[4096];
    if (::getcwd(working, sizeof working) == nullptr) {
        BRISK_LOG_ERROR("Files: cannot anchor '%s': the working folder is unknown (%s)", path.c_str(),
                        std::strerror(errno));
        // The path comes back still relative. As a root it then admits no write: `liesInside`
        // refuses a root that is not absolute, and `addOutputRoot` does not keep one.
        return path;
    }
    return normalize(std::string(working) + "/" + path);
}

namespace {

// Whether the folded `path` lies strictly inside the folder `root`.
bool liesInside(const std::string& path, const std::string& root) {
    // `path` must already be folded by the caller; only the root is folded here.
    if (!Files::isAbsolute(root)) return false;
    std::string folder = Files::normalize(root);
    // The slash keeps a sibling with the same beginning out: with root "/data/app", "/data/app/x"
    // is inside but "/data/apple" is not. The root itself is not inside either, since the path
    // must be longer than "/data/app/".
    if (folder != "/") folder += '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// Where the system puts `path`: the folders it passes through, symbolic links and their ".." steps
// followed as far as they exist, then the last component folded onto that. The last component itself
// is not followed: the writers replace it by a rename or refuse to open it through a link. "" when the
// folders cannot be resolved.
std::string placeOnDisk(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path given(path);
    const fs::path folder = fs::weakly_canonical(given.parent_path(), error);
    if (error) return {};
    // The last component may itself be "..": for "/r/a/.." the folder is "/r/a", and folding the
    // ".." onto it gives "/r".
    return Files::normalize((folder / given.filename()).string());
}

// The root as the system resolves it, so a root reached through a link still holds its own files.
std::string rootOnDisk(const std::string& root) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(root, error);
    return error ? std::string() : resolved.string();
}

}  // namespace

bool Files::insideWritableRoot(const std::string& path) const {
    // The system reads a path only up to a zero byte, so the rest of such a name could fold it back
    // into a root it does not reach.
    if (!isAbsolute(path) || path.find('\0') != std::string::npos) return false;
    // Both the name as written and the place it reaches must lie inside one root: the folded name alone
    // takes "root/link/x" for a file of the root even when "link" leads elsewhere.
    const std::string full = normalize(path);
    const std::string onDisk = placeOnDisk(path);
    // Both tests use the same root, so a name written under one root that a link carries into a
    // separate one is refused.
    const auto inside = [&](const std::string& root) {
        return liesInside(full, root) && !onDisk.empty() && liesInside(onDisk, rootOnDisk(root));
    };
    if (inside(writablePath_)) return true;
    for (const std::string& root : outputRoots_) {
        if (inside(root)) return true;
    }
    return false;
}

std::string Files::resolveBeside(const std::string& folder, const std::string& name) const {
    // No separator is added, so a folder that is not empty must bring its own trailing "/".
    const std::string joined = folder + name;
    bool inside = false;
    if (name.empty() || isAbsolute(name)) {
        inside = false;
    } else if (!isAbsolute(folder)) {
        // The depth is counted over folder and name together: "ui/" with "../a.png" stays inside,
        // "ui/" with "../../a.png" does not.
        inside = staysInsideRoot(joined);  // resolved through the search paths later
    } else {
        // `liesInside` is strict, so a folder that is itself a root would not count as inside it.
        // A made-up child "x" is tested instead; it is never looked up on disk.
        const std::string probe = normalize(withTrailingSlash(folder) + "x");
        std::string root = folder;
        for (const std::string& candidate : searchPaths_) {
            if (liesInside(probe, candidate)) {
                root = candidate;
                break;
            }
        }
        if (root == folder && liesInside(probe, writablePath_)) root = writablePath_;
        // With folder "/res/ui/" and root "/res/", "../img/a.png" folds to "/res/img/a.png" and is
        // accepted, while "../../a.png" folds to "/a.png" and is refused.
        inside = liesInside(normalize(joined), root);
    }
    if (!inside) {
        BRISK_LOG_WARN("Files: refused name '%s' beside %s: it leaves its root", name.c_str(), folder.c_str());
        return std::string();
    }
    return joined;
}

std::string Files::moveAside(const std::string& path, const std::string& suffix, int maxKept) const {
    for (int n = 1; n <= maxKept; ++n) {
        const std::string candidate = path + suffix + std::to_string(n);
        struct stat info {};
        // `lstat` also sees a link whose target is gone, so such a name counts as taken. The test
        // matters because `rename` would silently replace an existing file.
        if (::lstat(candidate.c_str(), &info) == 0) continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0) return candidate;
        BRISK_LOG_WARN("Files: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
        return std::string();
    }
    BRISK_LOG_WARN("Files: cannot move %s aside: %d copies are kept already", path.c_str(), maxKept);
    return std::string();
}

int Files::removeLeftoverTemporaries(const std::string& folder) const {
    std::vector<std::string> names;
    if (!listFolder(folder, names)) return 0;
    const std::string own = ".tmp" + std::to_string(::getpid());
    int removed = 0;
    for (const std::string& name : names) {
        // The last ".tmp" is the one that counts, as `writeBytes` appends its suffix at the end.
        // "save.dat.tmp123" passes the checks below; ".tmp123", "save.tmp" and "save.tmp12a" are
        // left alone.
        const std::size_t at = name.rfind(".tmp");
        if (at == std::string::npos || at == 0 || at + 4 == name.size()) continue;
        if (name.find_first_not_of("0123456789", at + 4) != std::string::npos) continue;
        if (name.compare(at, std::string::npos, own) == 0) continue;  // a write of ours may be running
        const std::string path = withTrailingSlash(folder) + name;
        struct stat info {};
        // Links and folders that happen to carry such a name are not temporaries of `writeBytes`
        // and stay.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

void Files::addOutputRoot(const std::string& folder) {
    const std::string root = anchored(folder);
    // Repeats are kept, so a folder added twice stays an output root until it has been removed
    // twice.
    if (isAbsolute(root)) outputRoots_.push_back(root);
}

void Files::removeOutputRoot(const std::string& folder) {
    // The name is anchored again to match the stored form, so a relative one is found only if the
    // working folder is the same as when it was added.
    const auto found = std::find(outputRoots_.begin(), outputRoots_.end(), anchored(folder));
    if (found != outputRoots_.end()) outputRoots_.erase(found);
}

bool Files::staysInsideRoot(const std::string& relativeName) {
    int depth = 0;
    for (const std::string& part : splitComponents(relativeName)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // The depth is tested at each step, not at the end: "a/../../b" ends at 0 but passes
            // through -1, outside the root. "a/../b" goes 1, 0, 1 and is fine.
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

std::string Files::normalize(const std::string& path) {
    std::vector<std::string> kept;
    for (const std::string& part : splitComponents(path)) {
        if (part.empty() || part == ".") continue;
        // A ".." with nothing left to fold is kept, so "../a" still shows that it climbs out. The
        // folding is on text alone and knows nothing of links; `placeOnDisk` covers those.
        if (part == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else {
            kept.push_back(part);
        }
    }
    std::string out = isAbsolute(path) ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) out += '/';
        out += kept[i];
    }
    return out;
}

std::string Files::fullPathFor(const std::string& name) const {
    if (name.empty()) return std::string();
    // An absolute path may name a folder as well as a file, whereas a relative name finds regular
    // files only. `exists` therefore tests the result once more.
    if (isAbsolute(name)) return isRegularFile(name) || directoryExists(name) ? name : std::string();
    if (!staysInsideRoot(name)) {
        BRISK_LOG_WARN("Files: refused name that leaves its folder: %s", name.c_str());
        return std::string();
    }
    for (const std::string& root : searchPaths_) {
        std::string candidate = root + name;
        // The first root that holds the file wins, so an earlier search path can override files of
        // a later one.
        if (isRegularFile(candidate)) return candidate;
    }
    return std::string();
}

bool Files::exists(const std::string& nameOrPath) const {
    std::string full = fullPathFor(nameOrPath);
    return !full.empty() && isRegularFile(full);
}

bool Files::directoryExists(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Files::readBytes(const std::string& nameOrPath, std::vector<std::uint8_t>& out) const {
    out.clear();
    std::string full = fullPathFor(nameOrPath);
    if (full.empty()) return false;
    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (!file) return false;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) out.insert(out.end(), chunk, chunk + got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    // Bytes read before the error are dropped, so a failed read never leaves part of a file in
    // `out`.
    if (!ok) out.clear();
    return ok;
}

std::string Files::readText(const std::string& nameOrPath) const {
    std::vector<std::uint8_t> bytes;
    if (!readBytes(nameOrPath, bytes)) return std::string();
    return std::string(bytes.begin(), bytes.end());
}

bool Files::writeBytes(const std::string& path, const void* data, std::size_t size) const {
    if (!insideWritableRoot(path)) {
        BRISK_LOG_WARN("Files: refused write outside the writable folder: %s", path.c_str());
        return false;
    }
    // The file holds these bytes already: there is nothing to write, and nothing to sync.
    if (holdsBytes(path, data, size)) return true;
    // The temporary sits in the same folder because a rename is atomic only within one file
    // system. The process id keeps two processes from sharing a temporary, and lets
    // `removeLeftoverTemporaries` tell its own from old ones.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    // The bytes must be on disk before the rename; otherwise a power failure could leave the new
    // name pointing at incomplete contents.
    if (!writeSynced(temporary, data, size)) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        BRISK_LOG_WARN("Files: write of %s failed: %s", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is made durable off this thread; until then a power failure brings back the old file.
    FolderSyncer::shared().request(parentFolder(path));
    return true;
}

bool Files::holdsBytes(const std::string& path, const void* data, std::size_t size) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // A different size settles the answer without reading any contents.
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == size;
    const auto* expected = static_cast<const std::uint8_t*>(data);
    std::uint8_t chunk[16384];
    std::size_t compared = 0;
    while (same && compared < size) {
        const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, size - compared));
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 means the file became shorter after `fstat`; it counts as different, which
        // also ends the loop.
        same = got > 0 && std::memcmp(chunk, expected + compared, static_cast<std::size_t>(got)) == 0;
        if (same) compared += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return same;
}

bool Files::writeSynced(const std::string& path, const void* data, std::size_t size) const {
    if (!insideWritableRoot(path)) {
        BRISK_LOG_WARN("Files: refused write outside the writable folder: %s", path.c_str());
        return false;
    }
    // A link in the file's place is never followed: it could lead out of the writable folder.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        BRISK_LOG_WARN("Files: cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, static_cast<const std::uint8_t*>(data), size) && ::fsync(fd) == 0;
    // `close` stands first so that the descriptor is released after a failed write too, and its
    // own error still fails the whole.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        BRISK_LOG_WARN("Files: write of %s failed: %s", path.c_str(), std::strerror(errno));
        ::unlink(path.c_str());
    }
    return ok;
}

void Files::syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Files::writeText(const std::string& path, const std::string& text) const {
    return writeBytes(path, text.data(), text.size());
}

bool Files::createDirectory(const std::string& path, mode_t mode) const {
    if (path.empty()) return false;
    if (directoryExists(path)) return true;
    std::string current = isAbsolute(path) ? "/" : "";
    for (const std::string& part : splitComponents(path)) {
        if (part.empty()) continue;
        current += part;
        // EEXIST is accepted because another process may create the folder between the test and
        // `mkdir`. It can also mean that a file has the name, so the final `directoryExists`
        // decides.
        if (!directoryExists(current) && ::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) {
            BRISK_LOG_WARN("Files: cannot create folder %s: %s", current.c_str(), std::strerror(errno));
            return false;
        }
        current += '/';
    }
    return directoryExists(path);
}

bool Files::removeFile(const std::string& path) const { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool Files::removeDirectory(const std::string& path) const {
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0) return false;
    // `lstat` reports a link to a folder as a link, so it is unlinked here and its target is left
    // alone. Plain files met by the recursion below end here too.
    if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
    std::vector<std::string> names;
    if (!listFolder(path, names)) return false;
    std::string base = withTrailingSlash(path);
    bool ok = true;
    // The call stands before `&& ok`, so the remaining entries are still removed after one has
    // failed.
    for (const std::string& name : names) ok = removeDirectory(base + name) && ok;
    return ::rmdir(path.c_str()) == 0 && ok;
}

bool Files::listFolder(const std::string& path, std::vector<std::string>& names) const {
    names.clear();
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return false;
    while (dirent* entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    // `readdir` promises no order; sorting gives callers the same sequence on every file system.
    std::sort(names.begin(), names.end());
    return true;
}

long long Files::fileSize(const std::string& nameOrPath) const {
    std::string full = fullPathFor(nameOrPath);
    struct stat info {};
    if (full.empty() || ::stat(full.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

}  // namespace brisk
