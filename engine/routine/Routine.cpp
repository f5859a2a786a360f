#include "engine/routine/Routine.h"

#include <algorithm>
#include <cstddef>

namespace gr {
namespace {
thread_local RoutineTask* g_currentTask = nullptr;
thread_local RoutineScheduler* g_currentScheduler = nullptr;

constexpr std::size_t kBlockStep = 64;
constexpr std::size_t kBlockClasses = 64;  // lists for blocks of up to 4 KiB
// A size class's first slab holds at least this many bytes of blocks (and at least 8 blocks);
// every later one holds as many blocks as the class has made so far, so that a class reaching
// a new number of live blocks takes from the heap a few times over a run, not once per block.
constexpr std::size_t kFirstSlabBytes = 8 * 1024;
constexpr std::size_t kFirstSlabBlocks = 8;

// A slab starts with this header; its blocks follow, each on the heap's own alignment.
struct SlabHeader {
    SlabHeader* previous;
    std::size_t bytes;  // of the whole slab, header included
};
constexpr std::size_t kHeaderBytes = (sizeof(SlabHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

// One list of free blocks per size class; a free block's first bytes link to the next one. Plain
// data, so that it stays readable while the thread ends (a block may come back after the
// releaser below has run).
struct BlockPool {
    void* head[kBlockClasses];
    std::size_t made[kBlockClasses];  // blocks carved from slabs so far, per class
    SlabHeader* slabs;
    std::size_t out;  // pooled blocks handed out and not given back
    bool gone;        // the thread is ending: blocks go to and come from the heap
    bool kept;        // it ended with blocks still out, so its slabs were kept
};
thread_local BlockPool t_pool{};

bool InSlab(const void* block) {
    for (const SlabHeader* s = t_pool.slabs; s; s = s->previous) {
        const auto* begin = reinterpret_cast<const char*>(s);
        if (block >= begin + kHeaderBytes && block < begin + s->bytes) return true;
    }
    return false;
}

// Gives the slabs back when the thread ends, unless a block is still out (something that lives
// longer than the thread's pool holds it; it goes with the process).
struct PoolReleaser {
    ~PoolReleaser() {
        t_pool.gone = true;
        if (t_pool.out > 0) {
            t_pool.kept = true;
            return;
        }
        for (SlabHeader* s = t_pool.slabs; s;) {
            SlabHeader* previous = s->previous;
            ::operator delete(s);
            s = previous;
        }
        t_pool.slabs = nullptr;
        for (void*& h : t_pool.head) h = nullptr;
    }
};
thread_local PoolReleaser t_releaser;

// Carves a new slab into class c's free list.
void Refill(std::size_t c) {
    [[maybe_unused]] PoolReleaser* releaser = &t_releaser;  // constructed on first use in a thread
    const std::size_t blockBytes = c * kBlockStep;
    const std::size_t count = std::max({kFirstSlabBlocks, kFirstSlabBytes / blockBytes, t_pool.made[c - 1]});
    auto* slab = static_cast<SlabHeader*>(::operator new(kHeaderBytes + count * blockBytes));
    slab->previous = t_pool.slabs;
    slab->bytes = kHeaderBytes + count * blockBytes;
    t_pool.slabs = slab;
    char* first = reinterpret_cast<char*>(slab) + kHeaderBytes;
    void*& head = t_pool.head[c - 1];
    for (std::size_t i = count; i-- > 0;) {
        void* b = first + i * blockBytes;
        *static_cast<void**>(b) = head;
        head = b;
    }
    t_pool.made[c - 1] += count;
}

// The sanitizers see every frame as its own allocation (a freed frame read again is found).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
}  // namespace

namespace routine_detail {

void* AllocateBlock(std::size_t size) {
    const std::size_t c = (size + kBlockStep - 1) / kBlockStep;
    if (!kPooled || c == 0 || c > kBlockClasses || t_pool.gone) return ::operator new(size);
    void*& head = t_pool.head[c - 1];
    if (!head) Refill(c);
    void* b = head;
    head = *static_cast<void**>(b);
    ++t_pool.out;
    return b;
}

void FreeBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = (size + kBlockStep - 1) / kBlockStep;
    if (!kPooled || c == 0 || c > kBlockClasses) {
        ::operator delete(block);
        return;
    }
    if (t_pool.gone) {
        // After the thread's end a block is either part of a kept slab or came from the heap.
        if (!(t_pool.kept && InSlab(block))) ::operator delete(block);
        return;
    }
    void*& head = t_pool.head[c - 1];
    *static_cast<void**>(block) = head;
    head = block;
    --t_pool.out;
}

}  // namespace routine_detail

// A finished nested routine hands control straight to its parent, which becomes the leaf again.
// The outermost one has no parent, so control returns to Resume, which then finds the root done.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.task) p.task->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

// Starts the nested routine at once, within the same Resume, so awaiting one costs no frame by
// itself. The parent is stored first for FinalAwaiter to return to.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    RoutineTask* task = g_currentTask;
    if (task && task->stopped) return std::noop_coroutine();  // stopped from inside: go no further
    _h.promise().continuation = parent;
    _h.promise().task = task;
    if (task) task->leaf = _h;
    return _h;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineTask* task = g_currentTask;
    RoutineScheduler* s = g_currentScheduler;
    if (!task || !s) return;  // awaited outside a started routine: it simply stays suspended
    task->leaf = h;
    s->Register(*task, kind, seconds, std::move(predicate));
}

RoutineTask* RoutineScheduler::CurrentTask() { return g_currentTask; }

RoutineScheduler::~RoutineScheduler() {
    // By index with a held task: a local's destructor in a routine frame may start a routine.
    _resuming = true;
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        std::shared_ptr<RoutineTask> t = _tasks[i];
        if (t->root) t->root.destroy();
        t->root = {};
        t->finished = true;
    }
    _tasks.clear();
}

