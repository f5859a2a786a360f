/*
 * Computes the game's sound effects as float samples from oscillators, filtered noise and decaying
 * envelopes. Each generator fills a zeroed buffer sample by sample, smooths its ends with Fade or
 * MakeLoop, and finishes with Normalize, so its peak level is set last. SynthesizeSound picks the
 * generator from a clip name, and SynthesizeSounds runs it for each listed name and stores the
 * result among the world's assets. FindSound only looks clips up, so the synthesis has to come
 * first. Noise comes from generators seeded with constants, not from shared random state.
 */
#include "content/sounds/GameSounds.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace gr::content {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
// A float copy of the rate, so that i / kRate gives fractional seconds; dividing by an integer
// rate would truncate to whole seconds.
constexpr float kRate = static_cast<float>(kSoundRate);

// The zero fill matters: Jingle and Bell add notes onto the buffer, and Horn skips the samples
// between its beeps.
std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// Attack and release in seconds, so no clip starts or ends with a click.
void Fade(std::vector<float>& s, float attack, float release) {
    // The bounds on s.size() keep a fade longer than the clip inside the buffer. A zero attack or
    // release gives a count of 0, so its loop never runs and never divides by zero.
    const std::size_t a = static_cast<std::size_t>(attack * kRate), r = static_cast<std::size_t>(release * kRate);
    for (std::size_t i = 0; i < a && i < s.size(); ++i) s[i] *= static_cast<float>(i) / a;
    for (std::size_t i = 0; i < r && i < s.size(); ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / r;
}

// A loop repeats seamlessly when its last part blends into its first.
void MakeLoop(std::vector<float>& s, float overlapSeconds) {
    // The result is shorter than the input by the overlap: 1.1 s with a 0.1 s overlap leaves a
    // loop of about 1 s. A buffer no longer than twice the overlap is left as it was.
    const std::size_t n = static_cast<std::size_t>(overlapSeconds * kRate);
    if (n * 2 >= s.size()) return;
    std::vector<float> out(s.begin(), s.end() - n);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / n;
        // At i = 0 this is purely the first sample of the cut tail, which followed the last sample
        // kept, so the wrap continues the wave. By the end of the overlap the weight has moved to
        // the original head, which joins the untouched samples after it.
        out[i] = s[i] * t + s[s.size() - n + i] * (1 - t);
    }
    s = std::move(out);
}

// Scales the loudest sample, of either sign, to exactly the peak. A silent buffer is left alone,
// as there would be nothing to divide by.
void Normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

// Takes a phase in cycles, not radians, and measures the distance to the nearest whole number:
// phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1. It therefore starts at -1, and a note built on
// it needs an envelope that rises from zero.
float Triangle(float phase) { return 4 * std::abs(phase - std::floor(phase + 0.5f)) - 1; }

// The motor, wobble and whine all make whole numbers of cycles in the 1 s that remains after
// MakeLoop, so the blended tail and head are in phase and do not cancel. Keep that when changing a
// frequency.
std::vector<float> SawLoop() {
    auto s = Buffer(1.1f);
    Random rnd(11);
    float lp = 0, phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // A motor at 110 Hz wobbling slightly, its blade whine, and a bed of cutting noise.
        const float f = 110 * (1 + 0.01f * std::sin(kTau * 3 * t));
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by t would make the wobble grow with time.
        phase += f / kRate;
        const float saw = 2 * (phase - std::floor(phase)) - 1;
        const float whine = std::sin(kTau * 880 * t) * 0.25f + std::sin(kTau * 1320 * t) * 0.1f;
        // A one-pole low-pass: lp moves a quarter of the way to each new noise value. Smaller
        // factors in the other generators give duller noise.
        lp += 0.25f * (rnd.Range(-1.0f, 1.0f) - lp);
        s[i] = 0.45f * saw + whine + 0.35f * lp;
    }
    MakeLoop(s, 0.1f);
    Normalize(s, 0.5f);
    return s;
}

