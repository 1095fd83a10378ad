#include "core/math/convex_hull.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"

#include <cstring>

// Every inconsistency the hull can detect is reported and the computation
// carries on with the values it has: with exact arithmetic none fires.
#define HULL_ASSERT(m_cond, m_text)                                                                         \
	if (unlikely(!(m_cond))) {                                                                              \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Assertion \"" m_text "\" failed.", ""); \
	} else                                                                                                  \
		((void)0)

namespace {

__extension__ typedef unsigned __int128 HullU128;

struct GridVector {
	int64_t x = 0;
	int64_t y = 0;
	int64_t z = 0;

	GridVector() = default;
	GridVector(int64_t p_x, int64_t p_y, int64_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	GridVector cross(const GridVector &p_b) const {
		return GridVector(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
	}
	int64_t dot(const GridVector &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	bool is_zero() const { return x == 0 && y == 0 && z == 0; }
};

struct GridPoint {
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t index = -1;

	GridPoint() = default;
	GridPoint(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_index) :
			x(p_x), y(p_y), z(p_z), index(p_index) {}

	// Differences are plain vectors; the widening keeps every later product
	// exact (coordinates stay within +-10216).
	GridVector operator-(const GridPoint &p_b) const {
		return GridVector(int64_t(x) - p_b.x, int64_t(y) - p_b.y, int64_t(z) - p_b.z);
	}
	GridPoint operator+(const GridPoint &p_b) const { return GridPoint(x + p_b.x, y + p_b.y, z + p_b.z, -1); }
	int64_t dot(const GridVector &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	bool same_position(const GridPoint &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
	bool is_zero() const { return x == 0 && y == 0 && z == 0; }
	GridVector as_vector() const { return GridVector(x, y, z); }

	// A difference of two grid points, which always fits 32 bits.
	static GridPoint difference(const GridPoint &p_a, const GridPoint &p_b) {
		return GridPoint(p_a.x - p_b.x, p_a.y - p_b.y, p_a.z - p_b.z, -1);
	}
};

struct GridPointSort {
	bool operator()(const GridPoint &p_a, const GridPoint &p_b) const {
		return (p_a.y < p_b.y) || ((p_a.y == p_b.y) && ((p_a.x < p_b.x) || ((p_a.x == p_b.x) && (p_a.z < p_b.z))));
	}
};

// Exact signed fraction of two 64-bit integers.
struct Fraction64 {
	uint64_t numerator = 0;
	uint64_t denominator = 0;
	int32_t sign = 0;

	Fraction64() = default;
	Fraction64(int64_t p_numerator, int64_t p_denominator) {
		if (p_numerator > 0) {
			sign = 1;
			numerator = uint64_t(p_numerator);
		} else if (p_numerator < 0) {
			sign = -1;
			numerator = uint64_t(0) - uint64_t(p_numerator);
		}
		if (p_denominator > 0) {
			denominator = uint64_t(p_denominator);
		} else if (p_denominator < 0) {
			sign = -sign;
			denominator = uint64_t(0) - uint64_t(p_denominator);
		}
	}

	bool is_nan() const { return sign == 0 && denominator == 0; }
	bool is_negative_infinity() const { return sign < 0 && denominator == 0; }

	int32_t compare(const Fraction64 &p_b) const {
		if (sign != p_b.sign) {
			return sign - p_b.sign;
		}
		if (sign == 0) {
			return 0;
		}
		const HullU128 left = HullU128(numerator) * p_b.denominator;
		const HullU128 right = HullU128(denominator) * p_b.numerator;
		return sign * ((left > right) ? 1 : ((left < right) ? -1 : 0));
	}
};

// Signed 128-bit integer held as two words, low then high, two's complement.
// Every operation wraps modulo 2^128, which is exact within the bounds the
// shrinking works in.
struct WideInt {
	uint64_t low = 0;
	int64_t high = 0;

	WideInt() = default;
	WideInt(int64_t p_value) :
			low(uint64_t(p_value)), high((p_value < 0) ? -1 : 0) {}

	static WideInt from_bits(HullU128 p_bits) {
		WideInt r;
		r.low = uint64_t(p_bits);
		r.high = int64_t(uint64_t(p_bits >> 64));
		return r;
	}
	HullU128 bits() const { return (HullU128(uint64_t(high)) << 64) | HullU128(low); }

	// The full product of two signed 64-bit values.
	static WideInt mul(int64_t p_a, int64_t p_b) {
		return from_bits(HullU128(p_a) * HullU128(p_b));
	}

	WideInt operator-() const { return from_bits(HullU128(0) - bits()); }
	WideInt operator+(const WideInt &p_b) const { return from_bits(bits() + p_b.bits()); }
	WideInt operator-(const WideInt &p_b) const { return from_bits(bits() - p_b.bits()); }
	WideInt operator*(int64_t p_b) const { return from_bits(bits() * HullU128(p_b)); }
	WideInt &operator+=(const WideInt &p_b) {
		*this = *this + p_b;
		return *this;
	}

	int32_t get_sign() const {
		return (high < 0) ? -1 : ((high || low) ? 1 : 0);
	}
	HullU128 magnitude() const { return (high < 0) ? HullU128(0) - bits() : bits(); }

	float to_float() const {
		const HullU128 m = magnitude();
		const float f = float(uint64_t(m >> 64)) * 18446744073709551616.0f + float(uint64_t(m));
		return (high < 0) ? -f : f;
	}
};

// Compares the exact 256-bit products p_a * p_b and p_c * p_d of 128-bit
// magnitudes: -1, 0 or 1.
int32_t compare_wide_products(HullU128 p_a, HullU128 p_b, HullU128 p_c, HullU128 p_d) {
	struct Product {
		HullU128 low;
		HullU128 high;
	};
	auto multiply = [](HullU128 p_x, HullU128 p_y) {
		const HullU128 x0 = uint64_t(p_x);
		const HullU128 x1 = uint64_t(p_x >> 64);
		const HullU128 y0 = uint64_t(p_y);
		const HullU128 y1 = uint64_t(p_y >> 64);
		const HullU128 p00 = x0 * y0;
		const HullU128 p01 = x0 * y1;
		const HullU128 p10 = x1 * y0;
		const HullU128 p11 = x1 * y1;
		// The middle column: its carries move into the high half.
		const HullU128 middle = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
		Product r;
		r.low = (middle << 64) | uint64_t(p00);
		r.high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
		return r;
	};
	const Product left = multiply(p_a, p_b);
	const Product right = multiply(p_c, p_d);
	if (left.high != right.high) {
		return (left.high > right.high) ? 1 : -1;
	}
	if (left.low != right.low) {
		return (left.low > right.low) ? 1 : -1;
	}
	return 0;
}

// Exact signed fraction of two 128-bit integers; fits64 marks a whole
// number made from a 64-bit value, compared without products.
struct Fraction128 {
	HullU128 numerator = 0;
	HullU128 denominator = 0;
	int32_t sign = 0;
	bool fits64 = false;

	explicit Fraction128(int64_t p_value) :
			numerator((p_value < 0) ? HullU128(0) - HullU128(p_value) : HullU128(p_value)), denominator(1), sign((p_value > 0) ? 1 : ((p_value < 0) ? -1 : 0)), fits64(true) {}

	Fraction128(const WideInt &p_numerator, const WideInt &p_denominator) {
		sign = p_numerator.get_sign();
		numerator = p_numerator.magnitude();
		const int32_t dsign = p_denominator.get_sign();
		if (dsign < 0) {
			sign = -sign;
		}
		denominator = p_denominator.magnitude();
	}

	// The whole value of a fits64 fraction.
	int64_t whole() const {
		return (sign < 0) ? int64_t(uint64_t(0) - uint64_t(numerator)) : int64_t(uint64_t(numerator));
	}

	int32_t compare(int64_t p_b) const {
		if (fits64) {
			const int64_t a = whole();
			return (a > p_b) ? 1 : ((a < p_b) ? -1 : 0);
		}
		if (p_b > 0) {
			if (sign <= 0) {
				return -1;
			}
		} else if (p_b < 0) {
			if (sign >= 0) {
				return 1;
			}
		} else {
			return sign;
		}
		const HullU128 b = (p_b < 0) ? HullU128(0) - HullU128(p_b) : HullU128(p_b);
		return sign * compare_wide_products(numerator, 1, denominator, b);
	}

	int32_t compare(const Fraction128 &p_b) const {
		if (sign != p_b.sign) {
			return sign - p_b.sign;
		}
		if (sign == 0) {
			return 0;
		}
		if (fits64) {
			return -p_b.compare(whole());
		}
		return sign * compare_wide_products(numerator, p_b.denominator, denominator, p_b.numerator);
	}
};

// The exact point (x, y, z) / denominator of a vertex made by shrinking.
struct RationalPoint {
	WideInt x;
	WideInt y;
	WideInt z;
	WideInt denominator;
};

// Pool of trivially destructible records in pages of 4096, released as a
// whole: the hull never destroys its records one by one, and a removed edge
// pair is only reused within the same computation.
template <typename T>
class HullPool {
	static constexpr uint32_t PAGE_SIZE = 4096;
	LocalVector<T *> pages;
	LocalVector<T *> free_cells;
	uint32_t used_in_last_page = PAGE_SIZE;

public:
	T *alloc() {
		T *cell;
		if (free_cells.size() > 0) {
			cell = free_cells[free_cells.size() - 1];
			free_cells.resize(free_cells.size() - 1);
		} else {
			if (used_in_last_page == PAGE_SIZE) {
				pages.push_back(static_cast<T *>(memalloc(sizeof(T) * PAGE_SIZE)));
				used_in_last_page = 0;
			}
			cell = pages[pages.size() - 1] + used_in_last_page;
			used_in_last_page++;
		}
		return new (cell) T();
	}
	void free(T *p_cell) { free_cells.push_back(p_cell); }
	void reset() {
		for (uint32_t i = 0; i < pages.size(); i++) {
			memfree(pages[i]);
		}
		pages.clear();
		free_cells.clear();
		used_in_last_page = PAGE_SIZE;
	}
	~HullPool() { reset(); }
};

enum Orientation {
	TURN_NONE,
	TURN_CLOCKWISE,
	TURN_COUNTER_CLOCKWISE,
};

class ConvexHullInternal {
public:
	struct Edge;
	struct Face;

	struct Vertex {
		Vertex *next = nullptr;
		Vertex *prev = nullptr;
		Edge *edges = nullptr;
		// The faces whose nearby vertex this is (shrinking only).
		Face *first_near_face = nullptr;
		Face *last_near_face = nullptr;
		// Exact position of a vertex made by shrinking (point.index < 0).
		RationalPoint exact_point;
		GridPoint point;
		int32_t copy = -1;

		float x_value() const { return (point.index >= 0) ? float(point.x) : exact_point.x.to_float() / exact_point.denominator.to_float(); }
		float y_value() const { return (point.index >= 0) ? float(point.y) : exact_point.y.to_float() / exact_point.denominator.to_float(); }
		float z_value() const { return (point.index >= 0) ? float(point.z) : exact_point.z.to_float() / exact_point.denominator.to_float(); }

		Fraction128 dot(const GridVector &p_n) const {
			if (point.index >= 0) {
				return Fraction128(point.dot(p_n));
			}
			return Fraction128(exact_point.x * p_n.x + exact_point.y * p_n.y + exact_point.z * p_n.z, exact_point.denominator);
		}
	};

	struct Edge {
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		Face *face = nullptr;
		int32_t copy = -1;

		void link(Edge *n) {
			HULL_ASSERT(reverse->target == n->reverse->target, "reverse->target == n->reverse->target");
			next = n;
			n->prev = this;
		}
	};

	// A face plane being moved by shrinking: span0 x span1 is its integer
	// outward normal and anchor a point of the plane.
	struct Face {
		Face *next = nullptr;
		Vertex *nearby_vertex = nullptr;
		Face *next_near_face = nullptr;
		GridPoint anchor;
		GridPoint span0;
		GridPoint span1;

		GridVector normal() const { return span0.as_vector().cross(span1.as_vector()); }
	};

	struct PartialHull {
		Vertex *min_x = nullptr;
		Vertex *max_x = nullptr;
		Vertex *min_y = nullptr;
		Vertex *max_y = nullptr;
	};

	Vector3 cell_size;
	Vector3 grid_origin;
	HullPool<Vertex> vertex_pages;
	HullPool<Edge> edge_pages;
	HullPool<Face> face_pages;
	LocalVector<Vertex *> sorted_vertices;
	int32_t merge_mark = -3;
	int32_t axis_of_z = 2;
	int32_t axis_of_x = 0;
	int32_t axis_of_y = 1;
	int32_t live_edge_pairs = 0;
	int32_t peak_edge_pairs = 0;
	Vertex *start_vertex = nullptr;

	void build_hull(const Vector3 *p_points, int32_t p_count);
	Vector3 vertex_world_position(const Vertex *p_vertex) const;
	// Maps a grid direction to world space (no origin added).
	Vector3 grid_to_world(const GridPoint &p_point) const;
	Vector3 face_world_normal(const Face *p_face) const;

	// Moves every face plane inward by p_amount (limited to p_clamp times the
	// least centre-to-face distance when p_clamp > 0) and cuts the hull back
	// to the moved planes. Returns the distance applied, 0 when nothing was
	// done, or the negated distance when a face could not move.
	float shrink(float p_amount, float p_clamp);

private:
	struct CutRun;

	bool shift_face(Face *p_face, float p_amount, LocalVector<Vertex *> &p_stack);
	Vertex *make_cut_vertex(const Face *p_moved, const GridPoint &p_shifted_anchor, const Face *p_face0, const Face *p_face1);
	void receive_nearby_faces(Vertex *p_dst, Vertex *p_src);

	Edge *new_edge_pair(Vertex *p_from, Vertex *p_to);
	void remove_edge_pair(Edge *p_edge);
	void compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result);
	void merge(PartialHull &p_h0, PartialHull &p_h1);
	bool merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1);
	Edge *find_max_angle(bool p_ccw, const Vertex *p_start, const GridVector &p_s, const GridVector &p_rxs, const GridVector &p_sxrxs, Fraction64 &r_min_cot);
	Orientation get_orientation(const Edge *p_prev, const Edge *p_next, const GridVector &p_s, const GridVector &p_t);
	void find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&p_e0, Edge *&p_e1);
};

ConvexHullInternal::Edge *ConvexHullInternal::new_edge_pair(Vertex *p_from, Vertex *p_to) {
	HULL_ASSERT(p_from && p_to, "p_from && p_to");
	Edge *e = edge_pages.alloc();
	Edge *r = edge_pages.alloc();
	e->reverse = r;
	r->reverse = e;
	e->copy = merge_mark;
	r->copy = merge_mark;
	e->target = p_to;
	r->target = p_from;
	live_edge_pairs++;
	if (live_edge_pairs > peak_edge_pairs) {
		peak_edge_pairs = live_edge_pairs;
	}
	return e;
}

void ConvexHullInternal::remove_edge_pair(Edge *p_edge) {
	Edge *n = p_edge->next;
	Edge *r = p_edge->reverse;
	HULL_ASSERT(p_edge->target && r->target, "p_edge->target && r->target");
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->edges = n;
	} else {
		r->target->edges = nullptr;
	}
	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->edges = n;
	} else {
		p_edge->target->edges = nullptr;
	}
	edge_pages.free(p_edge);
	edge_pages.free(r);
	live_edge_pairs--;
}

void ConvexHullInternal::compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result) {
	const int32_t n = p_end - p_start;
	if (n == 0) {
		r_result = PartialHull();
		return;
	}
	if (n == 2) {
		Vertex *v = sorted_vertices[p_start];
		Vertex *w = sorted_vertices[p_start + 1];
		if (!v->point.same_position(w->point)) {
			const int32_t dx = v->point.x - w->point.x;
			const int32_t dy = v->point.y - w->point.y;
			if (dx == 0 && dy == 0) {
				// One straight above the other: only the lower one is in the
				// projected ring.
				if (v->point.z > w->point.z) {
					Vertex *t = w;
					w = v;
					v = t;
				}
				v->next = v;
				v->prev = v;
				r_result.min_x = v;
				r_result.max_x = v;
				r_result.min_y = v;
				r_result.max_y = v;
			} else {
				v->next = w;
				v->prev = w;
				w->next = v;
				w->prev = v;
				if ((dx < 0) || ((dx == 0) && (dy < 0))) {
					r_result.min_x = v;
					r_result.max_x = w;
				} else {
					r_result.min_x = w;
					r_result.max_x = v;
				}
				if ((dy < 0) || ((dy == 0) && (dx < 0))) {
					r_result.min_y = v;
					r_result.max_y = w;
				} else {
					r_result.min_y = w;
					r_result.max_y = v;
				}
			}
			Edge *e = new_edge_pair(v, w);
			e->link(e);
			v->edges = e;
			e = e->reverse;
			e->link(e);
			w->edges = e;
			return;
		}
	}
	if (n <= 2) {
		Vertex *v = sorted_vertices[p_start];
		v->edges = nullptr;
		v->next = v;
		v->prev = v;
		r_result.min_x = v;
		r_result.max_x = v;
		r_result.min_y = v;
		r_result.max_y = v;
		return;
	}

	const int32_t split0 = p_start + n / 2;
	const GridPoint p = sorted_vertices[split0 - 1]->point;
	int32_t split1 = split0;
	// Duplicates of the left half's last point are dropped for good.
	while (split1 < p_end && sorted_vertices[split1]->point.same_position(p)) {
		split1++;
	}
	compute_internal(p_start, split0, r_result);
	PartialHull hull1;
	compute_internal(split1, p_end, hull1);
	merge(r_result, hull1);
}

