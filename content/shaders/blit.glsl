// Copies _MainTex (sampled at uv * _MainTex_ST.xy + _MainTex_ST.zw) into the target, tinted by _Color.
@common
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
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
void main() { fragColor = texture(_MainTex, vUV) * _Color; }
