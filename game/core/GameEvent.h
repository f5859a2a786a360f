#pragma once
// Event channels: a channel is a data asset that raisers and listeners share by reference. A
// raise calls every registered listener, the most recently registered first. Raisers and
// listeners never know each other.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gr {

// The payload of channels that carry nothing.
struct Void {
    bool operator==(const Void&) const = default;
};

template <class T>
class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventRaised(const T& item) = 0;
    // "<node name> (<class>)" for the diagnostic listing of a channel; plain listeners that are
    // not components answer with their class alone.
    virtual std::string ListenerText() const { return "(listener)"; }
    // The scene that holds the listener ("" when it is not a scene object).
    virtual std::string ListenerSceneName() const { return ""; }
};

template <class T>
class BaseGameEvent : public DataAsset {
public:
    using Payload = T;
    using Listener = IGameEventListener<T>;

    // Loading the asset forgets every listener of an earlier load.
    void OnEnable() override {
        if (_raiseDepth > 0) {
            std::fill(eventListeners.begin(), eventListeners.end(), nullptr);
            _holes = true;
        } else {
            eventListeners.clear();
        }
    }

    void RegisterListener(Listener* listener) {
        if (!listener || Contains(listener)) return;
        eventListeners.push_back(listener);
    }

    void UnregisterListener(Listener* listener) {
        auto it = std::find(eventListeners.begin(), eventListeners.end(), listener);
        if (it == eventListeners.end() || !listener) return;
        if (_raiseDepth > 0) {
            // A raise is walking the list by index: leave a hole so that no entry moves under it.
            // The holes are closed once the outermost raise is done.
            *it = nullptr;
            _holes = true;
        } else {
            eventListeners.erase(it);
        }
    }

    // Calls the listeners registered when the raise began, from the last registered to the
    // first. A listener removed during the raise and not yet called is not called; one added
    // during the raise is called by the next raise.
    void Raise(const T& item) {
        const std::size_t n = eventListeners.size();
        ++_raiseDepth;
        for (std::size_t i = n; i-- > 0;) {
            Listener* l = eventListeners[i];
            if (l) l->OnEventRaised(item);
        }
        if (--_raiseDepth == 0 && _holes) {
            std::erase(eventListeners, nullptr);
            _holes = false;
        }
    }

    // One line per listener in registration order: "<scene>: <node name> (<class>)".
    std::vector<std::string> GetListeners() const {
        std::vector<std::string> out;
        for (Listener* l : eventListeners)
            if (l) out.push_back(l->ListenerSceneName() + ": " + l->ListenerText());
        return out;
    }

    std::size_t ListenerCount() const {
        return static_cast<std::size_t>(std::count_if(eventListeners.begin(), eventListeners.end(), [](Listener* l) { return l != nullptr; }));
    }
    bool Contains(const Listener* listener) const {
        return listener && std::find(eventListeners.begin(), eventListeners.end(), listener) != eventListeners.end();
    }

private:
    // Not owned: listener components unregister themselves when they are disabled or destroyed.
    std::vector<Listener*> eventListeners;
    int _raiseDepth = 0;
    bool _holes = false;
};

class VoidEvent : public BaseGameEvent<Void> {
public:
    using BaseGameEvent<Void>::Raise;
    void Raise() { BaseGameEvent<Void>::Raise(Void{}); }
};
class IntEvent : public BaseGameEvent<std::int32_t> {};
class BoolEvent : public BaseGameEvent<bool> {};
class StringEvent : public BaseGameEvent<std::string> {};
class Vector3Event : public BaseGameEvent<Vector3> {};
// The payload is valid during the call only; keep a Ref<> to hold it longer.
class ComponentEvent : public BaseGameEvent<Component*> {};
class DataAssetEvent : public BaseGameEvent<DataAsset*> {};
class ActionEvent : public BaseGameEvent<std::function<void()>> {};

}  // namespace gr
