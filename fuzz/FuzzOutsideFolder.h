#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzFolder.h"

// For harnesses that check that no write leaves the writable folder: the process's writable and package
// folders (useFuzzFolderForFiles) and beside them a folder of no root, which links the harness puts in
// the writable folder lead to.
inline const std::string& fuzzWritableFolder() {
    static const std::string folder = fuzzSubfolder("writable");
    return folder;
}
inline const std::string& fuzzOutsideFolder() {
    static const std::string folder = fuzzSubfolder("outside");
    return folder;
}
inline const std::string& fuzzPackageFolder() {
    static const std::string folder = fuzzSubfolder("package");
    return folder;
}

// The folders of the process are not known to an input, so "$W/", "$O/" and "$P/" in a name taken from
// it stand for the writable, outside and package folders.
inline std::string withFuzzFolders(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string* folder = nullptr;
        if (text[i] == '$' && i + 2 < text.size() && text[i + 2] == '/') {
            if (text[i + 1] == 'W') folder = &fuzzWritableFolder();
            if (text[i + 1] == 'O') folder = &fuzzOutsideFolder();
            if (text[i + 1] == 'P') folder = &fuzzPackageFolder();
        }
        if (folder != nullptr) {
            out += *folder;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The names in a folder, sorted; none when it cannot be read.
inline std::vector<std::string> fuzzFolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