std::vector<float> Pop(float pitch) {
    auto s = Buffer(0.14f);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // The pitch drops from 1020 Hz towards 320 Hz, times the pitch factor; after 0.025 s it is
        // already near 578 Hz. The fast fall is what makes it a pop instead of a beep.
        phase += pitch * (320 + 700 * std::exp(-t * 40)) / kRate;
        s[i] = std::sin(kTau * phase) * std::exp(-t * 28);
    }
    Fade(s, 0.002f, 0.01f);
    Normalize(s, 0.8f);
    return s;
}

std::vector<float> Coin(float pitch) {
    auto s = Buffer(0.45f);
    const float a = 988 * pitch, b = 1319 * pitch;  // a rising fourth, the classic pickup chime
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        float v = 0;
        // The second note takes over at 0.07 s with its own decay clock. Its octave overtone fades
        // faster than the note itself, so the ring starts bright and turns mellow.
        if (t < 0.07f) v += std::sin(kTau * a * t) * std::exp(-t * 20);
        else v += std::sin(kTau * b * t) * std::exp(-(t - 0.07f) * 9) + 0.3f * std::sin(kTau * 2 * b * t) * std::exp(-(t - 0.07f) * 14);
        s[i] = v;
    }
    Fade(s, 0.002f, 0.03f);
    Normalize(s, 0.7f);
    return s;
}

// Grass: a soft swish of low-passed noise. Concrete: a short hard tick over a low thump.
std::vector<float> Step(bool grass, int variant) {
    auto s = Buffer(grass ? 0.16f : 0.1f);
    // Variants 1 to 4 seed with 107 to 128 on grass and 157 to 178 on concrete, so no two of these
    // steps share a seed.
    Random rnd(100 + variant * 7 + (grass ? 0 : 50));
    float lp = 0, hp = 0, prev = 0;
    const float cutoff = grass ? 0.18f + 0.03f * variant : 0.6f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        const float n = rnd.Range(-1.0f, 1.0f);
        lp += cutoff * (n - lp);
        // Passes changes in lp and lets a steady level die away by 5% a sample. It needs the
        // previous lp, so prev is updated only afterwards.
        hp = 0.95f * (hp + lp - prev);  // drop the rumble
        prev = lp;
        if (grass) {
            const float env = std::sin(std::numbers::pi_v<float> * std::min(1.0f, t / 0.16f)) * std::exp(-t * 12);
            s[i] = hp * env;
        } else {
            // On concrete the variant moves the thump's pitch, from 122 Hz for variant 1 to 158 Hz
            // for variant 4; on grass it changes the noise cutoff instead.
            s[i] = hp * std::exp(-t * 70) + 0.6f * std::sin(kTau * (110 + 12 * variant) * t) * std::exp(-t * 45);
        }
    }
    Fade(s, 0.001f, 0.01f);
    Normalize(s, grass ? 0.5f : 0.7f);
    return s;
}

std::vector<float> EngineHum() {
    auto s = Buffer(1.1f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // Swings the level between 0.5 and 1 eight times a second. As in SawLoop, this rate and
        // the tones below fit whole cycles into 1 s, so the loop closes in phase.
        const float throb = 0.75f + 0.25f * std::sin(kTau * 8 * t);
        s[i] = throb * (std::sin(kTau * 55 * t) + 0.5f * std::sin(kTau * 110 * t) + 0.25f * std::sin(kTau * 165 * t) +
                        0.12f * Triangle(330 * t));
    }
    MakeLoop(s, 0.1f);
    Normalize(s, 0.5f);
    return s;
}

