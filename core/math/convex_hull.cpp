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
	int64_t dot(const GridVector &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	bool same_position(const GridPoint &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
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

	struct Vertex {
		Vertex *next = nullptr;
		Vertex *prev = nullptr;
		Edge *edges = nullptr;
		GridPoint point;
		int32_t copy = -1;
	};

	struct Edge {
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		int32_t copy = -1;

		void link(Edge *n) {
			HULL_ASSERT(reverse->target == n->reverse->target, "reverse->target == n->reverse->target");
			next = n;
			n->prev = this;
		}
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

private:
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
	p[axis_of_x] = float(p_vertex->point.x);
	p[axis_of_y] = float(p_vertex->point.y);
	p[axis_of_z] = float(p_vertex->point.z);
	return p * cell_size + grid_origin;
}

} // namespace

float ConvexHullBuilder::build(const Vector3 *p_points, int32_t p_count) {
	hull_vertices.clear();
	hull_edges.clear();
	hull_faces.clear();
	if (p_count < 1) {
		return 0.0f;
	}

	ConvexHullInternal *hull = memnew(ConvexHullInternal);
	hull->build_hull(p_points, p_count);

	const float shift = 0.0f;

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
	ch.build(p_points.ptr(), int32_t(p_points.size()));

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
