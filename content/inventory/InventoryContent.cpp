/*
 * Builds the inventory screen and all it needs: the button on the play screen that opens it, a
 * full window with header, preview stage, buy button, three item grids and a tab strip, and 3D
 * stages placed far below the world that film the selected item. AddInventory assembles it once,
 * first giving icons to catalogue items that lack one. The grids' handlers share the buy button,
 * name label, counters and one preview channel; an item raised on that channel reaches
 * InventoryPreview::Show, which picks a stage and runs only its camera. Templates and channels are
 * world assets looked up by name, so repeated requests share one object.
 */
#include "content/inventory/InventoryContent.h"

#include "content/anim/AnimationLibrary.h"
#include "content/pets/PetContent.h"
#include "content/player/PlayerParts.h"
#include "content/hud/HudContent.h"
#include "content/ui_showcase/UIBuilder.h"
#include "content/ui_showcase/UIColors.h"
#include "content/ui_showcase/UISprites.h"
#include "engine/core/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "content/ads/AdsUI.h"
#include "game/ads/UIAdCheck.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/UIInventoryHandler.h"
#include "game/core/Layers.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/UITruckSlotHandler.h"
#include "game/pets/PetInventory.h"
#include "game/player/SawInventory.h"
#include "game/ui/UIDialogueHandler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace gr::content::inventory {

