#pragma once
// A world with the game's content registered and its assets loaded, starting a new game: the
// ground on which the tests of the real game scene stand. Each test loads the scene it wants.
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace gr::test {

class GameContentFixture : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Application::SetNewGameRequested(true);
        content::RegisterContent();
        world = std::make_unique<World>();
        ASSERT_TRUE(content::LoadAssets(*world));
    }
    void TearDown() override {
        world.reset();
        CoreTest::TearDown();
    }

    std::unique_ptr<World> world;
};

}  // namespace gr::test
