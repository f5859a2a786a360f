/*
 * Turns the touches and mouse state of a frame into calls on handler components. Process refreshes
 * the layout, then passes each pointer to ProcessPointer, which finds the top hit, sends exit and
 * enter, then press and drag, and leaves the lift to Release. What a pointer pressed, hovers or
 * drags is kept in _pointers between frames. Current works apart from this, on one remembered list
 * of event systems shared by all instances.
 */
#include "engine/ui/EventSystem.h"

#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <vector>

namespace gr {

namespace {

// The event systems of one world in the world's order. Making or destroying an event system
// forgets them, so the list is never stale; activity is checked on every use.
struct KnownSystems {
    const World* world = nullptr;
    std::vector<EventSystem*> systems;
};

KnownSystems& Known() {
    static KnownSystems known;
    return known;
}

}  // namespace

// Clearing the world makes the next Current search again, so the new system is found.
EventSystem::EventSystem() { Known().world = nullptr; }

EventSystem::~EventSystem() {
    Known().world = nullptr;
    // The address leaves the list at once, so no dangling pointer stays in it until the next
    // search.
    std::erase(Known().systems, this);
}

EventSystem* EventSystem::Current() {
    World* w = World::Current();
    if (!w) return nullptr;
    KnownSystems& known = Known();
    // The list belongs to one world; a change of the current world rebuilds it too. The search
    // includes inactive systems, which the second loop needs.
    if (known.world != w) {
        known.systems = w->FindObjectsOfType<EventSystem>(true);
        known.world = w;
    }
    // The same answer as a search of the world's components: the first live active one, else
    // the first live one.
    for (EventSystem* es : known.systems)
        if (!es->IsDestroyed() && es->GetNode()->ActiveInHierarchy()) return es;
    // An inactive system is preferred to creating a second one beside it.
    for (EventSystem* es : known.systems)
        if (!es->IsDestroyed()) return es;
    // Nothing is created while the world shuts down, so callers must expect nullptr.
    if (w->IsQuitting()) return nullptr;
    return Create(*w);
}

EventSystem* EventSystem::Create(World& world) {
    Node* n = world.CreateNode("EventSystem");
    world.DontDestroyOnLoad(n);
    return n->AddComponent<EventSystem>();
}

void EventSystem::OnEnable() {}

void EventSystem::OnDisable() {
    // Pointers held when the system goes away are released without a click.
    for (auto& p : _pointers)
        if (p.data.pressed) Release(p, nullptr, true);
    _pointers.clear();
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    UISystem::Of(GetWorld()).Raycast(screenPoint, results);
}

Node* EventSystem::Pick(Vector2 screenPoint) const {
    RaycastAll(screenPoint, _scratch);
    return _scratch.empty() ? nullptr : _scratch.front().node;
}

bool EventSystem::IsPointerOverGameObject() const { return IsPointerOverGameObject(kMousePointerId); }

// Makes a fresh hit test at the pointer's present position instead of reading the stored
// pointerEnter. An id with no current touch gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const InputState& in = GetWorld().GetInput();
    if (pointerId == kMousePointerId) {
        if (!in.MousePresent()) return false;
        return Pick(in.MousePosition()) != nullptr;
    }
    for (const Touch& t : in.Touches())
        if (t.fingerId == pointerId) return Pick(t.position) != nullptr;
    return false;
}

// The result points into _pointers, so it must not be kept past the next Process, which may add or
// erase entries.
const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    for (auto& p : _pointers)
        if (p.data.pointerId == pointerId) return &p.data;
    return nullptr;
}

// Adding a pointer can move the others in memory, so Process finishes with one reference before it
// asks for the next.
EventSystem::Pointer& EventSystem::Get(int id) {
    for (auto& p : _pointers)
        if (p.data.pointerId == id) return p;
    _pointers.push_back({});
    _pointers.back().data.pointerId = id;
    return _pointers.back();
}

void EventSystem::Process() {
    // Layout comes first so that the hit tests below see this frame's rectangles.
    UISystem::Of(GetWorld()).UpdateLayout();
    const InputState& in = GetWorld().GetInput();
    for (auto& p : _pointers) p.seen = false;
    for (const Touch& t : in.Touches()) {
        Pointer& p = Get(t.fingerId);
        p.seen = true;
        const bool down = t.phase == TouchPhase::Began;
        const bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPointer(p, t.position, down, up, t.phase == TouchPhase::Canceled);
    }
    // A button edge is handled even when no mouse is reported present, so a press or release is
    // not missed.
    if (in.MousePresent() || in.GetMouseButtonDown(0) || in.GetMouseButtonUp(0)) {
        Pointer& p = Get(kMousePointerId);
        p.seen = true;
        ProcessPointer(p, in.MousePosition(), in.GetMouseButtonDown(0), in.GetMouseButtonUp(0), false);
    }
    // A touch that vanished without an end (input cleared) is cancelled.
    for (auto& p : _pointers)
        if (!p.seen && p.data.pressed) Release(p, nullptr, true);
    // Runs after the releases above, which clear pressed, so cancelled touches go in the same
    // pass. A touch that ended normally was seen this frame and stays readable until the next
    // Process.
    std::erase_if(_pointers, [](const Pointer& p) { return !p.seen && !p.data.pressed; });
}

