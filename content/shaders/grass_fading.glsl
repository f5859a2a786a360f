// Fades a field's push map toward mid grey (no bend) a little on every pass.
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform float _FadeSpeed = 0.04;
@cull off
@zwrite off
@ztest always
@vertex
out vec2 vUV;
void main() {
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vec4(gr_Position.xy * 2.0 - 1.0, 0.0, 1.0);
}
@fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = mix(texture(_MainTex, vUV), vec4(0.5, 0.5, 0.5, 1.0), _FadeSpeed); }
