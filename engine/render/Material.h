#pragma once
// Material: a shader with named properties (colours and vectors, floats, textures with scale and
// offset), a render queue and an optional culling override. Materials are held by shared
// pointer; Copy makes an independent instance (each field owns its own grass material). A
// texture property "X" also feeds the shader's vec4 "X_ST" (scale xy, offset zw) and vec4
// "X_TexelSize" (1 / width, 1 / height, width, height).
#include "engine/render/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gr {

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader = nullptr);
    // A material with the named shader (Shader::Find).
    static std::shared_ptr<Material> Create(const std::string& shaderName);
    // An independent copy: same shader and values; later changes to either do not reach the other.
    static std::shared_ptr<Material> Copy(const Material& source);
    std::shared_ptr<Material> Clone() const { return Copy(*this); }

    std::string name;

    const std::shared_ptr<Shader>& GetShader() const { return _shader; }
    void SetShader(std::shared_ptr<Shader> shader);

    void SetColor(const std::string& property, const Color& c) { _vectors[property] = c.ToVector4(); ++_version; }
    // Missing colours read as white (the neutral tint).
    Color GetColor(const std::string& property) const;
    void SetVector(const std::string& property, const Vector4& v) { _vectors[property] = v; ++_version; }
    Vector4 GetVector(const std::string& property) const;
    void SetFloat(const std::string& property, float v) { _floats[property] = v; ++_version; }
    float GetFloat(const std::string& property) const;
    void SetInt(const std::string& property, int v) { SetFloat(property, static_cast<float>(v)); }
    int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    void SetTextureScale(const std::string& property, Vector2 scale);
    void SetTextureOffset(const std::string& property, Vector2 offset);
    Vector2 GetTextureScale(const std::string& property) const;   // (1, 1) when not set
    Vector2 GetTextureOffset(const std::string& property) const;  // (0, 0) when not set
    bool HasProperty(const std::string& property) const;

    // Shortcuts for "_Color" and "_MainTex".
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> GetMainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // The shader's queue unless set here. 3000 and above are drawn back to front after the rest.
    int RenderQueueValue() const { return _renderQueue.value_or(_shader ? _shader->renderQueue : RenderQueue::kGeometry); }
    void SetRenderQueue(int queue) { _renderQueue = queue; }
    // Face culling of every pass unless left unset (then each pass's own @cull holds).
    std::optional<CullMode> cullOverride;
    void SetCull(CullMode mode) { cullOverride = mode; }

    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vector2 scale{1, 1};
        Vector2 offset{0, 0};
    };
    const std::map<std::string, Vector4>& Vectors() const { return _vectors; }
    const std::map<std::string, float>& Floats() const { return _floats; }
    const std::map<std::string, TextureSlot>& Textures() const { return _textures; }
    std::uint64_t Version() const { return _version; }

private:
    std::shared_ptr<Shader> _shader;
    std::map<std::string, Vector4> _vectors;
    std::map<std::string, float> _floats;
    std::map<std::string, TextureSlot> _textures;
    std::optional<int> _renderQueue;
    std::uint64_t _version = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace gr
