#pragma once
// Pointer events: the mouse (pointer id kMousePointerId) and each touch (its finger id) are
// hit-tested against raycast-target graphics front to back (the canvas with the highest sorting
// order first, then the last drawn element of a canvas first). Graphics under a CanvasGroup
// that blocks no raycasts, outside their RectMask, or on a hidden canvas are not hit. The top
// hit receives the event: the first node from it upward with a matching handler component.
//
// A press goes to the down handler (or the click handler); the release that follows sends up,
// and a click when it lands on the same click handler and no drag took the pointer over. A
// pointer that moves past dragThreshold over a drag handler (a scroll view) begins a drag;
// when that handler is not the pressed one, the press is cancelled (no click).
//
// EventSystem is a component that processes pointers early in every frame, before the game's
// Update; the UI system creates one when a canvas appears and none exists.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

#include <vector>

namespace gr {

class Graphic;
class Node;
class World;

inline constexpr int kMousePointerId = -1;

struct PointerEventData {
    int pointerId = kMousePointerId;
    Vector2 position{0};
    Vector2 delta{0};
    Vector2 pressPosition{0};
    Ref<Node> pointerEnter;     // the node under the pointer (the hit graphic's)
    Ref<Node> pointerPress;     // the node whose handler took the press
    Ref<Node> pointerDrag;      // the node whose handler may be dragged
    Ref<Node> rawPointerPress;  // the hit node at the press
    bool eligibleForClick = false;
    bool dragging = false;
    bool pressed = false;
    bool used = false;          // a handler may mark the event as used
};

// Handler interfaces, implemented by components.
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler { virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

struct RaycastResult {
    Graphic* graphic = nullptr;
    Node* node = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // draw index in its canvas
};

class EventSystem : public Component {
public:
    EventSystem();
    ~EventSystem() override;
    // The event system of the current world, created when there is none: the first active one,
    // else the first inactive one. The world's event systems are looked up once and remembered
    // until one is made or destroyed.
    static EventSystem* Current();
    // A new event system on its own node, kept across scene loads.
    static EventSystem* Create(World& world);

    // Pixels a pointer must move before a drag begins.
    float dragThreshold = 10;

    // Whether the mouse pointer is over a raycast-target UI element.
    bool IsPointerOverGameObject() const;
    // Whether the touch with this finger id (or the mouse, for kMousePointerId) is over one.
    bool IsPointerOverGameObject(int pointerId) const;
    // Every raycast target under a screen point, front to back.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    // The top UI node under a screen point, or nullptr.
    Node* Pick(Vector2 screenPoint) const;

    // Processes the pointers of this frame (called from Update).
    void Process();
    // The state of a pointer that is down or was seen this frame, or nullptr.
    const PointerEventData* GetPointer(int pointerId) const;

    int ExecutionOrder() const override { return -10000; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Process(); }

    // The first component of type T from `node` upward that is enabled and active.
    template <class T> static T* FindHandler(Node* node);
    // The node that FindHandler<T> found its handler on.
    template <class T> static Node* FindHandlerNode(Node* node);

private:
    struct Pointer {
        PointerEventData data;
        bool seen = false;
    };
    Pointer& Get(int id);
    void ProcessPointer(Pointer& p, Vector2 position, bool down, bool up, bool cancel);
    void Release(Pointer& p, Node* hit, bool cancel);
    std::vector<Pointer> _pointers;
    mutable std::vector<RaycastResult> _scratch;
};

template <class T>
T* EventSystem::FindHandler(Node* node) {
    for (Node* n = node; n; n = n->Parent()) {
        if (!n->ActiveInHierarchy()) continue;
        for (auto& c : n->Components()) {
            if (c->IsDestroyed() || !c->Enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T>
Node* EventSystem::FindHandlerNode(Node* node) {
    T* t = FindHandler<T>(node);
    return t ? dynamic_cast<Component*>(t)->GetNode() : nullptr;
}

}  // namespace gr
