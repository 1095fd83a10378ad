#pragma once

// Bowyer-Watson triangulation of a 2D point set. The blend spaces of the
// animation tree and the script-facing geometry helpers triangulate their
// points with it.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Delaunay2D {
public:
	// 20 bytes. The indices keep the order in which the triangle was made:
	// the two ends of its base edge (smaller first), then the inserted point.
	struct Triangle {
		int points[3] = { 0, 0, 0 };
		Vector2 circum_center;
		float circum_radius_squared = 0.0f;

		Triangle() = default;
		Triangle(int p_a, int p_b, int p_c) :
				points{ p_a, p_b, p_c } {}
	};

	// Cavity boundary edge; the smaller index is always stored first so that
	// shared edges compare equal whatever the triangles' winding.
	struct Edge {
		int points[2] = { 0, 0 };
		bool bad = false;

		Edge() = default;
		Edge(int p_a, int p_b) :
				points{ p_a < p_b ? p_a : p_b, p_a < p_b ? p_b : p_a } {}
		bool has_same_points(const Edge &p_other) const { return points[0] == p_other.points[0] && points[1] == p_other.points[1]; }
	};

	// Collinear or coincident corners are not guarded: the circle then holds
	// infinities or NaNs and the strict containment test treats them as the
	// floating-point rules say.
	static Triangle create_triangle(const Vector<Vector2> &p_points, int p_a, int p_b, int p_c);
	static Triangle create_triangle(const Vector2 *p_points, int p_a, int p_b, int p_c);

	// Fewer than three points give no triangles. Triangle winding is not
	// normalised; every index refers to an input point.
	static Vector<Triangle> triangulate(const Vector<Vector2> &p_points);
};
