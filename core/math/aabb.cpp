#include "core/math/aabb.h"

#include "core/error/error_macros.h"
#include "core/math/plane.h"
#include "core/math/segment_box_clip.h"
#include "core/string/ustring.h"

// A macro rather than a helper so the report carries the calling operation's name.
#define AABB_NEGATIVE_SIZE_MESSAGE "AABB size is negative, this is not supported. Use AABB.abs() to get an AABB with a positive size."
#define AABB_CHECK_SIZE(m_cond)                      \
	if (unlikely(m_cond)) {                          \
		ERR_PRINT(AABB_NEGATIVE_SIZE_MESSAGE);       \
	} else                                           \
		((void)0)

static _FORCE_INLINE_ bool _size_negative(const Vector3 &p_size) {
	return p_size.x < 0 || p_size.y < 0 || p_size.z < 0;
}

bool AABB::has_point(const Vector3 &p_point) const {
	AABB_CHECK_SIZE(_size_negative(size));
	if (p_point.x < position.x || p_point.y < position.y || p_point.z < position.z) {
		return false;
	}
	const Vector3 end = get_end();
	if (p_point.x > end.x || p_point.y > end.y || p_point.z > end.z) {
		return false;
	}
	return true;
}

bool AABB::intersects(const AABB &p_aabb) const {
	AABB_CHECK_SIZE(_size_negative(size) || _size_negative(p_aabb.size));
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	for (int i = 0; i < 3; i++) {
		if (position[i] >= other_end[i] || p_aabb.position[i] >= end[i]) {
			return false;
		}
	}
	return true;
}

bool AABB::encloses(const AABB &p_aabb) const {
	AABB_CHECK_SIZE(_size_negative(size) || _size_negative(p_aabb.size));
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	for (int i = 0; i < 3; i++) {
		if (!(position[i] <= p_aabb.position[i] && end[i] >= other_end[i])) {
			return false;
		}
	}
	return true;
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.distance_to(get_endpoint(i)) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return over && under;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	AABB_CHECK_SIZE(_size_negative(size) || _size_negative(p_aabb.size));
	const Vector3 src_min = position;
	const Vector3 src_max = get_end();
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.get_end();

	Vector3 min;
	Vector3 max;
	for (int i = 0; i < 3; i++) {
		if (src_min[i] > dst_max[i] || dst_min[i] > src_max[i]) {
			return AABB();
		}
		min[i] = src_min[i] > dst_min[i] ? src_min[i] : dst_min[i];
		max[i] = src_max[i] < dst_max[i] ? src_max[i] : dst_max[i];
	}
	return AABB(min, max - min);
}

void AABB::merge_with(const AABB &p_aabb) {
	AABB_CHECK_SIZE(_size_negative(size) || _size_negative(p_aabb.size));
	const Vector3 beg_1 = position;
	const Vector3 beg_2 = p_aabb.position;
	const Vector3 end_1 = get_end();
	const Vector3 end_2 = p_aabb.get_end();

	Vector3 min;
	Vector3 max;
	for (int i = 0; i < 3; i++) {
		min[i] = beg_1[i] < beg_2[i] ? beg_1[i] : beg_2[i];
		max[i] = end_1[i] > end_2[i] ? end_1[i] : end_2[i];
	}
	position = min;
	size = max - min;
}

AABB AABB::merge(const AABB &p_aabb) const {
	AABB aabb = *this;
	aabb.merge_with(p_aabb);
	return aabb;
}

void AABB::expand_to(const Vector3 &p_point) {
	AABB_CHECK_SIZE(_size_negative(size));
	Vector3 begin = position;
	Vector3 end = get_end();
	for (int i = 0; i < 3; i++) {
		if (p_point[i] < begin[i]) {
			begin[i] = p_point[i];
		}
		if (p_point[i] > end[i]) {
			end[i] = p_point[i];
		}
	}
	position = begin;
	size = end - begin;
}

AABB AABB::expand(const Vector3 &p_point) const {
	AABB aabb = *this;
	aabb.expand_to(p_point);
	return aabb;
}

AABB AABB::grow(float p_by) const {
	AABB aabb = *this;
	aabb.position -= Vector3(p_by, p_by, p_by);
	aabb.size += Vector3(p_by, p_by, p_by) * 2.0f;
	return aabb;
}

AABB AABB::abs() const {
	return AABB(position + size.minf(0), size.abs());
}

Vector3 AABB::get_support(const Vector3 &p_direction) const {
	Vector3 support = position;
	for (int i = 0; i < 3; i++) {
		if (p_direction[i] > 0) {
			support[i] += size[i];
		}
	}
	return support;
}

// Strict comparisons, so a tie keeps the earlier axis.
static int _longest_index(const Vector3 &p_size) {
	int axis = 0;
	float max_size = p_size.x;
	if (p_size.y > max_size) {
		axis = 1;
		max_size = p_size.y;
	}
	if (p_size.z > max_size) {
		axis = 2;
	}
	return axis;
}

static int _shortest_index(const Vector3 &p_size) {
	int axis = 0;
	float min_size = p_size.x;
	if (p_size.y < min_size) {
		axis = 1;
		min_size = p_size.y;
	}
	if (p_size.z < min_size) {
		axis = 2;
	}
	return axis;
}

static Vector3 _axis_vector(int p_axis) {
	Vector3 v;
	v[p_axis] = 1;
	return v;
}

Vector3 AABB::get_longest_axis() const {
	return _axis_vector(_longest_index(size));
}

int AABB::get_longest_axis_index() const {
	return _longest_index(size);
}

float AABB::get_longest_axis_size() const {
	return size[_longest_index(size)];
}

