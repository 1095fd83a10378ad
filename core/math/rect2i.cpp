#include "core/math/rect2i.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

// A macro rather than a helper so the report carries the calling operation's name.
#define RECT2I_CHECK_SIZE(m_cond)                                                                                            \
	if (unlikely(m_cond)) {                                                                                                  \
		ERR_PRINT("Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size."); \
	} else                                                                                                                   \
		((void)0)

static _FORCE_INLINE_ bool _size_negative(const Vector2i &p_size) {
	return p_size.x < 0 || p_size.y < 0;
}

bool Rect2i::has_point(const Vector2i &p_point) const {
	RECT2I_CHECK_SIZE(_size_negative(size));
	if (p_point.x < position.x || p_point.y < position.y) {
		return false;
	}
	const Vector2i end = get_end();
	if (p_point.x >= end.x || p_point.y >= end.y) {
		return false;
	}
	return true;
}

bool Rect2i::encloses(const Rect2i &p_rect) const {
	RECT2I_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));
	const Vector2i end = get_end();
	const Vector2i other_end = p_rect.get_end();
	return p_rect.position.x >= position.x && p_rect.position.y >= position.y &&
			other_end.x <= end.x && other_end.y <= end.y;
}

bool Rect2i::intersects(const Rect2i &p_rect) const {
	RECT2I_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));
	const Vector2i end = get_end();
	const Vector2i other_end = p_rect.get_end();
	for (int i = 0; i < 2; i++) {
		if (!(position[i] < other_end[i] && p_rect.position[i] < end[i])) {
			return false;
		}
	}
	return true;
}

Rect2i Rect2i::intersection(const Rect2i &p_rect) const {
	// intersects() does the size check, so the report names it.
	if (!intersects(p_rect)) {
		return Rect2i();
	}
	const Vector2i begin = position.max(p_rect.position);
	const Vector2i end = get_end().min(p_rect.get_end());
	return Rect2i(begin, end - begin);
}

Rect2i Rect2i::merge(const Rect2i &p_rect) const {
	RECT2I_CHECK_SIZE(_size_negative(size) || _size_negative(p_rect.size));
	const Vector2i begin = position.min(p_rect.position);
	const Vector2i end = get_end().max(p_rect.get_end());
	return Rect2i(begin, end - begin);
}

Rect2i Rect2i::expand(const Vector2i &p_vector) const {
	Rect2i r = *this;
	r.expand_to(p_vector);
	return r;
}

void Rect2i::expand_to(const Vector2i &p_vector) {
	RECT2I_CHECK_SIZE(_size_negative(size));
	const Vector2i begin = position.min(p_vector);
	const Vector2i end = get_end().max(p_vector);
	position = begin;
	size = end - begin;
}

Rect2i Rect2i::grow(int32_t p_amount) const {
	return grow_individual(p_amount, p_amount, p_amount, p_amount);
}

Rect2i Rect2i::grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
	return Rect2i(
			position - Vector2i(p_left, p_top),
			size + Vector2i(p_left, p_top) + Vector2i(p_right, p_bottom));
}

Rect2i Rect2i::grow_side(Side p_side, int32_t p_amount) const {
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

Rect2i::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Rect2i::operator Rect2() const {
	return Rect2(Vector2(position), Vector2(size));
}
