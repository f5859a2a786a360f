#pragma once
// The colours the screens share: ink for texts, the cream of panels, and the faces of buttons
// over their darker bases. A screen names its own further colours beside these.
#include "engine/render/Color.h"

namespace gr::content::palette {

inline const Color kInk = Colors::FromHex(0x34405A);
inline const Color kInkSoft = Colors::FromHex(0x66728C);
inline const Color kCream = Colors::FromHex(0xFFF8EC);
inline const Color kGreen = Colors::FromHex(0x52D16A);
inline const Color kGreenDark = Colors::FromHex(0x2E9E4A);
inline const Color kBlue = Colors::FromHex(0x4AA8FF);
inline const Color kBlueDark = Colors::FromHex(0x2D78D2);
inline const Color kGrey = Colors::FromHex(0xB8BFCC);
inline const Color kGreyDark = Colors::FromHex(0x8A93A3);
inline const Color kOrange = Colors::FromHex(0xFF9F43);
inline const Color kOrangeDark = Colors::FromHex(0xE0762A);
inline const Color kRed = Colors::FromHex(0xFF6B6B);
inline const Color kRedDark = Colors::FromHex(0xC8453A);
inline const Color kPurple = Colors::FromHex(0x9B6BFF);

}  // namespace gr::content::palette
