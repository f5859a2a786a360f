#pragma once
// Singleton<T>: the one globally reachable component of type T, found in the loaded scenes or
// created on demand. DataAssetSingleton<T>: the one loaded data asset of type T.
//
// Each T names itself for the log and the created node with `static constexpr const char*
// kTypeName` (a readable, stable name, e.g. "gr::LevelManager").
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <functional>
#include <mutex>
#include <string>

namespace gr {

// Test support: every singleton type's class-wide state can be cleared at once, so that one
// test's teardown (which marks the types as shutting down) does not poison the next test.
class SingletonRegistry {
public:
    static void Add(void (*reset)());
    static void ResetAllForTesting();
};

template <class T>
class Singleton : public Component {
public:
    static const char* TypeName() { return T::kTypeName; }

    // The one instance, or nullptr (with a warning) once the application began quitting or an
    // instance was destroyed.
    static T* Instance() {
        Registered();
        if (m_ShuttingDown) {
            Log::Warning(std::string("[Singleton] Instance '") + TypeName() + "' already destroyed. Returning null.");
            return nullptr;
        }
        // Recursive: a T created here may reach Instance from its own Awake.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_Instance) m_Instance = Ref<T>(World::Current()->template FindObjectOfType<T>());
        if (!m_Instance) {
            World& world = *World::Current();
            Node* node = world.CreateNode("");
            T* created = node->AddComponent<T>();
            m_Instance = Ref<T>(created);
            node->SetName(std::string(TypeName()) + " (Singleton)");
            world.DontDestroyOnLoad(node);
        }
        return m_Instance.Get();
    }

    static bool IsShuttingDown() { return m_ShuttingDown; }

    // Test only: forget the instance and the shutdown mark. Never called in a running game.
    static void ResetForTesting() {
        m_ShuttingDown = false;
        m_Instance.Reset();
    }

    void OnApplicationQuit() override { m_ShuttingDown = true; }
    void OnDestroy() override { m_ShuttingDown = true; }

protected:
    Singleton() { Registered(); }

private:
    static void Registered() {
        static const bool once = (SingletonRegistry::Add(&Singleton::ResetForTesting), true);
        (void)once;
    }

    inline static bool m_ShuttingDown = false;
    inline static std::recursive_mutex m_Lock;
    inline static Ref<T> m_Instance;
};

template <class T>
class DataAssetSingleton : public DataAsset {
public:
    // The cached instance, else the first loaded asset of type T (cached), else nullptr.
    static T* Instance() {
        Registered();
        if (T* t = _instance.Get()) return t;
        _instance = Ref<T>(World::Current()->Assets().template FindFirst<T>());
        return _instance.Get();
    }
    static void ResetForTesting() { _instance.Reset(); }

protected:
    DataAssetSingleton() { Registered(); }

private:
    static void Registered() {
        static const bool once = (SingletonRegistry::Add(&DataAssetSingleton::ResetForTesting), true);
        (void)once;
    }
    inline static Ref<T> _instance;
};

}  // namespace gr
