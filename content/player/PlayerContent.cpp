/*
 * Builds the playable character, its joystick and the main camera from primitives and the loaded
 * PlayerDesign. AddPlayer is the entry: it picks the design and the default saw, then constructs
 * the character, the joystick and the camera in that order, since the camera's PlayerInput is
 * given the joystick. BuildCharacter makes the skeleton first, hangs the visible parts on its
 * bones, adds the riding mower from BuildMount and then the components for grass, animation, sound
 * and movement. Character and camera each listen to the booster channel, so both react to one
 * event. Channels have to exist before AddPlayer runs, because a missing one is skipped silently.
 */
#include "content/player/PlayerContent.h"

#include "content/anim/AnimationLibrary.h"
#include "content/grass/GrassContent.h"
#include "content/player/PlayerParts.h"
#include "content/sounds/GameSounds.h"
#include "content/sounds/SoundSets.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/core/GameEventListener.h"
#include "game/core/Layers.h"
#include "game/grass/FrustumCulling.h"
#include "game/ui/LoopSoundHandler.h"
#include "game/grass/MowingSoundHandler.h"
#include "game/grass/ShadowBlit.h"
#include "game/inventory/InventoryCollection.h"
#include "game/player/IKSetup.h"
#include "game/player/PlayerInput.h"
#include "game/player/StepSoundsHandler.h"
#include "game/player/UIJoyStick.h"
#include "game/ui/AudioClipsData.h"

#include <cmath>