Orientation ConvexHullInternal::get_orientation(const Edge *p_prev, const Edge *p_next, const GridVector &p_s, const GridVector &p_t) {
	HULL_ASSERT(p_prev->reverse->target == p_next->reverse->target, "p_prev->reverse->target == p_next->reverse->target");
	if (p_prev->next == p_next) {
		if (p_prev->prev == p_next) {
			const GridVector n = p_t.cross(p_s);
			const GridPoint &o = p_next->reverse->target->point;
			const GridVector m = (p_prev->target->point - o).cross(p_next->target->point - o);
			HULL_ASSERT(!m.is_zero(), "!m.is_zero()");
			const int64_t dot = n.dot(m);
			HULL_ASSERT(dot != 0, "dot != 0");
			return (dot > 0) ? TURN_COUNTER_CLOCKWISE : TURN_CLOCKWISE;
		}
		return TURN_COUNTER_CLOCKWISE;
	} else if (p_prev->prev == p_next) {
		return TURN_CLOCKWISE;
	}
	return TURN_NONE;
}

ConvexHullInternal::Edge *ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex *p_start, const GridVector &p_s, const GridVector &p_rxs, const GridVector &p_sxrxs, Fraction64 &r_min_cot) {
	Edge *min_edge = nullptr;
	Edge *e = p_start->edges;
	if (e) {
		do {
			if (e->copy > merge_mark) {
				const GridVector t = e->target->point - p_start->point;
				const Fraction64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
				if (cot.is_nan()) {
					HULL_ASSERT(p_ccw ? (t.dot(p_s) < 0) : (t.dot(p_s) > 0), "p_ccw ? (t.dot(p_s) < 0) : (t.dot(p_s) > 0)");
				} else if (min_edge == nullptr) {
					r_min_cot = cot;
					min_edge = e;
				} else {
					const int32_t cmp = cot.compare(r_min_cot);
					if (cmp < 0) {
						r_min_cot = cot;
						min_edge = e;
					} else if ((cmp == 0) && (p_ccw == (get_orientation(min_edge, e, p_s, t) == TURN_COUNTER_CLOCKWISE))) {
						min_edge = e;
					}
				}
			}
			e = e->next;
		} while (e != p_start->edges);
	}
	return min_edge;
}

