// Soak: thirty fields of headless autoplay with the world's life on. After every field the
// program reports the timed sequences running, the live scene nodes and its resident memory:
// none of them may grow with the fields, and no node may stand at a position that is not a
// number.
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Figures {
    int field = 0;
    long sequences = 0, nodes = 0, rss = 0, bad = 0;
};

TEST(SoakWorldLife, ThirtyFieldsOfAutoplayStayBounded) {
    if (!std::getenv("GRASSROAD_SOAK")) GTEST_SKIP() << "a soak run: make soak";
    gr::test::TempDir dir;
    const gr::test::ProgramRun run = gr::test::RunProgram("--headless --autoplay --seed 1 --fields 30 --frames 3000000 --data-dir " + dir.Str());
    ASSERT_TRUE(run.started);
    const std::string& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << gr::test::Tail(output);
    EXPECT_THAT(output, ::testing::HasSubstr("fields=30"));

    const std::regex line(R"(world after field (\d+): sequences (\d+), nodes (\d+), rss (\d+) KiB, bad positions (\d+))");
    std::vector<Figures> figures;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line))
            figures.push_back({std::stoi(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5])});
    }
    ASSERT_EQ(figures.size(), 30u);
    long maxSequences = 0, minNodes = figures[0].nodes, maxNodes = 0;
    for (const Figures& f : figures) {
        EXPECT_EQ(f.bad, 0) << "field " << f.field;
        maxSequences = std::max(maxSequences, f.sequences);
        minNodes = std::min(minNodes, f.nodes);
        maxNodes = std::max(maxNodes, f.nodes);
    }
    EXPECT_LE(maxSequences, 60);
    // The count at a field's end swings with the road's content: a booster garage whose crate
    // pile (185 nodes) still stands uncut in one of the fields on screen, the field-end pickups
    // and puzzle pieces still in flight. So a single field's peak says little; nodes that are
    // left behind show as a rise from the first ten fields to the last ten (seed 1's early fields
    // hold some 300 more than its late ones): a leak of about twenty nodes a field fails here.
    long early = 0, late = 0;
    for (int i = 0; i < 10; ++i) early += figures[i].nodes, late += figures[20 + i].nodes;
    early /= 10, late /= 10;
    EXPECT_LE(late, early + minNodes / 100) << "live nodes grew: the first ten fields average " << early << ", the last ten " << late;
    EXPECT_LE(maxNodes - minNodes, minNodes / 5) << "live nodes swung from " << minNodes << " to " << maxNodes;
    // Memory flat: the last field's no more than a tenth above the fifth's (start-up settles first).
    if (figures[4].rss > 0) {
        EXPECT_LE(figures.back().rss, figures[4].rss + figures[4].rss / 10);
    }
    std::printf("world life over 30 fields: sequences at most %ld, nodes %ld..%ld (first ten average %ld, last ten %ld), rss %ld -> %ld KiB\n",
                maxSequences, minNodes, maxNodes, early, late, figures[4].rss, figures.back().rss);
}

}  // namespace
