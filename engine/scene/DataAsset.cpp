#include "engine/scene/DataAsset.h"

#include <algorithm>

namespace gr {

AssetRegistry::~AssetRegistry() { Clear(); }

void AssetRegistry::Add(std::unique_ptr<DataAsset> asset) {
    DataAsset* raw = asset.get();
    _assets.push_back(std::move(asset));
    raw->OnEnable();
}

void AssetRegistry::Destroy(DataAsset* asset) {
    auto it = std::find_if(_assets.begin(), _assets.end(), [&](auto& a) { return a.get() == asset; });
    if (it == _assets.end()) return;
    auto owned = std::move(*it);
    _assets.erase(it);
    owned->OnDisable();
    owned->MarkDestroyed();
}

void AssetRegistry::Clear() {
    // Unload in reverse order of loading.
    while (!_assets.empty()) {
        auto owned = std::move(_assets.back());
        _assets.pop_back();
        owned->OnDisable();
        owned->MarkDestroyed();
    }
}

}  // namespace gr
