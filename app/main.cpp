/*
 * Parses the command line and runs the game with it, returning the runner's result; bad options
 * exit with 2, help with 0.
 */
#include <cstdio>

#include "app/GameRunner.h"

int main(int argc, char** argv) {
    RunnerOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        std::fprintf(stderr, "game: %s (game --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.helpAsked) {
        std::fputs(RunnerOptions::usage().c_str(), stdout);
        return 0;
    }
    GameRunner runner;
    return runner.run(options);
}
