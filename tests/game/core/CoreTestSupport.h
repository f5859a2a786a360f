#pragma once
// Shared pieces of the game-core tests: their fixture (the base fixture, which puts every
// process-wide state back before and after each test), level managers, a listener that records
// payloads, and a log recorder.
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/DateTimeText.h"
#include "game/core/GameEvent.h"
#include "game/core/LevelManager.h"
#include "game/core/ObjectPooler.h"
#include "game/core/Singleton.h"
#include "support/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gr::test {

using CoreTest = Fixture;

// A level manager built whole before it wakes; it starts with the world's next frame. Without
// settings it has no fields: enough for the game's flags (a truck owned, busy traffic) and its
// counters.
inline LevelManager* AddLevelManager(World& world, const LevelManager::Settings* settings = nullptr) {
    LevelManager* manager = nullptr;
    world.Construct("LevelManager", [&](Node& n) {
        manager = n.AddComponent<LevelManager>();
        if (settings) manager->Configure(*settings);
    });
    return manager;
}
inline LevelManager* AddLevelManager(World& world, const LevelManager::Settings& settings) { return AddLevelManager(world, &settings); }
// A level manager switched off once awake, so it never starts: it holds the flags, counters and
// links that the parts under test read, with no fields, no loading and no saving.
inline LevelManager* AddDisabledLevelManager(World& world) {
    LevelManager* manager = world.CreateNode("LevelManager")->AddComponent<LevelManager>();
    manager->SetEnabled(false);
    return manager;
}

// Records every payload it hears, optionally into a shared line log ("<name>:<payload>"; the
// name alone for a payload that is not a number).
template <class T>
class Recorder : public IGameEventListener<T> {
public:
    explicit Recorder(std::string name = "", std::vector<std::string>* shared = nullptr) : _name(std::move(name)), _shared(shared) {}
    void OnEventRaised(const T& item) override {
        values.push_back(item);
        if (_shared) {
            if constexpr (std::is_arithmetic_v<T>) _shared->push_back(_name + ":" + std::to_string(item));
            else _shared->push_back(_name);
        }
    }
    std::vector<T> values;

private:
    std::string _name;
    std::vector<std::string>* _shared;
};

// Collects log lines of one level while alive.
class LogRecorder {
public:
    LogRecorder() {
        Log::SetObserver([this](LogLevel level, std::string_view line) { lines.push_back({level, std::string(line)}); });
    }
    ~LogRecorder() { Log::SetObserver({}); }
    std::vector<std::string> Of(LogLevel level) const {
        std::vector<std::string> out;
        for (auto& [l, text] : lines)
            if (l == level) out.push_back(text);
        return out;
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
};

}  // namespace gr::test
