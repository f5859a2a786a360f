#pragma once
// A world with the game's content registered and its assets loaded, starting a new game: the
// ground on which the tests of the real game scene stand. Each test loads the scene it wants.
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// What an element covers on the screen: its rectangle and those of its drawn parts (an icon
// reaches out of its pill), leaving out parts that are switched off.
inline Rect Covered(Node& element) {
    Rect r = element.GetComponent<RectTransform>()->WorldRect();
    std::vector<Node*> open{&element};
    while (!open.empty()) {
        Node* n = open.back();
        open.pop_back();
        if (n != &element && !n->ActiveSelf()) continue;
        auto* rt = n->GetComponent<RectTransform>();
        if (rt && n->GetComponent<Graphic>()) {
            const Rect c = rt->WorldRect();
            r = Rect::MinMax(glm::min(r.Min(), c.Min()), glm::max(r.Max(), c.Max()));
        }
        for (auto& child : n->Children()) open.push_back(child.get());
    }
    return r;
}

}  // namespace gr::test
