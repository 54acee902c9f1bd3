// makepackage: builds the game's package from assets/src.
//
//   makepackage <sources> <font folder> <output folder>
//
// The output folder is emptied first (only when it is missing, empty or an earlier package). Exit
// status 0 when every step and every level check passed, 1 otherwise (each problem on stderr), 2 for
// bad usage.
#include <cstdio>

#include "tools/package/PackageBuilder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makepackage <sources> <font folder> <output folder>\n");
        return 2;
    }
    PackageBuilder builder(argv[1], argv[2], argv[3]);
    return builder.build() ? 0 : 1;
}
