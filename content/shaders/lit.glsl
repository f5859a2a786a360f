// Lit surface: colour x texture x vertex colour, sun, ambient, point lights, fog.
@queue 2000
@common
uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _EmissionColor = vec4(0.0);
@vertex
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    gr_WorldVertex(vWorld, vNormal);
    vUV = gr_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = gr_Color;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 albedo = _Color * texture(_MainTex, vUV) * vColor;
    vec3 c = albedo.rgb * gr_Lighting(vWorld, vNormal) + _EmissionColor.rgb;
    // A touch of rim light keeps rounded shapes readable against the grass.
    vec3 v = normalize(gr_CameraPosition - vWorld);
    c += albedo.rgb * pow(1.0 - max(dot(normalize(vNormal), v), 0.0), 3.0) * 0.25;
    fragColor = vec4(gr_ApplyFog(c, vWorld), albedo.a);
}