// Notes as (start seconds, frequency, length seconds), played on a soft bell-like tone.
std::vector<float> Jingle(std::initializer_list<std::array<float, 3>> notes, float seconds) {
    auto s = Buffer(seconds);
    for (const auto& [start, f, len] : notes) {
        const std::size_t from = static_cast<std::size_t>(start * kRate);
        const std::size_t n = static_cast<std::size_t>(len * kRate);
        // Notes are added, so equal start times make a chord and a long note rings under the next
        // one. Whatever runs past the end of the buffer is dropped.
        for (std::size_t k = 0; k < n && from + k < s.size(); ++k) {
            const float t = k / kRate;
            // The 10 ms rise hides the triangle's start at -1. The decay leaves about 17% of the
            // level after 0.4 s, so a longer length lets a note ring out instead of being cut.
            const float env = std::min(1.0f, t / 0.01f) * std::exp(-t * 4.5f);
            s[from + k] += env * (0.7f * Triangle(f * t) + 0.3f * std::sin(kTau * 2 * f * t));
        }
    }
    Fade(s, 0.002f, 0.08f);
    Normalize(s, 0.6f);
    return s;
}

// A star: a quick rising sparkle of three bell tones with a shimmer on top.
std::vector<float> Star(float pitch) {
    auto s = Buffer(0.5f);
    const float notes[3] = {1568 * pitch, 2093 * pitch, 2637 * pitch};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        float v = 0;
        for (int k = 0; k < 3; ++k) {
            const float start = 0.05f * k;
            // The tones enter at 0, 0.05 and 0.1 s, and each runs on its own clock u, so it starts
            // at phase zero with its full decay ahead.
            if (t < start) continue;
            const float u = t - start;
            v += std::sin(kTau * notes[k] * u) * std::exp(-u * 9) * (1 + 0.3f * std::sin(kTau * 18 * u));
        }
        s[i] = v;
    }
    Fade(s, 0.002f, 0.05f);
    Normalize(s, 0.6f);
    return s;
}

// A short descending then rising whoosh of filtered noise: an ad closes, a window slides away.
std::vector<float> Whoosh() {
    auto s = Buffer(0.45f);
    Random rnd(31);
    float lp = 0, band = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        const float u = t / 0.45f;
        // The cutoff climbs from 0.04 to 0.29 halfway through and returns, which sweeps the noise
        // up and back down.
        const float cutoff = 0.04f + 0.25f * std::sin(std::numbers::pi_v<float> * u);
        lp += cutoff * (rnd.Range(-1.0f, 1.0f) - lp);
        // A second low-pass over the first; their difference below keeps only a band of the noise,
        // and that band moves with the cutoff.
        band += cutoff * (lp - band);
        s[i] = (lp - band) * std::sin(std::numbers::pi_v<float> * u);
    }
    Fade(s, 0.01f, 0.05f);
    Normalize(s, 0.5f);
    return s;
}

// A loot box bursting: a soft thump with a puff of noise falling in pitch.
std::vector<float> Burst() {
    auto s = Buffer(0.4f);
    Random rnd(41);
    float lp = 0, phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // The filter factor itself decays, from 0.5 to about 0.02 at the end, so the puff grows
        // duller as it fades. The thump below falls from 290 Hz towards 90 Hz.
        lp += (0.5f * std::exp(-t * 8)) * (rnd.Range(-1.0f, 1.0f) - lp);
        phase += (90 + 200 * std::exp(-t * 30)) / kRate;
        s[i] = 0.8f * lp * std::exp(-t * 9) + std::sin(kTau * phase) * std::exp(-t * 18);
    }
    Fade(s, 0.002f, 0.05f);
    Normalize(s, 0.7f);
    return s;
}