Vector3 AABB::get_shortest_axis() const {
	return _axis_vector(_shortest_index(size));
}

int AABB::get_shortest_axis_index() const {
	return _shortest_index(size);
}

float AABB::get_shortest_axis_size() const {
	return size[_shortest_index(size)];
}

Vector3 AABB::get_endpoint(int p_point) const {
	if (p_point < 0 || p_point > 7) {
		ERR_FAIL_V(Vector3());
	}
	const Vector3 end = get_end();
	return Vector3(
			(p_point & 4) ? end.x : position.x,
			(p_point & 2) ? end.y : position.y,
			(p_point & 1) ? end.z : position.z);
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_INDEX(p_edge, 12);
	const Vector3 &p = position;
	const Vector3 e = get_end();
	switch (p_edge) {
		case 0: {
			r_from = Vector3(e.x, p.y, p.z);
			r_to = Vector3(p.x, p.y, p.z);
		} break;
		case 1: {
			r_from = Vector3(e.x, p.y, e.z);
			r_to = Vector3(e.x, p.y, p.z);
		} break;
		case 2: {
			r_from = Vector3(p.x, p.y, e.z);
			r_to = Vector3(e.x, p.y, e.z);
		} break;
		case 3: {
			r_from = Vector3(p.x, p.y, p.z);
			r_to = Vector3(p.x, p.y, e.z);
		} break;
		case 4: {
			r_from = Vector3(p.x, e.y, p.z);
			r_to = Vector3(e.x, e.y, p.z);
		} break;
		case 5: {
			r_from = Vector3(e.x, e.y, p.z);
			r_to = Vector3(e.x, e.y, e.z);
		} break;
		case 6: {
			r_from = Vector3(e.x, e.y, e.z);
			r_to = Vector3(p.x, e.y, e.z);
		} break;
		case 7: {
			r_from = Vector3(p.x, e.y, e.z);
			r_to = Vector3(p.x, e.y, p.z);
		} break;
		case 8: {
			r_from = Vector3(p.x, p.y, e.z);
			r_to = Vector3(p.x, e.y, e.z);
		} break;
		case 9: {
			r_from = Vector3(p.x, p.y, p.z);
			r_to = Vector3(p.x, e.y, p.z);
		} break;
		case 10: {
			r_from = Vector3(e.x, p.y, p.z);
			r_to = Vector3(e.x, e.y, p.z);
		} break;
		case 11: {
			r_from = Vector3(e.x, p.y, e.z);
			r_to = Vector3(e.x, e.y, e.z);
		} break;
	}
}

bool AABB::find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	AABB_CHECK_SIZE(_size_negative(size));
	r_inside = false;

	const Vector3 end = get_end();
	float tmin = -1e20f;
	float tmax = 1e20f;
	int axis = 0;

	for (int i = 0; i < 3; i++) {
		if (p_dir[i] == 0) {
			// Parallel to this slab: the origin must already lie between its faces.
			if (p_from[i] < position[i] || p_from[i] > end[i]) {
				return false;
			}
			continue;
		}
		float t1 = (position[i] - p_from[i]) / p_dir[i];
		float t2 = (end[i] - p_from[i]) / p_dir[i];
		if (t1 > t2) {
			const float swap = t1;
			t1 = t2;
			t2 = swap;
		}
		if (t1 >= tmin) {
			tmin = t1;
			axis = i;
		}
		if (t2 < tmax) {
			if (t2 < 0) {
				return false;
			}
			tmax = t2;
		}
		if (tmin > tmax) {
			return false;
		}
	}

	r_inside = tmin < 0;
	if (r_intersection_point) {
		Vector3 hit = p_from + p_dir * tmin;
		// Snap onto the face so rounding cannot leave the point just off the box.
		hit[axis] = p_dir[axis] >= 0 ? position[axis] : end[axis];
		*r_intersection_point = hit;
	}
	if (r_normal) {
		Vector3 normal;
		normal[axis] = p_dir[axis] >= 0 ? -1.0f : 1.0f;
		*r_normal = normal;
	}
	return true;
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	AABB_CHECK_SIZE(_size_negative(size));
	return segment_box_clip<Vector3, 3>(position, size, p_from, p_to, r_intersection_point, r_normal);
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}

bool AABB::overlaps_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count) const {
	const Vector3 half = size * 0.5f;
	const Vector3 ofs = position + half;
	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		// The corner farthest against the plane's normal.
		const Vector3 point(
				p.normal.x > 0 ? -half.x : half.x,
				p.normal.y > 0 ? -half.y : half.y,
				p.normal.z > 0 ? -half.z : half.z);
		if (p.is_point_over(ofs + point)) {
			return false;
		}
	}
	const Vector3 end = position + size;
	for (int k = 0; k < 3; k++) {
		int above = 0;
		int below = 0;
		for (int i = 0; i < p_point_count; i++) {
			if (p_points[i][k] > end[k]) {
				above++;
			}
			if (p_points[i][k] < position[k]) {
				below++;
			}
		}
		if (above == p_point_count || below == p_point_count) {
			return false;
		}
	}
	return true;
}

bool AABB::is_inside_planes(const Plane *p_planes, int p_plane_count) const {
	const Vector3 half = size * 0.5f;
	const Vector3 ofs = position + half;
	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		// The corner farthest along the plane's normal.
		const Vector3 point(
				p.normal.x < 0 ? -half.x : half.x,
				p.normal.y < 0 ? -half.y : half.y,
				p.normal.z < 0 ? -half.z : half.z);
		if (p.is_point_over(ofs + point)) {
			return false;
		}
	}
	return true;
}
