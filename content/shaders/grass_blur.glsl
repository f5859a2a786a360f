// Two-pass blur of a field texture: pass 0 along x, pass 1 along y (9 taps, Gaussian weights).
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform float _TexelSize = 0.00390625;  // 1 / 256
uniform float _Spread = 2.5;
const float kWeights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
vec4 BlurAlong(vec2 uv, vec2 axis) {
    vec4 sum = texture(_MainTex, uv) * kWeights[0];
    for (int i = 1; i < 5; ++i) {
        vec2 o = axis * float(i) * _TexelSize * _Spread;
        sum += (texture(_MainTex, uv + o) + texture(_MainTex, uv - o)) * kWeights[i];
    }
    return sum;
}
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
void main() { fragColor = BlurAlong(vUV, vec2(1.0, 0.0)); }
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
void main() { fragColor = BlurAlong(vUV, vec2(0.0, 1.0)); }
