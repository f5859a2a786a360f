#pragma once
// ServiceSignal: a notification of an outside service that any number of handlers subscribe to.
// A handler may unsubscribe itself or another during delivery (it is then skipped); one that
// subscribes during delivery hears the next notification, not the current one.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace gr {

template <class... Args>
class ServiceSignal {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the id to unsubscribe with (never 0).
    int Subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{++_nextId, std::move(handler), true});
        _slots.push_back(slot);
        return slot->id;
    }
    void Unsubscribe(int id) {
        for (auto& s : _slots)
            if (s->id == id) s->alive = false;
        std::erase_if(_slots, [&](const auto& s) { return s->id == id; });
    }
    void Clear() {
        for (auto& s : _slots) s->alive = false;
        _slots.clear();
    }
    std::size_t Count() const { return _slots.size(); }

    void Emit(Args... args) const {
        if (_slots.empty()) return;
        const auto snapshot = _slots;
        for (const auto& s : snapshot)
            if (s->alive && s->handler) s->handler(args...);
    }

private:
    struct Slot {
        int id;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Slot>> _slots;
    int _nextId = 0;
};

}  // namespace gr
