// Cost of the audio sync after LateUpdate with many sources playing (loops moving in 3D, after
// a burst of overlapping one-shots) on a loopback device nobody renders, with the heap allocations of a steady-state
// frame (the aim is zero); and the services' per-call costs: one analytics line, a WAV decode.
#include "content/sounds/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/scene/World.h"
#include "engine/services/AnalyticsLog.h"
#include "engine/services/Services.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {
using namespace gr;

void BM_AudioFrame(benchmark::State& state) {
    AudioDevice::UseLoopbackForTesting(true);  // a device, so the sync to it is measured
    World world;
    content::SynthesizeSounds(world);
    world.CreateNode("listener")->AddComponent<AudioListener>();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        Node* n = world.CreateNode("car");
        n->SetPosition({float(i), 0, float(i % 7)});
        auto* s = n->AddComponent<AudioSource>();
        s->Spatial = true;
        s->SetLoop(true);
        s->SetClip(content::FindSound(world, "engine_hum"));
        s->Play();
        sources.push_back(s);
    }
    // Services are ticked every frame too (idle: no ad on screen).
    Services::Ads();
    // A burst of overlapping one-shots first: their voices are reused once they have ended.
    AudioClip* pop = content::FindSound(world, "pop_1");
    for (int i = 0; i < 40; ++i) sources[i % sources.size()]->PlayOneShot(pop);
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60);
    long frames = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        sources[frames % sources.size()]->GetNode()->SetPosition({float(frames % 13), 0, 2});
        world.Frame(1.0f / 60);
        ++frames;
    }
    state.counters["allocs/frame"] = double(AllocationCount() - before) / double(frames);
    Services::ResetForTesting();
    AudioDevice::UseLoopbackForTesting(false);
}
BENCHMARK(BM_AudioFrame)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsLine(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "grassroad-bench-analytics";
    std::filesystem::create_directories(dir);
    AnalyticsLog log(dir / "analytics.jsonl");
    for (auto _ : state) {
        log.Append("events", "video_ads_watch",
                   {{"ad_type", "rewarded"}, {"placement", "booster"}, {"result", "watched"}, {"connection", false},
                    {"level_number", 12}, {"level_name", "field_3"}, {"level_count", 40}});
        if (log.Buffered() >= 200) {
            state.PauseTiming();
            log.Flush();
            state.ResumeTiming();
        }
    }
    log.Flush();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsLine);

void BM_WavDecodeOneSecond(benchmark::State& state) {
    AudioClip source;
    source.SetSamples(content::SynthesizeSound("engine_hum"), content::kSoundRate);
    const auto wav = source.EncodeWav();
    AudioClip clip;
    for (auto _ : state) benchmark::DoNotOptimize(clip.LoadWav(wav).Ok());
}
BENCHMARK(BM_WavDecodeOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
