// Grass blades. Each blade reads its cell in _MainTex (rgb: colour, a: 0 once cut), bends with
// the field's push map and the mover's push sphere, sways in the wind and darkens toward its
// base where the shadow map says grass stands around it. Drawn double-sided: seen from the game
// camera the blades' front faces point away.
@queue 2000
@common
uniform sampler2D _MainTex;      // the field's cells, point sampled
uniform sampler2D _ShadowMap;    // blurred cover of standing grass
uniform vec4 _ShadowMap_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform sampler2D _PushMap;      // trails of movers: rb - 0.5 is the bend direction
uniform vec4 _PushPos = vec4(0.0, -1000.0, 0.0, 0.0);  // xyz, radius in w
uniform float _GrassHeight = 0.6;
uniform float _PushStrength = 0.6;
uniform float _WindStrength = 0.06;
uniform vec4 _TipTint = vec4(1.12, 1.12, 0.95, 1.0);
uniform vec4 _BaseTint = vec4(0.45, 0.55, 0.42, 1.0);
@cull off
@vertex
out vec3 vWorld;
out vec3 vColor;
out float vHeight;
void main() {
    vec4 cell = texture(_MainTex, gr_UV);
    vec3 p = gr_Position;
    float h = clamp(p.y / _GrassHeight, 0.0, 1.0);
    // Blades on a partly transparent shape edge stand lower (vertex alpha 0).
    p.y *= mix(0.6, 1.0, gr_Color.a);
    vec3 world = (gr_Model * vec4(p, 1.0)).xyz;
    if (h > 0.0) {
        vec2 trail = (texture(_PushMap, gr_UV).rb - 0.5) * 2.0;
        world.xz += trail * _PushStrength * h;
        vec2 away = world.xz - _PushPos.xz;
        float d = length(away);
        if (_PushPos.w > 0.0 && d < _PushPos.w) {
            float k = 1.0 - d / _PushPos.w;
            world.xz += (d > 1e-4 ? away / d : vec2(0.0)) * k * _PushPos.w * 0.6;
            world.y -= k * _GrassHeight * 0.5;
        }
        float phase = gr_Time * 1.6 + world.x * 0.31 + world.z * 0.17;
        world.x += sin(phase) * _WindStrength * h;
        world.z += cos(phase * 0.8) * _WindStrength * 0.6 * h;
    }
    float cover = texture(_ShadowMap, gr_UV * _ShadowMap_ST.xy + _ShadowMap_ST.zw).a;
    vec3 tint = mix(_BaseTint.rgb * mix(1.0, 0.8, cover), _TipTint.rgb, h);
    vColor = cell.rgb * tint;
    vHeight = h;
    vWorld = world;
    // A cut cell's blade collapses out of view.
    gl_Position = cell.a < 0.5 ? vec4(2.0, 2.0, 2.0, 1.0) : gr_ViewProjection * vec4(world, 1.0);
}
@fragment
in vec3 vWorld;
in vec3 vColor;
in float vHeight;
out vec4 fragColor;
void main() {
    vec3 light = gr_Ambient + gr_SunColor * (0.55 + 0.45 * vHeight);
    fragColor = vec4(gr_ApplyFog(vColor * light, vWorld), 1.0);
}
