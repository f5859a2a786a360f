#pragma once
// Designer values of the truck (content/data/truck.json).
#include "engine/scene/DataAsset.h"

namespace gr {

class TruckSettings : public DataAsset {
public:
    // The first completed level number at which the chained truck is shown.
    int UnlockLevelIndex = 3;
};

}  // namespace gr
