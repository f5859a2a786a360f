#pragma once
// UIEvent: a multicast callback owned by a UI element (a button's onClick, a slider's
// onValueChanged). It starts empty, so invoking it needs no test. Listeners added or removed
// while it is being invoked take effect from the next invocation.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace gr {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        _listeners.push_back({_nextId, std::move(listener)});
        return _nextId++;
    }
    void RemoveListener(int id) {
        for (std::size_t i = 0; i < _listeners.size(); ++i)
            if (_listeners[i].id == id) { _listeners.erase(_listeners.begin() + static_cast<std::ptrdiff_t>(i)); return; }
    }
    void RemoveAllListeners() { _listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(_listeners.size()); }

    // Calls every listener in the order they were added.
    void Invoke(Args... args) const {
        if (_listeners.empty()) return;
        auto snapshot = _listeners;
        for (auto& l : snapshot) l.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    int _nextId = 1;
};

}  // namespace gr
