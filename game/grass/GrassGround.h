#pragma once
// GrassGround: the ground under a field. Its material takes the field's texture ("_MainTex") or
// a plain colour ("_GrassColor"), fitted so that the 40 x 40 field area covers the texture once.
#include "engine/render/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class MeshRenderer;

class GrassGround : public Component {
public:
    void Setup(const TexturePtr& texture);
    void Setup(const Color& color);
    // Fits "_MainTex" to the ground mesh's world box relative to the grass node.
    void Setup();

    Ref<MeshRenderer> _meshRenderer;

private:
    MeshRenderer* Ground();
};

}  // namespace gr
