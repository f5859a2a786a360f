/*
 * Builds the pet feature from primitives and the embedded designer data. LoadPetAssets creates the
 * event channels, parses the data into designs, items and templates in the world's asset registry,
 * then hooks the shared pet animator controller to the pets. The templates hold build functions
 * that look up those channels by name when they run, so loading must come first. AddPets then
 * places the handler, the analytics listeners, the truck seat listener and a food cloud over the
 * trucks already present. After that, control flows through events: a raised channel reaches a
 * listener, which calls the pet, handler, spawner or cloud through a checked reference.
 */
#include "content/pets/PetContent.h"

#include "content/anim/AnimationLibrary.h"
#include "content/collectables/CollectablesContent.h"
#include "content/game/GameChannels.h"
#include "content/player/PlayerParts.h"
#include "content/ui_showcase/UISprites.h"
#include "content/vehicles/TruckContent.h"
#include "engine/anim/Animator.h"
#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/collectables/StarSpawner.h"
#include "game/core/GameEventListener.h"
#include "game/core/Layers.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"
#include "game/pets/EggCutter.h"
#include "game/pets/Pet.h"
#include "game/pets/PetHandler.h"
#include "game/pets/PetInventory.h"
#include "game/pets/PetMowingParticles.h"
#include "game/vehicles/TruckFollowCharacter.h"
#include "game/vehicles/TruckHandler.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>

