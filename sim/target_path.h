#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace halvenmark::sim {

// Where the target of a simulated sensor is, in millimetres, as a function of the seconds
// since the device was attached.
class target_path {
public:
    // Always `mm`.
    static target_path fixed(double mm);
    // A tank that starts empty (target at `empty_mm`), fills smoothly to `full_mm` over half
    // of `period_s` and drains back over the other half, with a deterministic pseudo-random
    // noise of up to `noise_mm` either way.
    static target_path tank(double empty_mm, double full_mm, double period_s, double noise_mm = 2,
                            uint32_t seed = 1);
    // Steps of (seconds since attach, mm): each distance holds from its time until the next
    // step; before the first step the first distance holds, after the last the last one.
    static target_path script(std::vector<std::pair<double, double>> steps);

    double distance_mm(double seconds) const;

private:
    enum class shape { fixed, tank, script };
    shape shape_ = shape::fixed;
    double a_ = 0, b_ = 0, period_ = 1, noise_ = 0;
    uint32_t seed_ = 1;
    std::vector<std::pair<double, double>> steps_;
};

}  // namespace halvenmark::sim