namespace {

using namespace palette;
const Color kPurpleDark = Colors::FromHex(0x6A44C8);
const Color kPill = Colors::FromHex(0x1E2B47, 0.55f);
// By rarity: Common, Rare, Epic, Legendary.
const Color kRarity[] = {Colors::FromHex(0x4AA8FF), Colors::FromHex(0x7B6CFF), Colors::FromHex(0xD35CFF), Colors::FromHex(0xFFB52E)};
// Indexed by rarity like kRarity; these shades make the rim of the cards and the price banners.
const Color kRarityDark[] = {Colors::FromHex(0x2D78D2), Colors::FromHex(0x4F41C8), Colors::FromHex(0x9B2FC8), Colors::FromHex(0xC88612)};
// Needs four entries, because the preview masks the rarity with 3 before it reads this table.
const Color kRarityWash[] = {Colors::FromHex(0xBFE3FF), Colors::FromHex(0xD3CCFF), Colors::FromHex(0xF2C6FF), Colors::FromHex(0xFFE2A6)};

// Canvas units of a screen 1080 wide; a taller phone only adds room to the grid.
constexpr float kHeader = 170;
// The window's rows are measured down from the top edge: stage 190 to 710, buy button 734 to 864,
// grids from 892. The later offsets derive from the earlier ones, so changing one height moves
// every row below it.
constexpr float kStageTop = 190;
constexpr float kStageHeight = 520;
constexpr float kBuyTop = kStageTop + kStageHeight + 24;
constexpr float kBuyHeight = 130;
constexpr float kGridTop = kBuyTop + kBuyHeight + 28;
constexpr float kTabsHeight = 190;
constexpr float kCell = 290;

struct Builder : UIBuilder {
    // Layers two panels to look like a raised key: the base fills the whole rect and the face
    // stops 12 units above its bottom, leaving a lip. Gloss and text scale with the height, so a
    // button 130 high gets a label of size 52. labelOut and faceOut are for callers that change
    // the text or colour later; either may be null.
    Button* Chunky(Node* parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 size, Vector2 pos, Color face, Color base,
                   Text** labelOut = nullptr, Image** faceOut = nullptr) {
        auto* root = Rect(parent, name, anchor, size, pos);
        Img(root, s.panel, base, true, true)->pixelsPerUnitMultiplier = 1.3f;
        auto* faceRt = Fill(&root->node(), "Face", Vector2(0, 12), Vector2(0, 0));
        auto* faceImg = Img(faceRt, s.panel, face, true);
        faceImg->pixelsPerUnitMultiplier = 1.3f;
        Img(Fill(&faceRt->node(), "Gloss", Vector2(14, size.y * 0.42f), Vector2(14, 8)), s.panelSmall, Color(1, 1, 1, 0.22f), true);
        auto* t = Label(Fill(&faceRt->node(), "Label", Vector2(10, 4), Vector2(10, 0)), text, size.y * 0.4f, Color(1, 1, 1, 1));
        t->effect = Text::Effect::Shadow;
        // The shadow is the base colour at 60 percent, so it suits whatever colour pair the caller
        // passes.
        t->effectColor = Color(base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 0.9f);
        t->effectDistance = Vector2(0, -4);
        if (labelOut) *labelOut = t;
        if (faceOut) *faceOut = faceImg;
        // The button sits on the root, so the lip belongs to it too, while its target graphic is
        // the face alone.
        auto* b = root->node().AddComponent<Button>();
        b->targetGraphic = faceImg;
        return b;
    }
    // A counter pill: icon at the left, the amount in white.
    Text* Counter(Node* parent, const char* name, Sprite* icon, Vector2 anchor, Vector2 pos) {
        auto* rt = Rect(parent, name, anchor, Vector2(230, 80), pos);
        Img(rt, s.panelSmall, kPill, true);
        Img(Rect(&rt->node(), "Icon", Vector2(0, 0.5f), Vector2(90), Vector2(10, 0)), icon, Color::White())->preserveAspect = true;
        return Outlined(Label(Fill(&rt->node(), "Amount", Vector2(60, 0), Vector2(10, 0)), "0", 44, Color::White()), kInk);
    }
};

// Looks the channel up by name and creates it on first use. Raiser and listener may therefore be
// wired in either order, as long as both use the same name and event type.
template <class E>
E* Channel(World& w, const char* name) {
    if (auto* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

// A copy of `base` whose opaque pixels take `tint` (the shading of the base is kept). The picture
// is made when the icon is first shown (or read): most icons are seen only on the inventory
// screen, many never in a run. `baseBytes` are the base's pixels, read once for all its icons.
Sprite* Tinted(World& world, const Sprite& base, std::shared_ptr<const std::vector<std::uint8_t>> baseBytes, Color tint,
               const std::string& name) {
    auto* baseTex = dynamic_cast<Texture2D*>(base.texture.get());
    // A base that is not backed by a Texture2D has no pixels to recolour, so the base sprite
    // itself is returned. It is shared, so a caller must not modify the result.
    if (!baseTex) return const_cast<Sprite*>(&base);
    auto tex = Texture2D::Create(baseTex->Width(), baseTex->Height());
    tex->name = name;
    tex->SetWrap(WrapMode::Clamp);
    // The lambda holds its own share of baseBytes, which keeps the pixels alive until the picture
    // is made, long after the caller's map is gone. The pointer must not be null by then.
    tex->SetDeferred([baseBytes, tint](Texture2D& t) {
        const std::uint8_t* b = baseBytes->data();
        std::vector<Color> px(baseBytes->size() / 4);
        for (Color& c : px) {
            c = Colors::FromBytes(b[0], b[1], b[2], b[3]);
            b += 4;
            // Brightness is the mean of the three channels and scales the tint by 0.35 + l: black
            // areas keep 35 percent of the tint, and white ones reach 135 percent, capped at 1. A
            // tint channel of 0.6 at brightness 0.5 gives 0.6 * 0.85 = 0.51. Alpha is copied, so
            // the outline stays the same.
            const float l = (c.r + c.g + c.b) / 3.0f;
            c = Color(std::min(1.0f, tint.r * (0.35f + l)), std::min(1.0f, tint.g * (0.35f + l)), std::min(1.0f, tint.b * (0.35f + l)), c.a);
        }
        t.SetPixels(px);
    });
    tex->ReleaseCpuCopyAfterUpload();  // only drawn
    tex->Apply();
    auto* s = world.Assets().Create<Sprite>("ui sprite " + name);
    s->texture = tex;
    // The new texture has the base's dimensions, so its rect and border fit without conversion.
    s->textureSize = base.textureSize;
    s->rect = base.rect;
    s->border = base.border;
    return s;
}

// Derives a stable bright colour from an id: an FNV-1a hash picks a hue in degrees, which is
// turned into RGB at full saturation and then lightened. Equal ids give equal colours in every
// run, so no colour needs storing. With h % 360 = 90, hue is 1.5 and x is 0.5, giving (0.5, 1, 0)
// and finally (0.675, 1, 0.35).
Color HueOf(const std::string& id) {
    std::uint32_t h = 2166136261u;
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended, which
    // would make the hash depend on whether the platform's char is signed. The multiplication
    // wraps at 32 bits by design.
    for (char c : id) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    const float hue = static_cast<float>(h % 360) / 60.0f;
    const float x = 1 - std::abs(std::fmod(hue, 2.0f) - 1);
    Color c;
    switch (static_cast<int>(hue)) {
        case 0: c = Color(1, x, 0, 1); break;
        case 1: c = Color(x, 1, 0, 1); break;
        case 2: c = Color(0, 1, x, 1); break;
        case 3: c = Color(0, x, 1, 1); break;
        case 4: c = Color(x, 0, 1, 1); break;
        default: c = Color(1, 0, x, 1); break;
    }
    // Lifts each channel into the range 0.35 to 1, so no tint has a channel at zero and dark
    // shading in the icon stays coloured.
    return Color(0.35f + 0.65f * c.r, 0.35f + 0.65f * c.g, 0.35f + 0.65f * c.b, 1);
}

// The item button of a rarity: a coloured card with a light inner panel ("BG") that takes the icon.
Ref<Template> ButtonTemplate(World& world, int rarity) {
    // The rarity is part of the asset name, so each rarity has one cached template. It also
    // indexes the colour tables without a check and must lie between 0 and 3.
    const std::string name = "InventorySlot" + std::to_string(rarity);
    if (Template* t = world.Assets().Find<Template>(name)) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>(name);
    // The rarity is captured by value because the lambda is stored in the template and can run
    // after this function has returned.
    t->build = [rarity](Node& root) {
        World& w = root.GetWorld();
        Builder b{w, GetUISprites(w)};
        root.AddComponent<RectTransform>()->Anchor(Vector2(0.5f), Vector2(kCell));
        b.Img(root.GetComponent<RectTransform>(), b.s.panel, kRarityDark[rarity], true, true);
        auto* bg = b.Fill(&root, "BG", Vector2(10, 18), Vector2(10, 8));
        b.Img(bg, b.s.panel, kRarity[rarity], true);
        b.Img(b.Fill(&bg->node(), "Wash", Vector2(14, 14), Vector2(14, 14)), b.s.panel, Color(1, 1, 1, 0.35f), true);
        root.AddComponent<Button>();
    };
    return Ref<Template>(t);
}

// The selection frame: a golden border and a check badge.
std::vector<Ref<Template>> FrameTemplates(World& world) {
    // Both templates are created in the same call, so finding the frame means the badge exists
    // too. The result keeps the order border, then badge.
    if (Template* t = world.Assets().Find<Template>("InventoryFrame")) return {Ref<Template>(t), Ref<Template>(world.Assets().Find<Template>("InventoryFrameBadge"))};
    auto* frame = world.Assets().Create<Template>("InventoryFrame");
    frame->build = [](Node& root) {
        World& w = root.GetWorld();
        Builder b{w, GetUISprites(w)};
        root.AddComponent<RectTransform>()->Stretch();
        const Color gold = Colors::FromHex(0xFFD23A);
        // Each bar is centred 2 units outside its edge and 12 thick, so it reaches 8 units beyond
        // the card. The length of 298 runs 4 units past the card at both ends, which makes the
        // bars overlap at the corners.
        b.Img(b.Rect(&root, "Top", Vector2(0.5f, 1), Vector2(kCell + 8, 12), Vector2(0, 2)), b.s.panelSmall, gold, true);
        b.Img(b.Rect(&root, "Bottom", Vector2(0.5f, 0), Vector2(kCell + 8, 12), Vector2(0, -2)), b.s.panelSmall, gold, true);
        b.Img(b.Rect(&root, "Left", Vector2(0, 0.5f), Vector2(12, kCell + 8), Vector2(-2, 0)), b.s.panelSmall, gold, true);
        b.Img(b.Rect(&root, "Right", Vector2(1, 0.5f), Vector2(12, kCell + 8), Vector2(2, 0)), b.s.panelSmall, gold, true);
    };
    auto* badge = world.Assets().Create<Template>("InventoryFrameBadge");
    badge->build = [](Node& root) {
        World& w = root.GetWorld();
        Builder b{w, GetUISprites(w)};
        root.AddComponent<RectTransform>()->Anchor(Vector2(1, 1), Vector2(70), Vector2(-30, -30));
        b.Img(root.GetComponent<RectTransform>(), b.s.circle, kGreenDark);
        b.Img(b.Fill(&root, "Check", Vector2(10), Vector2(10)), b.s.check, Color::White())->preserveAspect = true;
    };
    return {Ref<Template>(frame), Ref<Template>(badge)};
}

Ref<Template> LockTemplate(World& world) {
    if (Template* t = world.Assets().Find<Template>("InventoryLock")) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>("InventoryLock");
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        Builder b{w, GetUISprites(w)};
        root.AddComponent<RectTransform>()->Stretch();
        // Uses the same insets as the "BG" panel of the item button, so the shade covers that
        // panel and leaves the dark rim visible.
        b.Img(b.Fill(&root, "Shade", Vector2(10, 18), Vector2(10, 8)), b.s.panel, Color(0.1f, 0.12f, 0.2f, 0.35f), true);
        b.Img(b.Rect(&root, "Lock", Vector2(0.5f), Vector2(110), Vector2(0, 30)), b.s.lock, Color::White())->preserveAspect = true;
        auto* pill = b.Rect(&root, "Pill", Vector2(0.5f, 0), Vector2(220, 64), Vector2(0, 56));
        b.Img(pill, b.s.panelSmall, kPill, true);
        b.Outlined(b.Label(b.Fill(&pill->node(), "Level"), "Level 1", 38, Color::White()), kInk);
    };
    return Ref<Template>(t);
}

Ref<Template> PriceTemplate(World& world) {
    if (Template* t = world.Assets().Find<Template>("InventoryPrice")) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>("InventoryPrice");
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        const UISprites& s = GetUISprites(w);
        Builder b{w, s};
        root.AddComponent<RectTransform>()->Stretch();
        // The tag component is added first and then given the banner, icon and label built below,
        // so code holding the tag can restyle the price without searching the tree by name.
        auto* tag = root.AddComponent<UITruckSlot>();
        auto* banner = b.Rect(&root, "Banner", Vector2(0.5f, 0), Vector2(kCell - 36, 76), Vector2(0, 52));
        auto* bannerImg = b.Img(banner, s.panelSmall, kRarityDark[0], true);
        auto* icon = b.Img(b.Rect(&banner->node(), "Currency", Vector2(0, 0.5f), Vector2(64), Vector2(40, 0)), s.coin, Color::White());
        icon->preserveAspect = true;
        auto* label = b.Outlined(b.Label(b.Fill(&banner->node(), "Price", Vector2(70, 0), Vector2(8, 0)), "0", 42, Color::White()), kInk);
        tag->_currencyIcon = Ref<Image>(icon);
        tag->_rarityBanner = Ref<Image>(bannerImg);
        tag->_priceLabel = Ref<Text>(label);
        for (Sprite* c : {s.gem, s.star, s.coin, s.carrot}) tag->_currencySprites.emplace_back(c);
        // Copied in table order, so entry n is the same shade as the rim of a card of rarity n.
        for (const Color& c : kRarityDark) tag->_rarityBanners.push_back(c);
    };
    return Ref<Template>(t);
}

// Shows the selected item on the stage as its live model, drawn by its own camera into a picture
// of its own: an outfit on a mannequin (none worn for the no-outfit entry), a saw, a pet. When no
// model stage was built (a headless run) the item's icon stands in.
class InventoryPreview : public Component {
public:
    // The flat icon, used when no live model can be drawn. Show returns at once without it, even
    // if a stage exists.
    Ref<Image> _image;
    Ref<Image> _glow;
    // Displays the render texture of whichever stage is in use; inactive while the flat icon
    // stands in.
    Ref<RawImage> _live;
    struct Stage {
        Ref<ItemInventory> holder;
        Ref<Camera> camera;
        // Shared with the camera that draws into it; Show hands it to the live picture.
        RenderTexturePtr target;
    };
    // Their refs stay empty when no stages were built, and that is how Show knows to fall back to
    // the icon.
    Stage _outfits, _saws, _pets;

