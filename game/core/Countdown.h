#pragma once
// Countdown: a repeating counter. Thick counts one down and answers true (reloading) when the
// count has run out: built with 3 it answers false, false, true, false, false, true, ...
#include <cstdint>

namespace gr {

struct Countdown {
    std::int32_t value = 0;

    Countdown() = default;
    explicit Countdown(std::int32_t count) : value(count), defaultValue(count) {}

    bool Thick() {
        --value;
        if (value <= 0) {
            value = defaultValue;
            return true;
        }
        return false;
    }

private:
    std::int32_t defaultValue = 0;
};

}  // namespace gr
