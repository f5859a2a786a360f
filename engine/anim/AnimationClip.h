#pragma once
// AnimationClip: tracks that drive properties of a node tree over time, and events at given
// times. A track names its node by a child path from the animated node ("" is that node itself,
// "Body/LeftArm" a descendant) and drives one property:
//   Position, Scale  local vector (x, y, z)
//   Rotation         local rotation, given as Euler angles in degrees (x, y, z; see Math::Euler)
//   Color            an RGBA value named by `property`, written through AnimatedProperties
//   Weight           a float (x) named by `property` (a blend weight), written the same way
// A track is keyframed (one AnimCurve per component; a missing curve leaves that component at
// the node's rest value) or procedural (a function of the clip time in seconds).
#include "engine/anim/AnimCurve.h"
#include "engine/core/Math.h"
#include "engine/scene/DataAsset.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gr {

enum class TrackProperty { Position, Rotation, Scale, Color, Weight };

struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    std::string propertyName;  // Color and Weight tracks: the named value they drive
    std::array<std::optional<AnimCurve>, 4> curves;
    std::function<Vector4(float time)> procedural;  // replaces the curves when set

    // The track's value at `time`; components without a curve keep `rest`.
    Vector4 Sample(float time, const Vector4& rest) const;
};

// An event at `time` seconds of its clip: the animator calls the function of that name on its
// node (see Animator) with the parameters below.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip : public DataAsset {
public:
    // Length of one cycle in seconds. 0 takes the last key time of the tracks (a procedural-only
    // clip must set it).
    float length = 0;
    bool loop = true;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // kept sorted by time by AddEvent

    float Length() const;

    // Authoring helpers; each returns the new track for further edits.
    AnimationTrack& AddCurves(std::string path, TrackProperty property,
                              std::optional<AnimCurve> x, std::optional<AnimCurve> y = std::nullopt,
                              std::optional<AnimCurve> z = std::nullopt, std::optional<AnimCurve> w = std::nullopt);
    AnimationTrack& AddProcedural(std::string path, TrackProperty property, std::function<Vector4(float)> f);
    // Color or Weight tracks.
    AnimationTrack& AddNamed(std::string path, TrackProperty property, std::string propertyName,
                             std::function<Vector4(float)> f);
    AnimationEvent& AddEvent(float time, std::string functionName);
};

}  // namespace gr
