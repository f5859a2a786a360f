/*
 * Gives the ground's material a texture or a plain colour, then fits the texture to the field
 * through the Setup without arguments. The renderer is looked up once and remembered. Where the
 * renderer or its material is missing, the calls return without changing anything.
 */
#include "game/grass/GrassGround.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "game/grass/FieldParams.h"

namespace gr {

// Without a designer-set renderer, the ground is the first renderer on a child of the sector
// node that is not the grass node itself.
MeshRenderer* GrassGround::Ground() {
    if (_meshRenderer) return _meshRenderer.Get();
    Node* sector = node().Parent();
    if (!sector) return nullptr;
    for (auto& child : sector->Children()) {
        if (child.get() == GetNode()) continue;
        if (auto* r = child->GetComponent<MeshRenderer>()) {
            _meshRenderer = r;
            return r;
        }
    }
    return nullptr;
}

void GrassGround::Setup(const TexturePtr& texture) {
    MeshRenderer* r = Ground();
    if (!r) return;
    MaterialPtr m = r->GetMaterial();
    if (!m) return;
    m->SetTexture("_MainTex", texture);
    // Takes back a plain colour that an earlier colour setup may have left on the same material.
    m->SetColor("_GrassColor", Color(0, 0, 0, 0));
    Setup();
}

void GrassGround::Setup(const Color& color) {
    MeshRenderer* r = Ground();
    if (!r) return;
    MaterialPtr m = r->GetMaterial();
    if (!m) return;
    m->SetColor("_GrassColor", color);
    Setup();
}

void GrassGround::Setup() {
    MeshRenderer* r = Ground();
    if (!r) return;
    MaterialPtr m = r->GetMaterial();
    const MeshFilter* f = r->GetComponent<MeshFilter>();
    if (!m || !f || !f->mesh) return;
    const Bounds b = f->mesh->GetBounds();
    // Two opposite corners stand for the whole box, which holds as long as the ground is not
    // turned.
    const Vector3 mn = r->node().TransformPoint(b.Min());
    const Vector3 mx = r->node().TransformPoint(b.Max());
    const Vector3 grass = node().Position();
    constexpr float L = FieldParams::MAX_FIELD_LENGTH;
    // Ground from x = -10 to 50 with the grass node at 0 gets scale 60 / 40 = 1.5 and offset
    // -0.25. If the mesh's own u runs from 0 to 1, x = 0 has u = 1/6, which maps to 0, and x = 40
    // maps to 1.
    m->SetTextureScale("_MainTex", Vector2((mx.x - mn.x) / L, (mx.z - mn.z) / L));
    m->SetTextureOffset("_MainTex", Vector2((mn.x - grass.x) / L, (mn.z - grass.z) / L));
}

}  // namespace gr
