#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace brisk {

// The engine's file access: read-only package folders searched in order (the search paths), and one
// writable folder for the player's data. Relative names are looked up through the search paths;
// absolute paths go to the file system as they are. A relative name that climbs out of its root
// ("../x", "a/../../x") is refused with a log line, so package names can never reach other files.
class Files {
public:
    static Files& shared();

    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Always ends with "/".
    void setWritablePath(const std::string& path);
    const std::string& writablePath() const { return writablePath_; }

    static bool isAbsolute(const std::string& path);
    // A relative path taken from the folder the process runs in ("" stays ""). Every root the file
    // layer keeps (search paths, the writable folder, output folders) is anchored when it is set: full
    // paths made from a root must be absolute, or they would be taken for package names and looked up
    // through the search paths again.
    static std::string anchored(const std::string& path);
    // Whether a relative name stays inside the folder it is resolved against.
    static bool staysInsideRoot(const std::string& relativeName);
    // The name with "." and empty components removed and "a/.." pairs folded.
    static std::string normalize(const std::string& path);

    // `folder` + `name` for a file that a package file names beside itself (an atlas's pictures): the
    // name must be relative, and the result must stay inside the root that holds `folder` (a search
    // path or the writable folder; `folder` itself when none does). "" with a log line otherwise, so a
    // crafted name cannot load files from elsewhere through "..".
    std::string resolveBeside(const std::string& folder, const std::string& name) const;

    // Absolute: the path itself when it exists. Relative: the first search path holding it.
    // "" when absent or refused.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& nameOrPath) const;
    bool directoryExists(const std::string& path) const;

    [[nodiscard]] bool readBytes(const std::string& nameOrPath, std::vector<std::uint8_t>& out) const;
    // "" when missing or unreadable.
    std::string readText(const std::string& nameOrPath) const;

    // Whether `path` (absolute, after folding "." and "..", and where the system puts it: through the
    // links of its folders) lies inside the writable folder or one of the output folders; never for a
    // name with a zero byte. Every write of the file layer checks it, as do the callers that write by
    // other means (zip extraction, downloads), so no name from outside can reach other files.
    bool insideWritableRoot(const std::string& path) const;
    // Folders outside the writable one that the process itself writes into: the runner's screenshot
    // folder, the folders of test fixtures. Only code sets them, never a name read from outside.
    void addOutputRoot(const std::string& folder);
    void removeOutputRoot(const std::string& folder);

    // Replaces the file atomically: a temporary file in the same folder is written, synced and renamed
    // over the old one; on any failure the old file is kept and false is returned. Refused (false, with
    // a log line) outside the writable folder. A file that holds these bytes already is left as it is
    // (true). On return the new bytes are in the file, so a killed process keeps them; the sync of the
    // folder that makes the rename survive a power failure follows on the FolderSyncer's thread (until
    // then a power failure brings back the old file, whole). `FolderSyncer::flush` waits for it.
    [[nodiscard]] bool writeBytes(const std::string& path, const void* data, std::size_t size) const;
    [[nodiscard]] bool writeText(const std::string& path, const std::string& text) const;
    // Writes the file itself (no temporary) and syncs it to the disk; a failed write removes what it
    // wrote. For files that are themselves temporaries, renamed into place by the caller. Refused like
    // writeBytes outside the writable folder.
    [[nodiscard]] bool writeSynced(const std::string& path, const void* data, std::size_t size) const;
    // Makes the entries of a folder (files created, renamed or removed in it) durable, on this thread.
    static void syncFolder(const std::string& folder);
    // Whether the regular file at `path` (not a link) holds exactly these bytes: its size, then a read
    // and compare.
    bool holdsBytes(const std::string& path, const void* data, std::size_t size) const;

    // Keeps an unreadable file for inspection: renames `path` to `path + suffix + n` under the first
    // free n in 1..maxKept, so an earlier copy is never replaced. The new path, or "" (logged) when no
    // name is free or the rename fails (the file then stays where it is).
    std::string moveAside(const std::string& path, const std::string& suffix, int maxKept) const;

    // Removes the temporaries of writes cut off by a kill ("<name>.tmp<pid>" files that `writeBytes`
    // leaves only when the process dies mid-write) from one folder; this process's own are kept.
    // Returns how many were removed.
    int removeLeftoverTemporaries(const std::string& folder) const;

    // Creates the folder and its missing parents.
    [[nodiscard]] bool createDirectory(const std::string& path, mode_t mode = 0700) const;
    bool removeFile(const std::string& path) const;
    // Removes a folder and everything under it; symbolic links are removed, never followed.
    bool removeDirectory(const std::string& path) const;
    // Names of the entries of a folder (no "." or ".."), sorted.
    bool listFolder(const std::string& path, std::vector<std::string>& names) const;
    // Size in bytes, or -1 when the file is missing.
    long long fileSize(const std::string& nameOrPath) const;

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::vector<std::string> outputRoots_;
};

}  // namespace brisk
