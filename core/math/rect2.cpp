#include "core/math/rect2.h"

#include "core/error/error_macros.h"
#include "core/math/rect2i.h"
#include "core/math/segment_box_clip.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

// A macro rather than a helper so the report carries the calling operation's name.
#define RECT2_CHECK_SIZE(m_cond)                                                                                          \
	if (unlikely(m_cond)) {                                                                                               \
		ERR_PRINT("Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size."); \
	} else                                                                                                                \
		((void)0)

static _FORCE_INLINE_ bool _size_negative(const Vector2 &p_size) {
	return p_size.x < 0 || p_size.y < 0;
}

bool Rect2::has_point(const Vector2 &p_point) const {
	RECT2_CHECK_SIZE(_size_negative(size));
	if (p_point.x < position.x || p_point.y < position.y) {
		return false;
	}
	if (p_point.x >= position.x + size.x || p_point.y >= position.y + size.y) {
		return false;
	}
	return true;
}

bool Rect2::encloses(const Rect2 &p_rect) const {
	RECT2_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));
	return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
			((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
			((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
}

bool Rect2::intersects(const Rect2 &p_rect, bool p_include_borders) const {
	RECT2_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));
	const Vector2 end = get_end();
	const Vector2 other_end = p_rect.get_end();
	if (p_include_borders) {
		for (int i = 0; i < 2; i++) {
			if (!(position[i] <= other_end[i] && p_rect.position[i] <= end[i])) {
				return false;
			}
		}
	} else {
		for (int i = 0; i < 2; i++) {
			if (!(position[i] < other_end[i] && p_rect.position[i] < end[i])) {
				return false;
			}
		}
	}
	return true;
}

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	// intersects() does the size check, so the report names it.
	if (!intersects(p_rect)) {
		return Rect2();
	}
	const Vector2 begin = position.max(p_rect.position);
	const Vector2 end = get_end().min(p_rect.get_end());
	return Rect2(begin, end - begin);
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
	RECT2_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));
	const Vector2 begin = position.min(p_rect.position);
	const Vector2 end = get_end().max(p_rect.get_end());
	return Rect2(begin, end - begin);
}

Rect2 Rect2::expand(const Vector2 &p_vector) const {
	Rect2 r = *this;
	r.expand_to(p_vector);
	return r;
}

void Rect2::expand_to(const Vector2 &p_vector) {
	RECT2_CHECK_SIZE(_size_negative(size));
	const Vector2 begin = position.min(p_vector);
	const Vector2 end = get_end().max(p_vector);
	position = begin;
	size = end - begin;
}

Rect2 Rect2::grow(float p_amount) const {
	return Rect2(position.x - p_amount, position.y - p_amount, size.width + p_amount * 2, size.height + p_amount * 2);
}

Rect2 Rect2::grow_individual(float p_left, float p_top, float p_right, float p_bottom) const {
	return Rect2(position.x - p_left, position.y - p_top, size.width + p_left + p_right, size.height + p_top + p_bottom);
}

Rect2 Rect2::grow_side(Side p_side, float p_amount) const {
	switch (p_side) {
		case SIDE_LEFT:
			return grow_individual(p_amount, 0, 0, 0);
		case SIDE_TOP:
			return grow_individual(0, p_amount, 0, 0);
		case SIDE_RIGHT:
			return grow_individual(0, 0, p_amount, 0);
		case SIDE_BOTTOM:
			return grow_individual(0, 0, 0, p_amount);
	}
	return *this;
}

Vector2 Rect2::get_support(const Vector2 &p_direction) const {
	Vector2 support = position;
	if (p_direction.x > 0) {
		support.x += size.x;
	}
	if (p_direction.y > 0) {
		support.y += size.y;
	}
	return support;
}

bool Rect2::intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_position, Vector2 *r_normal) const {
	RECT2_CHECK_SIZE(_size_negative(size));
	return segment_box_clip<Vector2, 2>(position, size, p_from, p_to, r_position, r_normal);
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	RECT2_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));

	// The corners of the other rectangle in this one's frame.
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	// This rectangle's axes first: some corner must lie strictly beyond each
	// of its four edges on the inner side.
	const Vector2 end = get_end();
	bool low_y = false, high_y = false, low_x = false, high_x = false;
	for (const Vector2 &p : xf_points) {
		low_y = low_y || p.y > position.y;
		high_y = high_y || p.y < end.y;
		low_x = low_x || p.x > position.x;
		high_x = high_x || p.x < end.x;
	}
	if (!low_y || !high_y || !low_x || !high_x) {
		return false;
	}

	// Then the other rectangle's axes, the columns of the transform.
	const Vector2 own_points[4] = {
		position,
		Vector2(end.x, position.y),
		Vector2(position.x, end.y),
		end,
	};
	for (int c = 0; c < 2; c++) {
		const Vector2 &axis = p_xform.columns[c];
		float mina = own_points[0].dot(axis);
		float maxa = mina;
		float minb = xf_points[0].dot(axis);
		float maxb = minb;
		for (int i = 1; i < 4; i++) {
			const float da = own_points[i].dot(axis);
			mina = MIN(mina, da);
			maxa = MAX(maxa, da);
			const float db = xf_points[i].dot(axis);
			minb = MIN(minb, db);
			maxb = MAX(maxb, db);
		}
		if (mina > maxb || minb > maxa) {
			return false;
		}
	}
	return true;
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}
