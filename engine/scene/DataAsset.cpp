/*
 * Moves assets between a list of loaded ones, which lookups search, and a list of dead ones, which
 * keeps their memory until FreeDestroyed.
 */
#include "engine/scene/DataAsset.h"

#include <algorithm>

namespace gr {

AssetRegistry::~AssetRegistry() {
    Clear();
    FreeDestroyed();
}

void AssetRegistry::Add(std::unique_ptr<DataAsset> asset) {
    DataAsset* raw = asset.get();
    _assets.push_back(std::move(asset));
    raw->OnEnable();
}

void AssetRegistry::Destroy(DataAsset* asset) {
    auto it = std::find_if(_assets.begin(), _assets.end(), [&](auto& a) { return a.get() == asset; });
    if (it == _assets.end()) return;
    DataAsset* raw = it->get();
    _dead.push_back(std::move(*it));
    _assets.erase(it);
    // By now _dead owns the asset, so raw is still valid, and a lookup made inside OnDisable no
    // longer finds it.
    raw->OnDisable();
    raw->MarkDestroyed();
}

void AssetRegistry::FreeDestroyed() {
    if (_dead.empty()) return;
    // The destructors run on a local list, so one that adds to _dead cannot disturb it.
    auto dead = std::move(_dead);
    _dead.clear();
    dead.clear();
}

void AssetRegistry::Clear() {
    // Unload in reverse order of loading.
    while (!_assets.empty()) {
        DataAsset* raw = _assets.back().get();
        _dead.push_back(std::move(_assets.back()));
        _assets.pop_back();
        raw->OnDisable();
        raw->MarkDestroyed();
    }
}

}  // namespace gr
