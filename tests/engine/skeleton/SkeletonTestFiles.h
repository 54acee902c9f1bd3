#pragma once

#include <string>

#include "tests/engine/render/AtlasTestSupport.h"

namespace brisk::testing {

// An 8 x 4 page holding one upright picture
//   A B
//   C D
//   E F
// at (0, 0) and the same picture stored turned clockwise at (2, 0) (3 wide, 2 high: E C A / F D B).
constexpr std::uint32_t kA = rgba(255, 0, 0), kB = rgba(0, 255, 0), kC = rgba(0, 0, 255), kD = rgba(255, 255, 0),
                        kE = rgba(255, 0, 255), kF = rgba(0, 255, 255), kK = rgba(0, 0, 0, 0);

inline std::string writeSkeletonPage(const testsupport::TempFolder& folder, const std::string& name) {
    // clang-format off
    return writeAtlasPng(folder, name, 8, 4, {
        kA, kB, kE, kC, kA, kK, kK, kK,
        kC, kD, kF, kD, kB, kK, kK, kK,
        kE, kF, kK, kK, kK, kK, kK, kK,
        kK, kK, kK, kK, kK, kK, kK, kK,
    });
    // clang-format on
}

inline std::string skeletonAtlasText(const std::string& page) {
    return page + "\n"
           "size: 8,4\n"
           "format: RGBA8888\n"
           "filter: Nearest,Nearest\n"
           "repeat: none\n"
           "upright\n"
           "  rotate: false\n"
           "  xy: 0, 0\n"
           "  size: 2, 3\n"
           "  orig: 2, 3\n"
           "  offset: 0, 0\n"
           "  index: -1\n"
           "turned\n"
           "  rotate: true\n"
           "  xy: 2, 0\n"
           "  size: 2, 3\n"
           "  orig: 2, 3\n"
           "  offset: 0, 0\n"
           "  index: -1\n";
}

// A root bone with an upright picture centred at (11, 11.5), and an "arm" bone at (20, 10) carrying the
// turned picture centred 1, 1.5 from it; "slide" moves the arm 10 to the right over one second, "turn"
// turns it by 90 degrees.
inline std::string skeletonJsonText() {
    return R"({
      "skeleton": {"width": 40, "height": 20},
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 20, "y": 10}],
      "slots": [{"name": "body", "bone": "root", "attachment": "upright"},
                {"name": "hand", "bone": "arm", "attachment": "turned"}],
      "skins": {"default": {
        "body": {"upright": {"x": 11, "y": 11.5, "width": 2, "height": 3}},
        "hand": {"turned": {"x": 1, "y": 1.5, "width": 2, "height": 3},
                 "strip": {"type": "mesh", "path": "upright", "uvs": [0,1, 1,1, 1,0, 0,0],
                           "vertices": [0,0, 2,0, 2,3, 0,3], "triangles": [0,1,2, 2,3,0]}}
      }},
      "animations": {
        "slide": {"bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}]}}},
        "turn": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}}
      }
    })";
}

}  // namespace brisk::testing