void EventSystem::ProcessPointer(Pointer& ptr, Vector2 position, bool down, bool up, bool cancel) {
    PointerEventData& e = ptr.data;
    e.delta = position - e.position;
    // At a press the earlier position means nothing: a new touch at (500, 300) would otherwise
    // report a move of (500, 300) from the origin.
    if (down) e.delta = Vector2(0);
    e.position = position;
    Node* hit = Pick(position);

    // Enter and exit follow the top hit (the mouse hovers; a touch only while it is down).
    if (e.pointerEnter.Get() != hit) {
        // Exit is sent before pointerEnter changes and enter after it, so each handler reads its
        // own side. Moving between two children of one handler gives that handler both calls.
        if (Node* old = e.pointerEnter.Get())
            if (auto* h = FindHandler<IPointerExitHandler>(old)) h->OnPointerExit(e);
        e.pointerEnter = hit;
        if (hit)
            if (auto* h = FindHandler<IPointerEnterHandler>(hit)) h->OnPointerEnter(e);
    }

    if (down) {
        e.pressed = true;
        e.eligibleForClick = true;
        e.dragging = false;
        e.used = false;
        e.pressPosition = position;
        e.rawPointerPress = hit;
        Node* pressNode = nullptr;
        // A press over nothing leaves hit null; the lookups then find no handler, and the pointer
        // is pressed without targets.
        if (auto* h = FindHandler<IPointerDownHandler>(hit)) {
            // The handler interfaces do not derive from Component, so the node is reached by a
            // cross-cast; a handler must therefore be a component.
            pressNode = dynamic_cast<Component*>(h)->GetNode();
            h->OnPointerDown(e);
        } else {
            pressNode = FindHandlerNode<IPointerClickHandler>(hit);
        }
        e.pointerPress = pressNode;
        // Looked up separately from the press: for a button inside a scroll view, the button takes
        // the press and the scroll view the drag.
        e.pointerDrag = FindHandlerNode<IDragHandler>(hit);
        if (Node* d = e.pointerDrag.Get())
            if (auto* h = FindHandler<IInitializePotentialDragHandler>(d)) h->OnInitializePotentialDrag(e);
    }

    if (e.pressed && !down) {
        if (Node* d = e.pointerDrag.Get()) {
            // The distance is taken from the press point, not the last frame, so slow moves add
            // up. With a threshold of 10, going from (100, 100) to (106, 108) is exactly 10 and
            // begins the drag.
            if (!e.dragging && glm::length(position - e.pressPosition) >= dragThreshold) {
                e.dragging = true;
                if (auto* h = FindHandler<IBeginDragHandler>(d)) h->OnBeginDrag(e);
                // A drag that another handler takes over cancels the press.
                if (e.pointerPress.Get() != d) {
                    if (Node* pn = e.pointerPress.Get())
                        if (auto* h = FindHandler<IPointerUpHandler>(pn)) h->OnPointerUp(e);
                    e.eligibleForClick = false;
                    // Cleared so that Release does not send this node a second up.
                    e.pointerPress = nullptr;
                }
            }
            // The frame that begins a drag also sends its first OnDrag. The target is read again
            // because the handlers just called may have changed it.
            if (e.dragging && (e.delta.x != 0 || e.delta.y != 0) && e.pointerDrag.Get())
                if (auto* h = FindHandler<IDragHandler>(e.pointerDrag.Get())) h->OnDrag(e);
        }
    }

    // Comes after the drag step, so the last movement arrives before the end of the drag. A press
    // and lift in the same frame pass through both branches and can still click.
    if (up && e.pressed) Release(ptr, hit, cancel);
    // A touch that has lifted no longer hovers anything.
    if (up && e.pointerId != kMousePointerId && e.pointerEnter.Get()) {
        if (auto* h = FindHandler<IPointerExitHandler>(e.pointerEnter.Get())) h->OnPointerExit(e);
        e.pointerEnter = nullptr;
    }
}

void EventSystem::Release(Pointer& ptr, Node* hit, bool cancel) {
    PointerEventData& e = ptr.data;
    Node* press = e.pointerPress.Get();
    if (press)
        if (auto* h = FindHandler<IPointerUpHandler>(press)) h->OnPointerUp(e);
    // A drag on the pressed node itself leaves the click eligible, so a click and an end of drag
    // can both follow.
    if (!cancel && press && e.eligibleForClick) {
        // The handler is searched upward from the release hit, so lifting over a label inside the
        // pressed button still counts.
        auto* click = FindHandler<IPointerClickHandler>(hit);
        if (click && dynamic_cast<Component*>(click)->GetNode() == press) click->OnPointerClick(e);
    }
    if (e.dragging)
        if (Node* d = e.pointerDrag.Get())
            if (auto* h = FindHandler<IEndDragHandler>(d)) h->OnEndDrag(e);
    // The state is reset only after the callbacks, which can still read dragging and the targets.
    // pointerEnter is left alone because a mouse goes on hovering.
    e.pressed = false;
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.pointerDrag = nullptr;
    e.rawPointerPress = nullptr;
}

}  // namespace gr
