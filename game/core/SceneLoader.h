#pragma once
// SceneLoader: before its first frame tick, loads additively each listed scene that is not
// loaded yet.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace gr {

class SceneLoader : public Component {
public:
    void SetScenesNames(std::vector<std::string> names) { _scenesNames = std::move(names); }
    void Start() override;

private:
    std::vector<std::string> _scenesNames;
};

}  // namespace gr
