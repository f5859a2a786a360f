#pragma once
// Renderer: a component that draws something with materials. Its layer is its node's layer, it
// draws while enabled and active, and it has world bounds (used for culling and by game code).
// MeshRenderer draws the mesh of the node's MeshFilter.
#include "engine/core/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace gr {

class Renderer : public Component {
public:
    // --- materials -------------------------------------------------------------------------
    // The shared material is the one given (recolouring it reaches every renderer using it).
    // GetMaterial makes this renderer's own copy on first use and returns it from then on.
    MaterialPtr GetSharedMaterial() const { return _materials.empty() ? nullptr : _materials[0]; }
    void SetSharedMaterial(MaterialPtr m);
    MaterialPtr GetMaterial();
    void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
    // One material per sub-mesh (the last one repeats for extra sub-meshes).
    const std::vector<MaterialPtr>& GetSharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> m);
    std::vector<MaterialPtr> GetMaterials();

    int Layer() const;
    // Within a queue, higher orders draw later (sprites, UI in the world, particles).
    int sortingOrder = 0;
    // World-space bounds of what it draws.
    virtual Bounds GetBounds() const;
    // Local-space bounds of what it draws (before the node's transform).
    virtual Bounds LocalBounds() const { return {}; }

    // --- what the backend draws ------------------------------------------------------------
    virtual const Mesh* DrawMesh() const { return nullptr; }
    virtual Matrix4 DrawMatrix() const;
    // Skinning: matrices bone-to-world times bind pose; nullptr for a rigid mesh.
    virtual const std::vector<Matrix4>* BoneMatrices() const { return nullptr; }
    virtual float BlendShapeWeight() const { return 0.0f; }
    // Called once per frame before the cameras draw (particles and sprites build their mesh).
    virtual void PrepareDraw() {}

    void OnEnable() override;
    void OnDisable() override;

protected:
    std::vector<MaterialPtr> _materials;
    std::vector<bool> _ownCopy;
};

class MeshFilter final : public Component {
public:
    MeshPtr mesh;
    MeshPtr GetMesh() const { return mesh; }
    void SetMesh(MeshPtr m) { mesh = std::move(m); }
};

class MeshRenderer final : public Renderer {
public:
    const Mesh* DrawMesh() const override;
    Bounds LocalBounds() const override;
};

// A mesh bent by a list of bone nodes (rigid skinning, up to four bones per vertex) and one blend
// shape. Bind poses are the bones' world-to-local matrices when the mesh was bound (BindBones).
class SkinnedMeshRenderer final : public Renderer {
public:
    MeshPtr mesh;
    // Binds the bones and records their current pose as the bind pose.
    void SetBones(std::vector<Ref<Node>> bones);
    // Takes another renderer's bones and bind poses (an outfit on the body's skeleton).
    void ShareBones(const SkinnedMeshRenderer& other);
    const std::vector<Ref<Node>>& Bones() const { return _bones; }
    void SetBlendShapeWeight(float w) { _blendWeight = w; }
    float GetBlendShapeWeight() const { return _blendWeight; }

    const Mesh* DrawMesh() const override { return mesh.get(); }
    Matrix4 DrawMatrix() const override { return Matrix4(1.0f); }  // bones carry the pose
    const std::vector<Matrix4>* BoneMatrices() const override;
    float BlendShapeWeight() const override { return _blendWeight; }
    Bounds GetBounds() const override;
    Bounds LocalBounds() const override;
    // The skinned, blended vertex positions in world space, computed on the CPU (tests, bounds).
    std::vector<Vector3> BakeVertices() const;
    void BakeVertices(std::vector<Vector3>& out) const;  // into a buffer the caller keeps

private:
    std::vector<Ref<Node>> _bones;
    std::vector<Matrix4> _bindPoses;
    mutable std::vector<Matrix4> _boneMatrices;
    mutable std::vector<Vector3> _bakedScratch;  // the bounds' vertices, kept between frames
    float _blendWeight = 0.0f;
};

// A textured quad in the world with a colour and alpha (clouds, signs). It faces along the node's
// -z (its front is seen by a camera looking along +z) unless it is a billboard.
class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer();
    TexturePtr sprite;      // nullptr: a plain colour
    Color color = Colors::kWhite;
    Vector2 size{1, 1};     // world units before the node's scale
    Vector2 pivot{0.5f, 0.5f};
    bool billboard = false; // turn toward the camera's view plane
    bool flipX = false;

    const Mesh* DrawMesh() const override { return _mesh.get(); }
    Bounds LocalBounds() const override;
    void PrepareDraw() override;
    void Awake() override;

private:
    MeshPtr _mesh;
    Color _builtColor{-1, -1, -1, -1};
    Vector2 _builtSize{0}, _builtPivot{-1};
    bool _builtFlip = false;
};

// A soft dark disc on the ground under its node (cheap shadows for movers). It follows the
// node's x and z and stays at `groundHeight`.
class BlobShadow final : public Renderer {
public:
    float radius = 0.6f;
    float groundHeight = 0.02f;
    float opacity = 0.35f;

    void Awake() override;
    const Mesh* DrawMesh() const override;
    Matrix4 DrawMatrix() const override;
    Bounds LocalBounds() const override;
    Bounds GetBounds() const override;
};

}  // namespace gr