    // Switches the preview to the given asset. Null, or an asset that is not an InventoryItem,
    // counts as "nothing selected": the glow turns white and the outfit stage shows its bare
    // mannequin, or the catalogue's default icon stands in when there are no stages.
    void Show(DataAsset* asset) {
        auto* item = dynamic_cast<InventoryItem*>(asset);
        Image* img = _image.Get();
        if (!img) return;
        if (Image* g = _glow.Get()) {
            // The mask keeps the index within the four washes whatever value the rarity holds.
            const Color wash = item ? kRarityWash[static_cast<int>(item->RarityLevel) & 3] : Color(1, 1, 1, 1);
            g->color = Color(wash.r, wash.g, wash.b, item ? 0.9f : 0.6f);
        }
        // Outfits are the default, which also covers a null item. Only upgradable items go
        // elsewhere: those in the catalogue's pet list to the pet stage, the rest to the saw
        // stage.
        Stage* stage = &_outfits;
        if (auto* upgradable = dynamic_cast<InventoryUpgradedItem*>(item)) stage = IsPet(upgradable) ? &_pets : &_saws;
        if (stage && stage->holder.Get() && stage->camera.Get() && _live.Get()) {
            ItemInventory* holder = stage->holder.Get();
            // The item is changed before the layer is set, because a change can bring in new model
            // nodes. Nodes left on another layer would be missing from the preview camera, whose
            // mask holds only kRenderOnly.
            holder->ChangeItem(item);
            // Only the preview cameras draw the models.
            holder->node().SetLayerRecursively(Layers::kRenderOnly);
            Use(stage);
            _live->texture = stage->target;
            _live->node().SetActive(true);
            // The flat icon is made transparent rather than deactivated, so it cannot show behind
            // the live picture, and the fallback below only has to restore its colour.
            img->color = Color(1, 1, 1, 0);
            return;
        }
        Use(nullptr);
        if (RawImage* live = _live.Get()) live->node().SetActive(false);
        InventoryCollection* cat = InventoryCollection::Instance();
        // The default icon stands for "no item" only. An item without an icon leaves the sprite
        // null, and the next line then hides the image instead of drawing a blank square.
        img->sprite = item ? item->Icon.Get() : (cat ? cat->DefaultIcon.Get() : nullptr);
        img->color = img->sprite ? Color::White() : Color(1, 1, 1, 0);
    }

