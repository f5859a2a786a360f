#pragma once
#include <cstdint>

namespace gr {

// What a price is paid in. None: watching one rewarded advertisement.
enum class CollectableType : std::int32_t { None = 0, Star = 1, Money = 2, Vegetable = 3 };

}  // namespace gr
