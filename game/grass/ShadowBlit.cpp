/*
 * Keeps a field's textures in step with its grass cells and feeds the grass shaders their push
 * data. ShadowBlit copies the cells into a texture and derives a blurred shadow from it, plus a
 * blurred colour image when there is a house renderer; Setup must run first, and Update then
 * carries over only what changed. The small components after it process a camera's render target,
 * pass an object's movement and push position to materials, and write a push-direction texture to
 * disk.
 */
#include "game/grass/ShadowBlit.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace gr {

// The textures are created and bound to the materials before Refresh, which needs the cell texture
// and the field. The component ends up disabled with its first images drawn, so later cell changes
// show only once it is enabled again.
void ShadowBlit::Setup(FieldData* fieldData) {
    _fieldData = fieldData;
    _shadowTexture = RenderTexture::Create(kShadowSize, kShadowSize, false);
    _shadowTexture->name = node().Name() + "_Shadow";
    FieldParams& p = fieldData->Params;
    if (p.shadowMaterial) p.shadowMaterial->SetTexture("_MainTex", _shadowTexture);
    if (MeshRenderer* s = _shadow.Get()) {
        s->SetSharedMaterial(p.shadowMaterial);
        s->SetEnabled(true);
    }
    _grassBlur = RenderTexture::Create(COLOR_TEX_SIZE, COLOR_TEX_SIZE, false);
    _grassAlpha = Texture2D::Create(FieldParams::TEXTURE_SIZE, FieldParams::TEXTURE_SIZE);
    _grassAlpha->name = node().Name() + "_Cells";
    // One texel stands for one cell, so filtering must not mix neighbouring cells.
    _grassAlpha->SetFilter(FilterMode::Point);
    _grassAlpha->SetWrap(WrapMode::Clamp);
    _grassAlpha->Fill(Color(1, 1, 1, 1));
    _grassAlpha->Apply();
    if (MeshRenderer* h = _house.Get()) {
        if (MaterialPtr m = h->GetMaterial()) m->SetTexture("_MainTex", _grassBlur);
        Log::Warning("DELETE THIS " + node().Name());
    }
    if (p.grassMaterial) {
        p.grassMaterial->SetTexture("_MainTex", _grassAlpha);
        p.grassMaterial->SetTexture("_ShadowMap", _shadowTexture);
        p.grassMaterial->SetTextureScale("_ShadowMap", Vector2(0.8f, 0.8f));
        p.grassMaterial->SetTextureOffset("_ShadowMap", Vector2(0.09f, 0.09f));
    }
    Refresh();
    SetEnabled(false);
}

void ShadowBlit::Reset() {
    Refresh();
    SetEnabled(false);
}

// The textures follow the cells: when no cell changed since the last refresh, the images are
// already right and the copies and blurs are skipped; otherwise only the changed cells are
// written into the cell texture.
void ShadowBlit::Update() {
    FieldData* data = _fieldData.Get();
    if (!data || !_grassAlpha) return;
    const CellGrid& grid = data->Params.grassColors;
    const ColorSet& cells = grid.AsVector();
    // The sizes differ before the first successful refresh or when the grid was resized; comparing
    // row by row would then read past the shorter copy.
    if (cells.size() != _refreshedCells.size()) {
        Refresh();
        return;
    }
    const int w = _grassAlpha->Width();
    // Rows of the texture are rows of the grid: a row no write reached since the last look is
    // as it was then.
    const bool gridRows = static_cast<std::size_t>(w) == CellGrid::kRowSize;
    bool changed = false;
    // Row by row: a row whose bytes are unchanged holds no changed cell.
    for (std::size_t row = 0; row < cells.size(); row += w) {
        // The stamp only says that a row was written to, not that a value changed, so the rows
        // that pass are still compared with the copy.
        if (gridRows && grid.RowStamp(row / w) <= _seenStamp) continue;
        const std::size_t end = std::min(cells.size(), row + w);
        if (std::memcmp(&cells[row], &_refreshedCells[row], (end - row) * sizeof(CellColor)) == 0) continue;
        for (std::size_t i = row; i < end; ++i) {
            if (cells[i] == _refreshedCells[i]) continue;
            _refreshedCells[i] = cells[i];
            _grassAlpha->SetPixel(static_cast<int>(i) % w, static_cast<int>(i) / w, Color::FromVector4(cells[i]));
            changed = true;
        }
    }
    // Recorded even when nothing changed, so rows rewritten with equal values are not compared
    // again next time.
    _seenStamp = grid.Stamp();
    if (changed) BlitTextures();
}

// A blit cannot read and write the same texture, so pass 0 goes to a temporary and pass 1 comes
// back from it. Without a blur material the target stays as it is.
void ShadowBlit::BlurInPlace(const RenderTexturePtr& target, const MaterialPtr& blur) {
    if (!blur) return;
    auto tmp = RenderTexture::GetTemporary(target->Width(), target->Height(), false);
    Graphics::Blit(target.get(), tmp.get(), blur.get(), 0);
    Graphics::Blit(tmp.get(), target.get(), blur.get(), 1);
    RenderTexture::ReleaseTemporary(tmp);
}