    // This component sits on the window, so closing the window stops the active camera. The next
    // call to Show starts one again.
    void OnDisable() override { Use(nullptr); }

private:
    // Compares pointers with the catalogue's pet list, so only the catalogue's own object matches,
    // not another asset with the same id. Without a catalogue it answers false and the item goes
    // to the saw stage.
    static bool IsPet(const InventoryUpgradedItem* item) {
        InventoryCollection* cat = InventoryCollection::Instance();
        if (!cat) return false;
        for (const auto& p : cat->AllPetsList)
            if (p.Get() == item) return true;
        return false;
    }
    // One camera draws at a time, and none while the screen is closed.
    void Use(Stage* stage) {
        // Stages are matched by address, so the argument must point to one of the three members,
        // not to a copy. Null matches none and switches every camera off.
        for (Stage* s : {&_outfits, &_saws, &_pets})
            if (Camera* c = s->camera.Get()) c->SetEnabled(s == stage);
    }
};

// The outfit preview's holder: a plain body on the character's skeleton, at rest, which the
// outfits take the bones of. Built at the world's origin, where its bind pose is taken.
ItemInventory* Mannequin(World& world) {
    namespace pl = content::player;
    Node* root = world.CreateNode("OutfitPreview");
    const AnimatorRig rig = BuildHumanoidSkeleton(*root);
    const Color shirt = Colors::FromHex(0xE9E4D8), pants = Colors::FromHex(0x5B6B86), skin = Colors::FromHex(0xF2C9A0);
    // Shirt and hips are merged into one skinned mesh with one vertex-colour material. Face,
    // forearms and legs are separate rigid pieces hung on the bones.
    std::vector<pl::BodyPart> parts = pl::ShirtParts(shirt, 1.0f);
    parts.push_back({Primitives::Capsule(0.3f, 0.5f, 18, 5), glm::translate(Matrix4(1), Vector3(0, 0.95f, 0)), pants, pl::kBoneHips});
    auto* body = world.CreateNode("Body", root)->AddComponent<SkinnedMeshRenderer>();
    body->mesh = pl::MergeParts(parts);
    body->SetSharedMaterial(pl::VertexColourMaterial());
    std::vector<Ref<Node>> bones;
    // Bones are listed in index order, because each part refers to its bone by number, such as
    // kBoneHips. A different order would tie parts to the wrong joints.
    for (int b = 0; b < pl::kBoneCount; ++b) bones.emplace_back(root->Find(pl::BodyBonePath(b)));
    body->SetBones(std::move(bones));
    if (Node* head = root->Find(rig.head)) {
        pl::Visual(world, *head, "Face", Primitives::Sphere(0.28f, 20, 14), skin)->SetLocalPosition(Vector3(0, 0.2f, 0));
        // The side mirrors the eyes, placing them at x = -0.1 and x = 0.1.
        for (int side : {-1, 1})
            pl::Visual(world, *head, "Eye", Primitives::Sphere(0.045f, 10, 6), Colors::FromHex(0x1D1D22))->SetLocalPosition(Vector3(0.1f * side, 0.26f, 0.25f));
    }
    for (const std::string* hand : {&rig.leftLowerArm, &rig.rightLowerArm})
        if (Node* n = root->Find(*hand)) pl::Visual(world, *n, "Forearm", Primitives::Capsule(0.09f, 0.36f, 12, 4), skin)->SetLocalPosition(Vector3(0, -0.135f, 0));
    for (const std::string* leg : {&rig.leftUpperLeg, &rig.rightUpperLeg, &rig.leftLowerLeg, &rig.rightLowerLeg})
        if (Node* n = root->Find(*leg)) pl::Visual(world, *n, "Leg", Primitives::Capsule(0.12f, 0.5f, 12, 4), pants)->SetLocalPosition(Vector3(0, -0.19f, 0));
    // Added once the body exists: the holder takes its bones when it wakes.
    auto* holder = root->AddComponent<CharacterInventory>();
    holder->_isPreviewInventory = true;
    return holder;
}

// A stage far under the road for one kind of preview: a holder that only shows, a soft light and
// a camera that draws the layer of the previews alone into its own picture.
InventoryPreview::Stage BuildStage(World& world, Node& parent, const char* name, const Vector3& at, ItemInventory* holder, const Vector3& eye,
                                   const Vector3& look) {
    // Takes over a holder that already exists and moves it under the new stage. The mannequin
    // relies on this: it has to be built at the origin before it is carried to its place. Eye and
    // look are both relative to the stage.
    InventoryPreview::Stage stage;
    Node* root = world.CreateNode(name, &parent);
    root->SetPosition(at);
    holder->node().SetParent(root, false);
    holder->node().SetLocalPosition(Vector3(0));
    Node* camNode = world.CreateNode("Camera", root);
    camNode->SetLocalPosition(eye);
    camNode->SetLocalRotation(Math::LookRotation(look - eye, Math::kUp));
    // A soft light beside the camera: the sun may light the model from behind.
    Node* lamp = world.CreateNode("Light", root);
    lamp->SetLocalPosition(eye + Vector3(1.5f, 1.5f, 0));
    auto* light = lamp->AddComponent<Light>();
    light->type = LightType::Point;
    // Shorter than the 30 units between stages, so a lamp does not light the neighbouring model.
    light->range = 12;
    light->intensity = 0.9f;
    auto* camera = camNode->AddComponent<Camera>();
    // The picture is square, so the view is as wide as it is high. For the outfit stage, with the
    // eye about 5.2 away, 35 degrees shows roughly 3.3 units, enough for a standing figure.
    camera->fieldOfView = 35;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 20;
    camera->cullingMask = static_cast<std::uint32_t>(Layers::Mask(Layers::kRenderOnly));
    // Fully transparent, so the glow and the stage panel show around the model.
    camera->backgroundColor = Color(0, 0, 0, 0);
    camera->depth = -20;
    // Square like the 420 by 420 rect that displays it, so the model is not stretched.
    stage.target = RenderTexture::Create(512, 512, true);
    stage.target->name = std::string("Preview ") + name;
    camera->targetTexture = stage.target;
    // Starts off and is switched on through InventoryPreview::Use when its stage is chosen.
    camera->SetEnabled(false);
    stage.holder = Ref<ItemInventory>(holder);
    stage.camera = Ref<Camera>(camera);
    return stage;
}

void AddPreviewStages(World& world, InventoryPreview& preview) {
    // The models cost nothing when nothing is drawn: a headless run keeps the icons.
    if (Application::IsHeadless()) return;
    Node* stages = world.CreateNode("PreviewStages");
    // The three stages stand side by side at x = -30, 0 and 30, and 500 units down. The last two
    // arguments are the eye and the point it looks at, so framing is tuned here for each kind of
    // model.
    preview._outfits = BuildStage(world, *stages, "OutfitStage", Vector3(-30, -500, 0), Mannequin(world), Vector3(0, 1.3f, 5.2f), Vector3(0, 1.0f, 0));
    Node* sawNode = world.CreateNode("SawPreview");
    auto* saws = sawNode->AddComponent<SawInventory>();
    saws->SetPreviewType(SawInventory::PreviewType::Inventory);
    preview._saws = BuildStage(world, *stages, "SawStage", Vector3(0, -500, 0), saws, Vector3(0.3f, 1.9f, 3.2f), Vector3(0.0f, -0.5f, 0.2f));
    Node* petNode = world.CreateNode("PetPreview");
    auto* pets = petNode->AddComponent<PetInventory>();
    pets->_isPreviewInventory = true;
    preview._pets = BuildStage(world, *stages, "PetStage", Vector3(30, -500, 0), pets, Vector3(0, 1.0f, 2.6f), Vector3(0, 0.45f, 0));
}

// Keeps the window's counters current while it is open.
class InventoryCounters : public Component {
public:
    Ref<UIInventoryHandler> _any;
    // One handler is enough, because all three write to the same star and cash labels. It is
    // called directly, so it works even while the grid it belongs to is inactive.
    void Update() override {
        if (UIInventoryHandler* h = _any.Get()) h->UpdateResources();
    }
};

struct Tab {
    // Also used as a suffix for node names and for the preview camera channels, as in "GridPETS"
    // and "PreviewCameraPETS". Changing the text on a tab renames those too.
    const char* title;
    Sprite* icon;
};

}  // namespace

