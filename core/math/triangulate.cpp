#include "core/math/triangulate.h"

#include <cstring>

float Triangulate::get_area(const Vector<Vector2> &p_contour) {
	const int n = (int)p_contour.size();
	const Vector2 *c = p_contour.ptr();
	float area = 0.0f;
	for (int p = n - 1, q = 0; q < n; p = q++) {
		area += c[p].cross(c[q]);
	}
	return area * 0.5f;
}

bool Triangulate::is_point_in_triangle(float p_ax, float p_ay, float p_bx, float p_by, float p_cx, float p_cy, float p_px, float p_py, bool p_strict) {
	const float c1 = (p_cx - p_bx) * (p_py - p_by) - (p_cy - p_by) * (p_px - p_bx);
	const float c2 = (p_ax - p_cx) * (p_py - p_cy) - (p_ay - p_cy) * (p_px - p_cx);
	const float c3 = (p_bx - p_ax) * (p_py - p_ay) - (p_by - p_ay) * (p_px - p_ax);
	if (p_strict) {
		return c1 > 0.0f && c2 > 0.0f && c3 > 0.0f;
	}
	return c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f;
}

bool Triangulate::_is_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const int *p_V, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const Vector2 a = c[p_V[p_u]];
	const Vector2 b = c[p_V[p_v]];
	const Vector2 cc = c[p_V[p_w]];

	// A small margin keeps slivers out of the normal pass; the relaxed pass
	// lets flat and barely reflex corners through so that degenerate but
	// simple outlines still finish.
	const float margin = p_relaxed ? -0.00001f : 0.00001f;
	const float t = (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x);
	if (margin > t) {
		return false;
	}

	for (int p = 0; p < p_nv; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		const Vector2 point = c[p_V[p]];
		if (is_point_in_triangle(a.x, a.y, b.x, b.y, cc.x, cc.y, point.x, point.y, p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result) {
	const int n = (int)p_contour.size();
	if (n < 3) {
		return false;
	}

	// The working list always runs in the positive-area direction, so the
	// convexity test needs only one sign.
	Vector<int> working;
	working.resize(n);
	int *V = working.ptrw();
	if (get_area(p_contour) > 0.0f) {
		for (int i = 0; i < n; i++) {
			V[i] = i;
		}
	} else {
		for (int i = 0; i < n; i++) {
			V[i] = (n - 1) - i;
		}
	}

	bool relaxed = false;
	int nv = n;
	int count = 2 * nv;
	int v = nv - 1;

	while (nv > 2) {
		// 2 * nv attempts in a row without a cut: the polygon is not simple
		// for the normal tests. Retry once with relaxed ones, then give up.
		if (count <= 0) {
			if (relaxed) {
				return false;
			}
			relaxed = true;
			count = 2 * nv;
		} else {
			count--;
		}

		int u = v;
		if (u >= nv) {
			u = 0;
		}
		v = u + 1;
		if (v >= nv) {
			v = 0;
		}
		int w = v + 1;
		if (w >= nv) {
			w = 0;
		}

		if (_is_ear(p_contour, u, v, w, nv, V, relaxed)) {
			r_result.push_back(V[u]);
			r_result.push_back(V[v]);
			r_result.push_back(V[w]);

			memmove(V + v, V + v + 1, sizeof(int) * size_t(nv - v - 1));
			nv--;
			count = 2 * nv;
		}
	}
	return true;
}
