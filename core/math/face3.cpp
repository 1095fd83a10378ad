#include "core/math/face3.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"

bool Face3::is_degenerate() const {
	const Vector3 normal = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
	return normal.length_squared() < 1e-10f;
}

Plane Face3::get_plane(ClockDirection p_dir) const {
	return Plane(vertex[0], vertex[1], vertex[2], p_dir);
}

float Face3::get_area() const {
	return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f;
}

AABB Face3::get_aabb() const {
	AABB aabb(vertex[0], Vector3());
	aabb.expand_to(vertex[1]);
	aabb.expand_to(vertex[2]);
	return aabb;
}

Vector3 Face3::get_random_point() const {
	float a = (float)Math::random(0.0, 1.0);
	float b = (float)Math::random(0.0, 1.0);
	if (a > b) {
		SWAP(a, b);
	}
	// Sorting the two draws keeps the point uniform over the triangle.
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

void Face3::project_range(const Vector3 &p_normal, const Transform3D &p_transform, float &r_min, float &r_max) const {
	for (int i = 0; i < 3; i++) {
		const float d = p_normal.dot(p_transform.xform(vertex[i]));
		if (i == 0 || d > r_max) {
			r_max = d;
		}
		if (i == 0 || d < r_min) {
			r_min = d;
		}
	}
}

void Face3::get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const {
	if (p_max <= 0) {
		return;
	}

	// The direction in the face's own space: the transposed basis applied.
	const Vector3 n = Vector3(p_transform.basis.get_column(0).dot(p_normal), p_transform.basis.get_column(1).dot(p_normal), p_transform.basis.get_column(2).dot(p_normal));

	// The face looks along the direction: all three corners support it.
	if ((double)get_plane(CLOCKWISE).normal.dot(n) > 0.98) {
		*p_count = MIN(3, p_max);
		for (int i = 0; i < *p_count; i++) {
			p_vertices[i] = p_transform.xform(vertex[i]);
		}
		return;
	}

	int vert_support_idx = -1;
	float support_max = 0;
	for (int i = 0; i < 3; i++) {
		const float d = n.dot(vertex[i]);
		if (i == 0 || d > support_max) {
			support_max = d;
			vert_support_idx = i;
		}
	}

	// An edge through the support corner lying across the direction supports it as a whole.
	for (int i = 0; i < 3; i++) {
		if (i != vert_support_idx && (i + 1) % 3 != vert_support_idx) {
			continue;
		}
		const Vector3 &from = vertex[i];
		const Vector3 &to = vertex[(i + 1) % 3];
		const float dot = (from - to).normalized().dot(n);
		if ((double)Math::abs(dot) < 0.05) {
			*p_count = MIN(2, p_max);
			p_vertices[0] = p_transform.xform(from);
			if (*p_count > 1) {
				p_vertices[1] = p_transform.xform(to);
			}
			return;
		}
	}

	*p_count = 1;
	p_vertices[0] = p_transform.xform(vertex[vert_support_idx]);
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const float a = edge0.dot(edge0);
	const float b = edge0.dot(edge1);
	const float c = edge1.dot(edge1);
	const float d = edge0.dot(v0);
	const float e = edge1.dot(v0);

	const float det = a * c - b * b;
	float s = b * e - c * d;
	float t = b * d - a * e;

	// Fraction along the edge from B to C nearest the point.
	auto edge_fraction = [&]() {
		const float numer = c + e - b - d;
		const float denom = a - 2 * b + c;
		s = CLAMP(numer / denom, 0.0f, 1.0f);
		t = 1 - s;
	};

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = CLAMP(-d / a, 0.0f, 1.0f);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = CLAMP(-e / c, 0.0f, 1.0f);
				}
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			s = CLAMP(-d / a, 0.0f, 1.0f);
			t = 0.0f;
		} else {
			const float inv_det = 1.0f / det;
			s *= inv_det;
			t *= inv_det;
		}
	} else {
		if (s < 0.0f) {
			if (c + e > b + d) {
				edge_fraction();
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				edge_fraction();
			} else {
				s = CLAMP(-d / a, 0.0f, 1.0f);
				t = 0.0f;
			}
		} else {
			edge_fraction();
		}
	}

	return vertex[0] + edge0 * s + edge1 * t;
}

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	const Vector3 e1 = vertex[1] - vertex[0];
	const Vector3 e2 = vertex[2] - vertex[0];
	const Vector3 h = p_dir.cross(e2);
	const float a = e1.dot(h);
	// Parallel to the face, or a face with no area.
	if (Math::abs(a) < 0.00001f) {
		return false;
	}

	const float f = 1.0f / a;
	const Vector3 s = p_from - vertex[0];
	const float u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}

	const Vector3 q = s.cross(e1);
	const float v = f * p_dir.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}

	const float t = f * e2.dot(q);
	if (t > 0.00001f) {
		if (p_intersection) {
			*p_intersection = p_from + p_dir * t;
		}
		return true;
	}
	return false;
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection) const {
	const Vector3 rel = p_to - p_from;
	const Vector3 e1 = vertex[1] - vertex[0];
	const Vector3 e2 = vertex[2] - vertex[0];
	const Vector3 h = rel.cross(e2);
	const float a = e1.dot(h);
	if (Math::abs(a) < 0.00001f) {
		return false;
	}

	const float f = 1.0f / a;
	const Vector3 s = p_from - vertex[0];
	const float u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}

	const Vector3 q = s.cross(e1);
	const float v = f * rel.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}

	const float t = f * e2.dot(q);
	if (t > 0.00001f && t <= 1.0f) {
		if (p_intersection) {
			*p_intersection = p_from + rel * t;
		}
		return true;
	}
	return false;
}