namespace gr::content::player {
namespace {

const Color kSkin = Colors::FromHex(0xf2c29b);
const Color kShirt = Colors::FromHex(0xf08a3c);
// Used for the hips in the skinned body as well as for the separate thighs and shins, so a change
// here keeps them matching.
const Color kPants = Colors::FromHex(0x3b5fa8);
const Color kShoes = Colors::FromHex(0x4a3426);
const Color kCap = Colors::FromHex(0xd8343a);

// Four variants of a step, a little quieter or louder each time.
AudioClipsData* FootSteps(World& w, const std::string& prefix) {
    // The set is stored under its prefix, such as "FootSteps:step_grass_", so a later character
    // finds the same set and the clips are not gathered again.
    const std::string name = "FootSteps:" + prefix;
    if (auto* set = w.Assets().Find<AudioClipsData>(name)) return set;
    // The clips have to be synthesized before FindSound can look them up below.
    SynthesizeSounds(w);
    auto* set = w.Assets().Create<AudioClipsData>(name);
    set->_volume = 0.45f;
    set->_randomMinRange = -0.1f;
    set->_randomMaxRange = 0.1f;
    // Looks for the prefix with 1 to 4 added, such as "step_grass_1". A clip that is not found is
    // left out, so the set may hold fewer than four.
    for (int i = 1; i <= 4; ++i)
        if (AudioClip* clip = FindSound(w, prefix + std::to_string(i))) set->_audioClips.emplace_back(clip);
    return set;
}

// Hangs a capsule from a joint along the bone's local -Y. The centre is lowered by half the length
// less half the radius: a forearm of radius 0.09 and length 0.36 sits at -0.18 + 0.045 = -0.135,
// which leaves its upper end overlapping the joint.
void Limb(World& w, Node& bone, const char* name, float radius, float length, const Color& colour) {
    Node* n = Visual(w, bone, name, Primitives::Capsule(radius, length, 12, 4), colour);
    n->SetLocalPosition(Vector3(0, -length * 0.5f + radius * 0.5f, 0));
}

// Builds the riding mower under the character's root, so it moves with the character. It is
// returned active; BuildCharacter hides it after wiring it up.
Node* BuildMount(World& w, Node& root) {
    Node* mount = w.CreateNode("GrassCutterMount", &root);
    // The seat under the hips once the rider's body is lifted onto it.
    mount->SetLocalPosition(Vector3(0, 0, 0.25f));
    const Color body = Colors::FromHex(0x3fa34d), dark = Colors::FromHex(0x2b2f33), seat = Colors::FromHex(0x222222);
    Node* chassis = Visual(w, *mount, "Chassis", Primitives::Box(Vector3(1.1f, 0.35f, 1.9f)), body);
    chassis->SetLocalPosition(Vector3(0, 0.45f, 0.15f));
    Node* hood = Visual(w, *mount, "Hood", Primitives::Box(Vector3(0.95f, 0.35f, 0.7f)), body);
    hood->SetLocalPosition(Vector3(0, 0.75f, 0.75f));
    Node* seatNode = Visual(w, *mount, "Seat", Primitives::Box(Vector3(0.6f, 0.12f, 0.55f)), seat);
    seatNode->SetLocalPosition(Vector3(0, 0.72f, -0.3f));
    Node* back = Visual(w, *mount, "Backrest", Primitives::Box(Vector3(0.6f, 0.5f, 0.1f)), seat);
    back->SetLocalPosition(Vector3(0, 1.0f, -0.6f));
    Node* deck = Visual(w, *mount, "Deck", Primitives::Cylinder(0.75f, 0.12f, 24), dark);
    deck->SetLocalPosition(Vector3(0, 0.2f, 0.3f));
    for (int side : {-1, 1})
        for (float z : {-0.55f, 0.85f}) {
            // The rear wheels at z -0.55 get radius 0.34 and the front ones at 0.85 get 0.24. The
            // radius is also the height of the centre, so both sizes touch the ground at y = 0.
            const float r = z < 0 ? 0.34f : 0.24f;
            Node* wheel = Visual(w, *mount, "Wheel", Primitives::Cylinder(r, 0.22f, 18), dark);
            wheel->SetLocalPosition(Vector3(0.62f * side, r, z));
            // A cylinder stands upright by default, as the flat deck shows; a quarter turn about
            // the forward axis lays its axle sideways.
            wheel->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
        }
    Node* column = Visual(w, *mount, "Column", Primitives::Cylinder(0.04f, 0.6f, 8), dark);
    column->SetLocalPosition(Vector3(0, 1.05f, 0.35f));
    // The column and the steering wheel share the same -30 degree tilt; change both together or
    // the wheel no longer sits square on the column.
    column->SetLocalRotation(Math::AngleAxis(-30, Math::kRight));
    Node* wheel = Visual(w, *mount, "SteeringWheel", Primitives::Cylinder(0.2f, 0.04f, 18), dark);
    wheel->SetLocalPosition(Vector3(0, 1.32f, 0.2f));
    wheel->SetLocalRotation(Math::AngleAxis(-30, Math::kRight));
    // Empty nodes that mark where hands and feet go while riding. BuildCharacter finds them by
    // these names for the IK goals, so a renamed node has to be renamed there too.
    for (const char* n : {"LeftHold", "RightHold", "LeftPeg", "RightPeg"}) w.CreateNode(n, mount);
    // The hands are 0.18 to either side of the middle, just inside the steering wheel's radius of
    // 0.2. Moving the wheel means moving both holds.
    mount->FindChild("LeftHold")->SetLocalPosition(Vector3(-0.18f, 1.34f, 0.22f));
    mount->FindChild("RightHold")->SetLocalPosition(Vector3(0.18f, 1.34f, 0.22f));
    mount->FindChild("LeftPeg")->SetLocalPosition(Vector3(-0.3f, 0.66f, 0.45f));
    mount->FindChild("RightPeg")->SetLocalPosition(Vector3(0.3f, 0.66f, 0.45f));
    return mount;
}

// Expects a root that is already placed in the world. The skeleton has to come first, as the body,
// the limbs and the animator all use its bones, and the mount has to exist before the IK goals are
// set.
void BuildCharacter(Node& root, const PlayerDesign& design, InventoryItem* defaultSaw) {
    World& w = root.GetWorld();
    const AnimatorRig rig = BuildHumanoidSkeleton(root);
    auto bone = [&](const std::string& path) { return root.Find(path); };

    // The body mesh: torso and hips skinned to the spine and hips; outfits take its bones.
    {
        std::vector<BodyPart> parts = ShirtParts(kShirt, 1.0f);
        // The hips are merged into the same mesh as the shirt but follow the hip bone. The part is
        // placed in character space, 0.95 above the feet, not relative to its bone.
        parts.push_back({Primitives::Capsule(0.3f, 0.5f, 18, 5), glm::translate(Matrix4(1), Vector3(0, 0.95f, 0)), kPants, kBoneHips});
        Node* body = w.CreateNode("Body", &root);
        auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
        skinned->mesh = MergeParts(parts);
        // One material serves the whole body because the colours of shirt and pants are merged
        // into the mesh.
        skinned->SetSharedMaterial(VertexColourMaterial());
        std::vector<Ref<Node>> bones;
        // The position in this list is the bone number that the body parts refer to, so the order
        // has to follow the bone constants.
        for (int b = 0; b < kBoneCount; ++b) bones.emplace_back(root.Find(BodyBonePath(b)));
        // Bound at the rest pose in the character's own space, as outfit meshes are authored.
        const Vector3 p = root.LocalPosition();
        const Quaternion q = root.LocalRotation();
        // AddPlayer has already moved the root and turned it by 45 degrees. Binding in that pose
        // would build the offset into the skin, so the root goes to the origin for SetBones and is
        // put back straight after.
        root.SetLocalPosition(Vector3(0));
        root.SetLocalRotation(Math::kIdentity);
        skinned->SetBones(std::move(bones));
        root.SetLocalPosition(p);
        root.SetLocalRotation(q);
    }
    Node* head = bone(rig.head);
    Node* face = Visual(w, *head, "Face", Primitives::Sphere(0.28f, 20, 14), kSkin);
    face->SetLocalPosition(Vector3(0, 0.2f, 0));
    for (int side : {-1, 1}) {
        Node* eye = Visual(w, *head, "Eye", Primitives::Sphere(0.045f, 10, 6), Colors::FromHex(0x1d1d22));
        // Measured from the face's centre at height 0.2, the eye is at (0.1, 0.06, 0.25), a
        // distance of about 0.276. That is just within the face's radius of 0.28, so roughly half
        // of the eye shows.
        eye->SetLocalPosition(Vector3(0.1f * side, 0.26f, 0.25f));
        Node* cheek = Visual(w, *head, "Cheek", Primitives::Sphere(0.05f, 10, 6), Colors::FromHex(0xf09a8a));
        cheek->SetLocalPosition(Vector3(0.17f * side, 0.15f, 0.21f));
    }
    Node* nose = Visual(w, *head, "Nose", Primitives::Sphere(0.05f, 10, 6), Shade(kSkin, 0.92f));
    nose->SetLocalPosition(Vector3(0, 0.19f, 0.28f));
    // Crown and brim share this parent, so the cap can be hidden or removed as one piece without
    // touching the face.
    Node* cap = w.CreateNode("Cap", head);
    Node* crown = Visual(w, *cap, "Crown", Primitives::Sphere(0.3f, 18, 10), kCap);
    crown->SetLocalPosition(Vector3(0, 0.32f, 0));
    // Flattened to 0.6, the crown reaches 0.32 + 0.3 * 0.6 = 0.5, slightly above the top of the
    // face at 0.2 + 0.28 = 0.48, so no skin shows through at the top.
    crown->SetLocalScale(Vector3(1, 0.6f, 1));
    Node* brim = Visual(w, *cap, "Brim", Primitives::Cylinder(0.22f, 0.03f, 18), kCap);
    brim->SetLocalPosition(Vector3(0, 0.28f, 0.24f));
    brim->SetLocalScale(Vector3(1, 1, 0.8f));

    Limb(w, *bone(rig.leftLowerArm), "Forearm", 0.09f, 0.36f, kSkin);
    Limb(w, *bone(rig.rightLowerArm), "Forearm", 0.09f, 0.36f, kSkin);
    Visual(w, *bone(rig.leftHand), "Hand", Primitives::Sphere(0.1f, 12, 8), kSkin);
    Visual(w, *bone(rig.rightHand), "Hand", Primitives::Sphere(0.1f, 12, 8), kSkin);
    // The loops go over pointers to the rig's own path strings, which avoids copying them.
    for (const std::string* leg : {&rig.leftUpperLeg, &rig.rightUpperLeg}) Limb(w, *bone(*leg), "Thigh", 0.13f, 0.5f, kPants);
    for (const std::string* leg : {&rig.leftLowerLeg, &rig.rightLowerLeg}) Limb(w, *bone(*leg), "Shin", 0.11f, 0.48f, kPants);
    for (const std::string* foot : {&rig.leftFoot, &rig.rightFoot}) {
        Node* shoe = Visual(w, *bone(*foot), "Shoe", Primitives::Box(Vector3(0.2f, 0.12f, 0.32f)), kShoes);
        shoe->SetLocalPosition(Vector3(0, 0.06f, 0.07f));
    }

    Node* mount = BuildMount(w, root);

    AddCharacterMover(root);
    // What the fields' push cameras see of the character: a flat disc of push normals.
    Node* push = w.CreateNode("Push", &root);
    push->AddComponent<MeshFilter>()->mesh = Primitives::Plane(Vector2(2.4f, 2.4f));
    push->AddComponent<MeshRenderer>()->SetSharedMaterial(grass::Materials(w).push);
    push->SetLocalPosition(Vector3(0, 0.5f, 0));
    // The main camera leaves this layer out of its culling mask, so the disc does not appear in
    // the player's view.
    push->SetLayer(Layers::kRenderOnly);
    push->AddComponent<GrassPusher>();
    root.AddComponent<GrassPush>()->_radiusThreshold = 0.2f;
    auto* animator = root.AddComponent<Animator>();
    animator->controller = Ref<AnimatorController>(AnimationLibrary::Controller(w.Assets(), "character"));
    // The same rig that gave the bones for the visible parts, so the animation moves the nodes
    // they hang on.
    animator->rig = rig;
    auto* ik = root.AddComponent<IKSetup>();
    // In all four lists entry 0 is an empty goal and entry 1 is the node on the mount. Keep the
    // order the same in each, so that hands and feet agree on what an index means.
    ik->_leftHandGoals = {Ref<Node>(), Ref<Node>(mount->FindChild("LeftHold"))};
    ik->_rightHandGoals = {Ref<Node>(), Ref<Node>(mount->FindChild("RightHold"))};
    ik->_leftFootGoals = {Ref<Node>(), Ref<Node>(mount->FindChild("LeftPeg"))};
    ik->_rightFootGoals = {Ref<Node>(), Ref<Node>(mount->FindChild("RightPeg"))};
    auto* steps = root.AddComponent<StepSoundsHandler>();
    steps->_grassFootSteps = Ref<AudioClipsData>(FootSteps(w, "step_grass_"));
    steps->_concreteFootSteps = Ref<AudioClipsData>(FootSteps(w, "step_concrete_"));
    auto* source = root.AddComponent<AudioSource>();
    // This source is handed to CharacterControll below; it should stay silent until something
    // plays a clip on it.
    source->PlayOnAwake = false;
    // The saw's loop has a source of its own, so the one-shots of the character never cut it.
    {
        // Loads the sound sets before "saw" is looked up among them.
        LoadSoundSets(w);
        Node* mowing = w.CreateNode("MowingSound", &root);
        // Stays inactive while its source, loop and mowing handler are added and set, and is
        // activated once they are complete.
        mowing->SetActive(false);
        auto* loopSource = mowing->AddComponent<AudioSource>();
        loopSource->PlayOnAwake = false;
        loopSource->SetLoop(true);
        auto* loop = mowing->AddComponent<LoopSoundHandler>();
        // Under the footsteps and pickups: the saw is heard all the time while mowing.
        loop->_idleSound = Ref<AudioClipsData>(FindSoundSet(w, "saw"));
        // The loop begins switched off, so the saw is not heard merely because the character
        // exists.
        loop->SwitchOn = false;
        mowing->AddComponent<MowingSoundHandler>();
        mowing->SetActive(true);
    }
    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 0.75f;

    auto* character = root.AddComponent<CharacterControll>();
    character->SetMovementParams(design.movement);
    character->SetStopAcceleration(design.stopAcceleration);
    character->SetGrassCutterMount(mount);
    // May be null when the catalogue has no matching saw or was not loaded.
    character->DefaultGrassCuter = Ref<InventoryItem>(defaultSaw);
    character->AudioSource = Ref<AudioSource>(source);
    if (auto* e = w.Assets().Find<VoidEvent>(kSawChangedChannel)) character->SetOnSawChangedEvent(e);
    // The listeners capture this Ref instead of the raw pointer and test it on each event, so an
    // event that arrives after the character is gone does nothing.
    const Ref<CharacterControll> self(character);
    if (auto* booster = w.Assets().Find<BoolEvent>(kBoosterChannel)) {
        auto* l = root.AddComponent<BoolListener>();
        l->SetGameEvent(booster);
        l->Response().AddListener([self](const bool& on) {
            if (CharacterControll* c = self.Get()) c->OnMountGrassCutter(on);
        });
    }
    if (auto* shrink = w.Assets().Find<VoidEvent>(kSawShrinkChannel)) {
        auto* l = root.AddComponent<VoidListener>();
        l->SetGameEvent(shrink);
        l->Response().AddListener([self]() {
            if (CharacterControll* c = self.Get()) c->OnSawShrink();
        });
    }
    // Done last, after the goals and the character have their references to the mount: the
    // character starts on foot.
    mount->SetActive(false);
}

}  // namespace

// Works without loaded assets too: default design values take the place of a missing design, and
// the default saw stays null.
PlayerNodes AddPlayer(World& world, const Vector3& position) {
    PlayerNodes out;
    const PlayerDesign* design = world.Assets().Find<PlayerDesign>(PlayerDesign::kAssetName);
    static const PlayerDesign kFallback;
    if (!design) design = &kFallback;
    InventoryItem* defaultSaw = nullptr;
    // Turns the saw id in the design into the item itself. Empty references in the list are
    // skipped.
    if (InventoryCollection* c = world.Assets().Find<InventoryCollection>("InventoryCollection"))
        for (auto& s : c->AllSawsList)
            if (s && s->ItemID == design->defaultSaw) defaultSaw = s.Get();

    out.character = world.Construct("Character", [&](Node& root) {
        root.SetPosition(position);
        // Facing up the screen, where the joystick's up walks.
        root.SetRotation(Math::AngleAxis(45, Math::kUp));
        BuildCharacter(root, *design, defaultSaw);
    });
    out.joystick = BuildJoystick(world, *design);

    out.camera = world.Construct("Main Camera", [&](Node& cam) {
        cam.tag = "MainCamera";
        // The camera looks along the negated offset, so it points at the character's start
        // position. With an offset of (0, 10, -10) and a start at (5, 0, 5) it stands at (5, 10,
        // -5) and looks along (0, -10, 10), straight back to (5, 0, 5).
        cam.SetPosition(position + design->cameraOffset);
        cam.SetRotation(Math::LookRotation(-design->cameraOffset, Math::kUp));
        auto* c = cam.AddComponent<Camera>();
        c->fieldOfView = design->fieldOfView;
        c->nearClipPlane = 0.5f;
        c->farClipPlane = 400.0f;
        // The two layer masks are joined and inverted, which leaves every other layer visible.
        // Without the render-only bit removed, the grass push disc under the character would be
        // drawn.
        c->cullingMask = ~(static_cast<std::uint32_t>(Layers::Mask(Layers::kRenderOnly)) | static_cast<std::uint32_t>(Layers::Mask(Layers::kOverlay)));
        cam.AddComponent<FrustumPlanes>();
        auto* input = cam.AddComponent<PlayerInput>();
        input->SetCameraHeight(design->cameraHeight);
        input->SetJoyStick(out.joystick);
        const Ref<PlayerInput> self(input);
        // Separate from the character's listener on this channel: this one tells the input about
        // mounting, the other one the character.
        if (auto* booster = world.Assets().Find<BoolEvent>(kBoosterChannel)) {
            auto* l = cam.AddComponent<BoolListener>();
            l->SetGameEvent(booster);
            l->Response().AddListener([self](const bool& on) {
                if (PlayerInput* p = self.Get()) p->OnMountGrassCutter(on);
            });
        }
        if (auto* lock = world.Assets().Find<IntEvent>(kCameraLockChannel)) {
            auto* l = cam.AddComponent<IntListener>();
            l->SetGameEvent(lock);
            // The code is passed on unchanged; its meaning is left to PlayerInput.
            l->Response().AddListener([self](const std::int32_t& code) {
                if (PlayerInput* p = self.Get()) p->OnCameraLock(code);
            });
        }
    });
    return out;
}

}  // namespace gr::content::player