void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&p_e0, Edge *&p_e1) {
	Edge *start0 = p_e0;
	Edge *start1 = p_e1;
	GridPoint et0 = start0 ? start0->target->point : p_c0->point;
	GridPoint et1 = start1 ? start1->target->point : p_c1->point;
	const GridVector s = p_c1->point - p_c0->point;
	const GridVector normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	const int64_t dist = p_c0->point.dot(normal);
	HULL_ASSERT(!start1 || (start1->target->point.dot(normal) == dist), "!start1 || (start1->target->point.dot(normal) == dist)");
	const GridVector perp = s.cross(normal);
	HULL_ASSERT(!perp.is_zero(), "!perp.is_zero()");

	int64_t max0 = et0.dot(perp);
	if (p_e0) {
		while (true) {
			Edge *e = p_e0->reverse->prev;
			if (e->target->point.dot(normal) < dist) {
				break;
			}
			HULL_ASSERT(e->target->point.dot(normal) == dist, "e->target->point.dot(normal) == dist");
			if (e->copy == merge_mark) {
				break;
			}
			const int64_t dot = e->target->point.dot(perp);
			if (dot <= max0) {
				break;
			}
			max0 = dot;
			p_e0 = e;
			et0 = e->target->point;
		}
	}

	int64_t max1 = et1.dot(perp);
	if (p_e1) {
		while (true) {
			Edge *e = p_e1->reverse->next;
			if (e->target->point.dot(normal) < dist) {
				break;
			}
			HULL_ASSERT(e->target->point.dot(normal) == dist, "e->target->point.dot(normal) == dist");
			if (e->copy == merge_mark) {
				break;
			}
			const int64_t dot = e->target->point.dot(perp);
			if (dot <= max1) {
				break;
			}
			max1 = dot;
			p_e1 = e;
			et1 = e->target->point;
		}
	}

	int64_t dx = max1 - max0;
	if (dx > 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (p_e0) {
				Edge *f0 = p_e0->next->reverse;
				if (f0->copy > merge_mark) {
					const int64_t dx0 = (f0->target->point - et0).dot(perp);
					const int64_t dy0 = (f0->target->point - et0).dot(s);
					if ((dx0 == 0) ? (dy0 < 0) : ((dx0 < 0) && (Fraction64(dy0, dx0).compare(Fraction64(dy, dx)) >= 0))) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						p_e0 = (p_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}
			if (p_e1) {
				Edge *f1 = p_e1->reverse->next;
				if (f1->copy > merge_mark) {
					const GridVector d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						const int64_t dx1 = d1.dot(perp);
						const int64_t dy1 = d1.dot(s);
						const int64_t dxn = (f1->target->point - et0).dot(perp);
						if ((dxn > 0) && ((dx1 == 0) ? (dy1 < 0) : ((dx1 < 0) && (Fraction64(dy1, dx1).compare(Fraction64(dy, dx)) > 0)))) {
							p_e1 = f1;
							et1 = p_e1->target->point;
							dx = dxn;
							continue;
						}
					} else {
						HULL_ASSERT((p_e1 == start1) && (d1.dot(normal) < 0), "(p_e1 == start1) && (d1.dot(normal) < 0)");
					}
				}
			}
			break;
		}
	} else if (dx < 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (p_e1) {
				Edge *f1 = p_e1->prev->reverse;
				if (f1->copy > merge_mark) {
					const int64_t dx1 = (f1->target->point - et1).dot(perp);
					const int64_t dy1 = (f1->target->point - et1).dot(s);
					if ((dx1 == 0) ? (dy1 > 0) : ((dx1 < 0) && (Fraction64(dy1, dx1).compare(Fraction64(dy, dx)) <= 0))) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						p_e1 = (p_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}
			if (p_e0) {
				Edge *f0 = p_e0->reverse->prev;
				if (f0->copy > merge_mark) {
					const GridVector d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						const int64_t dx0 = d0.dot(perp);
						const int64_t dy0 = d0.dot(s);
						const int64_t dxn = (et1 - f0->target->point).dot(perp);
						if ((dxn < 0) && ((dx0 == 0) ? (dy0 > 0) : ((dx0 < 0) && (Fraction64(dy0, dx0).compare(Fraction64(dy, dx)) < 0)))) {
							p_e0 = f0;
							et0 = p_e0->target->point;
							dx = dxn;
							continue;
						}
					} else {
						HULL_ASSERT((p_e0 == start0) && (d0.dot(normal) < 0), "(p_e0 == start0) && (d0.dot(normal) < 0)");
					}
				}
			}
			break;
		}
	}
}

