#include "engine/platform/FileCommit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/FolderSyncer.h"

namespace brisk {

namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The staged files of a folder, as the names of the files they replace.
std::vector<std::string> stagedNames(const std::string& folder) {
    std::vector<std::string> names;
    std::vector<std::string> entries;
    if (!Files::shared().listFolder(folder, entries)) return names;
    const std::string suffix = FileCommit::kStagedSuffix;
    for (const std::string& entry : entries) {
        if (endsWith(entry, suffix) && isRegularFile(inFolder(folder, entry)))
            names.push_back(entry.substr(0, entry.size() - suffix.size()));
    }
    return names;
}

}  // namespace

int FileCommit::stopNextAfter_ = -1;

FileCommit::FileCommit(std::string folder) : folder_(std::move(folder)) {}

void FileCommit::add(const std::string& name, std::vector<std::uint8_t> bytes) {
    if (!BRISK_ASSERT(!name.empty() && name.find('/') == std::string::npos && name != kRecordName,
                      "FileCommit: a commit takes plain file names of its folder"))
        return;
    files_.emplace_back(name, std::move(bytes));
}

bool FileCommit::stepAllowed() {
    if (stopAfter_ >= 0 && stepsDone_ >= stopAfter_) return false;
    ++stepsDone_;
    return true;
}

void FileCommit::removeStaged() const {
    for (const auto& file : files_) ::unlink(inFolder(folder_, file.first + kStagedSuffix).c_str());
}

bool FileCommit::commit() {
    stopAfter_ = stopNextAfter_;
    stopNextAfter_ = -1;
    if (files_.empty()) return true;
    if (!recover(folder_)) {
        BRISK_LOG_ERROR("FileCommit: %s still holds an unfinished commit; nothing written", folder_.c_str());
        return false;
    }
    // A file that holds its new bytes already is the same before and after the change: it is left out.
    files_.erase(std::remove_if(files_.begin(), files_.end(),
                                [this](const auto& file) {
                                    return Files::shared().holdsBytes(inFolder(folder_, file.first),
                                                                      file.second.data(), file.second.size());
                                }),
                 files_.end());
    if (files_.empty()) return true;
    if (files_.size() == 1) {
        if (!stepAllowed()) return false;
        const auto& file = files_.front();
        return Files::shared().writeBytes(inFolder(folder_, file.first), file.second.data(), file.second.size());
    }

    for (const auto& file : files_) {
        if (!stepAllowed()) return false;
        const std::string staged = inFolder(folder_, file.first + kStagedSuffix);
        if (!Files::shared().writeSynced(staged, file.second.data(), file.second.size())) {
            removeStaged();
            return false;
        }
    }
    Files::syncFolder(folder_);

    if (!stepAllowed()) return false;
    std::string record;
    for (const auto& file : files_) record += file.first + "\n";
    if (!Files::shared().writeText(inFolder(folder_, kRecordName), record)) {
        removeStaged();
        return false;
    }
    // The record must be durable before any file is renamed over, or a power failure could keep some of
    // the renames and lose the record that finishes the others.
    Files::syncFolder(folder_);

    for (const auto& file : files_) {
        if (!stepAllowed()) return false;
        const std::string staged = inFolder(folder_, file.first + kStagedSuffix);
        if (::rename(staged.c_str(), inFolder(folder_, file.first).c_str()) != 0) {
            // The change is decided: the record and the files still staged stay, and the next recover
            // (at the next start or before the next commit here) puts the rest in place. Trying the
            // same rename again at once would only fail again, or turn this failure into a success.
            BRISK_LOG_ERROR("FileCommit: cannot put %s in place (%s); the commit in %s is left for the next "
                            "start to finish",
                            staged.c_str(), std::strerror(errno), folder_.c_str());
            Files::syncFolder(folder_);
            return false;
        }
    }
    Files::syncFolder(folder_);

    if (!stepAllowed()) return false;
    // The renames are durable; a record that a power failure brings back finds nothing staged to finish.
    ::unlink(inFolder(folder_, kRecordName).c_str());
    FolderSyncer::shared().request(folder_);
    return true;
}

bool FileCommit::recover(const std::string& folder) {
    const std::string record = inFolder(folder, kRecordName);
    const std::vector<std::string> staged = stagedNames(folder);
    if (!isRegularFile(record)) {
        // Cut off before its record: the old files stand, the staged ones go.
        for (const std::string& name : staged) {
            ::unlink(inFolder(folder, name + kStagedSuffix).c_str());
            BRISK_LOG_WARN("FileCommit: rolled back the unfinished new %s in %s", name.c_str(), folder.c_str());
        }
        if (!staged.empty()) Files::syncFolder(folder);
        return true;
    }
    // The record is written only once every staged file is complete, and a commit starts only on a
    // folder without staged files: every staged file there belongs to the decided change.
    for (const std::string& name : staged) {
        const std::string from = inFolder(folder, name + kStagedSuffix);
        if (::rename(from.c_str(), inFolder(folder, name).c_str()) != 0) {
            BRISK_LOG_ERROR("FileCommit: cannot finish the commit in %s: %s: %s", folder.c_str(), from.c_str(),
                            std::strerror(errno));
            return false;
        }
        BRISK_LOG_WARN("FileCommit: finished the interrupted commit of %s in %s", name.c_str(), folder.c_str());
    }
    Files::syncFolder(folder);
    ::unlink(record.c_str());
    Files::syncFolder(folder);
    return true;
}

}  // namespace brisk
