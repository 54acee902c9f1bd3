#pragma once

#include <cstdio>
#include <cstdlib>

// A property a harness checks of every input: when it fails, the line and the condition are printed
// before the abort that libFuzzer reports as a finding.
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)
