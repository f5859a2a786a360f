// World-space sprite: texture x colour with alpha; _Billboard = 1 turns it to the view plane.
@queue 3000
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
uniform float _Billboard = 0.0;
@blend alpha
@zwrite off
@cull off
@vertex
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec3 n;
    gr_WorldVertex(vWorld, n);
    if (_Billboard > 0.5) {
        vec3 centre = (gr_Model * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
        vec3 scale = vec3(length(gr_Model[0].xyz), length(gr_Model[1].xyz), 1.0);
        vec4 viewCentre = gr_View * vec4(centre, 1.0);
        vec4 viewPos = viewCentre + vec4(gr_UV2 * scale.xy, 0.0, 0.0);
        vWorld = (inverse(gr_View) * viewPos).xyz;
        gl_Position = gr_Projection * viewPos;
    } else {
        gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
    }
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
