#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brisk {

// Replaces several files of one folder as one change: after a crash or a kill at any point, the next
// start finds either all of them new or all of them old.
//
//   1. every new file is written beside its file as "<name>.next" and synced;
//   2. the commit record "commit.pending" (the names, one a line) is written atomically: from here on
//      the change is decided;
//   3. every "<name>.next" is renamed over its file;
//   4. the record is removed.
//
// `recover` (run before any file of the folder is read) finishes step 3 when the record is there and
// removes the "<name>.next" files when it is not. The files themselves keep their names and contents,
// so a reader that knows nothing of the record reads them as before. A file that holds its new bytes
// already is left out of the commit; a commit of one file is a plain atomic replace (Files::writeBytes).
// Each commit first settles one left unfinished in its folder. The last step's folder sync, the record's
// removal, is left to the FolderSyncer.
class FileCommit {
public:
    static constexpr const char* kRecordName = "commit.pending";
    static constexpr const char* kStagedSuffix = ".next";

    // `folder` is an absolute folder inside the writable root.
    explicit FileCommit(std::string folder);

    // A file of the folder (a plain name) and its new bytes.
    void add(const std::string& name, std::vector<std::uint8_t> bytes);

    // Writes every file added. False (logged) when the change could not be made: before the record is
    // written the old files stay, after it (a rename that fails) the record stays and the change is
    // finished by the next `recover`.
    [[nodiscard]] bool commit();

    // Completes or rolls back a commit a crash cut short in `folder`. False when a file could not be
    // put in place (the record then stays for the next try).
    static bool recover(const std::string& folder);

    // The steps of a commit of `files` files: each staged file, the record, each rename, the record's
    // removal (a single file: its atomic write).
    static int stepCount(std::size_t files) { return files < 2 ? 1 : static_cast<int>(2 * files + 2); }
    // For tests: the next commit of the process ends after `steps` steps and leaves the folder as a kill
    // at that point would. GL thread.
    static void stopNextCommitAfterSteps(int steps) { stopNextAfter_ = steps; }

private:
    bool stepAllowed();
    void removeStaged() const;

    std::string folder_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files_;
    static int stopNextAfter_;
    int stopAfter_ = -1;
    int stepsDone_ = 0;
};

}  // namespace brisk
