#pragma once
// The animation showcase ("--scene anim-showcase"): a primitive person walking a circle, another
// reaching for a floating ball and following it with the eyes, a door opening and closing, a
// wobbling truck, and a pet and a rodent finding their way around a wall on a grid.
namespace gr {
class Scene;
namespace content {

void BuildAnimShowcase(Scene& scene);

}  // namespace content
}  // namespace gr
