// Particles: camera-facing quads built in the vertex stage. Each vertex carries the particle's
// centre (position), its corner offset in view units (uv2) and its colour.
@queue 3000
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
@blend alpha
@zwrite off
@cull off
@vertex
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
void main() {
    vWorld = (gr_Model * vec4(gr_Position, 1.0)).xyz;
    vec4 viewPos = gr_View * vec4(vWorld, 1.0) + vec4(gr_UV2, 0.0, 0.0);
    gl_Position = gr_Projection * viewPos;
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = gr_Color;
}
@fragment
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV) * vColor * _Color;
    if (c.a < 0.003) discard;
    fragColor = vec4(gr_ApplyFog(c.rgb, vWorld), c.a);
}
