#pragma once
// AnimationClip: tracks that drive properties of a node tree over time, and events at given
// times. A track names its node by a child path from the animated node ("" is that node itself,
// "Body/LeftArm" a descendant) and drives one property:
//   Position, Scale  local vector (x, y, z)
//   Rotation         local rotation, given as Euler angles in degrees (x, y, z; see Math::Euler)
//   Color            an RGBA colour named by `propertyName` ("_Color"): the node's
//                    AnimatedProperties component if it has one, else its renderer's own material
//   Weight           a float (x) named by `propertyName`: AnimatedProperties if there is one,
//                    else the blend-shape weight of its skinned mesh
// A track is keyframed (one Curve per component, over the clip time in seconds; a missing curve
// leaves that component at the node's rest value) or procedural (a function of the clip time).
// A relative track gives offsets from the node's rest pose instead of values, so one clip fits
// rigs of any size: positions, colours and weights add to the rest value, scales multiply it,
// rotations turn on from the rest rotation (missing components are 0, or 1 for scales).
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/DataAsset.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace gr {

enum class TrackProperty { Position, Rotation, Scale, Color, Weight };

struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    std::string propertyName;  // Color and Weight tracks: the named value they drive
    std::array<std::optional<Curve>, 4> curves;
    std::function<Vector4(float time)> procedural;  // replaces the curves when set
    bool relative = false;

    // The track's value at `time` (before `relative` is applied); components without a curve
    // give `missing`.
    Vector4 Sample(float time, const Vector4& missing) const;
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

// Curves from (time, value) points, for authoring keyframed tracks. Smooth: each inner key's
// tangent is the slope between its neighbours, the ends are flat. Linear: straight segments.
// Stepped: each value holds until the next key.
Curve SmoothCurve(std::initializer_list<std::pair<float, float>> points);
Curve LinearCurve(std::initializer_list<std::pair<float, float>> points);
Curve SteppedCurve(std::initializer_list<std::pair<float, float>> points);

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
                              std::optional<Curve> x, std::optional<Curve> y = std::nullopt,
                              std::optional<Curve> z = std::nullopt, std::optional<Curve> w = std::nullopt);
    AnimationTrack& AddProcedural(std::string path, TrackProperty property, std::function<Vector4(float)> f);
    // Color or Weight tracks.
    AnimationTrack& AddNamed(std::string path, TrackProperty property, std::string propertyName,
                             std::function<Vector4(float)> f);
    AnimationEvent& AddEvent(float time, std::string functionName);
};

}  // namespace gr
