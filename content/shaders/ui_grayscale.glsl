// User-interface quads drawn in grey (locked slots, unaffordable offers): the texture's
// luminance, dimmed, times the vertex alpha.
@queue 4000
@common
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
@blend alpha
@zwrite off
@ztest always
@cull off
@vertex
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = gr_UV;
    vColor = gr_Color;
    gl_Position = gr_ViewProjection * vec4(gr_Position, 1.0);
}
@fragment
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV) * vColor * _Color;
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(vec3(l * 0.8 + 0.08), c.a);
}