// Fills in only the pictures that are missing, so authored icons are kept and a second call
// changes nothing. Without a catalogue it does nothing.
void AddItemIcons(World& world) {
    auto* cat = world.Assets().Find<InventoryCollection>("InventoryCollection");
    if (!cat) return;
    const UISprites& s = GetUISprites(world);
    std::map<const Sprite*, std::shared_ptr<const std::vector<std::uint8_t>>> baseBytes;  // shared by a base's icons
    auto give = [&](InventoryItem* item, Sprite* base) {
        if (!item || item->Icon.Get() || !base) return;
        // A reference into the map, so the pixels read below are stored for the next item with the
        // same base. If the base is not a Texture2D the entry stays null, and Tinted returns the
        // base before it would use the bytes.
        auto& bytes = baseBytes[base];
        if (!bytes) {
            if (auto* t = dynamic_cast<Texture2D*>(base->texture.get()))
                bytes = std::make_shared<const std::vector<std::uint8_t>>(t->ToRGBA8());
        }
        item->Icon = Ref<Sprite>(Tinted(world, *base, bytes, HueOf(item->ItemID), "icon " + item->ItemID));
    };
    for (auto& o : cat->AllOutfitsList) give(o.Get(), s.hat);
    for (auto& p : cat->AllPetsList) give(p.Get(), s.paw);
    for (auto& w : cat->AllSawsList) {
        // The main icon comes first because the upgrade and booster pictures below fall back to
        // it.
        give(w.Get(), s.saw);
        if (InventoryUpgradedItem* saw = w.Get()) {
            if (!saw->UpgradeIcon.Get()) saw->UpgradeIcon = saw->Icon;
            if (!saw->InactiveBoosterIcon.Get()) saw->InactiveBoosterIcon = saw->Icon;
        }
    }
    for (auto& p : cat->AllPetsList)
        if (InventoryUpgradedItem* pet = p.Get()) {
            if (!pet->UpgradeIcon.Get()) pet->UpgradeIcon = pet->Icon;
            if (!pet->InactiveBoosterIcon.Get()) pet->InactiveBoosterIcon = pet->Icon;
            // The energy badge's picture.
            if (!pet->BoosterIcon.Get()) pet->BoosterIcon = pet->Icon;
        }
    if (!cat->DefaultIcon.Get()) cat->DefaultIcon = Ref<Sprite>(s.circle);
}

