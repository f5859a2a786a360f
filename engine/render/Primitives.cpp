/*
 * Generates simple meshes by collecting vertices and triangles in a Builder and moving them into a
 * new Mesh at the end. Round shapes and the plane describe their surface as a function over a
 * grid, flat caps come from Disc, and boxes and quads add their corners directly. The shape code
 * need not care about triangle direction, because Build turns each triangle to match its vertex
 * normals; correct normals are therefore what decides which side is visible. Segment counts are
 * raised to a minimum that still encloses a volume.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace gr::Primitives {
namespace {

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> tri;

    std::uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    // Makes every triangle face along its vertices' normals (clockwise seen from that side).
    void FixWinding() {
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
            // The cross product points to the side from which the triangle is seen as clockwise.
            // If it opposes the summed normals, swapping two corners flips it. A triangle with no
            // area gives 0 and stays as it is.
            const Vector3 f = glm::cross(v[tri[i + 1]] - v[tri[i]], v[tri[i + 2]] - v[tri[i]]);
            const Vector3 avg = n[tri[i]] + n[tri[i + 1]] + n[tri[i + 2]];
            if (glm::dot(f, avg) < 0) std::swap(tri[i + 1], tri[i + 2]);
        }
    }
    // Call this once and last, since it moves the arrays out of the builder. Positions go in
    // before the triangles, whose indices are checked against them.
    MeshPtr Build(const char* name) {
        FixWinding();
        auto m = Mesh::Create(name);
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(tri));
        return m;
    }
    // Rows x cols grid of vertices from f(i, j) -> (position, normal, uv), two triangles a cell.
    template <class F> void Grid(int rows, int cols, F&& f) {
        // Indices start at the current vertex count, so several grids and discs can share one
        // builder. One row of 3 columns has 2 x 4 vertices; with base 0, cell (0, 1) has corners a
        // = 1, b = 2, c = 5, d = 6 and gives triangles 1, 5, 6 and 1, 6, 2.
        const auto base = static_cast<std::uint32_t>(v.size());
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j) {
                Vector3 p, nn;
                Vector2 t;
                f(i, j, p, nn, t);
                Add(p, nn, t);
            }
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const std::uint32_t a = base + i * (cols + 1) + j, b = a + 1, c = a + cols + 1, d = c + 1;
                tri.insert(tri.end(), {a, c, d, a, d, b});
            }
    }
    // A disc facing `normal` at height y.
    void Disc(float radius, float y, const Vector3& normal, int segments) {
        const std::uint32_t centre = Add({0, y, 0}, normal, {0.5f, 0.5f});
        // The rim has one vertex more than it has segments, the last at the place of the first, so
        // the fan needs no wrap-around. With 3 segments the last triangle is centre, centre + 3,
        // centre + 4.
        for (int i = 0; i <= segments; ++i) {
            const float t = i * 2.0f * Math::kPi / segments;
            Add({std::sin(t) * radius, y, std::cos(t) * radius}, normal, {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)});
        }
        for (int i = 0; i < segments; ++i) tri.insert(tri.end(), {centre, centre + 1 + i, centre + 2 + i});
    }
};

}  // namespace

MeshPtr Box(const Vector3& size) {
    Builder b;
    const Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& nrm : normals) {
        // The up vector must not be parallel to the normal, or the cross product below would be
        // zero; the top and bottom faces therefore use z.
        const Vector3 up = std::abs(nrm.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        const Vector3 right = glm::cross(up, -nrm);
        // Each face has four corners of its own, so its normal stays flat. For size (2, 4, 6) the
        // +x face has its centre at (1, 0, 0), and its first corner is (1, -2, -3).
        const Vector3 c = nrm * h, r = right * h, u = up * h;
        const std::uint32_t i0 = b.Add(c - r - u, nrm, {0, 0});
        b.Add(c - r + u, nrm, {0, 1});
        b.Add(c + r + u, nrm, {1, 1});
        b.Add(c + r - u, nrm, {1, 0});
        b.tri.insert(b.tri.end(), {i0, i0 + 1, i0 + 2, i0, i0 + 2, i0 + 3});
    }
    return b.Build("Box");
}

MeshPtr Sphere(float radius, int segments, int rings) {
    Builder b;
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    // Row 0 is the top pole and the last row the bottom one. The last column repeats the first
    // one's positions with u = 1 instead of 0, so the texture does not run backwards across the
    // seam.
    b.Grid(rings, segments, [&](int i, int j, Vector3& p, Vector3& n, Vector2& t) {
        const float phi = Math::kPi * i / rings, theta = 2.0f * Math::kPi * j / segments;
        n = Vector3(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
        p = n * radius;
        t = Vector2(static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings);
    });
    return b.Build("Sphere");
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    Builder b;
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below twice
    // the radius gives 0, which leaves a full sphere.
    const float half = std::max(0.0f, height * 0.5f - radius);
    const int rows = capRings * 2 + 1;  // the extra row is the straight middle
    b.Grid(rows, segments, [&](int i, int j, Vector3& p, Vector3& n, Vector2& t) {
        const bool top = i <= capRings;
        // The equator is used twice, once for each cap. With 6 cap rings, rows 6 and 7 both get k
        // = 6, a quarter turn, but sit at +half and -half; the row of cells between them is the
        // straight side.
        const int k = top ? i : i - 1;
        const float phi = Math::kPi * 0.5f * k / capRings;
        const float theta = 2.0f * Math::kPi * j / segments;
        n = Vector3(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
        p = n * radius + Vector3(0, top ? half : -half, 0);
        t = Vector2(static_cast<float>(j) / segments, 0.5f + p.y / std::max(1e-4f, height));
    });
    return b.Build("Capsule");
}

MeshPtr Cylinder(float radius, float height, int segments) {
    Builder b;
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    b.Grid(1, segments, [&](int i, int j, Vector3& p, Vector3& n, Vector2& t) {
        const float theta = 2.0f * Math::kPi * j / segments;
        n = Vector3(std::sin(theta), 0, std::cos(theta));
        p = n * radius + Vector3(0, i == 0 ? h : -h, 0);
        t = Vector2(static_cast<float>(j) / segments, i == 0 ? 1.0f : 0.0f);
    });
    // The caps have rim vertices of their own, because their normals point along y while the
    // side's point outward.
    b.Disc(radius, h, {0, 1, 0}, segments);
    b.Disc(radius, -h, {0, -1, 0}, segments);
    return b.Build("Cylinder");
}

MeshPtr Cone(float radius, float height, int segments) {
    Builder b;
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    // The side's normal rises by radius / height for each unit outward: radius 0.5 and height 1
    // give 0.5. The lower limit avoids a division by zero.
    const float slope = radius / std::max(1e-4f, height);
    b.Grid(1, segments, [&](int i, int j, Vector3& p, Vector3& n, Vector2& t) {
        // The tip is repeated for each column, with its normal turned half a step to the middle of
        // its face. With 4 segments, the first tip normal points to 45 degrees, between base
        // vertices at 0 and 90.
        const float theta = 2.0f * Math::kPi * (j + (i == 0 ? 0.5f : 0.0f)) / segments;
        n = Math::SafeNormalize(Vector3(std::sin(theta), slope, std::cos(theta)));
        p = i == 0 ? Vector3(0, h, 0) : Vector3(std::sin(theta) * radius, -h, std::cos(theta) * radius);
        t = Vector2(static_cast<float>(j) / segments, i == 0 ? 1.0f : 0.0f);
    });
    b.Disc(radius, -h, {0, -1, 0}, segments);
    return b.Build("Cone");
}

MeshPtr Plane(const Vector2& size, int subdivisions) {
    Builder b;
    subdivisions = std::max(1, subdivisions);
    b.Grid(subdivisions, subdivisions, [&](int i, int j, Vector3& p, Vector3& n, Vector2& t) {
        t = Vector2(static_cast<float>(j) / subdivisions, static_cast<float>(i) / subdivisions);
        // Positions follow from the uv, centred on the origin: size 10 with 2 subdivisions puts
        // vertices at -5, 0 and 5.
        p = Vector3((t.x - 0.5f) * size.x, 0, (t.y - 0.5f) * size.y);
        n = Vector3(0, 1, 0);
    });
    return b.Build("Plane");
}

MeshPtr Quad(const Vector2& size) {
    Builder b;
    const Vector2 h = size * 0.5f;
    const std::uint32_t i0 = b.Add({-h.x, -h.y, 0}, {0, 0, -1}, {0, 0});
    b.Add({-h.x, h.y, 0}, {0, 0, -1}, {0, 1});
    b.Add({h.x, h.y, 0}, {0, 0, -1}, {1, 1});
    b.Add({h.x, -h.y, 0}, {0, 0, -1}, {1, 0});
    b.tri.insert(b.tri.end(), {i0, i0 + 1, i0 + 2, i0, i0 + 2, i0 + 3});
    return b.Build("Quad");
}

}  // namespace gr::Primitives
