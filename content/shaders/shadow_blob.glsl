// A soft shadow disc on the ground, in the world's shadow colour; vertex alpha shapes the edge.
@queue 2900
@common
uniform float _Opacity = 0.35;
@blend alpha
@zwrite off
@vertex
out vec3 vWorld;
out float vAlpha;
void main() {
    vec3 n;
    gr_WorldVertex(vWorld, n);
    vAlpha = gr_Color.a;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in float vAlpha;
out vec4 fragColor;
void main() {
    float a = vAlpha * vAlpha * _Opacity * gr_FogFactor(vWorld);
    fragColor = vec4(gr_ShadowColor.rgb, a);
}
