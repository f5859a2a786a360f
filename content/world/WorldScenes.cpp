// Scenes that stage moments of the road's life in the real game scene, for screenshots and a
// look at the finished pieces: "world-crossroad" (the red car stopping before the player, the
// lady's kiss, then from frame 1100 the hay-truck driver's ride offer), "world-shop" (the shop
// garage's salesman calling, then from frame 120 its trade) and "world-road" (the fan cheering,
// a pedestrian fleeing the saw).
#include "content/game/GameScene.h"
#include "content/game/SceneDirector.h"
#include "content/world/RoadLayout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassGenerator.h"
#include "game/player/CharacterControll.h"
#include "game/world/Passer.h"
#include "game/world/Roadside.h"

#include <string>

namespace gr::content::world {

namespace {

enum class Moment { Crossroad, Shop, Road };

// Stages its moments once the road and the character are up: places the character at frame 5,
// plays the moment at frame 60, and goes on at frames 120 and 1100.
class WorldDirector : public SceneDirector {
public:
    Moment moment = Moment::Crossroad;

protected:
    void Direct(LevelManager& m, CharacterControll& c) override {
        if (_frame == 5) Stage(m, c);
        if (_frame == 60) Act(m, c);
        if (_frame == 120) Follow(c);
        if (_frame == 1100 && moment == Moment::Crossroad) {
            // Over to the hay truck: its driver climbs out and offers a ride.
            m.SetVegetableCount(12);
            if (Node* crossing = Crossing()) Place(c, crossing->Position() + Vector3(5.5f, 0, 2), 30);
        }
    }

private:
    Node* Crossing() { return GetWorld().FindNode("Crossroad", true); }
    void Stage(LevelManager& m, CharacterControll& c) {
        Node* crossing = Crossing();
        const Vector3 x0 = crossing ? crossing->Position() : Vector3(0);
        Node* sector = m.CurrentSector();
        const Vector3 s0 = sector ? sector->Position() : Vector3(0);
        switch (moment) {
            // Between the lady's pavement and the red car's lane, where both come by.
            case Moment::Crossroad: Place(c, x0 + Vector3(1.0f, 0, 6), 20); break;
            case Moment::Shop: Place(c, x0 + Vector3(-3, 0, 2), 60); break;
            // By the fan at the end of the first field.
            case Moment::Road: Place(c, s0 + Vector3(31, 0, 19), 60); break;
        }
    }
    void Act(LevelManager& m, CharacterControll& c) {
        World& w = GetWorld();
        Node* sector = m.CurrentSector();
        auto raise = [&w](const char* channel, const char* at) {
            auto* e = w.Assets().Find<Vector3Event>(channel);
            Node* n = w.FindNode(at, true);
            if (e && n) e->Raise(n->Position());
        };
        switch (moment) {
            case Moment::Crossroad:
                raise("RedCarScene", "RedCarStart");
                raise("LadyScene", "LadyStart");
                break;
            case Moment::Road:
                // The fan cheers; a pedestrian comes along the pavement and stops to look.
                if (Node* fan = sector ? sector->FindChild("Fan") : nullptr)
                    if (auto* praise = fan->GetComponent<PraiseNPC>()) praise->OnLevelCompleted(praise->_level);
                if (Node* unit = w.FindNode("Stroller", true)) {
                    unit->SetActive(false);
                    unit->SetPosition(Vector3(c.node().Position().x + 5.8f, 0, kPavementZ));
                    unit->SetActive(true);
                    _passer = Ref<Node>(unit);
                }
                break;
            default: break;
        }
    }
    void Follow(CharacterControll& c) {
        // The saw comes right up to the pedestrian, who takes fright and runs.
        if (moment == Moment::Road)
            if (Node* unit = _passer.Get()) Place(c, Vector3(unit->Position().x - 0.6f, 0, 20.2f), 20);
        // Called over, the player walks onto the shop's forecourt: the trade opens.
        if (moment == Moment::Shop)
            if (Node* crossing = Crossing()) Place(c, crossing->Position() + Vector3(5, 0, -2), 40);
    }

    Ref<Node> _passer;
};

void Build(Scene& scene, Moment moment) {
    // The crossroad scenes need a crossroad ahead: the hay truck stands at the first one (the
    // game resumed at level 7), the shop at the second (level 14). Run without --new-game.
    if (moment != Moment::Road) {
        StoredSettings::SetInt("Version", LevelManager::kSaveVersion);
        StoredSettings::SetInt("Level", moment == Moment::Shop ? 13 : 6);
    }
    BuildGameScene(scene);
    scene.GetWorld().Construct("WorldDirector", [moment](Node& n) { n.AddComponent<WorldDirector>()->moment = moment; });
}

}  // namespace

void RegisterWorldScenes() {
    Scene::Register("world-crossroad", [](Scene& s) { Build(s, Moment::Crossroad); });
    Scene::Register("world-shop", [](Scene& s) { Build(s, Moment::Shop); });
    Scene::Register("world-road", [](Scene& s) { Build(s, Moment::Road); });
}

}  // namespace gr::content::world
