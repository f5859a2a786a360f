#pragma once
// CutInteruction: a prop the saw can cut (a fence segment, a crate, a chain). This is the small
// part the field needs until cuttable props are built: a kind, a collider switch and a restore.
#include "engine/scene/Component.h"

namespace gr {

enum class CutType { Fence = 0, Prop = 1 };

class CutInteruction : public Component {
public:
    CutType Type = CutType::Fence;

    virtual void Setup() {}
    virtual void DisableCollider() { _colliderOn = false; }
    virtual void EnableCollider() { _colliderOn = true; }
    // Stands the prop up again as it was before any cut.
    virtual void Restore() {}
    bool IsColliderOn() const { return _colliderOn; }

private:
    bool _colliderOn = true;
};

}  // namespace gr
