#pragma once
// The director of a staged scene: a component that plays a scripted moment in the real game scene,
// for screenshots and a look at finished pieces. Every frame it accepts the consent that a new game
// asks for first (as a player would), and once the level manager and the character are up it hands
// the frame to Direct, which counts frames in _frame (1 on the first).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"

namespace gr::content {

class SceneDirector : public Component {
public:
    void Update() override {
        ++_frame;
        if (Node* accept = GetWorld().FindNode("AcceptButton"))
            if (auto* b = accept->GetComponent<Button>(); b && b->IsInteractable()) b->Click();
        LevelManager* m = GetWorld().FindObjectOfType<LevelManager>(true);
        CharacterControll* c = CharacterControll::Player();
        if (m && c) Direct(*m, *c);
    }

protected:
    virtual void Direct(LevelManager& m, CharacterControll& c) = 0;

    static void Place(CharacterControll& c, Vector3 at, float yaw) {
        c.node().SetPosition(at);
        c.node().SetRotation(Math::AngleAxis(yaw, Math::kUp));
    }

    int _frame = 0;
};

}  // namespace gr::content
