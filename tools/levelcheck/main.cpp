// levelcheck: reports what would fail or crash at play in level files.
//
//   levelcheck <package folder> <level file>...
//
// Level files are read as the game reads them (the compressed encoding of ".res"); a file ending in
// ".json" is taken as plain JSON text, the form of the level sources. Names of frames, animations,
// sounds, texts and polygons are looked up in the package folder. Exit status 0 when no file has a
// fault, 1 otherwise, 2 for bad usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/package/LevelChecker.h"
#include "tools/package/PackageBuilder.h"
#include "tools/package/PackageNames.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: levelcheck <package folder> <level file>...\n");
        return 2;
    }
    const std::string package = argv[1];
    PackageNames names;
    if (!names.scan(package)) {
        std::fprintf(stderr, "levelcheck: cannot list the package folder %s\n", package.c_str());
        return 2;
    }
    LevelChecker checker(names, PackageBuilder::languages());
    int faults = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string file = argv[i];
        std::vector<LevelChecker::Fault> found;
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                found.push_back({file, "", "cannot be read"});
            } else {
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                found = checker.checkText(file, text, package);
            }
        } else {
            found = checker.checkFile(file, package);
        }
        for (const auto& fault : found) std::fprintf(stderr, "%s\n", LevelChecker::describe(fault).c_str());
        faults += static_cast<int>(found.size());
    }
    return faults == 0 ? 0 : 1;
}
