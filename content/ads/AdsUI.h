#pragma once
// The building blocks of the advertisement, reward and offer windows: rounded panels with soft
// shadows, a ribbon header, chunky buttons and labels in the game's palette, and a window that
// covers the game with a dimmer and opens and closes through its dialogue handler.
#include "content/ui_showcase/UISprites.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace gr {
class UIAdCheck;
class UIDialogueHandler;
}

namespace gr::content::ads {

namespace Palette {
inline const Color kInk = Colors::FromHex(0x34405A);
inline const Color kInkSoft = Colors::FromHex(0x66728C);
inline const Color kGreen = Colors::FromHex(0x52D16A);
inline const Color kGreenDark = Colors::FromHex(0x2E9E4A);
inline const Color kBlue = Colors::FromHex(0x4AA8FF);
inline const Color kBlueDark = Colors::FromHex(0x2D78D2);
inline const Color kOrange = Colors::FromHex(0xFF9F43);
inline const Color kOrangeDark = Colors::FromHex(0xE0762A);
inline const Color kPurple = Colors::FromHex(0x9B6BFF);
inline const Color kPurpleDark = Colors::FromHex(0x6C45C9);
inline const Color kGrey = Colors::FromHex(0xB8C0CC);
inline const Color kGreyDark = Colors::FromHex(0x8A93A3);
inline const Color kCream = Colors::FromHex(0xFFF8EC);
inline const Color kOutline = Colors::FromHex(0x1E2B47, 0.85f);
inline const Color kPill = Colors::FromHex(0x1E2B47, 0.55f);
}  // namespace Palette

// Windows draw above the HUD; the ad card draws above everything.
inline constexpr int kWindowSortingOrder = 20;
// The autopilot picks the button of a covering window that carries this tag.
inline constexpr const char* kChoiceTag = "AutopilotChoice";

struct Builder {
    World& world;
    const UISprites& s;

    RectTransform* Rect(Node* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 pos = Vector2(0), Vector2 pivot = Vector2(0.5f));
    RectTransform* Fill(Node* parent, const std::string& name, Vector2 insetMin = Vector2(0), Vector2 insetMax = Vector2(0));
    Image* Img(RectTransform* rt, Sprite* sprite, Color c, bool sliced = false, bool target = false);
    Text* Label(RectTransform* rt, const std::string& text, float size, Color c, FontStyle style = FontStyle::Bold,
                TextAnchor align = TextAnchor::MiddleCenter);
    // A white outlined title.
    Text* Title(RectTransform* rt, const std::string& text, float size, Color outline);
    // A panel with a soft drop shadow under it (the shadow is the panel's first child).
    RectTransform* Panel(Node* parent, const std::string& name, Vector2 size, Vector2 pos, Color c);
    // A ribbon across the top of a panel.
    Text* Header(Node* panel, const std::string& title, Color face, Color base, float width);
    // A darker base under a lighter face with a gloss and a bold label.
    Button* ChunkyButton(Node* parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 size, Vector2 pos, Color face,
                         Color base);
    // A small round "film" badge for buttons that play an advertisement.
    void AdBadge(Node* button, Vector2 pos);
};

struct Window {
    Node* root = nullptr;      // full-screen canvas (inactive until opened)
    Node* panel = nullptr;     // the dialogue itself
    UIDialogueHandler* handler = nullptr;
};

// A full-screen window: a dimmer that takes every touch, and a cream panel of `size` that pops.
Window BuildWindow(Builder& b, const std::string& name, Vector2 size, Vector2 pos = Vector2(0, 40));

// The loading state of a button that pays with a rewarded ad: a grey pill over the whole button
// that reads `loadingText` with a turning mark, and whose tap only reports whether an ad is
// available for `placement`; under it the button's own parts are see-through and untouchable
// until an ad is ready. Returns the button's UIAdCheck (the loading state is off).
UIAdCheck* AddAdCheck(World& world, Node& button, const std::string& placement, const std::string& loadingText = "Loading...");

}  // namespace gr::content::ads