bool ConvexHullInternal::merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = p_h0.max_y;
	Vertex *v1 = p_h1.min_y;
	if ((v0->point.x == v1->point.x) && (v0->point.y == v1->point.y)) {
		HULL_ASSERT(v0->point.z < v1->point.z, "v0->point.z < v1->point.z");
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			if (v1->edges) {
				HULL_ASSERT(v1->edges->next == v1->edges, "v1->edges->next == v1->edges");
				v1 = v1->edges->target;
				HULL_ASSERT(v1->edges->next == v1->edges, "v1->edges->next == v1->edges");
			}
			r_c1 = v1;
			return false;
		}
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == p_h1.min_x) {
			if ((v1n->point.x < v1p->point.x) || ((v1n->point.x == v1p->point.x) && (v1n->point.y < v1p->point.y))) {
				p_h1.min_x = v1n;
			} else {
				p_h1.min_x = v1p;
			}
		}
		if (v1 == p_h1.max_x) {
			if ((v1n->point.x > v1p->point.x) || ((v1n->point.x == v1p->point.x) && (v1n->point.y > v1p->point.y))) {
				p_h1.max_x = v1n;
			} else {
				p_h1.max_x = v1p;
			}
		}
	}

	v0 = p_h0.max_x;
	v1 = p_h1.max_x;
	Vertex *v00 = nullptr;
	Vertex *v10 = nullptr;
	int64_t sign = 1;

	for (int32_t side = 0; side <= 1; side++) {
		int64_t dx = (int64_t(v1->point.x) - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int64_t dy = int64_t(v1->point.y) - v0->point.y;
				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					const int64_t dx0 = (int64_t(w0->point.x) - v0->point.x) * sign;
					const int64_t dy0 = int64_t(w0->point.y) - v0->point.y;
					if ((dy0 <= 0) && ((dx0 == 0) || ((dx0 < 0) && (dy0 * dx <= dy * dx0)))) {
						v0 = w0;
						dx = (int64_t(v1->point.x) - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					const int64_t dx1 = (int64_t(w1->point.x) - v1->point.x) * sign;
					const int64_t dy1 = int64_t(w1->point.y) - v1->point.y;
					const int64_t dxn = (int64_t(w1->point.x) - v0->point.x) * sign;
					if ((dxn > 0) && (dy1 < 0) && ((dx1 == 0) || ((dx1 < 0) && (dy1 * dx < dy * dx1)))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int64_t dy = int64_t(v1->point.y) - v0->point.y;
				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					const int64_t dx1 = (int64_t(w1->point.x) - v1->point.x) * sign;
					const int64_t dy1 = int64_t(w1->point.y) - v1->point.y;
					if ((dy1 >= 0) && ((dx1 == 0) || ((dx1 < 0) && (dy1 * dx <= dy * dx1)))) {
						v1 = w1;
						dx = (int64_t(v1->point.x) - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					const int64_t dx0 = (int64_t(w0->point.x) - v0->point.x) * sign;
					const int64_t dy0 = int64_t(w0->point.y) - v0->point.y;
					const int64_t dxn = (int64_t(v1->point.x) - w0->point.x) * sign;
					if ((dxn < 0) && (dy0 > 0) && ((dx0 == 0) || ((dx0 < 0) && (dy0 * dx < dy * dx0)))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else {
			const int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while (((t = side ? w0->next : w0->prev) != v0) && (t->point.x == x) && (t->point.y <= y0)) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while (((t = side ? w1->prev : w1->next) != v1) && (t->point.x == x) && (t->point.y >= y1)) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			v00 = v0;
			v10 = v1;
			v0 = p_h0.min_x;
			v1 = p_h1.min_x;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;
	v00->next = v10;
	v10->prev = v00;

	if (p_h1.min_x->point.x < p_h0.min_x->point.x) {
		p_h0.min_x = p_h1.min_x;
	}
	if (p_h1.max_x->point.x >= p_h0.max_x->point.x) {
		p_h0.max_x = p_h1.max_x;
	}
	p_h0.max_y = p_h1.max_y;

	r_c0 = v00;
	r_c1 = v10;
	return true;
}

void ConvexHullInternal::merge(PartialHull &p_h0, PartialHull &p_h1) {
	if (!p_h1.max_x) {
		return;
	}
	if (!p_h0.max_x) {
		p_h0 = p_h1;
		return;
	}

	merge_mark--;

	Vertex *c0 = nullptr;
	Edge *to_prev0 = nullptr;
	Edge *first_new0 = nullptr;
	Edge *pending_head0 = nullptr;
	Edge *pending_tail0 = nullptr;
	Vertex *c1 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;
	GridPoint reference;

	if (merge_projection(p_h0, p_h1, c0, c1)) {
		const GridVector s = c1->point - c0->point;
		const GridVector down(0, 0, -1);
		const GridVector normal = down.cross(s);
		const GridVector t = s.cross(normal);
		HULL_ASSERT(!t.is_zero(), "!t.is_zero()");

		Edge *start0 = nullptr;
		Edge *e = c0->edges;
		if (e) {
			do {
				const GridVector d = e->target->point - c0->point;
				const int64_t dot = d.dot(normal);
				if (dot > 0) {
					HULL_ASSERT(dot <= 0, "dot <= 0");
				} else if ((dot == 0) && (d.dot(t) > 0)) {
					if (!start0 || (get_orientation(start0, e, s, down) == TURN_CLOCKWISE)) {
						start0 = e;
					}
				}
				e = e->next;
			} while (e != c0->edges);
		}

		Edge *start1 = nullptr;
		e = c1->edges;
		if (e) {
			do {
				const GridVector d = e->target->point - c1->point;
				const int64_t dot = d.dot(normal);
				if (dot > 0) {
					HULL_ASSERT(dot <= 0, "dot <= 0");
				} else if ((dot == 0) && (d.dot(t) > 0)) {
					if (!start1 || (get_orientation(start1, e, s, down) == TURN_COUNTER_CLOCKWISE)) {
						start1 = e;
					}
				}
				e = e->next;
			} while (e != c1->edges);
		}

		if (start0 || start1) {
			find_edge_for_coplanar_faces(c0, c1, start0, start1);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}
		reference = c1->point;
		reference.z++;
	} else {
		reference = c1->point;
		reference.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	bool first_run = true;

	while (true) {
		const GridVector s = c1->point - c0->point;
		const GridVector r = reference - c0->point;
		const GridVector rxs = r.cross(s);
		const GridVector sxrxs = s.cross(rxs);

		Fraction64 min_cot0;
		Edge *min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
		Fraction64 min_cot1;
		Edge *min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
		if (!min0 && !min1) {
			Edge *e = new_edge_pair(c0, c1);
			e->link(e);
			c0->edges = e;
			e = e->reverse;
			e->link(e);
			c1->edges = e;
			return;
		}

		const int32_t cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
		if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
			Edge *e = new_edge_pair(c0, c1);
			if (pending_tail0) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;
		if (cmp == 0) {
			find_edge_for_coplanar_faces(c0, c1, e0, e1);
		}

		if ((cmp >= 0) && e1) {
			if (to_prev1) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
			}
			if (pending_tail1) {
				if (to_prev1) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}
			reference = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if ((cmp <= 0) && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
			}
			if (pending_tail0) {
				if (to_prev0) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}
			reference = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if ((c0 == first0) && (c1 == first1)) {
			if (to_prev0 == nullptr) {
				pending_head0->link(pending_tail0);
				c0->edges = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
				if (pending_tail0) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (to_prev1 == nullptr) {
				pending_tail1->link(pending_head1);
				c1->edges = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
				if (pending_tail1) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}
			return;
		}

		first_run = false;
	}
}

void ConvexHullInternal::build_hull(const Vector3 *p_points, int32_t p_count) {
	AABB box(p_points[0], Vector3());
	for (int32_t i = 1; i < p_count; i++) {
		box.expand_to(p_points[i]);
	}
	const Vector3 e = box.size;

	axis_of_y = (e.x < e.y) ? ((e.y < e.z) ? 2 : 1) : ((e.x < e.z) ? 2 : 0);
	axis_of_z = (e.x < e.y) ? ((e.x < e.z) ? 0 : 2) : ((e.y < e.z) ? 1 : 2);
	if (axis_of_z == axis_of_y) {
		// Only a not-a-number extent gets here.
		axis_of_z = (axis_of_y + 1) % 3;
	}
	axis_of_x = 3 - axis_of_y - axis_of_z;

	cell_size = e / 10216.0f;
	// Keeps the grid's handedness equal to the world's.
	if ((axis_of_x + 1) % 3 != axis_of_y) {
		cell_size = -cell_size;
	}
	grid_origin = box.position;
	Vector3 inverse_scale;
	for (int32_t i = 0; i < 3; i++) {
		inverse_scale[i] = (cell_size[i] != 0.0f) ? 1.0f / cell_size[i] : 0.0f;
	}

	LocalVector<GridPoint> points;
	points.resize(uint32_t(p_count));
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 q = (p_points[i] - grid_origin) * inverse_scale;
		points[uint32_t(i)] = GridPoint(int32_t(q[axis_of_x]), int32_t(q[axis_of_y]), int32_t(q[axis_of_z]), i);
	}
	points.sort<GridPointSort>();

	vertex_pages.reset();
	sorted_vertices.clear();
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = vertex_pages.alloc();
		v->edges = nullptr;
		v->point = points[uint32_t(i)];
		v->copy = -1;
		sorted_vertices.push_back(v);
	}
	points.clear();

	edge_pages.reset();
	live_edge_pairs = 0;
	peak_edge_pairs = 0;
	merge_mark = -3;

	PartialHull hull;
	compute_internal(0, p_count, hull);
	start_vertex = hull.min_x;
}

Vector3 ConvexHullInternal::vertex_world_position(const Vertex *p_vertex) const {
	Vector3 p;
	p[axis_of_x] = p_vertex->x_value();
	p[axis_of_y] = p_vertex->y_value();
	p[axis_of_z] = p_vertex->z_value();
	return p * cell_size + grid_origin;
}

Vector3 ConvexHullInternal::grid_to_world(const GridPoint &p_point) const {
	Vector3 p;
	p[axis_of_x] = float(p_point.x);
	p[axis_of_y] = float(p_point.y);
	p[axis_of_z] = float(p_point.z);
	return p * cell_size;
}

Vector3 ConvexHullInternal::face_world_normal(const Face *p_face) const {
	return grid_to_world(p_face->span0).cross(grid_to_world(p_face->span1)).normalized();
}

void ConvexHullInternal::receive_nearby_faces(Vertex *p_dst, Vertex *p_src) {
	Face *f = p_src->first_near_face;
	if (!f) {
		return;
	}
	if (p_dst->last_near_face) {
		p_dst->last_near_face->next_near_face = f;
	} else {
		p_dst->first_near_face = f;
	}
	p_dst->last_near_face = p_src->last_near_face;
	for (; f; f = f->next_near_face) {
		HULL_ASSERT(f->nearby_vertex == p_src, "f->nearby_vertex == p_src");
		f->nearby_vertex = p_dst;
	}
	p_src->first_near_face = nullptr;
	p_src->last_near_face = nullptr;
}

ConvexHullInternal::Vertex *ConvexHullInternal::make_cut_vertex(const Face *p_moved, const GridPoint &p_shifted_anchor, const Face *p_face0, const Face *p_face1) {
	// Solves for the point shifted anchor + s * span0 + t * span1 of the
	// moved plane that lies on both other planes, by Cramer's rule, keeping
	// the common denominator so the point stays exact.
	const GridVector n0 = p_face0->normal();
	const GridVector n1 = p_face1->normal();
	const GridVector s0 = p_moved->span0.as_vector();
	const GridVector s1 = p_moved->span1.as_vector();
	const int64_t m00 = s0.dot(n0);
	const int64_t m01 = s1.dot(n0);
	const int64_t m10 = s0.dot(n1);
	const int64_t m11 = s1.dot(n1);
	const int64_t r0 = (p_face0->anchor - p_shifted_anchor).dot(n0);
	const int64_t r1 = (p_face1->anchor - p_shifted_anchor).dot(n1);
	const WideInt det = WideInt::mul(m00, m11) - WideInt::mul(m01, m10);
	HULL_ASSERT(det.get_sign() != 0, "det.get_sign() != 0");
	const WideInt along0 = WideInt::mul(r0, m11) - WideInt::mul(r1, m01);
	const WideInt along1 = WideInt::mul(r1, m00) - WideInt::mul(r0, m10);

	Vertex *v = vertex_pages.alloc();
	v->exact_point.x = along0 * s0.x + along1 * s1.x + det * p_shifted_anchor.x;
	v->exact_point.y = along0 * s0.y + along1 * s1.y + det * p_shifted_anchor.y;
	v->exact_point.z = along0 * s0.z + along1 * s1.z + det * p_shifted_anchor.z;
	v->exact_point.denominator = det;
	v->point = GridPoint(p_shifted_anchor.x, p_shifted_anchor.y, p_shifted_anchor.z, -1);
	if (det.get_sign() != 0) {
		v->point.x = int32_t(v->x_value());
		v->point.y = int32_t(v->y_value());
		v->point.z = int32_t(v->z_value());
	}
	v->copy = -1;
	return v;
}

// One corner of the cut polygon: a run of consecutive crossings that end in
// the same point.
struct ConvexHullInternal::CutRun {
	Edge *first = nullptr;
	Edge *last = nullptr;
	Vertex *corner = nullptr;
	bool on_plane = false;
	// The corner's half-edges along the moved face: out to the next corner,
	// and in's twin, back to the previous one.
	Edge *out = nullptr;
	Edge *in = nullptr;
};

bool ConvexHullInternal::shift_face(Face *p_face, float p_amount, LocalVector<Vertex *> &p_stack) {
	Vector3 world_shift = face_world_normal(p_face) * -p_amount;
	for (int32_t i = 0; i < 3; i++) {
		if (cell_size[i] != 0.0f) {
			world_shift[i] /= cell_size[i];
		}
	}
	const GridPoint shift(int32_t(world_shift[axis_of_x]), int32_t(world_shift[axis_of_y]), int32_t(world_shift[axis_of_z]), -1);
	if (shift.is_zero()) {
		return true;
	}

	const GridVector normal = p_face->normal();
	const int64_t orig_dot = p_face->anchor.dot(normal);
	const GridPoint shifted_anchor = p_face->anchor + shift;
	const int64_t shifted_dot = shifted_anchor.dot(normal);
	HULL_ASSERT(shifted_dot <= orig_dot, "shifted_dot <= orig_dot");
	if (shifted_dot >= orig_dot) {
		return false;
	}

	// First crossing: a half-edge from a vertex under the moved plane to one
	// on or over it, found by walking the graph down (or up) the normal.
	Edge *intersection = nullptr;
	Fraction128 opt_dot = p_face->nearby_vertex->dot(normal);
	int32_t cmp = opt_dot.compare(shifted_dot);
	Edge *start_edge = p_face->nearby_vertex->edges;
	if (cmp >= 0) {
		Edge *e = start_edge;
		if (e) {
			do {
				const Fraction128 dot = e->target->dot(normal);
				HULL_ASSERT(dot.compare(orig_dot) <= 0, "dot.compare(orig_dot) <= 0");
				if (dot.compare(opt_dot) < 0) {
					const int32_t c = dot.compare(shifted_dot);
					opt_dot = dot;
					e = e->reverse;
					start_edge = e;
					if (c < 0) {
						intersection = e;
						break;
					}
					cmp = c;
				}
				e = e->prev;
			} while (e != start_edge);
		}
		if (!intersection) {
			return false;
		}
	} else {
		Edge *e = start_edge;
		if (e) {
			do {
				const Fraction128 dot = e->target->dot(normal);
				HULL_ASSERT(dot.compare(orig_dot) <= 0, "dot.compare(orig_dot) <= 0");
				if (dot.compare(opt_dot) > 0) {
					const int32_t c = dot.compare(shifted_dot);
					if (c >= 0) {
						intersection = e;
						cmp = c;
						break;
					}
					opt_dot = dot;
					e = e->reverse;
					start_edge = e;
				}
				e = e->prev;
			} while (e != start_edge);
		}
		if (!intersection) {
			// The whole hull is under the moved plane.
			return true;
		}
	}

	if (cmp == 0) {
		// The crossing ends on the moved plane: unless some neighbour of that
		// vertex is over the plane, the hull only touches it there.
		Edge *e = intersection->reverse->next;
		while (e->target->dot(normal).compare(shifted_dot) <= 0) {
			e = e->next;
			if (e == intersection->reverse) {
				return true;
			}
		}
	}

	// Trace the cut. The next crossing lies in the face to the right of the
	// current one: walk that face forward from the crossing's source until a
	// vertex on or over the plane is met. The crossings come out in the
	// order of the moved face's new boundary.
	LocalVector<Edge *> crossings;
	{
		Edge *x = intersection;
		const uint32_t limit = 2 * uint32_t(live_edge_pairs) + 2;
		do {
			crossings.push_back(x);
			Edge *e = x->prev;
			while (e->target->dot(normal).compare(shifted_dot) < 0) {
				e = e->reverse->prev;
				if (e == x->reverse) {
					break;
				}
			}
			HULL_ASSERT(e != x->reverse, "e != intersection->reverse");
			if (e == x->reverse || crossings.size() > limit) {
				return false;
			}
			x = e;
		} while (x != intersection);
	}

	// Group the crossings into the corners of the cut polygon; crossings into
	// the same vertex on the plane are consecutive. Start at a corner's first
	// crossing so that no corner wraps around the list's end.
	const uint32_t count = crossings.size();
	LocalVector<uint8_t> on_plane;
	on_plane.resize(count);
	for (uint32_t i = 0; i < count; i++) {
		on_plane[i] = crossings[i]->target->dot(normal).compare(shifted_dot) == 0;
	}
	auto same_corner = [&](uint32_t p_a, uint32_t p_b) {
		return on_plane[p_a] && on_plane[p_b] && crossings[p_a]->target == crossings[p_b]->target;
	};
	uint32_t begin = 0;
	while (begin < count && same_corner(begin, (begin + count - 1) % count)) {
		begin++;
	}
	if (begin == count) {
		return true;
	}
	LocalVector<CutRun> runs;
	for (uint32_t k = 0; k < count; k++) {
		const uint32_t i = (begin + k) % count;
		if (k > 0 && same_corner(i, (i + count - 1) % count)) {
			runs[runs.size() - 1].last = crossings[i];
			continue;
		}
		CutRun run;
		run.first = crossings[i];
		run.last = crossings[i];
		run.corner = crossings[i]->target;
		run.on_plane = on_plane[i];
		runs.push_back(run);
	}
	const uint32_t run_count = runs.size();

	// Two corners on the plane may already be joined by an edge of the face
	// between them; that edge becomes a side of the moved face.
	for (uint32_t q = 0; q < run_count; q++) {
		CutRun &run = runs[q];
		CutRun &next_run = runs[(q + 1) % run_count];
		if (run.on_plane && next_run.on_plane) {
			Edge *candidate = run.last->reverse->next;
			if (candidate->target == next_run.corner) {
				run.out = candidate;
				next_run.in = candidate->reverse;
			}
		}
	}

	// Cut the crossed edges and drop the half-edges that now lie over the
	// plane, recording what is cut off in groups of (kept vertex, cut-off
	// vertices..., null).
	for (uint32_t q = 0; q < run_count; q++) {
		CutRun &run = runs[q];
		if (!run.on_plane) {
			Edge *x = run.first;
			Edge *r = x->reverse;
			Vertex *cut_off = x->target;
			Vertex *v = make_cut_vertex(p_face, shifted_anchor, x->face, r->face);
			if (r->next == r) {
				cut_off->edges = nullptr;
			} else {
				r->prev->next = r->next;
				r->next->prev = r->prev;
				if (cut_off->edges == r) {
					cut_off->edges = r->next;
				}
			}
			r->next = r;
			r->prev = r;
			v->edges = r;
			x->target = v;
			run.corner = v;
			p_stack.push_back(v);
			p_stack.push_back(cut_off);
			p_stack.push_back(nullptr);
		} else {
			Vertex *corner = run.corner;
			Edge *e = run.out ? run.out->next : run.last->reverse->next;
			Edge *stop = run.in ? run.in : run.first->reverse;
			bool pushed = false;
			while (e != stop) {
				Edge *n = e->next;
				if (!pushed) {
					p_stack.push_back(corner);
					pushed = true;
				}
				p_stack.push_back(e->target);
				remove_edge_pair(e);
				e = n;
			}
			if (pushed) {
				p_stack.push_back(nullptr);
			}
		}
	}

	// The new sides: each belongs to the moved face, its twin to the face it
	// crosses.
	for (uint32_t q = 0; q < run_count; q++) {
		CutRun &run = runs[q];
		CutRun &next_run = runs[(q + 1) % run_count];
		if (run.out) {
			run.out->face = p_face;
			continue;
		}
		Edge *e = new_edge_pair(run.corner, next_run.corner);
		e->face = p_face;
		e->reverse->face = run.last->reverse->face;
		run.out = e;
		next_run.in = e->reverse;
	}

	// Around each corner, the moved face's sector lies between out and in,
	// after the last crossing's twin and before the first one's.
	for (uint32_t q = 0; q < run_count; q++) {
		CutRun &run = runs[q];
		Edge *last_twin = run.last->reverse;
		Edge *first_twin = run.first->reverse;
		last_twin->next = run.out;
		run.out->prev = last_twin;
		run.out->next = run.in;
		run.in->prev = run.out;
		run.in->next = first_twin;
		first_twin->prev = run.in;
	}

	HULL_ASSERT(p_stack.size() > 0, "p_stack.size() > 0");
	if (p_stack.size() > 0) {
		start_vertex = p_stack[0];
	}

	// Remove everything over the plane: each cut-off vertex hands its nearby
	// faces to the kept vertex of its group, and its neighbours (all cut off
	// too) form a new group.
	for (uint32_t pos = 0; pos < p_stack.size();) {
		Vertex *kept = p_stack[pos++];
		while (pos < p_stack.size()) {
			Vertex *removed = p_stack[pos++];
			if (!removed) {
				break;
			}
			receive_nearby_faces(kept, removed);
			if (removed->edges) {
				p_stack.push_back(kept);
				while (removed->edges) {
					p_stack.push_back(removed->edges->target);
					remove_edge_pair(removed->edges);
				}
				p_stack.push_back(nullptr);
			}
		}
	}

	p_stack.clear();
	p_face->anchor = shifted_anchor;
	return true;
}

float ConvexHullInternal::shrink(float p_amount, float p_clamp) {
	if (!start_vertex) {
		return 0.0f;
	}
	merge_mark--;
	const int32_t stamp = merge_mark;

	// Make one face record per face cycle and sum the volume and centre of
	// the fan tetrahedra from the start vertex.
	LocalVector<Vertex *> stack;
	LocalVector<Face *> faces;
	start_vertex->copy = stamp;
	stack.push_back(start_vertex);
	const GridPoint ref = start_vertex->point;
	WideInt volume;
	WideInt centre_x;
	WideInt centre_y;
	WideInt centre_z;
	while (stack.size() > 0) {
		Vertex *v = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		Edge *e = v->edges;
		if (!e) {
			continue;
		}
		do {
			if (e->target->copy != stamp) {
				e->target->copy = stamp;
				stack.push_back(e->target);
			}
			if (e->copy != stamp) {
				Face *face = face_pages.alloc();
				face->nearby_vertex = e->target;
				face->anchor = e->target->point;
				face->span0 = GridPoint::difference(e->reverse->prev->target->point, e->target->point);
				face->span1 = GridPoint::difference(v->point, e->target->point);
				if (e->target->last_near_face) {
					e->target->last_near_face->next_near_face = face;
				} else {
					e->target->first_near_face = face;
				}
				e->target->last_near_face = face;
				faces.push_back(face);

				Vertex *a = nullptr;
				Vertex *b = nullptr;
				Edge *f = e;
				do {
					if (a && b) {
						const int64_t vol = (v->point - ref).dot((a->point - ref).cross(b->point - ref));
						HULL_ASSERT(vol >= 0, "vol >= 0");
						volume += WideInt(vol);
						centre_x += WideInt::mul(vol, int64_t(v->point.x) + a->point.x + b->point.x + ref.x);
						centre_y += WideInt::mul(vol, int64_t(v->point.y) + a->point.y + b->point.y + ref.y);
						centre_z += WideInt::mul(vol, int64_t(v->point.z) + a->point.z + b->point.z + ref.z);
					}
					HULL_ASSERT(f->copy != stamp, "f->copy != stamp");
					f->copy = stamp;
					f->face = face;
					a = b;
					b = f->target;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != v->edges);
	}

	if (volume.get_sign() <= 0) {
		return 0.0f;
	}
	Vector3 hull_centre;
	hull_centre[axis_of_x] = centre_x.to_float();
	hull_centre[axis_of_y] = centre_y.to_float();
	hull_centre[axis_of_z] = centre_z.to_float();
	hull_centre /= 4.0f * volume.to_float();
	hull_centre *= cell_size;

	if (p_clamp > 0.0f) {
		float min_dist = 3.4028235e38f;
		for (uint32_t i = 0; i < faces.size(); i++) {
			const float dist = face_world_normal(faces[i]).dot(grid_to_world(faces[i]->anchor) - hull_centre);
			if (dist < min_dist) {
				min_dist = dist;
			}
		}
		if (min_dist <= 0.0f) {
			return 0.0f;
		}
		p_amount = MIN(p_amount, min_dist * p_clamp);
	}

	// A fixed shuffle, so that the result does not depend on the face order
	// of the walk more than it must, and is the same on every run.
	const uint32_t face_count = faces.size();
	uint32_t seed = 243703;
	for (uint32_t i = 0; i < face_count; i++) {
		const uint32_t j = seed % face_count;
		Face *t = faces[i];
		faces[i] = faces[j];
		faces[j] = t;
		seed = seed * 1664525u + 1013904223u;
	}

	for (uint32_t i = 0; i < face_count; i++) {
		if (!shift_face(faces[i], p_amount, stack)) {
			return -p_amount;
		}
	}
	return p_amount;
}

} // namespace

float ConvexHullBuilder::build(const Vector3 *p_points, int32_t p_count, float p_shrink_amount, float p_shrink_clamp) {
	hull_vertices.clear();
	hull_edges.clear();
	hull_faces.clear();
	if (p_count < 1) {
		return 0.0f;
	}

	ConvexHullInternal *hull = memnew(ConvexHullInternal);
	hull->build_hull(p_points, p_count);

	float shift = 0.0f;
	if (p_shrink_amount > 0.0f) {
		shift = hull->shrink(p_shrink_amount, p_shrink_clamp);
		if (shift < 0.0f) {
			memdelete(hull);
			return shift;
		}
	}

	using Vertex = ConvexHullInternal::Vertex;
	using Edge = ConvexHullInternal::Edge;

	LocalVector<Vertex *> order;
	order.reserve(2);
	hull->start_vertex->copy = 0;
	order.push_back(hull->start_vertex);

	// Breadth-first numbering; each half-edge pair is written at its first
	// visit, and the output's next edge around a vertex is the one preceding
	// it in the builder's ring.
	for (uint32_t p = 0; p < order.size(); p++) {
		Vertex *v = order[p];
		hull_vertices.push_back(hull->vertex_world_position(v));
		Edge *first_edge = v->edges;
		if (!first_edge) {
			continue;
		}
		int32_t first_copy = -1;
		int32_t prev_copy = -1;
		Edge *e = first_edge;
		do {
			if (e->copy < 0) {
				const int32_t s = int32_t(hull_edges.size());
				hull_edges.push_back(HullEdge());
				hull_edges.push_back(HullEdge());
				HullEdge &c = hull_edges[uint32_t(s)];
				HullEdge &r = hull_edges[uint32_t(s + 1)];
				e->copy = s;
				e->reverse->copy = s + 1;
				c.reverse_edge_offset = 1;
				r.reverse_edge_offset = -1;
				Vertex *t = e->target;
				if (t->copy < 0) {
					t->copy = int32_t(order.size());
					order.push_back(t);
				}
				c.target_vertex_index = t->copy;
				r.target_vertex_index = int32_t(p);
			}
			if (prev_copy >= 0) {
				hull_edges[uint32_t(e->copy)].next_edge_offset = prev_copy - e->copy;
			} else {
				first_copy = e->copy;
			}
			prev_copy = e->copy;
			e = e->next;
		} while (e != first_edge);
		hull_edges[uint32_t(first_copy)].next_edge_offset = prev_copy - first_copy;
	}

	for (uint32_t p = 0; p < order.size(); p++) {
		Edge *first_edge = order[p]->edges;
		if (!first_edge) {
			continue;
		}
		Edge *e = first_edge;
		do {
			if (e->copy >= 0) {
				hull_faces.push_back(e->copy);
				Edge *f = e;
				do {
					f->copy = -1;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != first_edge);
	}

	memdelete(hull);
	return shift;
}

Error ConvexHullBuilder::convex_hull(const Vector<Vector3> &p_points, Geometry3D::ConvexMeshData &r_mesh) {
	// Assigning a fresh record releases the old lists' memory.
	r_mesh = Geometry3D::ConvexMeshData();
	if (p_points.size() == 0) {
		return FAILED;
	}

	ConvexHullBuilder ch;
	// Shrinking is never asked for on this road.
	ch.build(p_points.ptr(), int32_t(p_points.size()), -1.0f, -1.0f);

	r_mesh.vertices.resize(ch.hull_vertices.size());
	for (uint32_t i = 0; i < ch.hull_vertices.size(); i++) {
		r_mesh.vertices[i] = ch.hull_vertices[i];
	}

	const uint32_t half_edge_count = ch.hull_edges.size();
	const uint32_t face_count = ch.hull_faces.size();
	if (half_edge_count == 0 && face_count == 0) {
		return OK;
	}

	LocalVector<int32_t> edge_faces;
	edge_faces.resize(half_edge_count);
	for (uint32_t i = 0; i < half_edge_count; i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t f = 0; f < face_count; f++) {
		const HullEdge *first = &ch.hull_edges[uint32_t(ch.hull_faces[f])];
		const HullEdge *e = first;
		do {
			edge_faces[uint32_t(e - ch.hull_edges.ptr())] = int32_t(f);
			e = e->get_next_edge_of_face();
		} while (e != first);
	}

	r_mesh.edges.resize(half_edge_count / 2);
	// Pairs the two halves of each edge: the canonical half (source number
	// below target number) is keyed by (source, target).
	HashMap<uint64_t, int32_t> edge_map;
	edge_map.reserve(half_edge_count * 4);
	uint32_t edges_copied = 0;
	for (uint32_t i = 0; i < half_edge_count; i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const HullEdge &e = ch.hull_edges[i];
		const uint32_t a = uint32_t(e.get_source_vertex());
		const uint32_t b = uint32_t(e.get_target_vertex());
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			Geometry3D::ConvexMeshData::Edge &edge = r_mesh.edges[edges_copied];
			edge.vertex_from = int32_t(a);
			edge.vertex_to = int32_t(b);
			edge.face_first = edge_faces[i];
			edge.face_second = -1;
			edge_map.insert((uint64_t(a) << 32) | uint64_t(b), int32_t(edges_copied));
			edges_copied++;
		} else {
			const int32_t *index = edge_map.getptr((uint64_t(b) << 32) | uint64_t(a));
			if (!index) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[uint32_t(*index)].face_second = edge_faces[i];
			}
		}
	}
	if (edges_copied != r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	r_mesh.faces.resize(face_count);
	for (uint32_t f = 0; f < face_count; f++) {
		Geometry3D::ConvexMeshData::Face &face = r_mesh.faces[f];
		const HullEdge *first = &ch.hull_edges[uint32_t(ch.hull_faces[f])];
		const HullEdge *e = first;
		do {
			face.indices.push_back(e->get_target_vertex());
			e = e->get_next_edge_of_face();
		} while (e != first);

		// The builder's face cycles run counter-clockwise seen from outside;
		// keeping the first index and reversing the rest makes them clockwise.
		const uint32_t count = face.indices.size();
		if (count > 2) {
			for (uint32_t c = 0; c < (count - 1) / 2; c++) {
				const int32_t t = face.indices[c + 1];
				face.indices[c + 1] = face.indices[count - 1 - c];
				face.indices[count - 1 - c] = t;
			}
		}
		if (count >= 3) {
			face.plane = Plane(r_mesh.vertices[uint32_t(face.indices[0])], r_mesh.vertices[uint32_t(face.indices[1])], r_mesh.vertices[uint32_t(face.indices[2])], CLOCKWISE);
		} else {
			WARN_PRINT("Too few vertices per face.");
		}
	}
	return OK;
}
