#include <cstdio>

#include "GameLibrary.h"

int main() {
    std::printf("game %s\n", gamecore::libraryVersion());
    return 0;
}