// Builds the whole screen once; a later call finds the canvas by name and returns it. The window
// is left inactive, and the listeners wired here open and close it. The order in which siblings
// are created matters, since later ones are drawn over earlier ones.
Node* AddInventory(World& world) {
    if (Node* n = world.FindNode("InventoryUI", true)) return n;
    AddItemIcons(world);
    const UISprites& s = GetUISprites(world);
    Builder b{world, s};
    Node* canvas = world.Construct("InventoryUI", [](Node& root) {
        root.AddComponent<RectTransform>();
        // Above the HUD at 10 and the play screen's buttons at 11, so the open window covers both.
        root.AddComponent<Canvas>()->sortingOrder = 22;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    });

    // The open button is wired before the window and its selector exist, so its listener holds
    // these shared boxes, which are filled at the end. A click while they are empty does nothing.
    auto openSelf = std::make_shared<Ref<Node>>();
    auto openSel = std::make_shared<Ref<UIInventorySelector>>();
    // The play screen's button: at the left edge, above the middle, clear of the joystick's
    // finger, the sound toggle and the frame-rate display.
    // The play screen's buttons sit just over the HUD, under every window (a dialogue or the
    // shop dims them with the rest of the play screen).
    Node* playButtons = world.Construct(kPlayButtonsCanvas, [](Node& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>()->sortingOrder = hud::kHudSortingOrder + 1;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    });
    auto* openRt = b.Rect(playButtons, kInventoryButton, Vector2(0, 0.5f), Vector2(150, 150), Vector2(100, 160));
    b.Img(openRt, s.panel, kBlueDark, true, true);
    auto* openFace = b.Img(b.Fill(&openRt->node(), "Face", Vector2(0, 10), Vector2(0, 0)), s.panel, Colors::FromHex(0x4AA8FF), true);
    b.Img(b.Rect(&openFace->node(), "Icon", Vector2(0.5f), Vector2(100), Vector2(0, 8)), s.hat, Color::White())->preserveAspect = true;
    b.Outlined(b.Label(b.Rect(&openFace->node(), "Label", Vector2(0.5f, 0), Vector2(150, 40), Vector2(0, 18)), "ITEMS", 30, Color::White()), kInk);
    auto* openButton = openRt->node().AddComponent<Button>();
    openButton->targetGraphic = openFace;
    openButton->onClick.AddListener([openSelf, openSel] {
        Node* w = openSelf->Get();
        // A tap is ignored while the window is active and covering the screen. An active window
        // that is not covering can still be opened again.
        if (!w || (w->ActiveSelf() && w->GetComponent<UIDialogueHandler>()->IsCovering())) return;
        OpenWindow(w);
        if (UIInventorySelector* s2 = openSel->Get()) s2->Activate();
    });
    // The screen: a full window over the play screen.
    auto* windowRt = b.Fill(canvas, "Inventory");
    Node* window = &windowRt->node();
    // A plain picture over the whole screen that also takes touches, so taps on empty parts of the
    // window do not reach the play screen.
    b.Img(windowRt, nullptr, kCream, false, true);
    auto* group = window->AddComponent<CanvasGroup>();
    auto* dialog = window->AddComponent<UIDialogueHandler>();
    dialog->_canvasGroup = Ref<CanvasGroup>(group);
    std::vector<Ref<Image>> backgrounds;
    // Three washes, one for each entry of _backgroundColors below. They start transparent and are
    // created before the header and the stage, so they lie beneath them.
    for (int r = 0; r < 3; ++r) backgrounds.emplace_back(b.Img(b.Fill(window, "Background" + std::to_string(r)), s.gradient, Color(1, 1, 1, 0)));

    // Header: title, counters and the close button.
    auto* header = b.Rect(window, "Header", Vector2(0.5f, 1), Vector2(1080, kHeader), Vector2(0, -kHeader / 2));
    b.Img(header, s.panelSmall, Colors::FromHex(0x1E2B47, 0.35f), true);
    // Positions are centres, measured from the header's left edge. The stars pill spans 60 to 290,
    // the money pill 320 to 550 and the title 560 to 860, while the close button starts at 930.
    // Widening one of them uses up these gaps.
    Text* stars = b.Counter(&header->node(), "Stars", s.star, Vector2(0, 0.5f), Vector2(175, 0));
    Text* cash = b.Counter(&header->node(), "Money", s.coin, Vector2(0, 0.5f), Vector2(435, 0));
    b.Outlined(b.Label(b.Rect(&header->node(), "Title", Vector2(0.5f), Vector2(300, 90), Vector2(170, 0)), "ITEMS", 60, Color::White()), kInk, 4);
    auto* close = b.Chunky(&header->node(), "CloseButton", "X", Vector2(1, 0.5f), Vector2(120, 120), Vector2(-90, 0), kRed, kRedDark);
    close->node().tag = "AutopilotChoice";

    // The stage: the selected item large, its name under it.
    auto* stage = b.Rect(window, "Stage", Vector2(0.5f, 1), Vector2(940, kStageHeight), Vector2(0, -kStageTop - kStageHeight / 2));
    b.Img(stage, s.panel, Color(1, 1, 1, 0.55f), true);
    auto* glow = b.Img(b.Rect(&stage->node(), "Glow", Vector2(0.5f), Vector2(420), Vector2(0, 40)), s.circle, Color(1, 1, 1, 0.6f));
    auto* preview = b.Img(b.Rect(&stage->node(), "Preview", Vector2(0.5f), Vector2(320), Vector2(0, 40)), nullptr, Color(1, 1, 1, 0));
    preview->preserveAspect = true;
    auto* info = b.Rect(&stage->node(), "Info", Vector2(0.5f, 0), Vector2(600, 90), Vector2(0, 60));
    b.Img(info, s.panelSmall, Colors::FromHex(0x1E2B47, 0.7f), true);
    Text* name = b.Outlined(b.Label(b.Fill(&info->node(), "Name"), "", 46, Color::White()), Colors::FromHex(0x1E2B47));
    // Created after the icon and the name plate, so it is drawn over them. It stays inactive until
    // Show has a model to display.
    auto* live = b.Rect(&stage->node(), "LivePreview", Vector2(0.5f), Vector2(420), Vector2(0, 45))->node().AddComponent<RawImage>();
    live->node().SetActive(false);
    auto* previewer = window->AddComponent<InventoryPreview>();
    // The window opens with the stage popping in; the grid takes taps once it has.
    dialog->_rect = Ref<RectTransform>(stage);
    previewer->_image = Ref<Image>(preview);
    previewer->_glow = Ref<Image>(glow);
    previewer->_live = Ref<RawImage>(live);
    AddPreviewStages(world, *previewer);
    auto* previewListener = window->AddComponent<DataAssetListener>();
    previewListener->SetGameEvent(Channel<DataAssetEvent>(world, kPreviewItem));
    // Captures a Ref and tests it, so an event raised after the previewer is gone does nothing.
    previewListener->Response().AddListener([p = Ref<InventoryPreview>(previewer)](DataAsset* a) {
        if (InventoryPreview* v = p.Get()) v->Show(a);
    });

    // The one buy button, with the advertisement icon for items paid by watching one.
    Text* buyLabel = nullptr;
    Image* buyFace = nullptr;
    auto* buy = b.Chunky(window, "BuyButton", "BUY IT", Vector2(0.5f, 1), Vector2(480, kBuyHeight), Vector2(0, -kBuyTop - kBuyHeight / 2), kGreen, kGreenDark,
                         &buyLabel, &buyFace);
    auto* adIcon = b.Img(b.Rect(&buy->node(), "AdIcon", Vector2(0, 0.5f), Vector2(80), Vector2(60, 6)), s.gem, Color::White());
    adIcon->preserveAspect = true;
    adIcon->node().SetActive(false);
    // While no ad is ready an ad-paid item's button waits under a loading pill.
    UIAdCheck* adCheck = ads::AddAdCheck(world, buy->node(), "inventory");
    // Hidden at first. All three handlers below receive this same button, with its label and
    // advertisement icon.
    buy->node().SetActive(false);

    // The tab strip at the bottom.
    auto* tabs = b.Rect(window, "Tabs", Vector2(0.5f, 0), Vector2(1080, kTabsHeight), Vector2(0, kTabsHeight / 2));
    b.Img(tabs, s.panelSmall, Colors::FromHex(0x1E2B47, 0.35f), true);
    // This order is the tab index used everywhere below: the handler branches, the unlocked and
    // selected channel arrays and the selector's lists. Reordering one means reordering all.
    const Tab kTabs[] = {{"OUTFITS", s.hat}, {"PETS", s.paw}, {"SAWS", s.saw}};
    auto* selector = window->AddComponent<UIInventorySelector>();
    // Holds colours: the first for the selected tab, the second for the others.
    selector->_tabsSprites = {Colors::FromHex(0xFFB52E), Colors::FromHex(0x8FA0BF)};
    std::vector<Button*> tabButtons;
    for (int t = 0; t < 3; ++t) {
        // Tabs are centred at -340, 0 and 340. At 320 wide they leave gaps of 20 and take up 1000
        // of the strip's 1080 units.
        auto* tabRt = b.Rect(&tabs->node(), std::string("Tab") + kTabs[t].title, Vector2(0.5f), Vector2(320, 160), Vector2(-340.0f + 340.0f * t, 0));
        auto* face = b.Img(tabRt, s.panel, t == 0 ? selector->_tabsSprites[0] : selector->_tabsSprites[1], true, true);
        auto* icon = b.Img(b.Rect(&tabRt->node(), "Icon", Vector2(0.5f, 1), Vector2(90), Vector2(0, -55)), kTabs[t].icon, Color::White());
        icon->preserveAspect = true;
        if (t != 0) icon->node().SetLocalScale(Vector3(0.8f));
        b.Outlined(b.Label(b.Rect(&tabRt->node(), "Label", Vector2(0.5f, 0), Vector2(300, 50), Vector2(0, 34)), kTabs[t].title, 38, Color::White()), kInk);
        auto* button = tabRt->node().AddComponent<Button>();
        button->targetGraphic = face;
        // The face colour marks which tab is selected, so the button's own state effect is turned
        // off to keep it from changing that colour.
        button->transition = Selectable::Transition::None;
        selector->_tabs.emplace_back(face);
        selector->_tabsIcons.emplace_back(icon);
        selector->_toggleEvents.emplace_back(Channel<BoolEvent>(world, (std::string("PreviewCamera") + kTabs[t].title).c_str()));
        tabButtons.push_back(button);
    }

    // One grid per tab (the tab's content window), each with its handler.
    const std::vector<Ref<Template>> frames = FrameTemplates(world);
    std::vector<Ref<Template>> buttonTemplates;
    // The position in this list is the rarity, from 0 to 2, matching the three background washes.
    for (int r = 0; r < 3; ++r) buttonTemplates.push_back(ButtonTemplate(world, r));
    UIInventoryHandler* handlers[3] = {};
    for (int t = 0; t < 3; ++t) {
        // Lies between the tab strip and the buy button: 206 units free at the bottom and 892 at
        // the top. On a screen 1920 high that leaves 822, a little over two rows of cards.
        auto* content = b.Fill(window, std::string("Grid") + kTabs[t].title, Vector2(0, kTabsHeight + 16), Vector2(0, kGridTop));
        auto* viewport = b.Fill(&content->node(), "Viewport", Vector2(30, 0), Vector2(30, 0));
        // Invisible, but it takes touches, so a drag that starts between the cards still lands in
        // the scroll area.
        b.Img(viewport, nullptr, Color(1, 1, 1, 0), false, true);
        viewport->node().AddComponent<RectMask>();
        // The width fits three cards and two gaps: 3 * 290 + 2 * 40 = 950. The height starts at
        // zero and follows the content through the size fitter; the pivot at the top makes the
        // list grow downwards.
        auto* list = b.Rect(&viewport->node(), "Items", Vector2(0.5f, 1), Vector2(3 * kCell + 2 * 40, 0), Vector2(0, 0), Vector2(0.5f, 1));
        auto* grid = list->node().AddComponent<GridLayoutGroup>();
        grid->cellSize = Vector2(kCell);
        grid->spacing = Vector2(40, 44);
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 3;
        // Room above the first row, since the selection frame reaches 8 units beyond a card and
        // the viewport's mask would cut it off.
        grid->padding.top = 48;
        grid->padding.bottom = 24;
        list->node().AddComponent<ContentSizeFitter>();
        auto* scroll = content->node().AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(list);
        scroll->viewport = Ref<RectTransform>(viewport);
        UIInventoryHandler* h = nullptr;
        if (t == 0) {
            auto* o = content->node().AddComponent<UIOutfitsHandler_V2>();
            o->_buyOutfit = Ref<VoidEvent>(Channel<VoidEvent>(world, kBuyOutfit));
            o->_sourcePayPlacement = "outfit_buy";
            h = o;
        } else if (t == 1) {
            auto* p = content->node().AddComponent<UIPetsHandler>();
            auto* l = content->node().AddComponent<ComponentListener>();
            // Only the pets tab needs this: its handler is passed the component announced on the
            // channel when the pets are initialised.
            l->SetGameEvent(Channel<ComponentEvent>(world, pets::kPetsInitialized));
            l->Response().AddListener([pr = Ref<UIPetsHandler>(p)](Component* c) {
                if (UIPetsHandler* ph = pr.Get()) ph->OnPetsInitialized(c);
            });
            p->_sourcePayPlacement = "pet_buy";
            h = p;
        } else {
            auto* w = content->node().AddComponent<UISawHandler>();
            w->_buySaw = Ref<VoidEvent>(Channel<VoidEvent>(world, kBuySaw));
            w->_sourcePayPlacement = "saw_buy";
            h = w;
        }
        // The same channel the selector holds for this tab, so both work on one toggle.
        h->_previewCameraToggle = selector->_toggleEvents[t];
        const char* unlocked[] = {kOutfitUnlocked, pets::kPetUnlocked, kSawUnlocked};
        const char* selected[] = {kOutfitSelected, kPetSelected, kSawSelected};
        h->_itemSelection = Ref<DataAssetEvent>(Channel<DataAssetEvent>(world, selected[t]));
        h->_itemContainer = Ref<RectTransform>(list);
        h->_Name = Ref<Text>(name);
        h->_buttonPrefabs = buttonTemplates;
        h->_framesPrefabs = frames;
        h->_backgrounds = backgrounds;
        h->_backgroundColors = {kRarityWash[0], kRarityWash[1], kRarityWash[2]};
        // Called in each pass, but the template is cached by name, so all three handlers get the
        // same one.
        h->_lockedPrefab = LockTemplate(world);
        h->_paidPrefab = PriceTemplate(world);
        h->_buyBtn = Ref<Button>(buy);
        h->_buyBtnRewardedIcon = Ref<Image>(adIcon);
        h->_buyBtnLbl = Ref<Text>(buyLabel);
        h->_buySprites = {kPurple, kGreen};
        h->_changePreviewItem = Ref<DataAssetEvent>(Channel<DataAssetEvent>(world, kPreviewItem));
        h->_itemUnlocked = Ref<DataAssetEvent>(Channel<DataAssetEvent>(world, unlocked[t]));
        h->_adCheck = Ref<UIAdCheck>(adCheck);
        h->_starsLbl = Ref<Text>(stars);
        h->_cashLbl = Ref<Text>(cash);
        handlers[t] = h;
        selector->_handlers.emplace_back(h);
        selector->_contentWindows.emplace_back(&content->node());
        // Every grid starts inactive; which one is shown is left to the selector.
        content->node().SetActive(false);
    }
    // The strip stays over the grids, which scroll beneath it.
    tabs->node().SetAsLastSibling();
    window->AddComponent<InventoryCounters>()->_any = Ref<UIInventoryHandler>(handlers[0]);
    // The index is captured by value, so each button keeps its own tab number after the loop has
    // ended.
    for (int t = 0; t < 3; ++t)
        tabButtons[t]->onClick.AddListener([sel = Ref<UIInventorySelector>(selector), t] {
            if (UIInventorySelector* s2 = sel.Get()) s2->OnTabSelected(t);
        });
    const Ref<Node> self(window);
    const Ref<UIInventorySelector> sel(selector);
    // Grids are deactivated before the window closes, so none is still active when the selector is
    // activated at the next opening.
    close->onClick.AddListener([self, sel] {
        // The grids are rebuilt at the next opening.
        if (UIInventorySelector* s2 = sel.Get())
            for (Ref<Node>& w : s2->_contentWindows)
                if (Node* n = w.Get()) n->SetActive(false);
        CloseWindow(self.Get());
    });
    *openSelf = self;
    *openSel = sel;
    // Deactivated only after every component has been added and wired, so the screen starts closed
    // and waits for the open button.
    window->SetActive(false);
    AddUnlockPopup(world);
    WireItemAnalytics(world);

    return canvas;
}

}  // namespace gr::content::inventory
