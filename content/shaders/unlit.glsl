// Unlit: colour x texture x vertex colour, with fog.
@queue 2000
@common
uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
@vertex
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec3 n;
    gr_WorldVertex(vWorld, n);
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = gr_Color;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = _Color * texture(_MainTex, vUV) * vColor;
    fragColor = vec4(gr_ApplyFog(c.rgb, vWorld), c.a);
}