// A purchase: a click of the drawer and a bright two-bell ring.
std::vector<float> Purchase() {
    auto s = Buffer(0.7f);
    Random rnd(51);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // The click lasts 30 ms and the bells start at 60 ms; the silence between them keeps the
        // two apart.
        float v = t < 0.03f ? rnd.Range(-1.0f, 1.0f) * std::exp(-t * 150) * 0.6f : 0.0f;
        if (t > 0.06f) {
            const float u = t - 0.06f;
            v += (std::sin(kTau * 2349 * u) + 0.6f * std::sin(kTau * 3136 * u) + 0.3f * std::sin(kTau * 4699 * u)) * std::exp(-u * 6);
        }
        s[i] = v;
    }
    Fade(s, 0.001f, 0.06f);
    Normalize(s, 0.6f);
    return s;
}

// A chest lid: a low wooden creak, then a sparkle as it opens.
std::vector<float> ChestOpen() {
    auto s = Buffer(0.9f);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        float v = 0;
        if (t < 0.45f) {
            phase += (140 + 60 * t + 12 * std::sin(kTau * 23 * t)) / kRate;
            // The half-sine envelope is back at zero at 0.45 s, so the creak can stop there
            // without a click. The sparkle starts at 0.4 s, overlapping it by 50 ms.
            v += 0.5f * Triangle(phase) * std::sin(std::numbers::pi_v<float> * t / 0.45f);
        }
        if (t > 0.4f) {
            const float u = t - 0.4f;
            v += (std::sin(kTau * 1760 * u) + 0.5f * std::sin(kTau * 2637 * u)) * std::exp(-u * 7);
        }
        s[i] = v;
    }
    Fade(s, 0.01f, 0.08f);
    Normalize(s, 0.6f);
    return s;
}

// A pet's chirp: a quick upward sweep with a little vibrato.
std::vector<float> Chirp(float pitch) {
    auto s = Buffer(0.22f);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // Sweeps from 900 to 3100 Hz, times the pitch factor, with a vibrato of 4% either way.
        const float f = pitch * (900 + 2200 * t / 0.22f) * (1 + 0.04f * std::sin(kTau * 35 * t));
        phase += f / kRate;
        s[i] = std::sin(kTau * phase) * std::sin(std::numbers::pi_v<float> * t / 0.22f);
    }
    Fade(s, 0.004f, 0.02f);
    Normalize(s, 0.5f);
    return s;
}

// A garage door rolling: a low rumble with the slats' rattle, ending in a soft clank.
std::vector<float> DoorRoll() {
    auto s = Buffer(1.0f);
    Random rnd(61);
    float lp = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        lp += 0.05f * (rnd.Range(-1.0f, 1.0f) - lp);
        const float rattle = 0.5f + 0.5f * std::sin(kTau * 14 * t);
        // The factor 3 makes up for the level lost in the strong low-pass. From 0.85 s the rumble
        // dies quickly, just as the clank below starts from phase zero.
        float v = lp * 3 * rattle * std::min(1.0f, t / 0.1f) * (t < 0.85f ? 1.0f : std::exp(-(t - 0.85f) * 30));
        if (t > 0.85f) v += 0.6f * std::sin(kTau * 220 * (t - 0.85f)) * std::exp(-(t - 0.85f) * 25);
        s[i] = v;
    }
    Fade(s, 0.01f, 0.03f);
    Normalize(s, 0.5f);
    return s;
}

// A button: a short soft tick.
std::vector<float> Click() {
    auto s = Buffer(0.05f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        s[i] = std::sin(kTau * 1800 * t) * std::exp(-t * 120);
    }
    Fade(s, 0.001f, 0.01f);
    Normalize(s, 0.5f);
    return s;
}

