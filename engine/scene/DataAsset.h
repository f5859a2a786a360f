#pragma once
// DataAsset: shared designer data and event channels. Owned by the world's AssetRegistry,
// created by content code or loaded from content/data/, and referenced with Ref<T>.
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

class DataAsset : public Object {
public:
    // Called when the asset is loaded into the registry (and again if it is re-enabled).
    virtual void OnEnable() {}
    // Called when the asset is unloaded (registry cleared or asset destroyed).
    virtual void OnDisable() {}
};

class AssetRegistry {
public:
    AssetRegistry() = default;
    ~AssetRegistry();

    // Creates and loads an asset (its OnEnable runs at once).
    template <class T, class... Args>
    T* Create(std::string name, Args&&... args) {
        auto a = std::make_unique<T>(std::forward<Args>(args)...);
        a->SetName(std::move(name));
        T* raw = a.get();
        Add(std::move(a));
        return raw;
    }
    void Add(std::unique_ptr<DataAsset> asset);

    template <class T> T* Find(std::string_view name) const {
        for (auto& a : _assets)
            if (a->Name() == name)
                if (auto* t = dynamic_cast<T*>(a.get())) return t;
        return nullptr;
    }
    // The first loaded asset of a type, in load order.
    template <class T> T* FindFirst() const {
        for (auto& a : _assets)
            if (auto* t = dynamic_cast<T*>(a.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (auto& a : _assets)
            if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        return out;
    }
    // Unloads the asset at once (OnDisable, no longer found, Refs read empty); its memory is freed
    // at the end of the frame (FreeDestroyed), since a raise or an instantiation may still use it.
    void Destroy(DataAsset* asset);
    void Clear();
    void FreeDestroyed();
    std::size_t Count() const { return _assets.size(); }

private:
    std::vector<std::unique_ptr<DataAsset>> _assets;
    std::vector<std::unique_ptr<DataAsset>> _dead;
};

}  // namespace gr
