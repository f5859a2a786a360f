#pragma once
// A component that records every callback as "<id>.<Callback>" into a CallLog; hooks let a test
// act from inside a callback (destroy, disable, re-parent, quit).
#include "engine/scene/World.h"
#include "support/TestWorld.h"

#include <functional>
#include <string>

namespace gr::test {

class Recorder : public Component {
public:
    Recorder() = default;
    Recorder(CallLog* l, std::string i) : log(l), id(std::move(i)) {}
    CallLog* log = nullptr;
    std::string id;
    std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

    void Awake() override { Rec("Awake", onAwake); }
    void OnEnable() override { Rec("OnEnable", onEnable); }
    void Start() override { Rec("Start", onStart); }
    void FixedUpdate() override { Rec("FixedUpdate", nullptr); }
    void Update() override { Rec("Update", onUpdate); }
    void LateUpdate() override { Rec("LateUpdate", onLateUpdate); }
    void OnDisable() override { Rec("OnDisable", onDisable); }
    void OnDestroy() override { Rec("OnDestroy", onDestroy); }
    void OnApplicationFocus(bool f) override { Rec(f ? "Focus(true)" : "Focus(false)", nullptr); }
    void OnApplicationPause(bool p) override { Rec(p ? "Pause(true)" : "Pause(false)", nullptr); }
    void OnApplicationQuit() override { Rec("Quit", nullptr); }

private:
    void Rec(const char* what, const std::function<void(Recorder&)>& hook) {
        if (log) log->Add(id + "." + what);
        // A copy: the hook may clear itself or destroy this component.
        if (auto h = hook) h(*this);
    }
};

template <int N>
class OrderedRecorder : public Recorder {
public:
    using Recorder::Recorder;
    int ExecutionOrder() const override { return N; }
};

template <class T = Recorder>
T* AddRecorder(Node* n, CallLog& log, const std::string& id) {
    return n->AddComponent<T>(&log, id);
}

}  // namespace gr::test