bool Face3::intersects_aabb(const AABB &p_aabb) const {
	// The face's plane must cut the box.
	if (!p_aabb.intersects_plane(get_plane(CLOCKWISE))) {
		return false;
	}

	// The box axes.
	const Vector3 ofs = p_aabb.position + p_aabb.size;
	for (int i = 0; i < 3; i++) {
		const float face_min = MIN(MIN(vertex[0][i], vertex[1][i]), vertex[2][i]);
		const float face_max = MAX(MAX(vertex[0][i], vertex[1][i]), vertex[2][i]);
		if (p_aabb.position[i] > face_max || face_min > ofs[i]) {
			return false;
		}
	}

	// Cross products of box edges and face edges.
	const Vector3 face_edges[3] = {
		vertex[0] - vertex[1],
		vertex[1] - vertex[2],
		vertex[2] - vertex[0],
	};
	const Transform3D identity;
	const Vector3 half = p_aabb.size * 0.5f;
	const Vector3 center = p_aabb.position + half;

	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		p_aabb.get_edge(i, from, to);
		const Vector3 edge = from - to;
		for (int j = 0; j < 3; j++) {
			Vector3 axis = edge.cross(face_edges[j]);
			// Near-parallel edges give no usable axis.
			if (axis.length_squared() < 0.0001f) {
				continue;
			}
			axis.normalize();

			float minT = 1e20f, maxT = -1e20f;
			project_range(axis, identity, minT, maxT);

			const float radius = Math::abs(axis.x) * p_aabb.size.x * 0.5f + Math::abs(axis.y) * p_aabb.size.y * 0.5f + Math::abs(axis.z) * p_aabb.size.z * 0.5f;
			const float center_value = center.dot(axis);
			if (center_value + radius < minT || center_value - radius > maxT) {
				return false;
			}
		}
	}

	return true;
}

int Face3::split_by_plane(const Plane &p_plane, Face3 *p_res, bool *p_is_point_over) const {
	ERR_FAIL_COND_V(is_degenerate(), 0);

	Vector3 above[4];
	int above_count = 0;
	Vector3 below[4];
	int below_count = 0;

	for (int i = 0; i < 3; i++) {
		if (p_plane.has_point(vertex[i], 0.00001f)) {
			// A corner on the plane belongs to both sides.
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = vertex[i];
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = vertex[i];
		} else {
			if (p_plane.is_point_over(vertex[i])) {
				ERR_FAIL_COND_V(above_count >= 4, 0);
				above[above_count++] = vertex[i];
			} else {
				ERR_FAIL_COND_V(below_count >= 4, 0);
				below[below_count++] = vertex[i];
			}

			const int next = (i + 1) % 3;
			Vector3 inters;
			if (p_plane.intersects_segment(vertex[i], vertex[next], &inters)) {
				ERR_FAIL_COND_V(above_count >= 4, 0);
				above[above_count++] = inters;
				ERR_FAIL_COND_V(below_count >= 4, 0);
				below[below_count++] = inters;
			}
		}
	}

	int polygons_created = 0;

	ERR_FAIL_COND_V(above_count >= 4 && below_count >= 4, 0);

	if (above_count >= 3) {
		p_res[polygons_created] = Face3(above[0], above[1], above[2]);
		p_is_point_over[polygons_created] = true;
		polygons_created++;

		if (above_count == 4) {
			p_res[polygons_created] = Face3(above[2], above[3], above[0]);
			p_is_point_over[polygons_created] = true;
			polygons_created++;
		}
	}

	if (below_count >= 3) {
		p_res[polygons_created] = Face3(below[0], below[1], below[2]);
		p_is_point_over[polygons_created] = false;
		polygons_created++;

		if (below_count == 4) {
			p_res[polygons_created] = Face3(below[2], below[3], below[0]);
			p_is_point_over[polygons_created] = false;
			polygons_created++;
		}
	}

	return polygons_created;
}

Face3::operator String() const {
	return String(vertex[0]) + ", " + String(vertex[1]) + ", " + String(vertex[2]);
}