namespace gr::content::pets {
namespace {
using nlohmann::json;
using player::Shade;
using player::Visual;

// Picks the body plan in BuildAnimal. A new kind needs an entry in kSpecies to be readable from
// the data and a case in the switch to get its own features; without the case it still gets a
// torso, head, eyes and feet.
enum class Species { Bunny, Chick, Piglet, Fox, Frog, Kitten, Panda, Penguin, Hedgehog, Dragon, Unicorn, Tortoise };
// Keys are the words accepted in a pet's species field. ParsePets tests them with count before
// calling at, so an unknown word becomes a readable error instead of an exception.
const std::map<std::string, Species> kSpecies{{"bunny", Species::Bunny},       {"chick", Species::Chick},     {"piglet", Species::Piglet},
                                              {"fox", Species::Fox},           {"frog", Species::Frog},       {"kitten", Species::Kitten},
                                              {"panda", Species::Panda},       {"penguin", Species::Penguin}, {"hedgehog", Species::Hedgehog},
                                              {"dragon", Species::Dragon},     {"unicorn", Species::Unicorn}, {"tortoise", Species::Tortoise}};
// Used in two ways: it checks a pet's rarity, and it lists the blocks that the progression section
// must hold. A rarity added here therefore makes a progression block of the same name mandatory,
// and the wording of the rarity error in ParsePets has to follow.
const std::map<std::string, ItemRarity> kRarities{
    {"common", ItemRarity::Common}, {"rare", ItemRarity::Rare}, {"epic", ItemRarity::Epic}, {"legendary", ItemRarity::Legendary}};
const std::map<std::string, CollectableType> kCurrencies{
    {"none", CollectableType::None}, {"stars", CollectableType::Star}, {"money", CollectableType::Money}, {"vegetables", CollectableType::Vegetable}};

// The template build functions capture this by value, so a pet built later does not depend on the
// parser's local copy.
struct Look {
    Species species = Species::Bunny;
    Color color, accent;
};

// The defaults matter when AddPets runs without a PetDesign in the registry. During a successful
// parse the four values are all replaced, because their keys are mandatory.
struct HandlerDesign {
    float energyConsumptionRate = 1, energyPerVegetable = 25, feedDelay = 1;
    int firstSpawn = 2;
};

// Registry asset that carries the parsed values from ParsePets to AddPets, which reads the handler
// numbers, and to PetTemplate, which looks up a pet by item id.
class PetDesign : public DataAsset {
public:
    HandlerDesign handler;
    std::map<std::string, Look> looks;  // by item id
    std::map<std::string, Ref<Template>> templates;
};

const Color kDark = Colors::FromHex(0x26262b);
const Color kWhite = Colors::FromHex(0xfafafa);

// Position, scale and rotation are local to the parent, so a whole animal can be moved or scaled
// through its body node. The node is returned for callers that adjust it further, as the
// hedgehog's spikes do.
Node* Part(World& w, Node& parent, const char* name, MeshPtr mesh, const Color& c, Vector3 at, Vector3 scale = Vector3(1), Vector3 euler = Vector3(0)) {
    Node* n = Visual(w, parent, name, std::move(mesh), c);
    n->SetLocalPosition(at);
    n->SetLocalScale(scale);
    n->SetLocalEulerAngles(euler);
    return n;
}

Node* Ball(World& w, Node& p, const char* name, float r, const Color& c, Vector3 at, Vector3 scale = Vector3(1)) {
    return Part(w, p, name, Primitives::Sphere(r, 16, 12), c, at, scale);
}

// A small animal facing +z with its feet at the body node's origin, about 0.8 tall.
void BuildAnimal(World& w, Node& body, const Look& look) {
    // The fixed offsets below are in body units before the scale that BuildPet applies. For a
    // bunny, bodyR is 0.28, so the head centre sits at 0.28 * 1.7 + 0.1 = 0.576, and with a head
    // radius of 0.21 the skull tops out near 0.79, ears excluded.
    const Color c = look.color, a = look.accent;
    const Species s = look.species;
    const bool bird = s == Species::Chick || s == Species::Penguin;
    // Body and head.
    const float bodyR = s == Species::Tortoise ? 0.34f : (s == Species::Piglet || s == Species::Panda ? 0.32f : 0.28f);
    // The torso is squashed or stretched by its scale while its centre stays at bodyR + 0.06,
    // leaving a small gap under the belly that the feet fill.
    Ball(w, body, "Torso", bodyR, c, {0, bodyR + 0.06f, 0}, s == Species::Penguin ? Vector3(0.95f, 1.25f, 0.9f) : Vector3(1, 0.9f, 1.15f));
    // Birds have no separate head: the radius is zero, no Head ball is made, and the face point
    // below is taken from the torso instead. Eyes and beaks hang on that face point, so they need
    // no other bird case.
    const float headR = bird ? 0.0f : 0.21f;
    Vector3 head(0, bodyR * 1.7f + 0.1f, bodyR * 0.8f);
    if (s == Species::Frog) head = Vector3(0, bodyR * 1.2f + 0.1f, bodyR * 0.5f);
    if (s == Species::Tortoise) head = Vector3(0, 0.22f, bodyR + 0.12f);
    if (!bird) Ball(w, body, "Head", headR, s == Species::Panda ? kWhite : c, head, s == Species::Frog ? Vector3(1.3f, 0.8f, 1.0f) : Vector3(1));
    // Anchor for the eyes, noses, beaks and muzzles. With a 0.28 body a headed animal gets (0,
    // 0.606, 0.413), just inside the front of its head, while a bird gets (0, 0.42, 0.238) on its
    // torso.
    const Vector3 face = bird ? Vector3(0, bodyR * 1.5f, bodyR * 0.85f) : head + Vector3(0, 0.03f, headR * 0.9f);
    // Eyes: frogs wear them on top.
    for (int side : {-1, 1}) {
        if (s == Species::Frog) {
            Ball(w, body, "EyeBall", 0.08f, c, head + Vector3(0.12f * side, 0.13f, 0.02f));
            Ball(w, body, "Eye", 0.045f, kDark, head + Vector3(0.12f * side, 0.16f, 0.08f));
        } else {
            Ball(w, body, "Eye", 0.035f, kDark, face + Vector3(0.08f * side, 0.05f, 0.0f));
        }
    }
    // Ears, beaks, snouts, horns.
    switch (s) {
        // In the paired parts of this switch, side is -1 or 1 and multiplies both the x offset and
        // the sideways tilt, so the left and right parts mirror each other.
        case Species::Bunny:
            for (int side : {-1, 1})
                Part(w, body, "Ear", Primitives::Capsule(0.05f, 0.34f, 10, 3), c, head + Vector3(0.08f * side, 0.27f, -0.03f), Vector3(1, 1, 0.6f),
                     Vector3(-10, 0, 10.0f * side));
            Ball(w, body, "Nose", 0.03f, a, face + Vector3(0, -0.02f, 0.02f));
            Ball(w, body, "Tail", 0.08f, kWhite, {0, bodyR + 0.05f, -bodyR * 1.1f});
            break;
        case Species::Chick:
        case Species::Penguin:
            // The quarter turn about x lays the upright cone along +z, the way the animal faces.
            // The piglet's snout cylinder is turned in the same way.
            Part(w, body, "Beak", Primitives::Cone(0.05f, 0.12f, 8), a, face + Vector3(0, -0.02f, 0.05f), Vector3(1), Vector3(90, 0, 0));
            for (int side : {-1, 1})
                Ball(w, body, "Wing", 0.1f, s == Species::Penguin ? c : a, {0.27f * side, bodyR + 0.08f, 0}, Vector3(0.35f, 1.0f, 0.7f));
            if (s == Species::Penguin) Ball(w, body, "Belly", bodyR * 0.8f, a, {0, bodyR + 0.02f, 0.09f}, Vector3(0.85f, 1.15f, 0.7f));
            if (s == Species::Chick) Ball(w, body, "Tuft", 0.05f, c, {0, bodyR * 2.0f + 0.03f, 0.05f});
            break;
        case Species::Piglet:
            Part(w, body, "Snout", Primitives::Cylinder(0.07f, 0.06f, 14), a, face + Vector3(0, -0.03f, 0.03f), Vector3(1), Vector3(90, 0, 0));
            for (int side : {-1, 1})
                Part(w, body, "Ear", Primitives::Cone(0.06f, 0.12f, 8), a, head + Vector3(0.13f * side, 0.16f, 0), Vector3(1), Vector3(0, 0, -25.0f * side));
            break;
        case Species::Fox:
        case Species::Kitten:
            for (int side : {-1, 1})
                Part(w, body, "Ear", Primitives::Cone(0.07f, 0.16f, 8), c, head + Vector3(0.12f * side, 0.17f, 0), Vector3(1), Vector3(0, 0, -15.0f * side));
            Ball(w, body, "Muzzle", 0.09f, a, face + Vector3(0, -0.05f, 0), Vector3(1, 0.7f, s == Species::Fox ? 1.4f : 1.0f));
            // The fox's muzzle is stretched to 1.4 along z, so its nose moves out to 0.12; the
            // kitten's rounder muzzle needs just 0.08. Change the two together or the nose sinks
            // into the muzzle.
            Ball(w, body, "Nose", 0.025f, kDark, face + Vector3(0, -0.02f, s == Species::Fox ? 0.12f : 0.08f));
            Part(w, body, "Tail", Primitives::Capsule(0.07f, 0.45f, 10, 3), c, {0, bodyR + 0.12f, -bodyR * 1.2f}, Vector3(1), Vector3(-50, 0, 0));
            if (s == Species::Fox) Ball(w, body, "TailTip", 0.075f, a, {0, bodyR + 0.3f, -bodyR * 1.2f - 0.17f});
            break;
        case Species::Frog:
            Part(w, body, "Mouth", Primitives::Box({0.18f, 0.015f, 0.02f}), kDark, head + Vector3(0, -0.04f, 0.2f));
            Ball(w, body, "Belly", bodyR * 0.8f, a, {0, bodyR, 0.12f}, Vector3(0.9f, 0.8f, 0.6f));
            break;
        case Species::Panda:
            for (int side : {-1, 1}) {
                Ball(w, body, "Ear", 0.07f, a, head + Vector3(0.15f * side, 0.16f, 0));
                Ball(w, body, "EyePatch", 0.06f, a, face + Vector3(0.08f * side, 0.05f, -0.02f), Vector3(1, 1.2f, 0.6f));
                Ball(w, body, "Arm", 0.09f, a, {0.26f * side, bodyR + 0.02f, 0.08f});
            }
            Ball(w, body, "Nose", 0.03f, a, face + Vector3(0, -0.03f, 0.02f));
            break;
        case Species::Hedgehog:
            // Two rows of seven spikes. The remainder i % 7 spreads the yaw from -110 to 110
            // degrees, so i = 3 gives 0 and i = 6 gives 110. The first row has pitch 30, which
            // becomes a tilt of -60, and the second has pitch 70, which becomes -20 and stands
            // more upright.
            for (int i = 0; i < 14; ++i) {
                const float yaw = -110.0f + 220.0f * static_cast<float>(i % 7) / 6.0f;
                const float pitch = i < 7 ? 30.0f : 70.0f;
                Node* spike = Part(w, body, "Spike", Primitives::Cone(0.05f, 0.2f, 6), a, {0, bodyR + 0.06f, 0});
                // The rotation has to be set before the position, because the next line reads it
                // back to push the spike out along its own up axis. The distance of 0.95 * bodyR
                // roots the cone just under the torso's surface; the position passed to Part is
                // replaced.
                spike->SetLocalRotation(Math::AngleAxis(yaw + 180.0f, Math::kUp) * Math::AngleAxis(pitch - 90.0f, Math::kRight));
                spike->SetLocalPosition(Vector3(0, bodyR + 0.06f, 0) + spike->LocalRotation() * Vector3(0, bodyR * 0.95f, 0));
            }
            Ball(w, body, "Nose", 0.03f, kDark, face + Vector3(0, -0.03f, 0.05f));
            break;
        case Species::Dragon:
            for (int side : {-1, 1}) {
                Part(w, body, "Horn", Primitives::Cone(0.04f, 0.14f, 8), a, head + Vector3(0.09f * side, 0.19f, -0.04f), Vector3(1), Vector3(-20, 0, 0));
                Part(w, body, "Wing", Primitives::Box({0.34f, 0.02f, 0.22f}), a, {0.3f * side, bodyR * 1.5f, -0.05f}, Vector3(1), Vector3(0, 0, 25.0f * side));
            }
            Part(w, body, "Tail", Primitives::Cone(0.09f, 0.4f, 10), c, {0, bodyR * 0.6f, -bodyR * 1.4f}, Vector3(1), Vector3(-100, 0, 0));
            Ball(w, body, "Belly", bodyR * 0.75f, a, {0, bodyR + 0.02f, 0.1f}, Vector3(0.85f, 0.9f, 0.6f));
            break;
        case Species::Unicorn:
            Part(w, body, "Horn", Primitives::Cone(0.04f, 0.22f, 10), Colors::FromHex(0xffd95a), head + Vector3(0, 0.23f, 0.08f), Vector3(1), Vector3(20, 0, 0));
            // Four balls step down the back of the neck, 0.08 lower and 0.05 further back each
            // time: the first is at (0.15, -0.15) in y and z from the head centre, the last at
            // (-0.09, -0.30).
            for (int i = 0; i < 4; ++i)
                Ball(w, body, "Mane", 0.06f, a, head + Vector3(0, 0.15f - i * 0.08f, -0.15f - i * 0.05f));
            for (int side : {-1, 1})
                Part(w, body, "Ear", Primitives::Cone(0.04f, 0.1f, 8), c, head + Vector3(0.1f * side, 0.18f, -0.04f));
            Part(w, body, "Tail", Primitives::Capsule(0.06f, 0.34f, 10, 3), a, {0, bodyR + 0.08f, -bodyR * 1.2f}, Vector3(1), Vector3(-40, 0, 0));
            break;
        case Species::Tortoise:
            Ball(w, body, "Shell", bodyR * 1.05f, a, {0, bodyR + 0.1f, -0.02f}, Vector3(1.05f, 0.7f, 1.15f));
            // Five plates at 72 degree steps form a ring of radius 0.14 near the top of the shell,
            // at a height of 0.34 * 1.6 + 0.08 - 0.04 = 0.584.
            for (int i = 0; i < 5; ++i)
                Ball(w, body, "Scute", 0.07f, c, Vector3(0, bodyR * 1.6f + 0.08f, 0) + Math::AngleAxis(72.0f * i, Math::kUp) * Vector3(0, -0.04f, 0.14f));
            break;
    }
    // Four little feet (two for the birds).
    const int feet = bird ? 2 : 4;
    // The parity of i picks the side and i < 2 picks the front pair, so i = 2 is the rear foot at
    // x = -0.15, z = -0.14. A foot is 0.07 * 0.6 = 0.042 high from its centre at 0.05, which puts
    // the sole 0.008 above the body's origin.
    for (int i = 0; i < feet; ++i) {
        const float x = (i % 2 ? 1.0f : -1.0f) * (bird ? 0.1f : 0.15f);
        const float z = bird ? 0.05f : (i < 2 ? 0.14f : -0.14f);
        Ball(w, body, "Foot", 0.07f, bird ? look.accent : Shade(c, 0.85f), {x, 0.05f, z}, Vector3(1, 0.6f, 1.2f));
    }
}

// The pet template: the Pet on the root (held at 0.5 above the ground), the animated body below,
// a cutting volume in front and the markers of its clippings.
void BuildPet(Node& root, const Look& look, InventoryUpgradedItem* item, PetSettings* settings, PetProgression* progression, AttackType attack) {
    World& w = root.GetWorld();
    // Lowering the body by the height at which the root is held puts the animal's feet back on the
    // ground. The scale below then grows the animal upwards from its feet, without sinking it.
    Node* body = w.CreateNode("Body", &root);
    body->SetLocalPosition({0, -Pet::kHeight, 0});
    // Large enough to show over the uncut grass from the game camera.
    body->SetLocalScale(Vector3(1.4f));
    BuildAnimal(w, *body, look);
    auto* shadow = body->AddComponent<BlobShadow>();
    shadow->radius = 0.6f;

    auto* mover = root.AddComponent<CharacterController>();
    mover->SetRadius(0.3f);
    mover->SetHeight(0.9f);
    mover->SetCenter({0, -0.02f, 0});
    mover->SetStepOffset(0.2f);

    // The attack type changes four things together: whether the cutter's scale modifier is
    // disabled after its start, whether a sweep component exists, how strongly clippings are
    // emitted, and whether the pet updates its mowing flag.
    const bool single = attack == AttackType::Single;
    Node* cutter = w.CreateNode("Cutter", &root);
    cutter->SetLayer(Layers::kCutting);
    auto* sphere = cutter->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(0.5f);
    sphere->SetCenter({0, -0.25f, 0.75f});
    cutter->AddComponent<PetMower>();
    auto* scale = cutter->AddComponent<ScaleModifier>();
    // A Single pet cuts only while its attack sweeps; a Droideka pet cuts as it runs.
    scale->_disableAfterInit = single;
    // Null for a Droideka pet, so _mowingCollider below is then an empty reference, and whoever
    // uses it must allow for that.
    PetCutSweep* sweep = single ? cutter->AddComponent<PetCutSweep>() : nullptr;

    Node* edge = w.CreateNode("GrassParticles", &root);
    edge->SetLocalPosition({0, -0.45f, 0});
    // Seven markers run across the front of the cutter at x from -0.6 to 0.6 in steps of 0.2. Odd
    // ones stand 0.12 further out, and the -0.25 * x * x term bends the row back at its ends:
    // marker 0 is at z = 0.86, marker 1 at 1.03 and marker 3, in the middle, at 1.07.
    for (int i = 0; i < 7; ++i) {
        Node* m = w.CreateNode("Edge" + std::to_string(i), edge);
        const float x = -0.6f + 1.2f * static_cast<float>(i) / 6.0f;
        m->SetLocalPosition({x, 0, 0.95f + (i % 2 ? 0.12f : 0.0f) - 0.25f * x * x});
    }
    auto* particles = edge->AddComponent<PetMowingParticles>();
    particles->_normalOffset = 0.05f;
    particles->_particlesPerTriangle = 25;
    particles->_emissionOnUpdate = false;
    particles->_duration = 0.6f;
    particles->_emissionMultiplier = single ? 0.02f : 1.0f;

    root.AddComponent<SpeedModifier>();
    auto* anim = root.AddComponent<Animator>();
    // This is the same controller asset that WirePetController extends, so the state behaviours
    // added there serve the pets that use it.
    anim->controller = Ref<AnimatorController>(AnimationLibrary::Controller(w.Assets(), "pet"));

    auto* pet = root.AddComponent<Pet>();
    pet->_settings = Ref<PetSettings>(settings);
    pet->_attackType = attack;
    pet->_mowingCollider = Ref<PetCutSweep>(sweep);
    pet->_updateMowingFlag = !single;
    pet->_multipleAttackAnims = true;
    pet->_multipleAttackCount = 3;
    pet->_obstacleMask = Layers::Mask(Layers::kDefault);
    pet->_petProgression = Ref<PetProgression>(progression);
    pet->_petOnTruck = Ref<BoolEvent>(w.Assets().Find<BoolEvent>(kPetOnTruck));
    // The callbacks below keep this reference and resolve it on each call, so an event that
    // arrives when the pet can no longer be found is skipped.
    const Ref<Pet> self(pet);
    // Clippings fly at the height of each attack.
    anim->AddEventListener("EnableMowingParticle", [self](const AnimationEvent&) {
        if (Pet* p = self.Get()) p->EnableMowingParticle(0);
    });
    // The helper itself captures by reference because it runs only inside BuildPet. The response
    // it registers outlives this function, so it copies self and f; capturing those by reference
    // would leave it pointing at dead locals.
    auto listen = [&](const char* channel, std::function<void(Pet&)> f) {
        auto* l = root.AddComponent<VoidListener>();
        l->SetGameEvent(w.Assets().Find<VoidEvent>(channel));
        l->Response().AddListener([self, f]() {
            if (Pet* p = self.Get()) f(*p);
        });
    };
    listen(channels::kEnergyFull, [](Pet& p) { p.OnEnergyFull(); });
    listen(channels::kMovingToNextLevel, [](Pet& p) { p.OnTruckMoved(); });
    (void)item;
}

// The pet controller's states report back to the pet on the animator's node.
void WirePetController(World& w) {
    // The controller and its clips are shared assets. The marker asset makes a later call return
    // here, since a second pass would add the clip events and state behaviours again and fire them
    // twice.
    if (w.Assets().Find<DataAsset>("PetControllerWired")) return;
    w.Assets().Create<DataAsset>("PetControllerWired");
    AnimationLibrary::Load(w.Assets());
    AnimatorController* c = AnimationLibrary::Controller(w.Assets(), "pet");
    if (!c) return;
    // Places the named event at 0.2 in the attack clips. The listener that BuildPet registers
    // under the same name answers it by turning on the clippings, so the two strings must stay
    // identical. A clip that is not found is passed over.
    for (const char* clip : {"pet_attack0", "pet_attack1", "pet_attack2"})
        if (AnimationClip* a = AnimationLibrary::Clip(w.Assets(), clip)) a->AddEvent(0.2f, "EnableMowingParticle");
    BoolEvent* onTruck = w.Assets().Find<BoolEvent>(kPetOnTruck);
    const Ref<BoolEvent> onTruckRef(onTruck);
    // The behaviours belong to the shared controller rather than to one pet, so the attack and
    // dismount callbacks find their pet through the Animator they are handed. That works because
    // BuildPet puts the Animator and the Pet on the same node.
    for (AnimatorState& s : c->states) {
        // Matches names that start with Attack, because rfind with position 0 can match only at
        // the beginning. Numbered attack states are thus covered without listing them. The
        // callback clears the pet's attacking flag.
        if (s.name.rfind("Attack", 0) == 0)
            s.AddBehaviour<SMPetAttack>([](SMPetAttack& b) {
                b.onEvent = [](Animator& a) {
                    if (Pet* p = a.GetComponent<Pet>()) p->SetIsAttacking(false);
                };
            });
        else if (s.name == "Climb")
            s.AddBehaviour<SMPetClimb>([onTruckRef](SMPetClimb& b) {
                // Climbing does not call the pet but raises kPetOnTruck with true. That one event
                // shows the food cloud and, through PetTruckSeat, the parked truck's pet trigger.
                b.onEvent = [onTruckRef](Animator&) {
                    if (BoolEvent* e = onTruckRef.Get()) e->Raise(true);
                };
            });
        else if (s.name == "Dismount")
            s.AddBehaviour<SMPetDismount>([](SMPetDismount& b) {
                b.onEvent = [](Animator& a) {
                    if (Pet* p = a.GetComponent<Pet>()) p->OnDismounted();
                };
            });
    }
}

Result<Curve> ReadCurve(const json& j, const std::string& where) { return Curve::FromJson(j, where); }

// Returns false with error filled in, and leaves out untouched, when the key is absent or its
// value is not a finite number. A section that is not an object also ends as missing, since find
// on such a value returns end.
bool ReadFloat(const json& obj, const std::string& f, const std::string& where, const char* key, float& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        error = f + ": '" + where + "." + key + "': missing";
        return false;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = f + ": '" + where + "." + key + "': expected a number, got " + it->dump();
        return false;
    }
    out = it->get<float>();
    return true;
}

// Reads the designer values into the registry; the error names the file and the field.
Result<void> ParsePets(std::string_view text, World& w) {
    const std::string f = kPetsFile;
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line turns into an ordinary error.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Fail(f + ": expected an object with the pets");
    // Unknown top-level keys are refused, so a misspelt section is reported by name instead of
    // being silently ignored. The loop after it covers the opposite case, a section that is
    // absent.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!std::set<std::string>{"handler", "settings", "progression", "pets"}.count(it.key())) return Fail(f + ": '" + it.key() + "': not a designer value of the pets");
    for (const char* key : {"handler", "settings", "progression", "pets"})
        if (!root.contains(key)) return Fail(f + ": '" + std::string(key) + "': missing");
    std::string error;
    auto* design = w.Assets().Create<PetDesign>("PetDesign");
    const json& h = root["handler"];
    float firstSpawn = 2;
    if (!ReadFloat(h, f, "handler", "energyConsumptionRate", design->handler.energyConsumptionRate, error) ||
        !ReadFloat(h, f, "handler", "energyPerVegetable", design->handler.energyPerVegetable, error) ||
        !ReadFloat(h, f, "handler", "feedDelay", design->handler.feedDelay, error) || !ReadFloat(h, f, "handler", "firstSpawn", firstSpawn, error))
        return Fail(error);
    // Written as a negated comparison, it refuses zero as well as negative energy.
    if (!(design->handler.energyPerVegetable > 0)) return Fail(f + ": 'handler.energyPerVegetable': expected a positive energy");
    // The number is read as a float like its neighbours and loses its fraction here: 2.7 becomes
    // 2.
    design->handler.firstSpawn = static_cast<int>(firstSpawn);

    auto* settings = w.Assets().Create<PetSettings>("PetSettings");
    const json& s = root["settings"];
    // Pairs each key with the address of the field it fills, so reading and error reporting share
    // one loop. The keys are all mandatory, and the first bad one stops the parse.
    for (auto [key, target] : {std::pair{"moveSpeed", &settings->_moveSpeed}, std::pair{"accelerationSpeed", &settings->_accelerationSpeed},
                               std::pair{"rotationSpeed", &settings->_rotationSpeed}, std::pair{"lookThreshold", &settings->_lookThreshold},
                               std::pair{"stoppingDistance", &settings->_stoppingDistance},
                               std::pair{"obstacleDetectDistance", &settings->_obstacleDetectDistance},
                               std::pair{"obstacleOffsetDistance", &settings->_obstacleOffsetDistance}, std::pair{"followRadius", &settings->_followRadius},
                               std::pair{"stoppingRadius", &settings->_stoppingRadius},
                               std::pair{"clearModePercentage", &settings->_clearModePercentage}, std::pair{"teleportTimer", &settings->_teleportTimer}})
        if (!ReadFloat(s, f, "settings", key, *target, error)) return Fail(error);

    // One progression is made per rarity and shared by the pets of that rarity. Because the loop
    // insists on a block for each entry of kRarities, the lookup further down finds a filled entry
    // for any rarity that passed its check.
    std::map<ItemRarity, PetProgression*> progressions;
    const json& p = root["progression"];
    for (auto& [name, rarity] : kRarities) {
        if (!p.contains(name)) return Fail(f + ": 'progression." + name + "': missing");
        auto* prog = w.Assets().Create<PetProgression>("PetProgression:" + name);
        for (auto [key, target] : {std::pair{"radius", &prog->_radiusProgression}, std::pair{"attackSpeed", &prog->_attackSpeedProgression},
                                   std::pair{"energy", &prog->_energyProgression}}) {
            const std::string where = "progression." + name + "." + key;
            if (!p[name].contains(key)) return Fail(f + ": '" + where + "': missing");
            auto curve = ReadCurve(p[name][key], f + ": '" + where + "'");
            if (!curve) return Fail(curve.Message());
            auto* data = w.Assets().Create<CurveData>(std::string("PetProgression:") + name + ":" + key);
            data->Curve = std::move(curve.Value());
            *target = Ref<CurveData>(data);
        }
        progressions[rarity] = prog;
    }

    // The pets are appended to an existing collection, so the catalogue has to be in the registry
    // before this parser runs.
    InventoryCollection* collection = w.Assets().Find<InventoryCollection>("InventoryCollection");
    if (!collection) return Fail(f + ": the item catalogue must be loaded first");
    const json& pets = root["pets"];
    if (!pets.is_array()) return Fail(f + ": 'pets': expected a list, got " + pets.dump());
    for (std::size_t i = 0; i < pets.size(); ++i) {
        const json& j = pets[i];
        const std::string where = "pets[" + std::to_string(i) + "]";
        // Both field readers put the list index into their message, so a bad third pet is reported
        // as pets[2]. They also return false on failure, which lets the long condition below stop
        // at the first bad field.
        auto text = [&](const char* key, std::string& out) {
            if (!j.contains(key) || !j[key].is_string()) {
                error = f + ": '" + where + "." + key + "': expected a text";
                return false;
            }
            out = j[key].get<std::string>();
            return true;
        };
        // A number written with a fraction part is refused even when it is whole, such as 3.0,
        // because the JSON library stores it as floating point. The minimum is inclusive: a cost
        // of 0 passes, a required level of 0 does not.
        auto integer = [&](const char* key, int& out, int min) {
            if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<long long>() < min) {
                error = f + ": '" + where + "." + key + "': expected a whole number from " + std::to_string(min);
                return false;
            }
            out = j[key].get<int>();
            return true;
        };
        auto* item = w.Assets().Create<InventoryUpgradedItem>("");
        std::string rarity, currency, species, color, accent, attack;
        // The object test comes first, so the readers are not run on something else. It is also
        // the one failure that leaves error empty, and the return below uses this to choose its
        // message.
        if (!j.is_object() || !text("id", item->ItemID) || !text("name", item->Name) || !text("rarity", rarity) || !integer("shards", item->ShardsCount, 0) ||
            !text("currency", currency) || !integer("cost", item->Cost, 0) || !integer("requiredLevel", item->RequiredLevel, 1) ||
            !text("species", species) || !text("color", color) || !text("accent", accent) || !text("attack", attack))
            return Fail(error.empty() ? f + ": '" + where + "': expected an object" : error);
        if (!kRarities.count(rarity)) return Fail(f + ": '" + where + ".rarity': expected common, rare, epic or legendary, got '" + rarity + "'");
        if (!kCurrencies.count(currency)) return Fail(f + ": '" + where + ".currency': expected none, stars, money or vegetables, got '" + currency + "'");
        if (!kSpecies.count(species)) return Fail(f + ": '" + where + ".species': not a kind of pet: '" + species + "'");
        if (attack != "single" && attack != "droideka") return Fail(f + ": '" + where + ".attack': expected single or droideka, got '" + attack + "'");
        auto hex = [&](const std::string& v, const char* key, Color& out) {
            // Requires exactly seven characters, a leading # and hex digits after it, so a short
            // form such as #fff is refused. After this check the stoul call cannot throw, and
            // #4cc24a becomes 0x4cc24a.
            if (v.size() != 7 || v[0] != '#' || v.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
                error = f + ": '" + where + "." + key + "': expected a colour '#rrggbb', got '" + v + "'";
                return false;
            }
            out = Colors::FromHex(static_cast<std::uint32_t>(std::stoul(v.substr(1), nullptr, 16)));
            return true;
        };
        Look look;
        look.species = kSpecies.at(species);
        if (!hex(color, "color", look.color) || !hex(accent, "accent", look.accent)) return Fail(error);
        item->RarityLevel = kRarities.at(rarity);
        item->Currency = kCurrencies.at(currency);
        item->UpgradeCurrency = CollectableType::Money;
        // The item was created before its id had been read, so it gets its name here, once its
        // fields have passed their checks.
        item->SetName(item->ItemID);
        // The upgrade cost is the optional field of a pet. Without it UpgradeCost keeps its
        // initial value; with it, a malformed curve fails the whole parse.
        if (j.contains("upgradeCost")) {
            auto cost = ReadCurve(j["upgradeCost"], f + ": '" + where + ".upgradeCost'");
            if (!cost) return Fail(cost.Message());
            auto* price = w.Assets().Create<CurveData>(item->ItemID + ":upgradeCost");
            price->Curve = std::move(cost.Value());
            item->UpgradeCost = Ref<CurveData>(price);
        }
        const AttackType type = attack == "single" ? AttackType::Single : AttackType::Droideka;
        PetProgression* progression = progressions[item->RarityLevel];
        auto* t = w.Assets().Create<Template>("Pet:" + item->ItemID);
        // The look is copied, but item, settings and progression are captured as raw pointers, so
        // those registry assets must live at least as long as the template that uses them.
        t->build = [look, item, settings, progression, type](Node& r) { BuildPet(r, look, item, settings, progression, type); };
        item->Prefab = Ref<Template>(t);
        // The preview stands still: the body alone.
        auto* preview = w.Assets().Create<Template>("PetPreview:" + item->ItemID);
        // Unlike BuildPet, this adds no Pet, collider, cutter or listener, so a preview does not
        // react to game events. It plays one default clip instead of running the controller, and
        // one template serves both the preview and the trade preview.
        preview->build = [look](Node& r) {
            Node* body = r.GetWorld().CreateNode("Body", &r);
            BuildAnimal(r.GetWorld(), *body, look);
            auto* anim = r.AddComponent<Animator>();
            anim->defaultClip = AnimationLibrary::Clip(r.GetWorld().Assets(), "pet_idle");
        };
        item->PreviewPrefab = Ref<Template>(preview);
        item->PreviewTradePrefab = Ref<Template>(preview);
        collection->AllPetsList.emplace_back(item);
        // Both maps are keyed by item id, so a repeated id replaces the earlier entry.
        design->looks[item->ItemID] = look;
        design->templates[item->ItemID] = Ref<Template>(t);
    }
    // Runs after the last pet has been appended, so the check sees the complete collection.
    if (auto check = collection->Check(f); !check) return Fail(check.Message());
    return {};
}