// A horn: two friendly beeps of a small vehicle, a major third sounded together, softened by
// keeping only the first few odd harmonics.
std::vector<float> Horn() {
    auto s = Buffer(0.5f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        // Seconds since the current beep began, or -1 when silent: t = 0.3 gives 0.06, while t =
        // 0.2 falls in the gap.
        const float beep = t < 0.16f ? t : (t > 0.24f && t < 0.46f ? t - 0.24f : -1.0f);
        if (beep < 0) continue;
        // Ramps up over 12 ms and down over the last 20 ms of each beep. The tones run on t, not
        // on beep, so they can be at any phase when a beep starts, and the ramp hides that.
        const float env = std::min(1.0f, beep / 0.012f) * std::min(1.0f, (t < 0.16f ? 0.16f - t : 0.46f - t) / 0.02f);
        float v = 0;
        for (float f : {392.0f, 493.9f})
            for (int h = 1; h <= 5; h += 2) v += std::sin(kTau * f * h * t) / static_cast<float>(h * h);
        s[i] = v * env;
    }
    Fade(s, 0.002f, 0.02f);
    Normalize(s, 0.5f);
    return s;
}

// A shop's door bell: two strikes of a small bell (its partials are not harmonic).
std::vector<float> Bell() {
    auto s = Buffer(1.0f);
    // The second, lower strike is added while the first still rings. The higher partials decay
    // faster, leaving mostly the base tone at the end.
    for (float start : {0.0f, 0.22f}) {
        const std::size_t from = static_cast<std::size_t>(start * kRate);
        const float f = start > 0 ? 1568.0f : 1760.0f;
        for (std::size_t k = 0; from + k < s.size(); ++k) {
            const float t = k / kRate;
            const float env = std::min(1.0f, t / 0.003f);
            s[from + k] += env * (std::sin(kTau * f * t) * std::exp(-t * 5) + 0.4f * std::sin(kTau * 2.76f * f * t) * std::exp(-t * 11) +
                                  0.2f * std::sin(kTau * 5.4f * f * t) * std::exp(-t * 20));
        }
    }
    Fade(s, 0.002f, 0.1f);
    Normalize(s, 0.55f);
    return s;
}

// A motor revving up: a buzzing tone that rises and swells, then eases off.
std::vector<float> Boost() {
    auto s = Buffer(0.8f);
    Random rnd(71);
    float phase = 0, lp = 0, tone = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        const float u = t / 0.8f;
        // The pitch climbs from 70 Hz along a smooth step, so here too the phase is summed per
        // sample.
        phase += (70 + 160 * Math::SmoothStep01(u / 0.7f)) / kRate;
        const float saw = 2 * (phase - std::floor(phase)) - 1;
        tone += 0.2f * (saw - tone);  // the buzz rounded off
        lp += 0.1f * (rnd.Range(-1.0f, 1.0f) - lp);
        s[i] = (tone + 0.3f * lp) * std::sin(std::numbers::pi_v<float> * std::min(1.0f, u * 1.6f)) * (u < 0.7f ? 1.0f : 1 - (u - 0.7f) / 0.3f);
    }
    Fade(s, 0.01f, 0.05f);
    Normalize(s, 0.55f);
    return s;
}

}  // namespace

// SynthesizeSounds creates exactly these names. A name added here also needs a branch in
// SynthesizeSound, or its clip is given no samples.
std::vector<std::string> SoundNames() {
    return {"saw_loop",        "pop_1",           "pop_2",           "pop_3",           "coin_1",
            "coin_2",          "coin_3",          "step_grass_1",    "step_grass_2",    "step_grass_3",
            "step_grass_4",    "step_concrete_1", "step_concrete_2", "step_concrete_3", "step_concrete_4",
            "engine_hum",      "jingle_interstitial", "jingle_rewarded", "star_1",          "star_2",
            "fanfare",         "whoosh",          "burst",           "purchase",        "chest_open",
            "chirp_1",         "chirp_2",         "door_roll",       "click",           "unlock",
            "upgrade",         "horn",            "bell",            "boost"};
}

