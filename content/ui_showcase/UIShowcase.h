#pragma once
// The UI showcase (--scene ui-showcase): a phone screen with the currency counters, the level
// progress bar, a reward dialogue and a scrollable grid of item slots.
namespace gr {
class Scene;
namespace content {
void BuildUIShowcase(Scene& scene);
}  // namespace content
}  // namespace gr
