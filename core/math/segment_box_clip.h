#pragma once

// The slab test shared by the axis-aligned boxes of every dimension: clips a
// segment against the box one axis at a time.

#include "core/typedefs.h"

// Whether the segment from p_from to p_to meets the box at p_position with
// p_size (p_dimensions axes). On a hit, the entry point and the normal of the
// face it crosses (zero when the segment starts inside) are written when asked.
template <typename V, int p_dimensions>
bool segment_box_clip(const V &p_position, const V &p_size, const V &p_from, const V &p_to, V *r_intersection_point, V *r_normal) {
	float min = 0;
	float max = 1;
	int axis = 0;
	float sign = 0;

	for (int i = 0; i < p_dimensions; i++) {
		const float seg_from = p_from[i];
		const float seg_to = p_to[i];
		const float box_begin = p_position[i];
		const float box_end = box_begin + p_size[i];
		float cmin;
		float cmax;
		float csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const float length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0f;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const float length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0f;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	if (r_normal) {
		V normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_intersection_point) {
		*r_intersection_point = p_from + (p_to - p_from) * min;
	}
	return true;
}
