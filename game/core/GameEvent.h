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
#include <memory>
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
            for (Entry& e : eventListeners) e = Entry{};
            _holes = true;
        } else {
            eventListeners.clear();
        }
    }

    void RegisterListener(Listener* listener) {
        if (!listener || Contains(listener)) return;
        if (_raiseDepth == 0) std::erase_if(eventListeners, [](const Entry& e) { return !e.Live(); });
        const Object* object = dynamic_cast<const Object*>(listener);
        eventListeners.push_back(Entry{listener, object ? object->Link() : nullptr});
    }

    void UnregisterListener(Listener* listener) {
        auto it = Find(listener);
        if (it == eventListeners.end() || !listener) return;
        if (_raiseDepth > 0) {
            // A raise is walking the list by index: leave a hole so that no entry moves under it.
            // The holes are closed once the outermost raise is done.
            *it = Entry{};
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
            const Entry& e = eventListeners[i];
            if (!e.Live()) continue;
            Listener* l = e.listener;
            l->OnEventRaised(item);
        }
        if (--_raiseDepth == 0 && _holes) {
            std::erase_if(eventListeners, [](const Entry& e) { return !e.listener; });
            _holes = false;
        }
    }

    // One line per listener in registration order: "<scene>: <node name> (<class>)".
    std::vector<std::string> GetListeners() const {
        std::vector<std::string> out;
        for (const Entry& e : eventListeners)
            if (e.Live()) out.push_back(e.listener->ListenerSceneName() + ": " + e.listener->ListenerText());
        return out;
    }

    std::size_t ListenerCount() const {
        return static_cast<std::size_t>(std::count_if(eventListeners.begin(), eventListeners.end(), [](const Entry& e) { return e.Live(); }));
    }
    bool Contains(const Listener* listener) const { return listener && Find(listener) != eventListeners.end(); }

private:
    // Not owned: listener components unregister themselves when they are disabled or destroyed.
    // A listener that is also a scene object is passed over once it is destroyed, even if it
    // never unregistered (its channel was replaced while it was registered).
    struct Entry {
        Listener* listener = nullptr;
        std::shared_ptr<ObjectLink> link;
        bool Live() const { return listener && (!link || link->target); }
    };
    auto Find(const Listener* listener) const {
        return std::find_if(eventListeners.begin(), eventListeners.end(), [&](const Entry& e) { return e.listener == listener && e.Live(); });
    }
    auto Find(const Listener* listener) {
        return std::find_if(eventListeners.begin(), eventListeners.end(), [&](const Entry& e) { return e.listener == listener && e.Live(); });
    }

    std::vector<Entry> eventListeners;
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
