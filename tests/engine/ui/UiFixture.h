#pragma once
// A world with one overlay canvas scaled from the 1080 x 1920 reference, and helpers to add
// rectangles and to click with the mouse or a finger.
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {

struct UiFixture {
    World world;
    SyntheticInput input{world.GetInput()};
    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;

    explicit UiFixture(Vector2Int screen = {540, 960}) {
        world.GetInput().screenSize = screen;
        world.CreateScene("ui");
        canvasNode = world.CreateNode("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
        scaler = canvasNode->AddComponent<CanvasScaler>();
    }

    // A rectangle under `parent` (the canvas when null) anchored at one point.
    RectTransform* Rect(const char* name, Vector2 anchor, Vector2 size, Vector2 pos = Vector2(0), Node* parent = nullptr) {
        Node* n = world.CreateNode(name, parent ? parent : canvasNode);
        auto* rt = n->AddComponent<RectTransform>();
        rt->Anchor(anchor, size, pos);
        return rt;
    }
    Image* ImageAt(const char* name, Vector2 anchor, Vector2 size, Vector2 pos = Vector2(0), Node* parent = nullptr) {
        return Rect(name, anchor, size, pos, parent)->node().AddComponent<Image>();
    }

    void Frame(int n = 1) { Step(world, n); }
    void MouseClick(Vector2 p) {
        input.MouseMove(p);
        input.MouseDown(p);
        Frame();
        input.MouseUp(p);
        Frame();
    }
    void TouchTap(int id, Vector2 p) {
        input.TouchBegan(id, p);
        Frame();
        input.TouchEnded(id, p);
        Frame();
    }
};

inline void ExpectNear(Vector3 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace gr::test
