// Roadside bystanders: beyond the far fence at the end of every field a fan who cheers and
// tosses a star when that field is done (every second level), and at the crossroad a round
// fellow who waves once when the saw comes by.
#include "content/game/GameChannels.h"
#include "content/player/PlayerParts.h"
#include "content/ui_showcase/UISprites.h"
#include "content/world/RoadLayout.h"
#include "content/world/WorldAnimations.h"
#include "content/world/WorldModels.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Primitives.h"
#include "engine/scene/World.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassGenerator.h"
#include "game/world/Roadside.h"
#include "game/world/WorldCommon.h"

namespace gr::content::world {

using player::Visual;

namespace {

// A star thrown up from the fan's hands; it falls out of the world and is gone.
Ref<Template> StarTemplate(World& w) {
    // The template is kept in the assets by name, so a second call gets the first one back and the
    // build function is set only once.
    if (auto* t = w.Assets().Find<Template>("PraiseStar")) return Ref<Template>(t);
    auto* t = w.Assets().Create<Template>("PraiseStar");
    // The lambda captures nothing and takes the world from its root, so it holds no reference to
    // this call's `w` when a star is built later.
    t->build = [](Node& root) {
        World& world = root.GetWorld();
        root.SetLayer(WorldLayers::kProp);
        const Color gold = Colors::FromHex(0xffd23f);
        Node* core = Visual(world, root, "Core", Primitives::Sphere(0.28f, 14, 8), gold);
        // The rays are children of the core, so this flattening along z applies to them too.
        core->SetLocalScale(Vector3(1, 1, 0.45f));
        for (int i = 0; i < 5; ++i) {
            Node* ray = Visual(world, *core, "Ray", Primitives::Cone(0.16f, 0.42f, 8), gold);
            // Five steps of 72 degrees close the circle. Each offset is turned by the ray's own
            // rotation, so the rays point outward: ray 1 sits 0.38 from the centre at 72 degrees.
            ray->SetLocalRotation(Math::AngleAxis(72.0f * i, Math::kForward));
            ray->SetLocalPosition(ray->LocalRotation() * Vector3(0, 0.38f, 0));
        }
        auto* body = root.AddComponent<Rigidbody>();
        body->SetVelocity(Vector3(0, 7, -2.5f));
        body->SetAngularVelocity(Vector3(0, 6, 0));
        root.AddComponent<SphereCollider>()->SetRadius(0.3f);
        root.AddComponent<DestroyFalling>();
    };
    return Ref<Template>(t);
}

// The fan must be a direct child of its sector, because the listener looks for the field among the
// fan's siblings. With a null channel the figure is still built, but nothing here makes it cheer.
void BuildFan(Node& fan, const Ref<Template>& star, IntEvent* fieldCompleted) {
    World& w = fan.GetWorld();
    PersonLook look;
    look.shirt = Colors::FromHex(0x8e5bd8);
    look.pants = Colors::FromHex(0x2f3b52);
    look.cap = true;
    BuildPerson(fan, look, WorldController(w.Assets(), "bystander"));
    auto* praise = fan.AddComponent<PraiseNPC>();
    praise->_level = 2;
    praise->_starPrefab = star;
    if (!fieldCompleted) return;
    const Ref<PraiseNPC> self(praise);
    auto* l = fan.AddComponent<IntListener>();
    l->SetGameEvent(fieldCompleted);
    // Only the fan of the field that was just done cheers.
    l->Response().AddListener([self](const std::int32_t& level) {
        PraiseNPC* p = self.Get();
        Node* sector = p && p->node().Parent() ? p->node().Parent() : nullptr;
        GrassGenerator* g = nullptr;
        // Takes the first direct child that has a GrassGenerator. Without a parent or such a
        // child, `g` stays null and the event is ignored. If level 3 is raised, a fan whose
        // sibling has LevelSector 3 passes it on, while one beside 4 does nothing.
        for (int i = 0; sector && !g && i < sector->ChildCount(); ++i) g = sector->Child(i)->GetComponent<GrassGenerator>();
        if (g && g->LevelSector == level) p->OnLevelCompleted(level);
    });
}

}  // namespace

// Wraps each sector's build function, so it has to run before the sectors are instantiated; those
// already built get no fan. The completed-field channel is looked up once and not created, so it
// must exist by then.
void AddBystanders(World& world, const std::vector<Ref<Template>>& sectors) {
    const Ref<Template> star = StarTemplate(world);
    IntEvent* fieldCompleted = world.Assets().Find<IntEvent>(channels::kFieldCompleted);
    for (const Ref<Template>& t : sectors) {
        Template* tpl = t.Get();
        if (!tpl || !tpl->build) continue;
        // The capture copies the old build function before the assignment replaces it; calling
        // `tpl->build` from inside would recurse without end. The channel is held as a bare
        // pointer and must outlive the template.
        tpl->build = [build = tpl->build, star, fieldCompleted](Node& root) {
            build(root);
            // Keeps a sector to one fan even when its template was wrapped twice, for instance by
            // being listed twice.
            if (root.FindChild("Fan")) return;
            Node* fan = root.GetWorld().CreateNode("Fan", &root);
            fan->SetLocalPosition(Vector3(37.5f, 0, kPavementZ - 0.4f));
            fan->SetLocalRotation(Math::AngleAxis(200, Math::kUp));
            BuildFan(*fan, star, fieldCompleted);
        };
    }
}

// `at` is local to `parent`. The cloud is returned so that the caller can pop it for its own
// reasons too, as the crossroad does for its pressure plates.
CloudPopUp* AddGreeter(World& world, Node* parent, const Vector3& at) {
    auto* greeted = world.Assets().Find<VoidEvent>("FatmanGreetings");
    if (!greeted) greeted = world.Assets().Create<VoidEvent>("FatmanGreetings");
    Node* fatman = world.CreateNode("Fatman", parent);
    fatman->SetLocalPosition(at);
    fatman->SetLocalRotation(Math::AngleAxis(-90, Math::kUp));
    PersonLook look;
    look.girth = 1.5f;
    look.shirt = Colors::FromHex(0xf2f2ea);
    look.pants = Colors::FromHex(0x5a4632);
    look.hair = Colors::FromHex(0x9a9a9a);
    Animator* anim = BuildPerson(*fatman, look, WorldController(world.Assets(), "bystander"));
    auto* greeter = fatman->AddComponent<FatmanGreetingTrigger>();
    greeter->_triggerSize = Vector3(9, 3, 9);
    greeter->OnFatmanGreetings = Ref<VoidEvent>(greeted);
    // He waves with the cheer of the bystanders, and a star pops up over his head.
    CloudPopUp* cloud = AddThoughtCloud(world, *fatman, Vector3(0.5f, 2.9f, 0), GetUISprites(world).star);
    const Ref<Animator> a(anim);
    const Ref<CloudPopUp> c(cloud);
    auto* l = fatman->AddComponent<VoidListener>();
    l->SetGameEvent(greeted);
    // Each reference is checked separately, so losing one does not stop the other. The channel is
    // shared by name: with two greeters, both would respond to either one's greeting.
    l->Response().AddListener([a, c]() {
        if (Animator* an = a.Get()) an->SetTrigger("Praise");
        if (CloudPopUp* p = c.Get()) p->PopUp();
    });
    return cloud;
}

}  // namespace gr::content::world
