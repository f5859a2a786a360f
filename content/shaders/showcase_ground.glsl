// Ground under a grass field: its texture, darkened toward the shadow colour where standing
// grass covers it (_ShadowMap: blurred cover, alpha), with sun, ambient and fog.
@queue 2000
@common
uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform sampler2D _ShadowMap;
uniform vec4 _ShadowMap_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform float _ShadowStrength = 0.75;
@vertex
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec2 vShadowUV;
void main() {
    gr_WorldVertex(vWorld, vNormal);
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    vShadowUV = gr_UV * _ShadowMap_ST.xy + _ShadowMap_ST.zw;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec2 vShadowUV;
out vec4 fragColor;
void main() {
    vec3 albedo = (_Color * texture(_MainTex, vUV)).rgb;
    float cover = texture(_ShadowMap, vShadowUV).a * _ShadowStrength;
    albedo = mix(albedo, albedo * gr_ShadowColor.rgb * 1.4, cover);
    fragColor = vec4(gr_ApplyFog(albedo * gr_Lighting(vWorld, vNormal), vWorld), 1.0);
}
