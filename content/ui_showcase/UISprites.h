#pragma once
// Procedural sprites of the game's screens: rounded panels (9-sliced), soft shadows, round
// badges, and the currency and item icons, drawn from signed distances with smooth edges.
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

namespace gr::content {

struct UISprites {
    Sprite* panel = nullptr;       // white rounded square, 9-slice border at the corner radius
    Sprite* panelSmall = nullptr;  // tighter corners, for bars and pills
    Sprite* shadow = nullptr;      // blurred rounded square, for drop shadows
    Sprite* circle = nullptr;
    Sprite* gradient = nullptr;    // a soft vertical sky-to-meadow wash for the background
    Sprite* shine = nullptr;       // a white band fading out at the bottom: glossy button tops
    Sprite* star = nullptr;
    Sprite* coin = nullptr;
    Sprite* carrot = nullptr;
    Sprite* check = nullptr;
    Sprite* lock = nullptr;
    Sprite* saw = nullptr;
    Sprite* paw = nullptr;
    Sprite* gem = nullptr;
    Sprite* crown = nullptr;
    Sprite* hat = nullptr;
    Sprite* beams = nullptr;       // twelve soft rays from the centre, fading out: a reward's sunburst
};

// Builds the sprites once per world and keeps them in its asset registry.
const UISprites& GetUISprites(World& world);

}  // namespace gr::content