// Finds the channel by name or creates it. Whoever asks first makes it, and later callers get the
// same object, so raisers and listeners meet whatever the order of setup.
template <class E>
E* Channel(World& w, const char* name) {
    if (E* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

// The registry name acts as a cache: the first call creates the template and later calls return
// it. The event lookup sits inside the build function, so kEggBroke must exist by the time an egg
// is built, not when this is called.
Ref<Template> EggTemplate(World& w) {
    constexpr const char* kName = "PetEgg";
    if (Template* t = w.Assets().Find<Template>(kName)) return Ref<Template>(t);
    auto* t = w.Assets().Create<Template>(kName);
    t->build = [](Node& root) {
        World& world = root.GetWorld();
        Node* egg = world.CreateNode("Egg", &root);
        // A speckled egg of eight shell pieces in two rings.
        const Color shell = Colors::FromHex(0xfff4dc), spot = Colors::FromHex(0x8fd0ff);
        // The upper ring is turned by 45 degrees against the lower one: yaws 0, 90, 180 and 270
        // below, 45, 135, 225 and 315 above. A piece is a full sphere moved out by just 0.02, so
        // the four of a ring almost coincide and read as one smooth shell, with the spots showing
        // the turns.
        for (int ring = 0; ring < 2; ++ring)
            for (int i = 0; i < 4; ++i) {
                Node* piece = world.CreateNode("Shell", egg);
                const float yaw = 90.0f * i + 45.0f * ring;
                piece->SetLocalPosition(Vector3(0, ring ? 0.95f : 0.45f, 0));
                piece->SetLocalRotation(Math::AngleAxis(yaw, Math::kUp));
                Node* look = Visual(world, *piece, "Piece", Primitives::Sphere(0.55f, 16, 12), shell);
                look->SetLocalScale(Vector3(0.9f, ring ? 0.75f : 0.95f, 0.9f));
                look->SetLocalPosition(Vector3(0, 0, 0.02f));
                Node* dot = Visual(world, *piece, "Spot", Primitives::Sphere(0.09f, 8, 6), spot);
                dot->SetLocalPosition(Math::AngleAxis(20.0f, Math::kUp) * Vector3(0, 0.05f, 0.48f));
                // Kinematic bodies are not moved by gravity or contacts, which keeps the shell
                // together while it stands. The mass has no effect until a piece is made dynamic.
                auto* body = piece->AddComponent<Rigidbody>();
                body->SetKinematic(true);
                body->SetMass(0.3f);
                auto* c = piece->AddComponent<SphereCollider>();
                c->SetTrigger(true);
                c->SetRadius(0.2f);
            }
        // One trigger around the whole egg, separate from the small ones on the pieces. Radius 0.9
        // about a centre at 0.7 covers heights from -0.2 to 1.6, while the shell spans roughly
        // -0.07 to 1.36.
        auto* zone = egg->AddComponent<SphereCollider>();
        zone->SetTrigger(true);
        zone->SetRadius(0.9f);
        zone->SetCenter(Vector3(0, 0.7f, 0));
        Node* pivot = world.CreateNode("SparksPivot", egg);
        Node* sparksNode = world.CreateNode("Sparks", pivot);
        auto* sparks = sparksNode->AddComponent<ParticleSystem>();
        sparks->main.startLifetime = MinMax(0.2f, 0.4f);
        sparks->main.startSpeed = MinMax(3.0f, 5.0f);
        sparks->main.startSize = MinMax(0.05f, 0.1f);
        sparks->main.startColor = MinMaxColor(Color(1.0f, 0.95f, 0.6f, 1));
        sparks->main.gravityModifier = 0.5f;
        sparks->main.simulationSpace = ParticleSimulationSpace::World;
        // With no emission over time and an inactive node, the sparks stay dark until something
        // activates them; the EggCutter below receives the reference.
        sparks->emission.rateOverTime = 0;
        sparksNode->SetActive(false);
        auto* cutter = egg->AddComponent<EggCutter>();
        cutter->_sparks = Ref<ParticleSystem>(sparks);
        cutter->_eggBroke = Ref<VoidEvent>(world.Assets().Find<VoidEvent>(kEggBroke));
        cutter->_scaleCurve = Curve::EaseInOut(0, 0, 1, 1);
        cutter->_duration = 0.6f;
        auto* shadow = egg->AddComponent<BlobShadow>();
        shadow->radius = 0.8f;
    };
    return Ref<Template>(t);
}

// The kind is part of the registry name, so each kind is cached on its own. Values other than 0
// and 1 build a beetroot; AddPets asks for 0 to 2.
Ref<Template> VegetableTemplate(World& w, int kind) {
    const std::string name = "Vegetable" + std::to_string(kind);
    if (Template* t = w.Assets().Find<Template>(name)) return Ref<Template>(t);
    auto* t = w.Assets().Create<Template>(name);
    t->build = [kind](Node& root) {
        World& world = root.GetWorld();
        const Color leaf = Colors::FromHex(0x4cc24a);
        switch (kind) {
            case 0:  // carrot
                // The half turn about x points the carrot's cone downwards, with the leaves above
                // its broad end.
                Part(world, root, "Root", Primitives::Cone(0.18f, 0.6f, 12), Colors::FromHex(0xff8a2a), {0, 0, 0}, Vector3(1), {180, 0, 0});
                Part(world, root, "Leaves", Primitives::Cone(0.12f, 0.3f, 8), leaf, {0, 0.42f, 0});
                break;
            case 1:  // cabbage
                Ball(world, root, "Head", 0.3f, Colors::FromHex(0x9bd86a), {0, 0, 0});
                Ball(world, root, "Leaf", 0.22f, Colors::FromHex(0x6fbf4a), {0.12f, 0.05f, 0.1f});
                break;
            default:  // beetroot
                Ball(world, root, "Root", 0.24f, Colors::FromHex(0xa3264f), {0, 0, 0}, Vector3(1, 1.1f, 1));
                Part(world, root, "Leaves", Primitives::Cone(0.1f, 0.3f, 8), leaf, {0, 0.32f, 0});
                break;
        }
    };
    return Ref<Template>(t);
}

// The food cloud over a truck's bed: a white cloud with the count of vegetables.
FoodPopUp* AddFoodCloud(World& w, Node& truck) {
    const UISprites& sprites = GetUISprites(w);
    Node* holder = w.CreateNode("FoodCloudHolder", &truck);
    // High enough over the seat that the pet under it stays in view from the game camera.
    holder->SetLocalPosition({-0.9f, 4.3f, 0.4f});
    // The holder carries the offset from the truck and the cloud hangs below it at the origin, so
    // scaling the cloud does not shift its place over the bed.
    Node* cloud = w.CreateNode("FoodCloud", holder);
    auto* canvas = cloud->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    auto* rt = cloud->GetComponent<RectTransform>();
    // The canvas may already have brought a RectTransform along, so one is added only when none is
    // found.
    if (!rt) rt = cloud->AddComponent<RectTransform>();
    // Sizes here are canvas units. At the resting scale of 0.013 the cloud measures about 220 *
    // 0.013 = 2.86 by 130 * 0.013 = 1.69 in the truck's units.
    rt->sizeDelta = Vector2(220, 130);
    // Collects the four white circles and the carrot icon for the pop-up's _sprites. The label is
    // handed over separately as _amountLbl, so a new image must be added to this list to be
    // treated like the rest.
    std::vector<Ref<Graphic>> puffs;
    const Vector2 at[4] = {{-55, -10}, {0, 10}, {55, -10}, {0, -25}};
    const float size[4] = {90, 120, 90, 110};
    for (int i = 0; i < 4; ++i) {
        Node* n = w.CreateNode("Puff", cloud);
        auto* r = n->AddComponent<RectTransform>();
        r->Anchor(Vector2(0.5f), Vector2(size[i]), at[i], Vector2(0.5f));
        auto* img = n->AddComponent<Image>();
        img->sprite = sprites.circle;
        img->raycastTarget = false;
        puffs.emplace_back(img);
    }
    Node* icon = w.CreateNode("Carrot", cloud);
    auto* iconRt = icon->AddComponent<RectTransform>();
    iconRt->Anchor(Vector2(0.5f), Vector2(56, 56), Vector2(-45, 0), Vector2(0.5f));
    auto* iconImg = icon->AddComponent<Image>();
    iconImg->sprite = sprites.carrot;
    iconImg->raycastTarget = false;
    puffs.emplace_back(iconImg);
    Node* labelNode = w.CreateNode("Amount", cloud);
    auto* lr = labelNode->AddComponent<RectTransform>();
    lr->Anchor(Vector2(0.5f), Vector2(120, 70), Vector2(25, 0), Vector2(0.5f));
    auto* label = labelNode->AddComponent<Text>();
    label->fontSize = 52;
    label->fontStyle = FontStyle::Bold;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Colors::FromHex(0x3b4a6b);
    label->text = "0/4";
    auto* pop = cloud->AddComponent<FoodPopUp>();
    pop->_amountLbl = Ref<Text>(label);
    pop->_sprites = puffs;
    // The scale shoots past its goal, to 0.016 at 0.15, then settles at 0.013 from 0.25 on, which
    // gives a small bounce. The disable curves start at 0.013 and at full opacity, where the
    // enable curves end, so closing does not jump; change those values in step.
    pop->_sizeEnableCurve = Curve({{0, 0.0f}, {0.15f, 0.016f}, {0.25f, 0.013f}, {1, 0.013f}});
    pop->_transparencyEnableCurve = Curve::Linear(0, 0, 0.1f, 1);
    pop->_sizeDisableCurve = Curve::Linear(0, 0.013f, 0.2f, 0);
    pop->_transparencyDisableCurve = Curve::Linear(0, 1, 0.2f, 0);
    pop->_popUpDuration = 2.4f;
    // Faces the game camera, which looks down the road from behind and to the left.
    pop->_faceRotation = Math::LookRotation(Vector3(7.5f, -12.5f, 7.5f), Math::kUp);
    // Zero scale keeps the cloud invisible from the moment it is built.
    cloud->SetLocalScale(Vector3(0));
    const Ref<FoodPopUp> self(pop);
    auto* onTruck = cloud->AddComponent<BoolListener>();
    onTruck->SetGameEvent(w.Assets().Find<BoolEvent>(kPetOnTruck));
    onTruck->Response().AddListener([self](const bool& on) {
        if (FoodPopUp* p = self.Get()) p->Show(on);
    });
    auto* fed = cloud->AddComponent<IntListener>();
    fed->SetGameEvent(w.Assets().Find<IntEvent>(kFeedPet));
    // The delay of 0.8 equals the spawner's _duration set in AddPets. If the flight time changes,
    // this number has to change too, or the count will no longer move as the vegetable lands.
    fed->Response().AddListener([self](const std::int32_t&) {
        // The energy comes when the vegetable lands.
        if (FoodPopUp* p = self.Get()) p->UpdateLblWithDelay(0.8f);
    });
    return pop;
}

}  // namespace

bool LoadPetAssets(World& world) {
    if (world.Assets().Find<PetDesign>("PetDesign")) return true;
    // The channels come before the parser and the controller wiring because later code mostly uses
    // a plain Find for them. WirePetController, for one, takes kPetOnTruck as it finds it and
    // would raise nothing if the channel were absent.
    for (const char* n : {kPetChanged, kPetFulfilled, kEggBroke}) Channel<VoidEvent>(world, n);
    Channel<ComponentEvent>(world, kPetsInitialized);
    Channel<IntEvent>(world, kFeedPet);
    Channel<BoolEvent>(world, kPetOnTruck);
    Channel<DataAssetEvent>(world, kPetUnlocked);
    const EmbeddedFile* f = Embedded::Find("data/pets.json");
    if (!f) {
        Log::Error("{}: missing from the build", kPetsFile);
        return false;
    }
    // A parse error is logged with its file and field and ends the load before the controller is
    // wired.
    if (auto r = ParsePets(std::string_view(f->data, f->size), world); !r) {
        Log::Error("{}", r.Message());
        return false;
    }
    WirePetController(world);
    return true;
}

// Returns null both for an unknown id and when the pet data has not been loaded, so callers have
// to check the result.
Template* PetTemplate(World& world, const char* itemId) {
    auto* design = world.Assets().Find<PetDesign>("PetDesign");
    if (!design) return nullptr;
    auto it = design->templates.find(itemId);
    return it == design->templates.end() ? nullptr : it->second.Get();
}

// Expects the scene's LevelManager and trucks to exist already: both are searched for once, here,
// so a truck added afterwards gets no food cloud from this call. Without a PetDesign the handler
// runs on the HandlerDesign defaults. Returns the handler created inside the first Construct
// callback.
PetHandler* AddPets(World& world) {
    LoadGameChannels(world);
    auto* design = world.Assets().Find<PetDesign>("PetDesign");
    const HandlerDesign hd = design ? design->handler : HandlerDesign{};
    if (LevelManager* m = world.FindObjectOfType<LevelManager>()) m->GrassMowingParticle = collectables::MowingParticleTemplate(world);
    PetHandler* handler = nullptr;
    // The callback captures locals by reference and fills in handler, which is returned at the
    // end, so it relies on Construct running it before returning.
    world.Construct("PetHandler", [&](Node& n) {
        World& w = n.GetWorld();
        auto* inv = n.AddComponent<PetInventory>();
        inv->_onPetChangedEvent = Ref<VoidEvent>(w.Assets().Find<VoidEvent>(kPetChanged));
        handler = n.AddComponent<PetHandler>();
        handler->_petsInitialized = Ref<ComponentEvent>(w.Assets().Find<ComponentEvent>(kPetsInitialized));
        handler->_energyConsumptionRate = hd.energyConsumptionRate;
        handler->_energyPerVegetable = hd.energyPerVegetable;
        handler->_feedDelay = hd.feedDelay;
        handler->_firstSpawn = hd.firstSpawn;
        handler->_onFeedPet = Ref<IntEvent>(w.Assets().Find<IntEvent>(kFeedPet));
        handler->_onPetFulfilled = Ref<VoidEvent>(w.Assets().Find<VoidEvent>(kPetFulfilled));
        handler->_petUnlocked = Ref<DataAssetEvent>(w.Assets().Find<DataAssetEvent>(kPetUnlocked));
        handler->_eggPrefab = EggTemplate(w);
        // The first egg's pet is chosen on the first-pet window, which sets _chooseFirstPet.
        auto* spawner = n.AddComponent<VegetableSpawner>();
        spawner->_duration = 0.8f;
        spawner->_speedCurve = Curve::Linear(0, 1, 1, 0);
        spawner->_flyingCurve = Curve({{0, 0.6f}, {0.5f, 3.0f}, {1, 0.6f}});
        for (int k = 0; k < 3; ++k) spawner->_vegetablesPrefabs.push_back(VegetableTemplate(w, k));

        // The event responses below outlive this callback, so they copy these references and test
        // them on each call instead of holding the raw component pointers.
        const Ref<PetHandler> h(handler);
        const Ref<VegetableSpawner> sp(spawner);
        auto onVoid = [&](const char* channel, std::function<void()> f) {
            auto* l = n.AddComponent<VoidListener>();
            l->SetGameEvent(w.Assets().Find<VoidEvent>(channel));
            l->Response().AddListener(std::move(f));
        };
        onVoid(channels::kEnergyFull, [h]() {
            if (PetHandler* p = h.Get()) p->OnEnergyFull();
        });
        onVoid(kPetChanged, [h]() {
            if (PetHandler* p = h.Get()) p->OnPetChanged();
        });
        // One event drives two components on this node: the handler sets up its egg levels first,
        // then the spawner learns that there is a truck.
        onVoid(vehicles::kTruckReceived, [h, sp]() {
            if (PetHandler* p = h.Get()) p->InitEggLevels();
            if (VegetableSpawner* s = sp.Get()) s->OnGetTruck();
        });
        onVoid(kEggBroke, [h]() {
            if (PetHandler* p = h.Get()) p->OnBrokeEgg();
        });
        auto* completed = n.AddComponent<IntListener>();
        completed->SetGameEvent(w.Assets().Find<IntEvent>(channels::kFieldCompleted));
        completed->Response().AddListener([h](const std::int32_t& level) {
            if (PetHandler* p = h.Get()) p->OnFieldCompleted(level);
        });
        auto* feed = n.AddComponent<BoolListener>();
        // This channel is found or created, unlike the neighbouring ones, because its name belongs
        // to the vehicles and LoadPetAssets does not create it.
        feed->SetGameEvent(Channel<BoolEvent>(w, vehicles::kFeedPetActivate));
        feed->Response().AddListener([h](const bool& on) {
            if (PetHandler* p = h.Get()) p->OnFeedPetActivate(on);
        });
        // The same kFeedPet event also reaches the food clouds: the spawner throws the vegetable
        // while the cloud waits to update its count.
        auto* thrown = n.AddComponent<IntListener>();
        thrown->SetGameEvent(w.Assets().Find<IntEvent>(kFeedPet));
        thrown->Response().AddListener([sp](const std::int32_t& v) {
            if (VegetableSpawner* s = sp.Get()) s->OnFeedPet(v);
        });
        // While a pet is out, each completed field also gives a few vegetables to feed it with.
        auto* reward = n.AddComponent<FieldCompleteReward>();
        reward->_collectablePrefab = collectables::PickupTemplate(w, CollectableType::Vegetable);
        reward->_amount = 3;
        const Ref<FieldCompleteReward> r(reward);
        // A second response on the listener that already informs the handler. Ownership is read
        // when the field is completed, not during setup, so a pet gained later in the game starts
        // to earn this reward.
        completed->Response().AddListener([r](const std::int32_t& level) {
            LevelManager* m = LevelManager::Instance();
            if (FieldCompleteReward* fr = r.Get(); fr && m && m->IsOwnsPet) fr->OnFieldCompleted(level);
        });
    });
    // The pets' milestones go to the analytics.
    world.Construct("PetAnalytics", [&](Node& n) {
        // These callbacks hold the world by reference and search for the analytics handler on each
        // event. The handler may therefore be created after this call, and while there is none the
        // milestones are simply dropped.
        auto* unlocked = n.AddComponent<DataAssetListener>();
        unlocked->SetGameEvent(world.Assets().Find<DataAssetEvent>(kPetUnlocked));
        unlocked->Response().AddListener([&world](DataAsset* const& item) {
            if (AnaliticEventsHandler* a = world.FindObjectOfType<AnaliticEventsHandler>()) a->OnPetUnlocked(dynamic_cast<InventoryItem*>(item));
        });
        auto* fulfilled = n.AddComponent<VoidListener>();
        fulfilled->SetGameEvent(world.Assets().Find<VoidEvent>(kPetFulfilled));
        fulfilled->Response().AddListener([&world]() {
            if (AnaliticEventsHandler* a = world.FindObjectOfType<AnaliticEventsHandler>()) a->OnPetFulfilled();
        });
        auto* truck = n.AddComponent<VoidListener>();
        truck->SetGameEvent(world.Assets().Find<VoidEvent>(vehicles::kTruckReceived));
        truck->Response().AddListener([&world]() {
            if (AnaliticEventsHandler* a = world.FindObjectOfType<AnaliticEventsHandler>()) a->OnTruckReceived();
        });
    });
    // The pet trigger of the parked truck shows while the pet rides on it.
    world.Construct("PetTruckSeat", [&](Node& n) {
        auto* l = n.AddComponent<BoolListener>();
        l->SetGameEvent(world.Assets().Find<BoolEvent>(kPetOnTruck));
        l->Response().AddListener([&world](const bool& on) {
            // The truck is looked up when the event arrives. While it is being driven the event
            // leaves the trigger as it is; otherwise the trigger follows the event's value, on for
            // true and off for false.
            if (TruckFollowCharacter* t = TruckFollowCharacter::Find(world))
                if (Node* trigger = t->_petTrigger.Get(); trigger && !t->IsDriving()) trigger->SetActive(on);
        });
    });
    // A food cloud over every truck's bed.
    for (TruckFollowCharacter* t : world.FindObjectsOfType<TruckFollowCharacter>(true)) AddFoodCloud(world, t->node());
    return handler;
}

}  // namespace gr::content::pets
