/*
 * Stores a material's named values in three tables and gives a read of a missing name a neutral
 * default. The value and shader setters raise the version, so a user holding an older number can
 * tell that something changed; the render queue and cull override do not raise it.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace gr {

Material::Material(std::shared_ptr<Shader> shader) : _shader(std::move(shader)) {}

std::shared_ptr<Material> Material::Create(const std::string& shaderName) {
    auto m = std::make_shared<Material>(Shader::Find(shaderName));
    m->name = shaderName;
    return m;
}

// The tables are copied by value, but the shader and texture objects are shared by pointer. The
// copy counts its versions from 1 again.
std::shared_ptr<Material> Material::Copy(const Material& source) {
    auto m = std::make_shared<Material>(source);
    m->_version = 1;
    return m;
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    _shader = std::move(shader);
    ++_version;
}

Color Material::GetColor(const std::string& p) const {
    auto it = _vectors.find(p);
    return it == _vectors.end() ? Colors::kWhite : Color::FromVector4(it->second);
}

Vector4 Material::GetVector(const std::string& p) const {
    auto it = _vectors.find(p);
    return it == _vectors.end() ? Vector4(0) : it->second;
}

float Material::GetFloat(const std::string& p) const {
    auto it = _floats.find(p);
    return it == _floats.end() ? 0.0f : it->second;
}

// Texture, scale and offset share one slot, so a scale or offset set earlier survives a new
// texture.
void Material::SetTexture(const std::string& p, std::shared_ptr<Texture> texture) {
    _textures[p].texture = std::move(texture);
    ++_version;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
    auto it = _textures.find(p);
    return it == _textures.end() ? nullptr : it->second.texture;
}

void Material::SetTextureScale(const std::string& p, Vector2 scale) {
    _textures[p].scale = scale;
    ++_version;
}

void Material::SetTextureOffset(const std::string& p, Vector2 offset) {
    _textures[p].offset = offset;
    ++_version;
}

Vector2 Material::GetTextureScale(const std::string& p) const {
    auto it = _textures.find(p);
    return it == _textures.end() ? Vector2(1) : it->second.scale;
}

Vector2 Material::GetTextureOffset(const std::string& p) const {
    auto it = _textures.find(p);
    return it == _textures.end() ? Vector2(0) : it->second.offset;
}

// A name with only a scale or offset set also counts as present, although GetTexture returns null
// for it.
bool Material::HasProperty(const std::string& p) const {
    return _vectors.count(p) || _floats.count(p) || _textures.count(p);
}

}  // namespace gr
