#pragma once
// FadeOutCarSparkle: two sparkle meshes whose opacity rises to just under 0.55 over about half a
// second whenever they appear (on enable, or on FadeOut).
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class Node;

class FadeOutCarSparkle : public Component {
public:
    Ref<Node> fadeObj1;
    Ref<Node> fadeObj2;

    void FadeOut();

    void Awake() override;
    void OnEnable() override;

private:
    Routine Fade();

    MaterialPtr fadeMat1;
    MaterialPtr fadeMat2;
    RoutineHandle _fade;
};

}  // namespace gr