void ShadowBlit::Refresh() {
    FieldData* data = _fieldData.Get();
    if (!data || !_grassAlpha) return;
    // Pixel x = column, y = row: the cell index is the pixel index.
    const CellGrid& grid = data->Params.grassColors;
    // On failure the copy and the stamp stay untouched, so the cells are not mistaken for already
    // drawn.
    if (!_grassAlpha->SetPixels(grid.data(), grid.size())) return;
    _refreshedCells = grid.AsVector();
    _seenStamp = grid.Stamp();
    BlitTextures();
}

void ShadowBlit::BlitTextures() {
    // Uploads the edited pixels first, since both blits below read the cell texture.
    _grassAlpha->Apply();
    Graphics::Blit(_grassAlpha.get(), _shadowTexture.get(), Vector2(scale, scale), Vector2(offset, offset));
    BlurInPlace(_shadowTexture, _blur);
    if (_house) {
        Graphics::Blit(_grassAlpha.get(), _grassBlur.get());
        BlurInPlace(_grassBlur, _colorBlur);
    }
}

void PushBlit::OnEnable() {
    Camera* camera = GetComponent<Camera>();
    if (!camera) return;
    Ref<PushBlit> self(this);
    // The callback holds a Ref instead of a raw pointer, so it can find the component gone and do
    // nothing. It also does nothing for a camera without a target texture. Assigning it replaces
    // any handler the camera had, and OnDisable clears the slot.
    camera->onPostRender = [self](Camera& cam) {
        PushBlit* blit = self.Get();
        RenderTexture* target = cam.targetTexture.get();
        if (!blit || !target || !blit->_fadingMaterial) return;
        auto tmp = RenderTexture::GetTemporary(target->Width(), target->Height(), false);
        Graphics::Blit(target, tmp.get(), blit->_fadingMaterial.get(), 0);
        Graphics::Blit(tmp.get(), target);
        RenderTexture::ReleaseTemporary(tmp);
    };
}

void PushBlit::OnDisable() {
    if (Camera* camera = GetComponent<Camera>()) camera->onPostRender = nullptr;
}

void GrassPusher::Start() {
    if (auto* r = GetComponent<Renderer>()) _material = r->GetMaterial();
    // Without this the first late tick would report the whole distance from the initial value of
    // _lastPosition as movement.
    _lastPosition = node().Position();
}

void GrassPusher::LateUpdate() {
    const Vector3 p = node().Position();
    // This is the movement since the last late tick, not divided by time: a step of 0.1 along x
    // gives (0.1, 0, 0, 0) at any frame rate.
    if (_material) _material->SetVector("_Velocity", Vector4(p - _lastPosition, 0.0f));
    node().SetRotation(Math::kIdentity);
    _lastPosition = p;
}

Vector4 GrassPush::PushPosition() const {
    // The w component is the push radius: a threshold of 0.3 and a local x scale of 2 give 1.3.
    // Scales of parent nodes do not count.
    return Vector4(node().Position(), _radiusThreshold + node().LocalScale().x * 0.5f);
}

Texture2DPtr TMP::Build() {
    auto t = Texture2D::Create(kSize, kSize);
    t->name = "grassPushNormals";
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Each pixel stores the direction away from (255, 255), with x in red and y in blue,
            // moved from -1..1 to 0..1. Pixel (355, 255) has direction (1, 0) and becomes red 1,
            // blue 0.5. At the centre the vector has no length, so a plain division would fail.
            const Vector2 n = Math::SafeNormalize(Vector2(x - 255.0f, y - 255.0f));
            t->SetPixel(x, y, Color(0.5f + 0.5f * n.x, 0.0f, 0.5f + 0.5f * n.y, 1.0f));
        }
    }
    t->Apply();
    return t;
}

void TMP::Start() {
    const std::string dir = Application::DataPath() + "/Textures";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/grassPushNormals.tga";
    // If the folder could not be made, the texture is not even built; both failures end in the
    // same log entry.
    if (ec || !WriteTga(*Build(), path)) Log::Error("cannot write the push-normal texture {}", path);
}

bool TMP::WriteTga(const Texture2D& texture, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const int w = texture.Width(), h = texture.Height();
    // Uncompressed true-colour TGA, 32 bits, rows from the bottom (the texture's own order).
    unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                static_cast<unsigned char>(w & 255), static_cast<unsigned char>(w >> 8),
                                static_cast<unsigned char>(h & 255), static_cast<unsigned char>(h >> 8), 32, 8};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // TGA stores each pixel as blue, green, red, alpha, hence the swapped order.
    for (const Color& c : texture.CpuPixels()) {
        const unsigned char px[4] = {Colors::ToByte(c.b), Colors::ToByte(c.g), Colors::ToByte(c.r), Colors::ToByte(c.a)};
        out.write(reinterpret_cast<const char*>(px), 4);
    }
    return static_cast<bool>(out);
}

}  // namespace gr

namespace gr {
void GrassPush::Start() { _levelManager = GetWorld().FindObjectOfType<LevelManager>(true); }

// Only the current field's material is updated; other fields' materials keep the last position
// they were given.
void GrassPush::Update() {
    LevelManager* lm = _levelManager.Get();
    FieldData* field = lm ? lm->CurrentField() : nullptr;
    if (field && field->Params.grassMaterial) field->Params.grassMaterial->SetVector("_PushPos", PushPosition());
}
}  // namespace gr
