#pragma once

// Removes folder trees without ever leaving them: every entry is examined with lstat semantics, so a
// symbolic link (to a folder or anything else) is removed as a link and never descended into. Children
// are reached relative to their open parent folder, so no path is ever shortened to fit a buffer.
class DirDelete {
public:
    // -1 when the path cannot be examined, 0 for a real folder (not a link to one), 1 for anything else.
    static int is_dir(const char* path);
    // Removes the folder and everything below it: 0, or -1 at the first failure (what was not removed
    // yet stays). A path that is not a real folder (missing, a file, a link) gives -1 and removes nothing.
    static int delete_dir(const char* path);

private:
    // Empties the open folder `folderFd`; 0 or -1.
    static int deleteContents(int folderFd);
};
