#pragma once
// Meshes for content built from primitives. Every mesh is centred on the origin (a plane and a
// quad lie at y = 0 and z = 0), has normals and uvs, and is wound clockwise seen from outside
// (the front faces for back-face culling).
#include "engine/render/Mesh.h"

namespace gr::Primitives {

MeshPtr Box(const Vector3& size = Vector3(1));
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Along y: total height includes both caps.
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 20, int capRings = 6);
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Base at y = -height/2, tip at +height/2.
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// A flat square on the xz plane facing +y, split into cells.
MeshPtr Plane(const Vector2& size = Vector2(10), int subdivisions = 1);
// A square on the xy plane facing -z (toward a camera looking along +z).
MeshPtr Quad(const Vector2& size = Vector2(1));

}  // namespace gr::Primitives
