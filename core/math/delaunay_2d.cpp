#include "core/math/delaunay_2d.h"

#include "core/math/rect2.h"
#include "core/templates/local_vector.h"

Delaunay2D::Triangle Delaunay2D::create_triangle(const Vector2 *p_points, int p_a, int p_b, int p_c) {
	Triangle triangle(p_a, p_b, p_c);

	// Circumcentre relative to corner a, all in single precision so that the
	// same points always give the same circle.
	const Vector2 u = p_points[p_b] - p_points[p_a];
	const Vector2 v = p_points[p_c] - p_points[p_a];
	const Vector2 w = v * u.length_squared() - u * v.length_squared();
	const Vector2 offset = Vector2(w.y, -w.x) / (2.0f * (u.x * v.y - u.y * v.x));

	triangle.circum_radius_squared = offset.length_squared();
	triangle.circum_center = p_points[p_a] + offset;
	return triangle;
}

Delaunay2D::Triangle Delaunay2D::create_triangle(const Vector<Vector2> &p_points, int p_a, int p_b, int p_c) {
	return create_triangle(p_points.ptr(), p_a, p_b, p_c);
}

Vector<Delaunay2D::Triangle> Delaunay2D::triangulate(const Vector<Vector2> &p_points) {
	const int n = (int)p_points.size();
	if (n <= 2) {
		return Vector<Triangle>();
	}

	LocalVector<Vector2> points;
	points.resize(n + 3);
	Rect2 rect(p_points[0], Vector2());
	for (int i = 0; i < n; i++) {
		points[i] = p_points[i];
		if (i > 0) {
			rect.expand_to(p_points[i]);
		}
	}

	const float delta_max = MAX(rect.size.width, rect.size.height);
	const Vector2 center = rect.get_center();
	points[n] = Vector2(center.x - 16 * delta_max, center.y - delta_max);
	points[n + 1] = Vector2(center.x, center.y + 16 * delta_max);
	points[n + 2] = Vector2(center.x + 16 * delta_max, center.y - delta_max);

	LocalVector<Triangle> triangles;
	triangles.push_back(create_triangle(points.ptr(), n, n + 1, n + 2));

	LocalVector<Edge> polygon;
	for (int i = 0; i < n; i++) {
		const Vector2 point = points[i];
		polygon.clear();

		// Walk from the last triangle to the first, collecting the cavity's
		// edges in that order. The surviving triangles are compacted in place,
		// which leaves them in the order one-by-one removal would.
		const uint32_t count = triangles.size();
		bool any_removed = false;
		for (uint32_t j = count; j-- > 0;) {
			const Triangle &t = triangles[j];
			if (point.distance_squared_to(t.circum_center) < t.circum_radius_squared) {
				polygon.push_back(Edge(t.points[0], t.points[1]));
				polygon.push_back(Edge(t.points[1], t.points[2]));
				polygon.push_back(Edge(t.points[2], t.points[0]));
				// Mark for removal; a NaN radius never gets here.
				triangles[j].circum_radius_squared = -1.0f;
				any_removed = true;
			}
		}
		if (any_removed) {
			uint32_t kept = 0;
			for (uint32_t j = 0; j < count; j++) {
				if (triangles[j].circum_radius_squared != -1.0f) {
					if (kept != j) {
						triangles[kept] = triangles[j];
					}
					kept++;
				}
			}
			triangles.resize(kept);
		}

		// Edges seen twice are shared by two removed triangles and lie inside
		// the cavity; the rest bound it and are joined to the new point.
		const uint32_t edge_count = polygon.size();
		for (uint32_t j = 0; j < edge_count; j++) {
			if (polygon[j].bad) {
				continue;
			}
			for (uint32_t k = j + 1; k < edge_count; k++) {
				if (polygon[j].has_same_points(polygon[k])) {
					polygon[j].bad = true;
					polygon[k].bad = true;
					break;
				}
			}
			if (!polygon[j].bad) {
				triangles.push_back(create_triangle(points.ptr(), polygon[j].points[0], polygon[j].points[1], i));
			}
		}
	}

	Vector<Triangle> result;
	for (const Triangle &t : triangles) {
		if (t.points[0] < n && t.points[1] < n && t.points[2] < n) {
			result.push_back(t);
		}
	}
	return result;
}
