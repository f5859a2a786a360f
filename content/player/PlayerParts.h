#pragma once
// Pieces shared by the player's models: coloured primitives, meshes merged from primitives and
// skinned to the body's bones, the shirt and hat parts of outfits.
#include "content/player/PlayerModels.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <vector>

namespace gr {
class World;
class UIJoyStick;
namespace content::player {

// The bones of the body mesh, in its bone-list order (paths from the character's node). Outfit
// meshes name bones by these indices.
enum BodyBone { kBoneHips, kBoneSpine, kBoneHead, kBoneLeftUpperArm, kBoneRightUpperArm, kBoneCount };
const char* BodyBonePath(int bone);
// Where each bone rests in the character's space (feet at 0, facing +z).
Vector3 BodyBoneRest(int bone);

struct BodyPart {
    MeshPtr mesh;
    Matrix4 place{1};  // into the character's rest space
    Color color;
    int bone = kBoneSpine;
};
// One mesh of all parts, with their colours as vertex colours and each part's vertices bound to
// its bone.
MeshPtr MergeParts(const std::vector<BodyPart>& parts);
MaterialPtr VertexColourMaterial();
MaterialPtr Lit(const Color& c);
inline Color Shade(const Color& c, float f) { return Color(c.r * f, c.g * f, c.b * f, c.a); }
// A node under `parent` drawing `mesh` in a lit colour.
Node* Visual(World& w, Node& parent, const std::string& name, MeshPtr mesh, const Color& color);

// The shirt of the body (inflate 1) or of an outfit worn over it (a little larger).
std::vector<BodyPart> ShirtParts(const Color& shirt, float inflate);
void AppendHat(std::vector<BodyPart>& parts, HatLook hat, const Color& color);

// The character's capsule mover.
void AddCharacterMover(Node& root);
// The joystick canvas: a ring and a knob in the lower left.
UIJoyStick* BuildJoystick(World& w, const class PlayerDesign& design);

// On an outfit: hides the character's plain cap while worn.
class HidesCap : public Component {
public:
    void OnEnable() override { Show(false); }
    void OnDisable() override { Show(true); }

private:
    void Show(bool shown);
};

}  // namespace content::player
}  // namespace gr
