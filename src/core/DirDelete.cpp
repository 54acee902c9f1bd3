/*
 * Deletes a tree depth first: delete_dir opens the top folder, deleteContents empties it through
 * its descriptor and calls itself for each subfolder, and a folder is removed once it is empty.
 */
#include "core/DirDelete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

int DirDelete::is_dir(const char* path) {
    struct stat info {};
    if (path == nullptr || ::lstat(path, &info) != 0) return -1;
    return S_ISDIR(info.st_mode) ? 0 : 1;
}

int DirDelete::delete_dir(const char* path) {
    if (is_dir(path) != 0) return -1;
    // O_NOFOLLOW makes the open fail if the path became a link after is_dir looked at it.
    const int folderFd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) return -1;
    const int emptied = deleteContents(folderFd);
    ::close(folderFd);
    if (emptied != 0) return -1;
    return ::rmdir(path) == 0 ? 0 : -1;
}

int DirDelete::deleteContents(int folderFd) {
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and
    // folderFd stays usable for the removals below.
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0) return -1;
    DIR* listing = ::fdopendir(listingFd);
    if (listing == nullptr) {
        ::close(listingFd);
        return -1;
    }
    // Names first, removal after: the listing is not disturbed while it is read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(listing);

    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISDIR(info.st_mode)) {
            const int childFd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) return -1;
            const int emptied = deleteContents(childFd);
            ::close(childFd);
            // AT_REMOVEDIR works only on an empty folder, so the child's contents must go first.
            if (emptied != 0 || ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) return -1;
        } else if (::unlinkat(folderFd, name.c_str(), 0) != 0) {
            return -1;
        }
    }
    return 0;
}
