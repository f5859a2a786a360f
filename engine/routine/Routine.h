#pragma once
// Timed sequences on C++20 coroutines.
//
//   Routine Blink() {
//       while (true) { Toggle(); co_await Seconds(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A Routine does nothing until it is started (Component::StartRoutine) or awaited by another
// routine; it then runs at once up to its first wait. A started routine belongs to one component
// and dies with the node's deactivation or destruction (not with `enabled = false`). An awaited
// routine runs inside its parent at once and the parent goes on in the same frame it finishes;
// stopping the parent destroys the child too.
//
// Waits and when they resume (see World's frame order):
//   NextFrame()      next frame's routine slot, after Update
//   Seconds(s)       once s seconds of scaled time have passed (time scale 0 freezes it)
//   RealSeconds(s)   once s seconds of unscaled time have passed
//   FixedTick()      after the next physics step and its trigger callbacks
//   EndOfFrame()     after rendering, also in headless runs
//   Until(pred)      the first routine slot in which pred() is true
//   While(pred)      the first routine slot in which pred() is false
// A wait created while routines are being resumed is first checked in the next frame.
//
// A lambda with captures must not be a routine: its captures live in the closure object, which
// is gone after the first wait. Write member functions or free functions (parameters are copied
// into the routine's frame), or a captureless lambda that takes what it needs as parameters.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gr {

class Component;
class RoutineScheduler;
struct RoutineTask;

// Routine frames and task records come from per-thread free lists (sizes rounded up to 64
// bytes), so that a routine started every few frames allocates nothing once the lists hold
// enough blocks. A list that runs dry takes a slab of blocks at once, as many as it has made so
// far (at least 8 KiB's worth): a new high of live routines seldom reaches the heap. Blocks
// larger than the biggest list come from the heap. A routine starts and ends on one thread: a
// block goes back to the lists of the thread that took it.
namespace routine_detail {
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block, std::size_t size) noexcept;

template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
    template <class U> bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};
}  // namespace routine_detail

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, FixedTick, EndOfFrame, Until, While };

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the awaiting parent, if any
        RoutineTask* task = nullptr;

        static void* operator new(std::size_t size) { return routine_detail::AllocateBlock(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { routine_detail::FreeBlock(frame, size); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); _h = std::exchange(o._h, {}); }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return !_h || _h.done(); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !_h || _h.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(_h, {}); }

private:
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

// The record of one started routine: where it waits and what for.
struct RoutineTask {
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost routine, the one that resumes
    WaitKind wait = WaitKind::None;
    double until = 0;                   // Seconds/RealSeconds: target clock value
    std::function<bool()> predicate;    // Until/While
    std::uint64_t readyFrame = 0;       // first frame in which a frame wait may resume
    bool stopped = false;
    bool running = false;
    bool finished = false;
};

// Handle to a started routine, for StopRoutine. Empty when the routine could not start.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : _task(std::move(t)) {}
    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const {
        auto t = _task.lock();
        return t && !t->stopped && !t->finished;
    }
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<RoutineTask> Lock() const { return _task.lock(); }
    void Reset() { _task.reset(); }

private:
    std::weak_ptr<RoutineTask> _task;
};

// --- waits -----------------------------------------------------------------------------------

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
inline WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s, {}}; }
inline WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
inline WaitAwaiter FixedTick() { return {WaitKind::FixedTick, 0, {}}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
inline WaitAwaiter Until(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }
inline WaitAwaiter While(std::function<bool()> pred) { return {WaitKind::While, 0, std::move(pred)}; }

// --- the scheduler ---------------------------------------------------------------------------

class RoutineScheduler {
public:
    RoutineScheduler() { _tasks.reserve(kReservedTasks); }
    ~RoutineScheduler();

    // Runs the routine at once up to its first wait and keeps it until it ends or is stopped.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(Component* owner);

    // Called by the World at its points of the frame.
    void ResumeFrame(std::uint64_t frame, double scaledTime, double unscaledTime);
    void ResumeFixed();
    void ResumeEndOfFrame();

    // The clocks that new Seconds/RealSeconds waits count from, and the frame they may resume.
    void SetClocks(double scaledTime, double unscaledTime, std::uint64_t frame) {
        _scaledTime = scaledTime;
        _unscaledTime = unscaledTime;
        _frame = frame;
    }
    std::size_t RunningCount() const { return _tasks.size(); }

    // The task whose routine runs right now (waits register on it).
    static RoutineTask* CurrentTask();

private:
    friend struct WaitAwaiter;
    void Resume(RoutineTask& t);
    void Register(RoutineTask& t, WaitKind kind, double seconds, std::function<bool()> pred);
    void Finish(const std::shared_ptr<RoutineTask>& t);
    void Sweep();

    // Room for the routines a game scene runs at once, so that the list does not grow in play.
    static constexpr std::size_t kReservedTasks = 512;
    std::vector<std::shared_ptr<RoutineTask>> _tasks;
    bool _resuming = false;
    bool _needsSweep = false;
    double _scaledTime = 0, _unscaledTime = 0;
    std::uint64_t _frame = 0;
    // Fixed steps and ends of frame this scheduler's world has run: what FixedTick and EndOfFrame
    // waits count.
    std::uint64_t _fixedTicks = 0;
    std::uint64_t _endOfFrames = 0;
};

}  // namespace gr
