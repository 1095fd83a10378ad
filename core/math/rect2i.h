#pragma once

// Axis-aligned rectangle in 2D with 32-bit integer coordinates. Arithmetic
// wraps on overflow, unguarded. Operations assume a non-negative size; the
// ones that depend on it report a negative size and then compute from the
// values as they are.

#include "core/math/rect2.h"
#include "core/math/vector2i.h"

class String;

// 16 bytes.
struct [[nodiscard]] Rect2i {
	Vector2i position;
	Vector2i size;

	constexpr Rect2i() = default;
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2i(const Vector2i &p_position, const Vector2i &p_size) :
			position(p_position), size(p_size) {}

	const Vector2i &get_position() const { return position; }
	void set_position(const Vector2i &p_position) { position = p_position; }
	const Vector2i &get_size() const { return size; }
	void set_size(const Vector2i &p_size) { size = p_size; }
	Vector2i get_end() const { return position + size; }
	void set_end(const Vector2i &p_end) { size = p_end - position; }

	// A 32-bit product.
	int32_t get_area() const { return Math::wrapping_mul(size.width, size.height); }
	// The halving truncates toward zero per axis.
	Vector2i get_center() const { return position + size / 2; }
	bool has_area() const { return size.x > 0 && size.y > 0; }

	// Half-open: the far edges are outside.
	bool has_point(const Vector2i &p_point) const;
	// Inclusive: a rectangle encloses itself.
	bool encloses(const Rect2i &p_rect) const;
	// Strict: touching edges do not intersect.
	bool intersects(const Rect2i &p_rect) const;
	// The common part, or the empty rectangle when they do not intersect.
	// Negative sizes are reported under intersects.
	Rect2i intersection(const Rect2i &p_rect) const;
	Rect2i merge(const Rect2i &p_rect) const;
	// Negative sizes are reported under expand_to.
	Rect2i expand(const Vector2i &p_vector) const;
	void expand_to(const Vector2i &p_vector);

	// None of the grow forms checks that the size stays non-negative.
	Rect2i grow(int32_t p_amount) const;
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const;
	// An unknown side gives an unchanged copy.
	Rect2i grow_side(Side p_side, int32_t p_amount) const;
	// The same region with a non-negative size.
	Rect2i abs() const { return Rect2i(position + size.mini(0), size.abs()); }

	constexpr bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: (x, y), S: (w, h)]".
	operator String() const;
	operator Rect2() const;
};
