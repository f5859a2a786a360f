/*
 * Makes scratch folders that live as long as their object, steps a world by hand and filters
 * logged calls by prefix.
 */
#include "support/TestWorld.h"

#include <random>

namespace gr::test {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        _path = base / ("grassroad-test-" + std::to_string(rd()));
        // False means the name is taken, so another number is drawn; other failures throw.
        if (std::filesystem::create_directory(_path)) break;
    }
}

TempDir::~TempDir() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

void Step(World& world, int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
}

std::vector<std::string> CallLog::With(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching back from position 0 matches only at the start: "A." finds "A.Awake", not
    // "BA.Awake".
    for (auto& l : _lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace gr::test