// The + 1 keeps a wait from ending in the pass that registered it. Each kind counts in its own
// counter: Seconds(0.5) at frame 10 and time 2.0 ends at the first frame from 11 on whose time is
// at least 2.5. An end-of-frame wait made earlier in a frame still ends in that frame's pass.
void RoutineScheduler::Register(RoutineTask& t, WaitKind kind, double seconds, std::function<bool()> pred) {
    t.wait = kind;
    t.predicate = std::move(pred);
    switch (kind) {
        case WaitKind::Seconds: t.until = _scaledTime + seconds; t.readyFrame = _frame + 1; break;
        case WaitKind::RealSeconds: t.until = _unscaledTime + seconds; t.readyFrame = _frame + 1; break;
        case WaitKind::FixedTick: t.readyFrame = _fixedTicks + 1; break;
        case WaitKind::EndOfFrame: t.readyFrame = _endOfFrames + 1; break;
        default: t.readyFrame = _frame + 1; break;
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto task = std::allocate_shared<RoutineTask>(routine_detail::BlockAllocator<RoutineTask>());
    task->owner = owner;
    task->root = h;
    task->leaf = h;
    h.promise().task = task.get();
    _tasks.push_back(task);
    RoutineHandle handle(task);
    Resume(*task);
    return handle;
}

// The caller must hold the task, since the Sweep at the end may drop the list's reference.
void RoutineScheduler::Resume(RoutineTask& t) {
    // A routine may start another while running, so the outer task is restored afterwards.
    RoutineTask* prevTask = g_currentTask;
    RoutineScheduler* prevScheduler = g_currentScheduler;
    g_currentTask = &t;
    g_currentScheduler = this;
    t.running = true;
    // None matches no pass, so the old wait cannot fire again if the routine suspends without
    // registering a new one.
    t.wait = WaitKind::None;
    t.leaf.resume();
    t.running = false;
    g_currentTask = prevTask;
    g_currentScheduler = prevScheduler;
    if (t.stopped || t.root.done()) {
        if (t.root) t.root.destroy();
        t.root = {};
        t.finished = true;
        t.predicate = nullptr;
        _needsSweep = true;
        // During a pass or StopAll the list must not shrink; the outermost of them sweeps at its
        // end.
        if (!_resuming) Sweep();
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto t = handle.Lock();
    if (!t || t->finished) return;
    t->stopped = true;
    // Destroying a frame that is still executing is undefined behaviour, so Resume does it after
    // control comes back.
    if (t->running) return;  // stopped from inside: destroyed once it suspends
    if (t->root) t->root.destroy();
    t->root = {};
    t->finished = true;
    t->predicate = nullptr;
    _needsSweep = true;
    if (!_resuming) Sweep();
}

void RoutineScheduler::StopAll(Component* owner) {
    // By index, with the task held and sweeping put off: destroying a routine frame runs its
    // locals' destructors, which may start (or stop) routines and so change the list.
    bool any = false;
    const bool outer = !_resuming;
    _resuming = true;
    // The size is read again each round, so a routine that a destructor starts for the same owner
    // is stopped too.
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        std::shared_ptr<RoutineTask> t = _tasks[i];
        if (t->owner != owner || t->finished) continue;
        t->stopped = true;
        if (t->running) continue;
        if (t->root) t->root.destroy();
        t->root = {};
        t->finished = true;
        t->predicate = nullptr;
        any = true;
    }
    if (any) _needsSweep = true;
    if (outer) {
        _resuming = false;
        Sweep();
    }
}

void RoutineScheduler::Sweep() {
    if (!_needsSweep) return;
    _needsSweep = false;
    // Keeps the order of the rest, so tasks are resumed in the order they were started.
    std::erase_if(_tasks, [](const std::shared_ptr<RoutineTask>& t) { return t->finished; });
}

void RoutineScheduler::ResumeFrame(std::uint64_t frame, double scaledTime, double unscaledTime) {
    SetClocks(scaledTime, unscaledTime, frame);
    bool outer = !_resuming;
    _resuming = true;
    // Nothing leaves the list while routines resume (the sweep waits), and routines started
    // meanwhile go at its end: the first `count` are the ones to look at, and a routine that
    // starts another one moves the list, never a task.
    const std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& t = *_tasks[i];
        if (t.finished || t.stopped || t.running) continue;
        bool ready = false;
        switch (t.wait) {
            case WaitKind::NextFrame: ready = t.readyFrame <= frame; break;
            case WaitKind::Seconds: ready = t.readyFrame <= frame && scaledTime >= t.until; break;
            case WaitKind::RealSeconds: ready = t.readyFrame <= frame && unscaledTime >= t.until; break;
            case WaitKind::Until: ready = t.readyFrame <= frame && (!t.predicate || t.predicate()); break;
            case WaitKind::While: ready = t.readyFrame <= frame && !(t.predicate && t.predicate()); break;
            default: break;
        }
        if (ready && !t.finished && !t.stopped) Resume(t);
    }
    if (outer) {
        _resuming = false;
        Sweep();
    }
}

void RoutineScheduler::ResumeFixed() {
    std::uint64_t step = ++_fixedTicks;
    bool outer = !_resuming;
    _resuming = true;
    // The first `count` tasks, as in ResumeFrame.
    const std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& t = *_tasks[i];
        if (t.finished || t.stopped || t.running) continue;
        if (t.wait == WaitKind::FixedTick && t.readyFrame <= step) Resume(t);
    }
    if (outer) {
        _resuming = false;
        Sweep();
    }
}

void RoutineScheduler::ResumeEndOfFrame() {
    std::uint64_t n = ++_endOfFrames;
    bool outer = !_resuming;
    _resuming = true;
    // The first `count` tasks, as in ResumeFrame.
    const std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& t = *_tasks[i];
        if (t.finished || t.stopped || t.running) continue;
        if (t.wait == WaitKind::EndOfFrame && t.readyFrame <= n) Resume(t);
    }
    if (outer) {
        _resuming = false;
        Sweep();
    }
}

}  // namespace gr
