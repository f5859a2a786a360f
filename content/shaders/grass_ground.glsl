// The ground under a field: its texture fitted to the field ("_MainTex"), or a plain colour
// ("_GrassColor" with alpha 1). Cut grass shows it as a short, lighter lawn.
@queue 2000
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _GrassColor = vec4(0.0);
uniform vec4 _Color = vec4(1.0);
uniform vec4 _Soil = vec4(0.62, 0.56, 0.36, 1.0);
@vertex
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
void main() {
    gr_WorldVertex(vWorld, vNormal);
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec3 base = _GrassColor.a > 0.0 ? _GrassColor.rgb : texture(_MainTex, vUV).rgb;
    // Mowing stripes along the road.
    float stripe = 0.94 + 0.06 * step(0.5, fract(vWorld.z / 2.5));
    vec3 c = mix(base, _Soil.rgb, 0.22) * stripe * _Color.rgb;
    fragColor = vec4(gr_ApplyFog(c * gr_Lighting(vWorld, vNormal), vWorld), 1.0);
}
