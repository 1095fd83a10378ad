#pragma once

// Axis-aligned rectangle in 2D with float coordinates. Operations assume a
// non-negative size; the ones that depend on it report a negative size and
// then compute from the values as they are.

#include "core/math/vector2.h"

class String;
struct Rect2i;
struct Transform2D;

// The sides of a rectangle, as grow_side takes them. Any other value is
// representable and means no side.
enum Side : int {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

// 16 bytes.
struct [[nodiscard]] Rect2 {
	Vector2 position;
	Vector2 size;

	constexpr Rect2() = default;
	constexpr Rect2(float p_x, float p_y, float p_width, float p_height) :
			position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2(const Vector2 &p_position, const Vector2 &p_size) :
			position(p_position), size(p_size) {}

	const Vector2 &get_position() const { return position; }
	void set_position(const Vector2 &p_position) { position = p_position; }
	const Vector2 &get_size() const { return size; }
	void set_size(const Vector2 &p_size) { size = p_size; }
	Vector2 get_end() const { return position + size; }
	void set_end(const Vector2 &p_end) { size = p_end - position; }

	float get_area() const { return size.width * size.height; }
	Vector2 get_center() const { return position + size * 0.5f; }
	bool has_area() const { return size.x > 0 && size.y > 0; }

	// Half-open: the far edges are outside.
	bool has_point(const Vector2 &p_point) const;
	// Inclusive: a rectangle encloses itself.
	bool encloses(const Rect2 &p_rect) const;
	// Touching edges intersect only with p_include_borders.
	bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const;
	// The common part, or the empty rectangle when they do not intersect
	// (strictly). Negative sizes are reported under intersects.
	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	// Negative sizes are reported under expand_to.
	Rect2 expand(const Vector2 &p_vector) const;
	void expand_to(const Vector2 &p_vector);

	// None of the grow forms checks that the size stays non-negative.
	Rect2 grow(float p_amount) const;
	Rect2 grow_individual(float p_left, float p_top, float p_right, float p_bottom) const;
	// An unknown side gives an unchanged copy.
	Rect2 grow_side(Side p_side, float p_amount) const;
	// The same region with a non-negative size.
	Rect2 abs() const { return Rect2(position + size.minf(0), size.abs()); }

	// The corner furthest along the direction; a zero component keeps the minimum.
	Vector2 get_support(const Vector2 &p_direction) const;

	// Inclusive bounds: touching an edge or a corner intersects. A segment
	// starting inside reports its start point and the zero normal; on a tie
	// the x axis keeps the normal.
	bool intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_position = nullptr, Vector2 *r_normal = nullptr) const;
	// Separating-axis test against p_rect transformed by p_xform; shared
	// edges do not overlap.
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	bool is_equal_approx(const Rect2 &p_rect) const { return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size); }
	bool is_same(const Rect2 &p_rect) const { return position.is_same(p_rect.position) && size.is_same(p_rect.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }

	constexpr bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	// A NaN field always differs.
	constexpr bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: (x, y), S: (w, h)]".
	operator String() const;
	// Each component truncated toward zero.
	operator Rect2i() const;
};
