/*
 * Holds the shared, name-based description of an animation state machine and turns its names into
 * indexes. The Add calls append parameters and states, storing each name with its hash; the Find
 * calls search those hashes. Prepare runs after the building and writes the found indexes into
 * transitions, conditions, speed parameters and blend trees, with -1 for what did not resolve.
 * Those indexes are positions in the lists, so removing or reordering entries needs another
 * Prepare. Blend weights are computed separately from plain coordinates.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace gr {

int AnimatorHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // Bytes are read as unsigned so characters above 127 are not sign-extended, which would change
    // the hash between platforms. The unsigned multiply wraps modulo 2^32 by design.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The result may be negative, so its sign cannot mark a failed lookup.
    return static_cast<int>(h);
}

// --- blend trees ---------------------------------------------------------------------------

void BlendTree::Weights(float x, float y, std::vector<float>& out) const {
    const std::size_t n = children.size();
    out.assign(n, 0.0f);
    if (n == 0) return;
    if (n == 1) { out[0] = 1; return; }
    if (type == Type::Simple1D) {
        // Nearest thresholds below and above x; equal thresholds keep the first child.
        int lo = -1, hi = -1;
        // One pass finds both neighbours, so the children need not be sorted by threshold.
        for (std::size_t i = 0; i < n; ++i) {
            float t = children[i].threshold;
            if (t <= x && (lo < 0 || t > children[lo].threshold)) lo = int(i);
            if (t >= x && (hi < 0 || t < children[hi].threshold)) hi = int(i);
        }
        // Below the lowest or above the highest threshold the end child takes all. An exact hit on
        // a unique threshold gives lo == hi and also ends here.
        if (lo < 0) { out[hi] = 1; return; }
        if (hi < 0 || lo == hi) { out[lo] = 1; return; }
        float a = children[lo].threshold, b = children[hi].threshold;
        // With thresholds 0, 2 and 6 and x = 3, t is (3 - 2) / (6 - 2) = 0.25, so the weights are
        // 0, 0.75 and 0.25.
        float t = b > a ? (x - a) / (b - a) : 0.0f;
        out[lo] = 1 - t;
        out[hi] = t;
        return;
    }
    // Gradient band interpolation: each child's influence falls linearly from its own position
    // toward every other child's; its weight is the smallest of those falls.
    const Vector2 p(x, y);
    float total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 pi = children[i].position;
        float w = 1;
        // Stops once w reaches 0 or less, since further children can only lower it.
        for (std::size_t j = 0; j < n && w > 0; ++j) {
            if (j == i) continue;
            const Vector2 pij = children[j].position - pi;
            const float len2 = glm::dot(pij, pij);
            // Children at the same position have no direction between them; skipping the pair
            // avoids a division by zero and leaves both with equal influence.
            if (len2 <= 0) continue;
            // The projection of p onto the line to child j is 0 at child i and 1 at child j.
            // Starting w at 1 caps points lying on the far side of i.
            w = std::min(w, 1.0f - glm::dot(p - pi, pij) / len2);
        }
        out[i] = std::max(w, 0.0f);
        total += out[i];
    }
    // The falls need not add up to 1. For children at (0,0), (1,0) and (0,1) and p = (0.5,0.5),
    // each gets 0.5, the total is 1.5 and each weight becomes 1/3.
    if (total > 0) {
        for (float& w : out) w /= total;
    } else {
        // Outside every band (cannot happen inside the hull): the nearest child takes it all.
        std::size_t best = 0;
        float bestD = 1e30f;
        for (std::size_t i = 0; i < n; ++i) {
            Vector2 d = children[i].position - p;
            if (glm::dot(d, d) < bestD) { bestD = glm::dot(d, d); best = i; }
        }
        out[best] = 1;
    }
}

bool AnimatorState::Loops() const {
    if (blendTree) {
        // The first child that has a clip decides for the whole tree; the state's own clip is not
        // consulted.
        for (auto& c : blendTree->children)
            if (auto* clipPtr = c.clip.Get()) return clipPtr->loop;
        return false;
    }
    if (auto* c = clip.Get()) return c->loop;
    return false;
}

// --- controller ------------------------------------------------------------------------------

namespace {
AnimatorControllerParameter& AddParam(std::vector<AnimatorControllerParameter>& list, std::string name,
                                      AnimatorParameterType type) {
    AnimatorControllerParameter& p = list.emplace_back();
    // Hashed before the name is moved away on the next line.
    p.nameHash = AnimatorHash(name);
    p.name = std::move(name);
    p.type = type;
    return p;
}
}  // namespace

// The returned reference points into a vector, so it is good only until the next parameter is
// added.
AnimatorControllerParameter& AnimatorController::AddFloat(std::string name, float value) {
    auto& p = AddParam(parameters, std::move(name), AnimatorParameterType::Float);
    p.defaultFloat = value;
    return p;
}
AnimatorControllerParameter& AnimatorController::AddInt(std::string name, int value) {
    auto& p = AddParam(parameters, std::move(name), AnimatorParameterType::Int);
    p.defaultInt = value;
    return p;
}
AnimatorControllerParameter& AnimatorController::AddBool(std::string name, bool value) {
    auto& p = AddParam(parameters, std::move(name), AnimatorParameterType::Bool);
    p.defaultBool = value;
    return p;
}
AnimatorControllerParameter& AnimatorController::AddTrigger(std::string name) {
    return AddParam(parameters, std::move(name), AnimatorParameterType::Trigger);
}

AnimatorState& AnimatorController::AddState(std::string name, AnimationClip* clip) {
    AnimatorState& s = states.emplace_back();
    s.nameHash = AnimatorHash(name);
    s.name = std::move(name);
    s.clip = clip;
    return s;
}

AnimatorState& AnimatorController::AddBlendTreeState(std::string name, BlendTree tree) {
    AnimatorState& s = AddState(std::move(name));
    s.blendTree = std::move(tree);
    return s;
}

int AnimatorController::FindState(int nameHash) const {
    // With duplicate names the earliest added state wins.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash) return int(i);
    return -1;
}

int AnimatorController::FindParameter(int nameHash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return int(i);
    return -1;
}

int AnimatorController::DefaultStateIndex() const {
    if (states.empty()) return -1;
    if (defaultState.empty()) return 0;
    int i = FindState(AnimatorHash(defaultState));
    // An unknown default name falls back to the first state without a message, so -1 means only
    // that there are no states.
    return i < 0 ? 0 : i;
}

void AnimatorController::Prepare() {
    // Each distinct complaint is logged once, however many animators bind this controller.
    auto complain = [&](std::string line) {
        // The list outlives the call, so repeated binds stay quiet; a changed text counts as a new
        // complaint.
        if (std::find(_complaints.begin(), _complaints.end(), line) != _complaints.end()) return;
        Log::Error("{}", line);
        _complaints.push_back(std::move(line));
    };
    auto param = [&](const std::string& where, const std::string& name, AnimatorParameterType want, bool anyType) {
        int i = FindParameter(AnimatorHash(name));
        if (i < 0) {
            complain(fmt::format("Animator controller '{}': {} uses unknown parameter '{}'", Name(), where, name));
        } else if (!anyType && parameters[i].type != want) {
            complain(fmt::format("Animator controller '{}': {} needs '{}' to be a float parameter", Name(), where, name));
            i = -1;
        }
        return i;
    };
    auto resolve = [&](AnimatorTransition& t, const std::string& from) {
        // Looked up afresh on each call, so a transition disabled by an earlier bind recovers once
        // its names exist.
        t.destinationIndex = FindState(AnimatorHash(t.destination));
        if (t.destinationIndex < 0)
            complain(fmt::format("Animator controller '{}': transition from '{}' goes to unknown state '{}'", Name(),
                                 from, t.destination));
        for (auto& c : t.conditions) {
            // Any parameter type is accepted here; the condition's mode is not compared with it.
            c.parameterIndex = param("transition from '" + from + "'", c.parameter, AnimatorParameterType::Float, true);
            // One missing parameter disables the whole transition, while the loop goes on so the
            // other missing names are reported too.
            if (c.parameterIndex < 0) t.destinationIndex = -1;
        }
    };
    for (auto& s : states) {
        for (auto& t : s.transitions) resolve(t, s.name);
        // An empty name means the state has no speed parameter, which is not an error.
        s.speedParameterIndex =
            s.speedParameter.empty() ? -1 : param("state '" + s.name + "'", s.speedParameter, AnimatorParameterType::Float, false);
        if (s.blendTree) {
            auto& bt = *s.blendTree;
            bt.parameterIndex = param("blend tree of '" + s.name + "'", bt.parameter, AnimatorParameterType::Float, false);
            bt.parameterYIndex = bt.type == BlendTree::Type::FreeformCartesian2D
                                     ? param("blend tree of '" + s.name + "'", bt.parameterY, AnimatorParameterType::Float, false)
                                     : -1;
        }
    }
    for (auto& t : anyStateTransitions) resolve(t, "any state");
}

}  // namespace gr
