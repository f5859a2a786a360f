/*
 * Appends quads and triangles to shared vertex and index arrays and cuts the indices into
 * consecutive ranges, one per draw command. SetState() decides where a range begins, and the Add
 * methods extend the last one. Ranges are never reordered or merged later, so command order is
 * draw order.
 */
#include "engine/ui/UIMesh.h"

namespace gr {

void UIMeshBuilder::SetState(const TexturePtr& texture, const MaterialPtr& material, bool clipped, const Rect& clip) {
    // While clipping is off on both sides, a differing clip rectangle is ignored and does not
    // split the batch.
    if (_stateSet && texture == _texture && material == _material && clipped == _clipped && (!clipped || clip == _clip)) return;
    _texture = texture;
    _material = material;
    _clipped = clipped;
    _clip = clip;
    _stateSet = true;
    // An empty command can simply take the new state.
    if (!commands.empty() && commands.back().indexCount == 0) {
        // Its firstIndex is still right, because no indices have been added since it was created.
        auto& c = commands.back();
        c.texture = texture;
        c.material = material;
        c.clipped = clipped;
        c.clip = clip;
        return;
    }
    UIMeshCommand c;
    c.texture = texture;
    c.material = material;
    c.clipped = clipped;
    c.clip = clip;
    c.firstIndex = static_cast<std::uint32_t>(indices.size());
    commands.push_back(c);
}

void UIMeshBuilder::EnsureCommand() {
    if (commands.empty()) {
        UIMeshCommand c;
        c.texture = _texture;
        c.material = _material;
        c.clipped = _clipped;
        c.clip = _clip;
        c.firstIndex = static_cast<std::uint32_t>(indices.size());
        commands.push_back(c);
    }
}

void UIMeshBuilder::AddQuad(const Vector3 p[4], const Vector2 uv[4], const Color& color) {
    const Color c[4] = {color, color, color, color};
    AddQuad(p, uv, c);
}

void UIMeshBuilder::AddQuad(const Vector3 p[4], const Vector2 uv[4], const Color colors[4]) {
    EnsureCommand();
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], colors[i].ToVector4()});
    // Indices count from the start of the whole array, not of the command: after 8 vertices a quad
    // adds 8, 9, 10 and 8, 10, 11.
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    commands.back().indexCount += 6;
}

void UIMeshBuilder::AddTriangle(const Vector3 p[3], const Vector2 uv[3], const Color& color) {
    EnsureCommand();
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 3; ++i) vertices.push_back({p[i], uv[i], color.ToVector4()});
    for (std::uint32_t k : {0u, 1u, 2u}) indices.push_back(base + k);
    commands.back().indexCount += 3;
}

}  // namespace gr
