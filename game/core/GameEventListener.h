#pragma once
// Listener components: each answers one channel with its response list (callbacks wired by the
// scene). A listener is registered while it is enabled and active, so a deactivated scene object
// does not answer, and re-activation registers it again at the end of the list.
#include "game/core/GameEvent.h"

#include "engine/scene/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gr {

// An ordered list of callbacks that each take one T, invoked in order.
template <class T>
class ResponseList {
public:
    using Callback = std::function<void(const T&)>;
    ResponseList() = default;
    explicit ResponseList(Callback c) { AddListener(std::move(c)); }
    // A copy holds its own callbacks, as a list of plain functions would.
    ResponseList(const ResponseList& other) { CopyFrom(other); }
    ResponseList& operator=(const ResponseList& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ResponseList(ResponseList&&) noexcept = default;
    ResponseList& operator=(ResponseList&&) noexcept = default;

    void AddListener(Callback c) {
        if (c) _calls.push_back(std::make_shared<const Callback>(std::move(c)));
    }
    void RemoveAllListeners() { _calls.clear(); }
    std::size_t Count() const { return _calls.size(); }

    // Runs the calls that were in the list when the invoke began, in order, each once. A call may
    // add to the list (the new call runs from the next invoke), clear it, or destroy the list
    // with its owner: every call that was there at the start still runs, and none is freed while
    // it runs. The calls are held on a per-thread stack that only grows, so once it has been as
    // deep as the game's raises go, an invoke allocates nothing.
    void Invoke(const T& item) const {
        const std::size_t n = _calls.size();
        if (n == 0) return;
        std::vector<Held>& held = HeldStack();
        const std::size_t base = held.size();
        held.insert(held.end(), _calls.begin(), _calls.end());
        // From here on `this` may be gone: only the held calls are touched.
        struct Release {
            std::vector<Held>& held;
            std::size_t base;
            ~Release() { held.resize(base); }
        } release{held, base};
        for (std::size_t i = 0; i < n; ++i) {
            // A nested invoke may grow the stack, so each call is taken out by index.
            const Held call = std::move(held[base + i]);
            (*call)(item);
        }
    }

private:
    using Held = std::shared_ptr<const Callback>;
    static std::vector<Held>& HeldStack() {
        static thread_local std::vector<Held> stack;
        return stack;
    }
    void CopyFrom(const ResponseList& other) {
        std::vector<Held> calls;
        calls.reserve(other._calls.size());
        for (const Held& c : other._calls) calls.push_back(std::make_shared<const Callback>(*c));
        _calls = std::move(calls);
    }

    std::vector<Held> _calls;
};

// Responses that take no payload ignore the Void they are given.
class VoidResponse : public ResponseList<Void> {
public:
    using ResponseList<Void>::ResponseList;
    using ResponseList<Void>::AddListener;
    void AddListener(std::function<void()> c) {
        if (c) ResponseList<Void>::AddListener([c = std::move(c)](const Void&) { c(); });
    }
};
class IntResponse : public ResponseList<std::int32_t> { using ResponseList::ResponseList; };
class BoolResponse : public ResponseList<bool> { using ResponseList::ResponseList; };
class StringResponse : public ResponseList<std::string> { using ResponseList::ResponseList; };
class Vector3Response : public ResponseList<Vector3> { using ResponseList::ResponseList; };
class ComponentResponse : public ResponseList<Component*> { using ResponseList::ResponseList; };
class DataAssetResponse : public ResponseList<DataAsset*> { using ResponseList::ResponseList; };
class ActionResponse : public ResponseList<std::function<void()>> { using ResponseList::ResponseList; };

template <class T, class E, class UER>
class BaseGameEventListener : public Component, public IGameEventListener<T> {
public:
    // The channel this listener answers. Replacing it registers or unregisters nothing.
    E* GameEvent() const { return gameEvent.Get(); }
    void SetGameEvent(E* e) { gameEvent = Ref<E>(e); }
    // Sets the channel of a listener added at run time. One already enabled on a live node ran
    // its OnEnable before it had this channel: it leaves its old channel and registers with this
    // one now, at the end of its list. One on a node still being built, or inactive, registers
    // when it goes live, as every listener does.
    void ListenTo(E* e) {
        const bool live = IsActiveAndEnabled();
        if (E* old = gameEvent.Get(); live && old && old != e) old->UnregisterListener(this);
        gameEvent = Ref<E>(e);
        if (e && live) e->RegisterListener(this);
    }

    // The response list, made empty on first use (content wires its callbacks here).
    UER& Response() {
        if (!_response) _response = std::make_unique<UER>();
        return *_response;
    }
    bool HasResponse() const { return _response != nullptr; }
    void SetResponseList(std::unique_ptr<UER> response) { _response = std::move(response); }

    void OnEventRaised(const T& item) override {
        if (_response) _response->Invoke(item);
    }

    void OnEnable() override {
        if (E* e = gameEvent.Get()) e->RegisterListener(this);
    }
    void OnDisable() override {
        if (E* e = gameEvent.Get()) e->UnregisterListener(this);
    }

    std::string ListenerText() const override { return GetNode()->Name() + " (" + TypeName() + ")"; }
    std::string ListenerSceneName() const override { return GetNode()->SceneName(); }
    virtual const char* TypeName() const = 0;

private:
    Ref<E> gameEvent;

protected:
    std::unique_ptr<UER> _response;
};

class VoidListener : public BaseGameEventListener<Void, VoidEvent, VoidResponse> {
public:
    const char* TypeName() const override { return "VoidListener"; }
    // Replaces the response list with one that holds exactly `callback`. For listeners built at
    // run time: add the component, give it its channel with ListenTo, then set the response.
    void SetResponse(std::function<void(const Void&)> callback) { _response = std::make_unique<VoidResponse>(std::move(callback)); }
    void SetResponse(std::function<void()> callback) {
        _response = std::make_unique<VoidResponse>();
        _response->AddListener(std::move(callback));
    }
};
class IntListener : public BaseGameEventListener<std::int32_t, IntEvent, IntResponse> {
public:
    const char* TypeName() const override { return "IntListener"; }
};
class BoolListener : public BaseGameEventListener<bool, BoolEvent, BoolResponse> {
public:
    const char* TypeName() const override { return "BoolListener"; }
};
class StringListener : public BaseGameEventListener<std::string, StringEvent, StringResponse> {
public:
    const char* TypeName() const override { return "StringListener"; }
};
class Vector3Listener : public BaseGameEventListener<Vector3, Vector3Event, Vector3Response> {
public:
    const char* TypeName() const override { return "Vector3Listener"; }
};
class ComponentListener : public BaseGameEventListener<Component*, ComponentEvent, ComponentResponse> {
public:
    const char* TypeName() const override { return "ComponentListener"; }
};
class DataAssetListener : public BaseGameEventListener<DataAsset*, DataAssetEvent, DataAssetResponse> {
public:
    const char* TypeName() const override { return "DataAssetListener"; }
};
class ActionListener : public BaseGameEventListener<std::function<void()>, ActionEvent, ActionResponse> {
public:
    const char* TypeName() const override { return "ActionListener"; }
};

// Lets buttons and response lists raise a channel chosen by the scene.
class VoidInvoker : public Component {
public:
    void Raise(VoidEvent* channel) {
        if (channel) channel->Raise();
    }
};

}  // namespace gr
