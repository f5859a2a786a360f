// A mover's push shape, seen only by the fields' push-map cameras: the radial push normals
// (_MainTex), stretched along the mover's motion (_Velocity), fading out toward the rim.
@queue 3000
@common
uniform sampler2D _MainTex;
uniform vec4 _Velocity = vec4(0.0);
@cull off
@blend alpha
@zwrite off
@vertex
out vec2 vUV;
void main() {
    vec3 w, n;
    gr_WorldVertex(w, n);
    vUV = gr_UV;
    gl_Position = gr_ViewProjection * vec4(w, 1.0);
}
@fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 normal = texture(_MainTex, vUV);
    vec2 dir = normal.rb - 0.5 + clamp(_Velocity.xz * 4.0, -0.5, 0.5) * 0.5;
    float rim = 1.0 - clamp(length(vUV - 0.5) * 2.0, 0.0, 1.0);
    fragColor = vec4(0.5 + dir.x, 0.5, 0.5 + dir.y, rim * rim);
}
