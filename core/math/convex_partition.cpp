#include "core/math/convex_partition.h"

#include "core/math/vector2.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cmath>
#include <cstdint>

namespace {

// ---- Convex decomposition ----
// Holes are first joined to their outline by a two-way bridge, then each
// outline is cut into triangles by ear clipping, and triangles are merged
// back across diagonals whose removal keeps both ends convex.

struct DPoint {
	double x = 0.0;
	double y = 0.0;
	Vector2 original;

	bool operator==(const DPoint &p_other) const { return x == p_other.x && y == p_other.y; }
	bool operator!=(const DPoint &p_other) const { return !(*this == p_other); }
};

typedef LocalVector<DPoint> DPolygon;

// > 0 when c lies left of the directed line a -> b.
double _cross3(const DPoint &p_a, const DPoint &p_b, const DPoint &p_c) {
	return (p_b.x - p_a.x) * (p_c.y - p_a.y) - (p_b.y - p_a.y) * (p_c.x - p_a.x);
}

double _signed_area(const DPolygon &p_poly) {
	const uint32_t n = p_poly.size();
	double sum = 0.0;
	for (uint32_t i = 0; i < n; i++) {
		const DPoint &a = p_poly[i];
		const DPoint &b = p_poly[(i + 1) % n];
		sum += a.x * b.y - b.x * a.y;
	}
	return sum * 0.5;
}

void _reverse(DPolygon &r_poly) {
	const uint32_t n = r_poly.size();
	for (uint32_t i = 0; i < n / 2; i++) {
		SWAP(r_poly[i], r_poly[n - 1 - i]);
	}
}

DPolygon _to_dpolygon(const Vector<Vector2> &p_polygon) {
	DPolygon ret;
	ret.resize((uint32_t)p_polygon.size());
	for (uint32_t i = 0; i < ret.size(); i++) {
		ret[i].original = p_polygon[i];
		ret[i].x = (double)p_polygon[i].x;
		ret[i].y = (double)p_polygon[i].y;
	}
	return ret;
}

// Whether the direction from p_v to p_target points into the region at
// p_v, the region lying left of the boundary (counter-clockwise outlines,
// clockwise holes).
bool _in_cone(const DPoint &p_prev, const DPoint &p_v, const DPoint &p_next, const DPoint &p_target) {
	if (_cross3(p_prev, p_v, p_next) >= 0.0) {
		return _cross3(p_v, p_target, p_prev) > 0.0 && _cross3(p_v, p_next, p_target) > 0.0;
	}
	return !(_cross3(p_v, p_target, p_next) >= 0.0 && _cross3(p_v, p_prev, p_target) >= 0.0);
}

// Proper crossing of two segments (interiors cross at one point).
bool _segments_cross(const DPoint &p_a, const DPoint &p_b, const DPoint &p_c, const DPoint &p_d) {
	const double d1 = _cross3(p_a, p_b, p_c);
	const double d2 = _cross3(p_a, p_b, p_d);
	const double d3 = _cross3(p_c, p_d, p_a);
	const double d4 = _cross3(p_c, p_d, p_b);
	return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

// p_p lies strictly inside the segment a-b.
bool _on_segment_interior(const DPoint &p_a, const DPoint &p_b, const DPoint &p_p) {
	if (_cross3(p_a, p_b, p_p) != 0.0 || p_p == p_a || p_p == p_b) {
		return false;
	}
	return p_p.x >= MIN(p_a.x, p_b.x) && p_p.x <= MAX(p_a.x, p_b.x) && p_p.y >= MIN(p_a.y, p_b.y) && p_p.y <= MAX(p_a.y, p_b.y);
}

// The bridge m-p is usable when no boundary edge crosses it and no boundary
// vertex sits on it. Edges touching either end are judged by the cone tests.
bool _bridge_is_clear(const LocalVector<DPolygon> &p_outlines, const LocalVector<DPolygon> &p_holes, const LocalVector<bool> &p_hole_done, const DPoint &p_m, const DPoint &p_p) {
	auto clear_of = [&](const DPolygon &p_poly) -> bool {
		const uint32_t n = p_poly.size();
		for (uint32_t i = 0; i < n; i++) {
			const DPoint &a = p_poly[i];
			const DPoint &b = p_poly[(i + 1) % n];
			if (_on_segment_interior(p_m, p_p, a)) {
				return false;
			}
			if (a == p_m || a == p_p || b == p_m || b == p_p) {
				continue;
			}
			if (_segments_cross(p_m, p_p, a, b)) {
				return false;
			}
		}
		return true;
	};
	for (uint32_t i = 0; i < p_outlines.size(); i++) {
		if (!clear_of(p_outlines[i])) {
			return false;
		}
	}
	for (uint32_t i = 0; i < p_holes.size(); i++) {
		if (!p_hole_done[i] && !clear_of(p_holes[i])) {
			return false;
		}
	}
	return true;
}

// Joins every hole to an outline that sees it, the hole with the rightmost
// point first, through the nearest visible outline vertex. False when some
// hole sees no outline vertex.
bool _remove_holes(LocalVector<DPolygon> &r_outlines, const LocalVector<DPolygon> &p_holes) {
	LocalVector<bool> done;
	done.resize(p_holes.size());
	for (uint32_t i = 0; i < done.size(); i++) {
		done[i] = false;
	}

	for (uint32_t round = 0; round < p_holes.size(); round++) {
		int hole = -1;
		uint32_t hole_vertex = 0;
		for (uint32_t i = 0; i < p_holes.size(); i++) {
			if (done[i]) {
				continue;
			}
			const DPolygon &h = p_holes[i];
			for (uint32_t j = 0; j < h.size(); j++) {
				if (hole < 0 || h[j].x > p_holes[hole][hole_vertex].x) {
					hole = (int)i;
					hole_vertex = j;
				}
			}
		}
		if (hole < 0) {
			return false; // An empty hole.
		}

		const DPolygon &h = p_holes[hole];
		const uint32_t hn = h.size();
		if (hn < 3) {
			return false;
		}
		const DPoint &m = h[hole_vertex];
		const DPoint &m_prev = h[(hole_vertex + hn - 1) % hn];
		const DPoint &m_next = h[(hole_vertex + 1) % hn];

		int best_outline = -1;
		uint32_t best_vertex = 0;
		double best_dist = 0.0;
		for (uint32_t o = 0; o < r_outlines.size(); o++) {
			const DPolygon &poly = r_outlines[o];
			const uint32_t n = poly.size();
			for (uint32_t j = 0; j < n; j++) {
				const DPoint &p = poly[j];
				if (p == m) {
					continue;
				}
				const double dx = p.x - m.x;
				const double dy = p.y - m.y;
				const double dist = dx * dx + dy * dy;
				if (best_outline >= 0 && dist >= best_dist) {
					continue;
				}
				if (!_in_cone(poly[(j + n - 1) % n], p, poly[(j + 1) % n], m) || !_in_cone(m_prev, m, m_next, p)) {
					continue;
				}
				if (!_bridge_is_clear(r_outlines, p_holes, done, m, p)) {
					continue;
				}
				best_outline = (int)o;
				best_vertex = j;
				best_dist = dist;
			}
		}
		if (best_outline < 0) {
			return false;
		}

		// outline[0..v], hole from m round to m, outline[v..]
		const DPolygon &outline = r_outlines[best_outline];
		DPolygon joined;
		joined.reserve(outline.size() + hn + 2);
		for (uint32_t j = 0; j <= best_vertex; j++) {
			joined.push_back(outline[j]);
		}
		for (uint32_t j = 0; j <= hn; j++) {
			joined.push_back(h[(hole_vertex + j) % hn]);
		}
		for (uint32_t j = best_vertex; j < outline.size(); j++) {
			joined.push_back(outline[j]);
		}
		r_outlines[best_outline] = joined;
		done[hole] = true;
	}
	return true;
}

bool _is_convex_polygon(const DPolygon &p_poly) {
	const uint32_t n = p_poly.size();
	for (uint32_t i = 0; i < n; i++) {
		if (_cross3(p_poly[(i + n - 1) % n], p_poly[i], p_poly[(i + 1) % n]) < 0.0) {
			return false;
		}
	}
	return true;
}

// Inside the counter-clockwise triangle a, b, c or on its sides. A vertex
// on the cut a-c must block the ear as well: merging the parts back later
// only looks at the ends of a cut, and would miss that vertex turning reflex.
bool _in_triangle(const DPoint &p_a, const DPoint &p_b, const DPoint &p_c, const DPoint &p_p) {
	return _cross3(p_a, p_b, p_p) >= 0.0 && _cross3(p_b, p_c, p_p) >= 0.0 && _cross3(p_c, p_a, p_p) >= 0.0;
}

// Ear clipping of a counter-clockwise polygon (bridges allowed). False when
// no ear is left to cut, which happens for self-crossing or flat polygons.
bool _triangulate(const DPolygon &p_poly, LocalVector<DPolygon> &r_triangles) {
	uint32_t n = p_poly.size();
	if (n < 3) {
		return false;
	}
	LocalVector<uint32_t> ring;
	ring.resize(n);
	for (uint32_t i = 0; i < n; i++) {
		ring[i] = i;
	}
	// Scanning resumes next to the last cut, where new ears appear, which
	// keeps the usual cost quadratic.
	uint32_t start = 0;
	while (n > 3) {
		bool cut = false;
		for (uint32_t step = 0; step < n; step++) {
			const uint32_t i = (start + step) % n;
			const DPoint &a = p_poly[ring[(i + n - 1) % n]];
			const DPoint &b = p_poly[ring[i]];
			const DPoint &c = p_poly[ring[(i + 1) % n]];
			if (_cross3(a, b, c) <= 0.0) {
				continue;
			}
			bool ear = true;
			for (uint32_t j = 0; j < n && ear; j++) {
				const DPoint &p = p_poly[ring[j]];
				if (p == a || p == b || p == c) {
					continue;
				}
				ear = !_in_triangle(a, b, c, p);
			}
			if (!ear) {
				continue;
			}
			DPolygon tri;
			tri.push_back(a);
			tri.push_back(b);
			tri.push_back(c);
			r_triangles.push_back(tri);
			ring.remove_at(i);
			n--;
			start = (i + n - 1) % n;
			cut = true;
			break;
		}
		if (!cut) {
			return false;
		}
	}
	DPolygon tri;
	tri.push_back(p_poly[ring[0]]);
	tri.push_back(p_poly[ring[1]]);
	tri.push_back(p_poly[ring[2]]);
	r_triangles.push_back(tri);
	return true;
}

// Hertel-Mehlhorn: triangulate, then drop every diagonal whose removal
// leaves both of its ends convex.
bool _convex_partition(const DPolygon &p_poly, LocalVector<DPolygon> &r_parts) {
	if (p_poly.size() < 3) {
		return false;
	}
	if (_is_convex_polygon(p_poly)) {
		r_parts.push_back(p_poly);
		return true;
	}

	LocalVector<DPolygon> polys;
	if (!_triangulate(p_poly, polys)) {
		return false;
	}

	for (uint32_t i = 0; i < polys.size(); i++) {
		for (uint32_t j = 0; j < polys[i].size(); j++) {
			const DPolygon &poly1 = polys[i];
			const uint32_t n1 = poly1.size();
			const DPoint d1 = poly1[j];
			const DPoint d2 = poly1[(j + 1) % n1];

			// The part on the other side of the diagonal d1-d2.
			bool found = false;
			uint32_t k = 0;
			uint32_t j2 = 0;
			for (k = 0; k < polys.size() && !found; k++) {
				if (k == i) {
					continue;
				}
				const DPolygon &poly2 = polys[k];
				for (j2 = 0; j2 < poly2.size(); j2++) {
					if (poly2[j2] == d2 && poly2[(j2 + 1) % poly2.size()] == d1) {
						found = true;
						break;
					}
				}
			}
			if (!found) {
				continue;
			}
			k--;
			const DPolygon &poly2 = polys[k];
			const uint32_t n2 = poly2.size();

			if (_cross3(poly1[(j + n1 - 1) % n1], d1, poly2[(j2 + 2) % n2]) < 0.0) {
				continue;
			}
			if (_cross3(poly2[(j2 + n2 - 1) % n2], d2, poly1[(j + 2) % n1]) < 0.0) {
				continue;
			}

			DPolygon merged;
			merged.reserve(n1 + n2 - 2);
			for (uint32_t m = 0; m < n1; m++) {
				merged.push_back(poly1[(j + 1 + m) % n1]);
			}
			for (uint32_t m = 2; m < n2; m++) {
				merged.push_back(poly2[(j2 + m) % n2]);
			}
			polys[i] = merged;
			polys.remove_at(k);
			if (k < i) {
				i--;
			}
			j = (uint32_t)-1; // Start over on the grown part.
		}
	}

	for (uint32_t i = 0; i < polys.size(); i++) {
		r_parts.push_back(polys[i]);
	}
	return true;
}

} // namespace

bool convex_partition(const Vector<Vector<Vector2>> &p_outlines, const Vector<Vector<Vector2>> &p_holes, Vector<Vector<Vector2>> &r_parts) {
	LocalVector<DPolygon> outlines;
	for (int64_t i = 0; i < p_outlines.size(); i++) {
		DPolygon poly = _to_dpolygon(p_outlines[i]);
		if (_signed_area(poly) < 0.0) {
			_reverse(poly);
		}
		outlines.push_back(poly);
	}
	LocalVector<DPolygon> holes;
	for (int64_t i = 0; i < p_holes.size(); i++) {
		DPolygon poly = _to_dpolygon(p_holes[i]);
		if (_signed_area(poly) > 0.0) {
			_reverse(poly);
		}
		holes.push_back(poly);
	}

	bool ok = true;
	for (uint32_t i = 0; i < outlines.size() && ok; i++) {
		ok = outlines[i].size() >= 3;
	}
	if (ok && !holes.is_empty()) {
		ok = _remove_holes(outlines, holes);
	}
	LocalVector<DPolygon> parts;
	for (uint32_t i = 0; i < outlines.size() && ok; i++) {
		ok = _convex_partition(outlines[i], parts);
	}
	if (!ok) {
		return false;
	}

	r_parts.clear();
	for (uint32_t i = 0; i < parts.size(); i++) {
		Vector<Vector2> part;
		part.resize(parts[i].size());
		Vector2 *out = part.ptrw();
		for (uint32_t j = 0; j < parts[i].size(); j++) {
			out[j] = parts[i][j].original;
		}
		r_parts.push_back(part);
	}
	return true;
}
