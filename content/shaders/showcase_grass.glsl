// The showcase's grass field: one thin pyramid per cell. The cell texture (_MainTex, addressed by
// the blade's uv) gives each blade its colour, and a cell alpha of 0 (cut) removes the blade; the
// blurred cover of standing grass (_ShadowMap) darkens blade roots in thick grass. Blades sway in
// the wind, lean away from _PushPos, and fade into the fog. Both faces are drawn.
@queue 2000
@common
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMap;
uniform vec4 _ShadowMap_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _TipColor = vec4(0.93, 1.0, 0.55, 1.0);
uniform float _BladeHeight = 5.0;   // node-local height of a blade tip
uniform float _Wind = 0.12;          // sway at the tip, world units
uniform vec4 _PushPos = vec4(0.0, -100.0, 0.0, 0.0);  // xyz, radius in w
@cull off
@vertex
out vec3 vWorld;
out vec3 vColor;
out float vHeight;
out float vCover;
flat out float vKeep;
void main() {
    vec4 cell = textureLod(_MainTex, gr_UV, 0.0);
    vKeep = cell.a > 0.0 ? 1.0 : 0.0;
    vHeight = clamp(gr_Position.y / _BladeHeight, 0.0, 1.0);
    vec3 world = (gr_Model * vec4(gr_Position, 1.0)).xyz;
    float h2 = vHeight * vHeight;
    float phase = gr_Time * 1.7 + world.x * 0.35 + world.z * 0.21;
    world.x += (sin(phase) * 0.7 + sin(phase * 2.3) * 0.3) * _Wind * h2;
    world.z += cos(phase * 0.8) * _Wind * 0.5 * h2;
    vec3 away = world - _PushPos.xyz;
    float d = length(away.xz);
    if (_PushPos.w > 0.0 && d < _PushPos.w) world.xz += normalize(away.xz + 1e-4) * (_PushPos.w - d) * h2;
    vCover = textureLod(_ShadowMap, gr_UV * _ShadowMap_ST.xy + _ShadowMap_ST.zw, 0.0).a;
    // A little brightness variation per blade keeps a field of one colour from looking flat.
    float grain = fract(sin(dot(gr_UV, vec2(127.1, 311.7))) * 43758.5453);
    vColor = cell.rgb * (0.9 + 0.2 * grain);
    vWorld = world;
    // A cut blade is moved outside the view volume, so it costs no pixels.
    gl_Position = vKeep > 0.5 ? gr_ViewProjection * vec4(world, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
@fragment
in vec3 vWorld;
in vec3 vColor;
in float vHeight;
in float vCover;
flat in float vKeep;
out vec4 fragColor;
void main() {
    if (vKeep < 0.5) discard;
    vec3 base = vColor * mix(vec3(1.0), gr_ShadowColor.rgb * 1.5, (1.0 - vHeight) * (0.35 + 0.65 * vCover));
    vec3 albedo = mix(base, vColor * _TipColor.rgb * 1.25, smoothstep(0.45, 1.0, vHeight));
    // Blades are lit as if facing up, softly: the field reads as one surface with grain.
    vec3 light = gr_Ambient + gr_SunColor * (max(-normalize(gr_SunDirection).y, 0.0) * 0.5 + 0.25);
    fragColor = vec4(gr_ApplyFog(albedo * light, vWorld), 1.0);
}
