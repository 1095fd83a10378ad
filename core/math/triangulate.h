#pragma once

// Ear clipping of a simple 2D polygon into triangles given as contour
// indices, and the signed area that tells a contour's winding.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Triangulate {
public:
	// Positive when the contour turns counter-clockwise with y up.
	static float get_area(const Vector<Vector2> &p_contour);

	// Appends three contour indices per triangle (the output is not cleared)
	// and returns true when the whole polygon was cut. On false the triangles
	// found so far stay appended; fewer than three points leave it untouched.
	static bool triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result);

	// With p_strict a point on an edge or corner is outside; otherwise inside.
	// The corners must run counter-clockwise (y up).
	static bool is_point_in_triangle(float p_ax, float p_ay, float p_bx, float p_by, float p_cx, float p_cy, float p_px, float p_py, bool p_strict);

private:
	// p_u, p_v and p_w are positions in the working list p_V of live length p_nv.
	static bool _is_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const int *p_V, bool p_relaxed);
};
