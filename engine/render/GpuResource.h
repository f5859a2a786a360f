#pragma once
// What a render backend keeps for a CPU-side resource (buffers, textures, programs). The
// resource owns the slot; the backend fills it on first use and compares versions to know when
// to upload again. Releasing is up to the backend's deleter (the null backend keeps nothing).
#include <cstdint>
#include <memory>

namespace gr {

struct GpuSlot {
    std::shared_ptr<void> data;
    std::uint64_t uploadedVersion = 0;
    void Reset() { data.reset(); uploadedVersion = 0; }
};

}  // namespace gr