std::vector<float> SynthesizeSound(const std::string& name) {
    // Reads the number after the prefix, so "coin_3" gives 3 and a pitch of 1.12. Variant 1 is the
    // unshifted pitch; text that is not a number reads as 0.
    auto variant = [&](const char* prefix) { return std::atoi(name.c_str() + std::strlen(prefix)); };
    if (name == "saw_loop") return SawLoop();
    // rfind with position 0 tests only the start of the name, so numbers beyond those in
    // SoundNames also give a sound.
    if (name.rfind("pop_", 0) == 0) return Pop(1.0f + 0.15f * (variant("pop_") - 1));
    if (name.rfind("coin_", 0) == 0) return Coin(1.0f + 0.06f * (variant("coin_") - 1));
    if (name.rfind("step_grass_", 0) == 0) return Step(true, variant("step_grass_"));
    if (name.rfind("step_concrete_", 0) == 0) return Step(false, variant("step_concrete_"));
    if (name == "engine_hum") return EngineHum();
    if (name == "jingle_interstitial") return Jingle({{0, 523.3f, 0.4f}, {0.15f, 659.3f, 0.4f}, {0.3f, 784.0f, 0.4f}, {0.45f, 1046.5f, 0.8f}}, 1.3f);
    if (name == "jingle_rewarded")
        return Jingle({{0, 784.0f, 0.35f}, {0.12f, 987.8f, 0.35f}, {0.24f, 1174.7f, 0.35f}, {0.36f, 1568.0f, 0.9f},
                       {0.36f, 1174.7f, 0.9f}, {0.36f, 987.8f, 0.9f}, {0.7f, 2093.0f, 0.6f}},
                      1.6f);
    if (name.rfind("star_", 0) == 0) return Star(1.0f + 0.12f * (variant("star_") - 1));
    if (name == "fanfare")
        return Jingle({{0, 523.3f, 0.3f}, {0.12f, 659.3f, 0.3f}, {0.24f, 784.0f, 0.3f}, {0.4f, 1046.5f, 1.0f}, {0.4f, 784.0f, 1.0f},
                       {0.4f, 659.3f, 1.0f}, {0.4f, 523.3f, 1.0f}},
                      1.6f);
    if (name == "whoosh") return Whoosh();
    if (name == "burst") return Burst();
    if (name == "purchase") return Purchase();
    if (name == "chest_open") return ChestOpen();
    if (name.rfind("chirp_", 0) == 0) return Chirp(1.0f + 0.2f * (variant("chirp_") - 1));
    if (name == "door_roll") return DoorRoll();
    if (name == "click") return Click();
    // An item unlocked: a quick rise to a held, bright chord.
    if (name == "unlock")
        return Jingle({{0, 784.0f, 0.25f}, {0.08f, 987.8f, 0.25f}, {0.16f, 1174.7f, 0.25f}, {0.24f, 1568.0f, 1.0f}, {0.24f, 1174.7f, 1.0f},
                       {0.24f, 987.8f, 1.0f}},
                      1.3f);
    // An upgrade: four quick steps up and a two-note chime.
    if (name == "upgrade")
        return Jingle({{0, 523.3f, 0.12f}, {0.06f, 659.3f, 0.12f}, {0.12f, 784.0f, 0.12f}, {0.18f, 1046.5f, 0.6f}, {0.18f, 1318.5f, 0.6f}}, 0.9f);
    if (name == "horn") return Horn();
    if (name == "bell") return Bell();
    if (name == "boost") return Boost();
    // An unknown name gives an empty buffer, not an error.
    return {};
}

void SynthesizeSounds(World& world) {
    for (const auto& name : SoundNames()) {
        // A clip already stored under the name is kept, so calling this again does not synthesize
        // it twice.
        if (world.Assets().Find<AudioClip>(name)) continue;
        const auto samples = SynthesizeSound(name);
        world.Assets().Create<AudioClip>(name)->SetSamples(samples, kSoundRate);
    }
}

// Never synthesizes. A name with no clip gives null, which the check in SynthesizeSounds relies
// on.
AudioClip* FindSound(World& world, const std::string& name) { return world.Assets().Find<AudioClip>(name); }

}  // namespace gr::content
