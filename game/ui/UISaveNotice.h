#pragma once
// UISaveNotice: a small line at the bottom of the screen that tells the player their progress
// could not be saved. It appears once when saving starts to fail (the game keeps the changes and
// tries again at the next save point) and fades after _showSeconds of real time; it appears again
// only after a save has worked in between.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>

namespace gr {

class Text;

class UISaveNotice : public Component {
public:
    Ref<Text> _label;
    float _showSeconds = 6.0f;

    bool IsShowing() const { return _left > 0; }

    void Start() override;
    void Update() override;

private:
    void Show(bool visible);

    bool _wasFailing = false;
    float _left = 0;
};

}  // namespace gr
