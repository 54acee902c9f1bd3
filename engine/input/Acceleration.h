#pragma once

namespace brisk {

// One accelerometer sample: acceleration along the device axes in g, and when it was taken (seconds).
struct Acceleration {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

}  // namespace brisk
