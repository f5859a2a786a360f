// Separable blur: pass 0 across, pass 1 up, five taps each (weights 1 4 6 4 1 / 16).
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _MainTex_TexelSize = vec4(1.0);
uniform float _Spread = 1.5;
vec4 Blur5(vec2 uv, vec2 step) {
    return (texture(_MainTex, uv - 2.0 * step) + 4.0 * texture(_MainTex, uv - step) + 6.0 * texture(_MainTex, uv) +
            4.0 * texture(_MainTex, uv + step) + texture(_MainTex, uv + 2.0 * step)) / 16.0;
}
@pass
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
void main() { fragColor = Blur5(vUV, vec2(_MainTex_TexelSize.x * _Spread, 0.0)); }
@pass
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
void main() { fragColor = Blur5(vUV, vec2(0.0, _MainTex_TexelSize.y * _Spread)); }
