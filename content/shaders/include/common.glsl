// Prepended to every stage of every shader, after "#version 330 core" and "#define GR_VERTEX"
// or "#define GR_FRAGMENT". Built-in uniforms are set by the renderer for every draw.
uniform mat4 gr_Model;          // object to world (identity for skinned meshes and particles)
uniform mat3 gr_NormalMatrix;   // object to world for normals
uniform mat4 gr_View;           // world to camera (+z forward)
uniform mat4 gr_Projection;
uniform mat4 gr_ViewProjection;
uniform vec3 gr_CameraPosition;
uniform float gr_Time;          // scaled seconds since start
uniform vec2 gr_ScreenSize;     // pixels of the target being drawn

uniform vec3 gr_SunDirection;   // direction the sunlight travels
uniform vec3 gr_SunColor;       // colour times intensity
uniform vec3 gr_Ambient;
uniform int gr_PointCount;
uniform vec4 gr_PointPosition[8];  // xyz, range in w
uniform vec4 gr_PointColor[8];
uniform vec4 gr_FogColor;
uniform vec2 gr_FogRange;       // start, end; end <= start means no fog
uniform vec4 gr_ShadowColor;

uniform int gr_BoneCount;       // 0: a rigid mesh
uniform mat4 gr_Bones[32];      // bone to world times bind pose
uniform float gr_BlendWeight;   // the blend shape's weight

#ifdef GR_VERTEX
layout(location = 0) in vec3 gr_Position;
layout(location = 1) in vec3 gr_Normal;     // (0, 1, 0) when the mesh has none
layout(location = 2) in vec4 gr_Color;      // white when the mesh has none
layout(location = 3) in vec2 gr_UV;
layout(location = 4) in vec2 gr_UV2;
layout(location = 5) in vec4 gr_BoneIndex;
layout(location = 6) in vec4 gr_BoneWeight;
layout(location = 7) in vec3 gr_BlendDelta;
layout(location = 8) in vec3 gr_BlendNormal;

// The vertex in world space after the blend shape and skinning.
void gr_WorldVertex(out vec3 worldPosition, out vec3 worldNormal) {
    vec3 p = gr_Position + gr_BlendDelta * gr_BlendWeight;
    vec3 n = gr_Normal + gr_BlendNormal * gr_BlendWeight;
    if (gr_BoneCount > 0) {
        mat4 s = gr_Bones[int(gr_BoneIndex.x)] * gr_BoneWeight.x + gr_Bones[int(gr_BoneIndex.y)] * gr_BoneWeight.y +
                 gr_Bones[int(gr_BoneIndex.z)] * gr_BoneWeight.z + gr_Bones[int(gr_BoneIndex.w)] * gr_BoneWeight.w;
        worldPosition = (s * vec4(p, 1.0)).xyz;
        worldNormal = normalize(mat3(s) * n);
    } else {
        worldPosition = (gr_Model * vec4(p, 1.0)).xyz;
        worldNormal = normalize(gr_NormalMatrix * n);
    }
}
#endif

// Sun (soft wrapped diffuse), ambient and point lights on a surface.
vec3 gr_Lighting(vec3 worldPosition, vec3 normal) {
    vec3 n = normalize(normal);
    float wrap = max(dot(n, -normalize(gr_SunDirection)) * 0.8 + 0.2, 0.0);
    vec3 light = gr_Ambient + gr_SunColor * wrap;
    for (int i = 0; i < gr_PointCount; ++i) {
        vec3 d = gr_PointPosition[i].xyz - worldPosition;
        float dist = length(d);
        float a = clamp(1.0 - dist / gr_PointPosition[i].w, 0.0, 1.0);
        light += gr_PointColor[i].rgb * a * a * max(dot(n, d / max(dist, 1e-4)) * 0.7 + 0.3, 0.0);
    }
    return light;
}

float gr_FogFactor(vec3 worldPosition) {
    if (gr_FogRange.y <= gr_FogRange.x) return 1.0;
    float dist = length(worldPosition - gr_CameraPosition);
    return clamp((gr_FogRange.y - dist) / (gr_FogRange.y - gr_FogRange.x), 0.0, 1.0);
}

vec3 gr_ApplyFog(vec3 color, vec3 worldPosition) { return mix(gr_FogColor.rgb, color, gr_FogFactor(worldPosition)); }
