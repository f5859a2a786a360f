#pragma once
// The base fixture of every test folder. Before and after each test it puts the process back as
// a fresh process starts: the engine's process-wide state (application facts, the stored
// settings, the services, the run report, the log's observer and file, the global random
// stream, the scene registry, the render backend, the audio device's test switches) and what the
// layers above the engine add with AddProcessReset (support/game adds the game's singletons and
// class-wide statics to every test program that links the game). A world's own state (time,
// physics, routines and their counters) goes with the world.
//
// Kept across tests, because nothing a test does changes them: parsed shaders and the shaders'
// prelude, fonts, embedded files.
#include <gtest/gtest.h>

namespace gr::test {

// Adds a reset that ResetProcessState runs after the engine's, in the order added.
void AddProcessReset(void (*reset)());
void ResetProcessState();

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};

}  // namespace gr::test
