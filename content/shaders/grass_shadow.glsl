// The soft shadow where grass stands: the blurred cover in _MainTex's alpha darkens the ground.
@queue 2010
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform float _Strength = 0.8;
@blend alpha
@zwrite off
@vertex
out vec3 vWorld;
out vec2 vUV;
void main() {
    vec3 n;
    gr_WorldVertex(vWorld, n);
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in vec2 vUV;
out vec4 fragColor;
void main() {
    float cover = texture(_MainTex, vUV).a;
    fragColor = vec4(gr_ShadowColor.rgb, cover * _Strength * gr_FogFactor(vWorld));
}
