// A flood of touches that begin and never end: only a hand's worth is live, the rest are ignored
// with one warning, and their moves and ends do nothing.
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

TEST(TouchCap, TouchesBeyondTheCapAreIgnoredWithOneWarning) {
    std::vector<std::string> warnings;
    Log::SetObserver([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    InputState in;
    std::vector<int> recorded;
    in.recorder = [&](std::uint64_t, const InputEvent& e) { recorded.push_back(e.id); };
    constexpr int kFlood = 100000;
    SyntheticInput touch(in);
    for (int id = 0; id < kFlood; ++id) touch.TouchBegan(id, Vector2(static_cast<float>(id % 500), 10));
    in.BeginFrame(1);
    ASSERT_EQ(in.TouchCount(), static_cast<int>(InputState::kMaxTouches));
    for (int i = 0; i < in.TouchCount(); ++i) EXPECT_EQ(in.GetTouch(i).fingerId, i);
    EXPECT_EQ(recorded.size(), InputState::kMaxTouches);
    for (int id = 0; id < kFlood; ++id) touch.TouchMoved(id, Vector2(1, 1));
    in.BeginFrame(2);
    EXPECT_EQ(in.TouchCount(), static_cast<int>(InputState::kMaxTouches));
    // A live finger lifts: the next new one is taken again.
    touch.TouchEnded(3, Vector2(1, 1));
    in.BeginFrame(3);
    touch.TouchBegan(kFlood + 1, Vector2(2, 2));
    in.BeginFrame(4);
    EXPECT_EQ(in.TouchCount(), static_cast<int>(InputState::kMaxTouches));
    EXPECT_EQ(in.Touches().back().fingerId, kFlood + 1);
    Log::SetObserver({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("touches"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace gr
