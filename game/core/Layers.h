#pragma once
// The game's layer numbers. Layer 10 holds what a mower's rays hit (the cutting layer); 11 the
// cuttable props; 13 and 14 are drawn only by their own cameras (14: pickups flying to their
// counter, over the game); 15 the closures of a crossroad's side road, which stop the character
// and not the road's traffic.
namespace gr::Layers {
inline constexpr int kDefault = 0;
inline constexpr int kCutting = 10;
// Trigger volumes of cuttable props (fences, crates, carrots): only the cutting layer touches them,
// so the character's own capsule never cuts a fence it brushes.
inline constexpr int kProps = 11;
inline constexpr int kRenderOnly = 13;
inline constexpr int kOverlay = 14;
inline constexpr int kRoadClosure = 15;
inline constexpr int Mask(int layer) { return 1 << layer; }
}  // namespace gr::Layers
