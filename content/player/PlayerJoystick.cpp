#include "content/player/PlayerContent.h"
#include "content/player/PlayerParts.h"

#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/UIJoyStick.h"

#include <cmath>

// The joystick canvas lives apart from the 3D models: the UI and the renderer each have their
// own rectangle type.
namespace gr::content::player {
namespace {

// A round sprite: a ring (inner radius as a share of the outer one) or a filled disc (0).
Sprite* RoundSprite(World& world, const char* name, float inner, const Color& colour) {
    if (auto* s = world.Assets().Find<Sprite>(name)) return s;
    constexpr int kSize = 128;
    auto tex = Texture2D::Create(kSize, kSize, TextureFormat::RGBA8);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Soft edges a pixel and a half wide.
            const float edge = 1.5f / (kSize * 0.5f);
            float a = Math::Clamp01((1 - r) / edge);
            if (inner > 0) a *= Math::Clamp01((r - inner) / edge);
            tex->SetPixel(x, y, Color(colour.r, colour.g, colour.b, colour.a * a));
        }
    tex->SetWrap(WrapMode::Clamp);
    tex->Apply();
    auto* s = world.Assets().Create<Sprite>(name);
    s->texture = tex;
    s->textureSize = Vector2(static_cast<float>(kSize));
    s->rect = Rect{0, 0, kSize, kSize};
    return s;
}

}  // namespace

UIJoyStick* BuildJoystick(World& w, const PlayerDesign& design) {
    Node* canvasNode = w.CreateNode("JoystickCanvas");
    auto* canvas = canvasNode->AddComponent<Canvas>();
    canvas->sortingOrder = 5;
    canvasNode->AddComponent<RectTransform>();
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080, 1920);
    scaler->matchWidthOrHeight = 0;

    Node* base = w.CreateNode("Joystick", canvasNode);
    auto* baseRect = base->AddComponent<RectTransform>();
    const float d = design.joystickRadius * 2;
    baseRect->Anchor(Vector2(0, 0), Vector2(d, d), Vector2(0, 0), Vector2(0.5f));
    auto* ring = base->AddComponent<Image>();
    ring->sprite = Ref<Sprite>(RoundSprite(w, "JoystickRing", 0.78f, Color(1, 1, 1, 0.85f)));
    // The joystick never takes the pointer: it sits under the finger that steers.
    ring->raycastTarget = false;
    Node* knob = w.CreateNode("Knob", base);
    auto* knobRect = knob->AddComponent<RectTransform>();
    knobRect->Anchor(Vector2(0.5f), Vector2(d * 0.42f, d * 0.42f), Vector2(0), Vector2(0.5f));
    auto* knobImage = knob->AddComponent<Image>();
    knobImage->sprite = Ref<Sprite>(RoundSprite(w, "JoystickKnob", 0, Color(1, 1, 1, 0.95f)));
    knobImage->raycastTarget = false;
    return base->AddComponent<UIJoyStick>();
}

}  // namespace gr::content::player
