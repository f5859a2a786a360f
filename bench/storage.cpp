// Cost of the stored settings: a Save of 100 changed keys (one transaction on disk) and reads
// from the in-memory cache.
#include "engine/storage/StoredSettings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives one benchmark a store of its own in a freshly named directory. The settings are reached
// through static functions, so keep only one of these alive at a time.
struct TempStore {
    fs::path dir;
    TempStore() {
        dir = fs::temp_directory_path() / ("grassroad-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        gr::StoredSettings::ResetForTesting();
        // Without an open store the timings would mean nothing, so the run stops here.
        if (!gr::StoredSettings::Open(dir.string())) std::abort();
    }
    ~TempStore() {
        gr::StoredSettings::ResetForTesting();
        // The error_code overload reports a failed delete through ec; a filesystem_error thrown
        // out of a destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("Item_" + std::to_string(i) + "_Level");
    return keys;
}

// 1,000 keys stored, 100 of them changed before each Save.
void BM_Save100ChangedKeys(benchmark::State& state) {
    TempStore store;
    const auto keys = Keys(1000);
    for (auto& k : keys) gr::StoredSettings::SetInt(k, 0);
    gr::StoredSettings::Save();
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Round 1 writes keys 100 to 199, round 9 keys 900 to 999, and round 10 wraps to keys 0 to
        // 99. The value is the round number, which differs from what the key held, so each SetInt
        // is a real change.
        for (int i = 0; i < 100; ++i) gr::StoredSettings::SetInt(keys[(round * 100 + i) % keys.size()], round);
        gr::StoredSettings::Save();
    }
}
BENCHMARK(BM_Save100ChangedKeys)->Unit(benchmark::kMicrosecond);

// 10,000 reads spread over 1,000 stored keys.
void BM_GetInt10000(benchmark::State& state) {
    TempStore store;
    const auto keys = Keys(1000);
    for (std::size_t i = 0; i < keys.size(); ++i) gr::StoredSettings::SetInt(keys[i], static_cast<int>(i));
    gr::StoredSettings::Save();
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < 10000; ++i) sum += gr::StoredSettings::GetInt(keys[static_cast<std::size_t>(i) % keys.size()]);
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GetInt10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
