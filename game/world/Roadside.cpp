/*
 * Independent scene components that react to level events, physics contacts or the frame tick.
 * Effects that take time (the star, the rising plate, the cloud) run as routines and are started
 * only while their node is active in the hierarchy. Other objects are told through optional event
 * assets, which are tested before they are raised.
 */
#include "game/world/Roadside.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

namespace gr {

// --- the cheering bystander -------------------------------------------------------------------

void PraiseNPC::OnEnable() {
    // The lookup happens on the first enabling only. The reset below happens on each one, so a
    // cheer requested earlier but not yet played does not start when the bystander comes back.
    if (!_animator) {
        _animator = Ref<Animator>(GetComponent<Animator>());
        _praiseID = Animator::StringToHash("Praise");
    }
    if (Animator* a = _animator.Get()) a->ResetTrigger(_praiseID);
}

void PraiseNPC::OnLevelCompleted(int level) {
    // With a step of 5, levels 5 and 10 cheer and 7 does not; level 0 also passes, since 0 % 5 is
    // 0.
    if (!CheersAt(level, _level)) return;
    if (Animator* a = _animator.Get()) a->SetTrigger(_praiseID);
    if (node().ActiveInHierarchy()) StartRoutine(TossStar());
}

Routine PraiseNPC::TossStar() {
    co_await Seconds(0.5);
    if (Template* star = _starPrefab.Get()) {
        const Vector3 at = node().Position() + node().Forward() + Math::kUp * 2.0f;
        GetWorld().Instantiate(*star, at, Math::kIdentity);
    }
}

// --- the greeter ------------------------------------------------------------------------------

void FatmanGreetingTrigger::Update() {
    if (_isGreeted) return;
    // The overlap call takes half extents, hence the 0.5. The box stays aligned to the world axes,
    // and its centre offset does not turn with the node. One slot in the hit buffer is enough,
    // since only the presence of a hit matters.
    const int n = Physics::OverlapBoxNonAlloc(node().Position() + _triggerCenter, _triggerSize * 0.5f, _hit, Math::kIdentity, _triggerMask,
                                              QueryTriggerInteraction::Collide);
    if (n == 0) return;
    _isGreeted = true;
    if (VoidEvent* e = OnFatmanGreetings.Get()) e->Raise();
}

// --- pressure plate ---------------------------------------------------------------------------

void PlateSwitch::Awake() {
    if (node().ChildCount() > 0) _plate = Ref<Node>(node().Child(0));
    // Pressed position in the plate's local space; the raised position is the local origin, so the
    // child is expected to rest at zero.
    _offPosition = -Math::kUp * _switchHeight;
}

void PlateSwitch::OnTriggerEnter(Collider&) {
    // A rise still under way would go on moving the plate up after it has been pressed.
    StopRoutine(_rise);
    if (Node* p = _plate.Get()) p->SetLocalPosition(_offPosition);
    if (VoidEvent* e = _plateOn.Get()) e->Raise();
}

void PlateSwitch::OnTriggerExit(Collider&) {
    if (VoidEvent* e = _plateOff.Get()) e->Raise();
    StopRoutine(_rise);
    if (node().ActiveInHierarchy()) _rise = StartRoutine(Rise());
}

Routine PlateSwitch::Rise() {
    for (float t = _riseTime; t > 0; t -= Time::DeltaTime()) {
        // The time left runs down, so f grows from 0 to 1 with a soft start and end. With a rise
        // time of 0.5 and a height of 0.1, 0.25 s left gives f = 0.5 and a local height of -0.05.
        const float f = Math::Clamp01(1 - Math::SmoothStep01(_riseTime > 0 ? t / _riseTime : 0));
        if (Node* p = _plate.Get()) p->SetLocalPosition(_offPosition + (Vector3(0) - _offPosition) * f);
        co_await NextFrame();
    }
}

// --- thought cloud ----------------------------------------------------------------------------

void CloudPopUp::CollectSprites() {
    _sprites.clear();
    for (Image* i : GetComponentsInChildren<Image>(true)) _sprites.emplace_back(i);
    _collected = true;
}

void CloudPopUp::Start() {
    _cloud = Ref<Node>(GetNode());
    if (!_collected) CollectSprites();
    if (Camera* c = Camera::Main()) _mainCamera = Ref<Camera>(c);
    for (auto& s : _sprites)
        if (Image* i = s.Get()) i->color = _transparentWhite;
}

void CloudPopUp::OnEnable() {
    // Hides the images again on re-enabling. Before they have been collected the list is empty and
    // this does nothing; Start then hides them.
    for (auto& s : _sprites)
        if (Image* i = s.Get()) i->color = _transparentWhite;
}

void CloudPopUp::Update() {
    Camera* c = _mainCamera.Get();
    if (!c) return;
    const Vector3 toCamera = c->node().Position() - node().Position();
    // The forward axis points away from the camera, so the cloud's back-facing side is the one
    // turned from the viewer.
    node().SetRotation(Math::LookRotation(-toCamera, Math::kUp, node().Rotation()));
}

void CloudPopUp::PopUp(int index) {
    if (_isLocked || index < 0 || index >= static_cast<int>(_spriteBuffer.size())) return;
    // May be called before Start, so the images are collected here if needed; the flag keeps Start
    // from doing it twice.
    if (!_collected) CollectSprites();
    for (auto& s : _sprites) {
        Image* i = s.Get();
        if (!i) {
            Log::Error("SPRITE IS NULL");
            continue;
        }
        i->sprite = _spriteBuffer[index];
    }
    PopUp();
}

void CloudPopUp::PopUp() {
    // Raised at the request, before the delay in Show has passed.
    if (VoidEvent* e = _onCloudPopUp.Get()) e->Raise();
    if (node().ActiveInHierarchy()) StartRoutine(Show());
}

Routine CloudPopUp::Show() {
    co_await Seconds(_delayBeforePopUp);
    Node* cloud = _cloud ? _cloud.Get() : GetNode();
    // t is the share of the duration that has passed: with 2.4 s and a frame of 0.024 s it grows
    // by 0.01. A duration of zero or less makes the step 1, so the loop draws one frame and ends.
    for (float t = 0; t < 1; t += _popUpDuration > 0 ? Time::DeltaTime() / _popUpDuration : 1.0f) {
        cloud->SetLocalScale(Vector3(1) * _sizeCurve.Evaluate(t));
        const Color c = Color::LerpUnclamped(_transparentWhite, Colors::kWhite, _transparencyCurve.Evaluate(t));
        for (auto& s : _sprites)
            if (Image* i = s.Get()) i->color = c;
        co_await NextFrame();
    }
    if (VoidEvent* e = _onCloudDisappeared.Get()) e->Raise();
}

// --- follower, falling objects, borders -------------------------------------------------------

void FollowTargetPosition::Update() {
    Node* t = _target.Get();
    if (!t) return;
    Vector3 p = node().Position();
    const Vector3 at = t->Position() + _offset;
    // Axes that are not chosen keep the follower's own coordinate.
    if (_x) p.x = at.x;
    if (_y) p.y = at.y;
    if (_z) p.z = at.z;
    node().SetPosition(p);
}

void DestroyFalling::Update() {
    if (node().Position().y < -5.0f) GetWorld().Destroy(GetNode());
}

void DisableBorder::OnFieldCompleted(int level) {
    if (level == _fieldIndex) node().SetActive(false);
}

}  // namespace gr
