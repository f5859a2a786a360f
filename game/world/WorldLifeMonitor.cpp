/*
 * Takes a snapshot of the world's routines, nodes and memory when a field is completed and reports
 * it. Measure gathers the figures by walking each scene's roots recursively; OnFieldCompleted only
 * formats and logs them.
 */
#include "game/world/WorldLifeMonitor.h"

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace gr {

namespace {
long ResidentKiB() {
#ifdef __linux__
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second number is the resident page count; a failed read reports 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Counts pages as 4 KiB each: 2560 pages give 10240.
    return resident * 4;
#else
    return 0;
#endif
}

void Walk(const Node& n, WorldLifeMonitor::Figures& out) {
    ++out.nodes;
    const Vector3 p = n.Position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        // The old count is tested, so only the first bad node in parent-before-child order leaves
        // its name.
        if (out.badPositions++ == 0) out.firstBad = n.Name();
    }
    for (const auto& child : n.Children()) Walk(*child, out);
}
}  // namespace

WorldLifeMonitor::Figures WorldLifeMonitor::Measure(World& world) {
    Figures f;
    f.sequences = world.Routines().RunningCount();
    for (Scene* s : world.Scenes())
        for (int i = 0; i < s->RootCount(); ++i) Walk(*s->Root(i), f);
    f.rssKiB = ResidentKiB();
    return f;
}

void WorldLifeMonitor::OnFieldCompleted(int level) {
    const Figures f = Measure(GetWorld());
    char line[200];
    // snprintf cuts a line that would outgrow the buffer.
    std::snprintf(line, sizeof line, "world after field %d: sequences %zu, nodes %zu, rss %ld KiB, bad positions %zu", level, f.sequences,
                  f.nodes, f.rssKiB, f.badPositions);
    RunReport::Progress(line);
    if (f.badPositions > 0) Log::Error("world after field {}: {} node(s) at a position that is not a number, the first '{}'", level,
                                       f.badPositions, f.firstBad);
}

}  // namespace gr
