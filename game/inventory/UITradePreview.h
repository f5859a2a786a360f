#pragma once
// UITradePreview: what the trade dialogue needs to show one kind of holder (saws or outfits):
// the placement prefix of its purchases, the preview camera's switch and item channels, the
// picture the preview camera draws into, the offer slot template and where the info panel sits.
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <string>

namespace gr {

class UITradePreview : public DataAsset {
public:
    // The trade dialogue appends "_buy_sale".
    std::string SourceBuyPlacement;
    Ref<BoolEvent> PreviewCameraToggle;
    Ref<DataAssetEvent> ChangePreviewItem;
    Ref<DataAssetEvent> ItemUnlocked;
    std::shared_ptr<RenderTexture> RenderTarget;
    Ref<Template> SlotPrefab;
    Vector3 InfoPosition{0};
};

}  // namespace gr
