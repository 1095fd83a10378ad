#include "core/math/geometry_2d.h"

#include "core/error/error_macros.h"
#include "core/math/convex_partition.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>

namespace {

// ---- Clipper glue ----
// The clipper works on 64-bit integer coordinates: points are scaled, rounded
// and scaled back. It throws on coordinates beyond its range, so every path
// is checked against a tighter bound before it is handed over.

// Booleans keep five decimals; a power of two makes the scaling exact.
constexpr double BOOLEAN_SCALE = 131072.0; // 2^17
// Offsetting keeps five decimals.
constexpr double OFFSET_SCALE = 100000.0;
// Merging keeps two decimals.
constexpr double MERGE_SCALE = 128.0; // 2^7
// Largest magnitude a scaled coordinate may reach (2^61).
constexpr double CLIPPER_LIMIT = 2305843009213693952.0;

constexpr double OFFSET_MITER_LIMIT = 2.0;
constexpr double OFFSET_ARC_TOLERANCE = 0.25;
constexpr double MERGE_SIMPLIFY_EPSILON = 0.01;

// False when any scaled coordinate leaves the range (NaN included).
bool _fits_clipper(const Vector<Vector2> &p_path, double p_scale, double p_margin = 0.0) {
	const Vector2 *pts = p_path.ptr();
	for (int64_t i = 0; i < p_path.size(); i++) {
		const double x = (Math::abs((double)pts[i].x) + p_margin) * p_scale;
		const double y = (Math::abs((double)pts[i].y) + p_margin) * p_scale;
		if (!(x < CLIPPER_LIMIT) || !(y < CLIPPER_LIMIT)) {
			return false;
		}
	}
	return true;
}

ClipperLib::Path _to_clipper(const Vector<Vector2> &p_path, double p_scale) {
	ClipperLib::Path path;
	path.reserve((size_t)p_path.size());
	const Vector2 *pts = p_path.ptr();
	for (int64_t i = 0; i < p_path.size(); i++) {
		path.push_back(ClipperLib::IntPoint(
				(ClipperLib::cInt)std::round((double)pts[i].x * p_scale),
				(ClipperLib::cInt)std::round((double)pts[i].y * p_scale)));
	}
	return path;
}

Vector<Vector2> _from_clipper(const ClipperLib::Path &p_path, double p_scale) {
	Vector<Vector2> ret;
	ret.resize((int64_t)p_path.size());
	Vector2 *out = ret.ptrw();
	const double inv = 1.0 / p_scale;
	for (size_t i = 0; i < p_path.size(); i++) {
		out[i] = Vector2((float)((double)p_path[i].X * inv), (float)((double)p_path[i].Y * inv));
	}
	return ret;
}

Vector<Vector<Vector2>> _from_clipper(const ClipperLib::Paths &p_paths, double p_scale) {
	Vector<Vector<Vector2>> ret;
	for (const ClipperLib::Path &path : p_paths) {
		ret.push_back(_from_clipper(path, p_scale));
	}
	return ret;
}

// Twice the signed area, in the scaled integer units (as doubles).
double _double_area2(const ClipperLib::Path &p_path) {
	const size_t n = p_path.size();
	double sum = 0.0;
	for (size_t i = 0; i < n; i++) {
		const ClipperLib::IntPoint &a = p_path[i];
		const ClipperLib::IntPoint &b = p_path[(i + 1) % n];
		sum += (double)a.X * (double)b.Y - (double)b.X * (double)a.Y;
	}
	return sum;
}

// Removes, smallest first, the vertices of a closed path that lie closer
// than p_epsilon to the line through their two neighbours, so that nearly
// straight runs and tiny notches vanish. Never leaves fewer than 3 points.
void _simplify_closed(ClipperLib::Path &r_path, double p_epsilon) {
	const int n = (int)r_path.size();
	if (n < 4) {
		return;
	}
	LocalVector<int> prev;
	LocalVector<int> next;
	LocalVector<double> dist;
	LocalVector<bool> removed;
	prev.resize(n);
	next.resize(n);
	dist.resize(n);
	removed.resize(n);

	auto distance_sq = [&](int p_i) -> double {
		const ClipperLib::IntPoint &a = r_path[prev[p_i]];
		const ClipperLib::IntPoint &b = r_path[next[p_i]];
		const ClipperLib::IntPoint &p = r_path[p_i];
		const double dx = (double)(b.X - a.X);
		const double dy = (double)(b.Y - a.Y);
		const double px = (double)(p.X - a.X);
		const double py = (double)(p.Y - a.Y);
		const double len_sq = dx * dx + dy * dy;
		if (len_sq == 0.0) {
			return px * px + py * py;
		}
		const double cross = dx * py - dy * px;
		return cross * cross / len_sq;
	};

	for (int i = 0; i < n; i++) {
		prev[i] = (i + n - 1) % n;
		next[i] = (i + 1) % n;
		removed[i] = false;
	}
	for (int i = 0; i < n; i++) {
		dist[i] = distance_sq(i);
	}

	const double eps_sq = p_epsilon * p_epsilon;
	int remaining = n;
	while (remaining > 3) {
		int best = -1;
		for (int i = 0; i < n; i++) {
			if (!removed[i] && dist[i] < eps_sq && (best < 0 || dist[i] < dist[best])) {
				best = i;
			}
		}
		if (best < 0) {
			break;
		}
		removed[best] = true;
		remaining--;
		const int p = prev[best];
		const int q = next[best];
		next[p] = q;
		prev[q] = p;
		dist[p] = distance_sq(p);
		dist[q] = distance_sq(q);
	}

	ClipperLib::Path kept;
	kept.reserve(remaining);
	for (int i = 0; i < n; i++) {
		if (!removed[i]) {
			kept.push_back(r_path[i]);
		}
	}
	r_path.swap(kept);
}


// ---- make_atlas ----

struct AtlasWorkRect {
	Vector2i size;
	Vector2i position;
	int index = 0;
};

// Wider first; equal widths keep no particular order beyond what the sort gives.
struct AtlasWorkRectWiderFirst {
	bool operator()(const AtlasWorkRect &p_a, const AtlasWorkRect &p_b) const {
		return p_a.size.width > p_b.size.width;
	}
};

// The placements of one trial width, with the extent they reach.
struct AtlasWorkRectResult {
	LocalVector<AtlasWorkRect> rects;
	int64_t max_w = 0;
	int64_t max_h = 0;
};

// The widest atlas tried is 2^ATLAS_MAX_EXPONENT.
constexpr int ATLAS_MAX_EXPONENT = 12;

// Shelf-like layout: records go left to right along the top of the columns
// they cover; a record that is no taller than the first one of its row
// stacks below the previous record instead of moving right, filling the
// space a tall row leaves under its shorter members.
void _atlas_trial(const LocalVector<AtlasWorkRect> &p_sorted, int p_width, LocalVector<int64_t> &r_heights, AtlasWorkRectResult &r_result) {
	r_heights.resize(p_width);
	for (uint32_t i = 0; i < r_heights.size(); i++) {
		r_heights[i] = 0;
	}
	r_result.rects = p_sorted;
	r_result.max_w = 0;
	r_result.max_h = 0;

	int64_t ofs = 0;
	int64_t limit_h = 0;
	for (uint32_t i = 0; i < r_result.rects.size(); i++) {
		AtlasWorkRect &rect = r_result.rects[i];
		const int64_t width = rect.size.width;
		if (ofs + width > p_width) {
			ofs = 0;
		}

		int64_t from_y = 0;
		for (int64_t x = ofs; x < ofs + width; x++) {
			if (r_heights[x] > from_y) {
				from_y = r_heights[x];
			}
		}
		rect.position = Vector2i((int32_t)ofs, (int32_t)from_y);

		const int64_t end_h = from_y + rect.size.height;
		const int64_t end_w = ofs + width;
		if (ofs == 0) {
			limit_h = end_h;
		}
		for (int64_t x = ofs; x < end_w; x++) {
			r_heights[x] = end_h;
		}
		if (end_h > r_result.max_h) {
			r_result.max_h = end_h;
		}
		if (end_w > r_result.max_w) {
			r_result.max_w = end_w;
		}

		if (ofs == 0 || end_h > limit_h) {
			ofs += width;
		}
	}
}

// How far the trial's power-of-two rounded size is from square (1 is square).
float _atlas_aspect(const AtlasWorkRectResult &p_result) {
	const float h = (float)next_power_of_2((uint64_t)p_result.max_h);
	const float w = (float)next_power_of_2((uint64_t)p_result.max_w);
	return h > w ? h / w : w / h;
}

// ---- partial_pack_rects ----

// Marks a rectangle that did not fit.
constexpr int32_t PACK_NOT_PLACED = 0x7FFFFFFF;

struct PackRect {
	int index = 0;
	int32_t w = 0;
	int32_t h = 0;
	int32_t x = 0;
	int32_t y = 0;
	bool placed = false;
};

// Taller first, then wider; the input order settles the rest so the result
// does not depend on the sort.
struct PackRectTallerFirst {
	bool operator()(const PackRect &p_a, const PackRect &p_b) const {
		if (p_a.h != p_b.h) {
			return p_a.h > p_b.h;
		}
		if (p_a.w != p_b.w) {
			return p_a.w > p_b.w;
		}
		return p_a.index < p_b.index;
	}
};

// Skyline over the atlas width: a linked list of nodes, each the start x of
// a level run and its height y; a run lasts until the next node's x. Two
// fixed nodes bound it: the first run at x = 0 and a sentinel at x = width
// that no rectangle can cross. Each placement takes at most one node, and
// live nodes start runs at least one column wide, so a pool of
// min(width, placements) nodes never runs short.
class Skyline {
	struct Node {
		int32_t x = 0;
		int32_t y = 0;
		Node *next = nullptr;
	};

	LocalVector<Node> pool;
	Node bounds[2];
	Node *free_head = nullptr;
	Node *active_head = nullptr;
	int32_t width = 0;
	int32_t height = 0;

	// The lowest y at which a rectangle p_width wide can start at p_first's x:
	// the highest run it would cover.
	static int32_t _min_y(const Node *p_first, int32_t p_width) {
		const int64_t x1 = (int64_t)p_first->x + p_width;
		int32_t min_y = 0;
		for (const Node *node = p_first; node->x < x1; node = node->next) {
			if (node->y > min_y) {
				min_y = node->y;
			}
		}
		return min_y;
	}

public:
	Skyline(int32_t p_width, int32_t p_height, uint32_t p_max_rects) :
			width(p_width), height(p_height) {
		pool.resize(p_max_rects < (uint32_t)p_width ? p_max_rects : (uint32_t)p_width);
		for (uint32_t i = 0; i + 1 < pool.size(); i++) {
			pool[i].next = &pool[i + 1];
		}
		free_head = pool.is_empty() ? nullptr : &pool[0];
		bounds[0].x = 0;
		bounds[0].y = 0;
		bounds[0].next = &bounds[1];
		bounds[1].x = p_width;
		bounds[1].y = 1 << 30;
		bounds[1].next = nullptr;
		active_head = &bounds[0];
	}

	// Bottom-left: the run start giving the lowest position, the leftmost of
	// equals. False, with nothing changed, when the rectangle does not fit.
	bool place(int32_t p_w, int32_t p_h, int32_t &r_x, int32_t &r_y) {
		if (p_w > width || p_h > height) {
			return false;
		}
		Node **best = nullptr;
		int32_t best_y = 1 << 30;
		Node **prev = &active_head;
		for (Node *node = active_head; (int64_t)node->x + p_w <= width; node = node->next) {
			const int32_t y = _min_y(node, p_w);
			if (y < best_y) {
				best_y = y;
				best = prev;
			}
			prev = &node->next;
		}
		if (best == nullptr || (int64_t)best_y + p_h > height || free_head == nullptr) {
			return false;
		}

		const int32_t best_x = (*best)->x;
		Node *node = free_head;
		free_head = node->next;
		node->x = best_x;
		node->y = best_y + p_h;

		// Link the new run in where the rectangle starts.
		Node *cur = *best;
		if (cur->x < best_x) {
			Node *next = cur->next;
			cur->next = node;
			cur = next;
		} else {
			*best = node;
		}
		// Runs that start under the rectangle are gone; the last one covered
		// resumes at its right edge.
		const int64_t end_x = (int64_t)best_x + p_w;
		while (cur->next && cur->next->x <= end_x) {
			Node *next = cur->next;
			cur->next = free_head;
			free_head = cur;
			cur = next;
		}
		node->next = cur;
		if (cur->x < end_x) {
			cur->x = (int32_t)end_x;
		}

		r_x = best_x;
		r_y = best_y;
		return true;
	}
};

} // namespace

// ---- Boolean operations ----

Vector<Vector<Vector2>> Geometry2D::merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polypaths_do_operation(OPERATION_UNION, p_polygon_a, p_polygon_b);
}

Vector<Vector<Vector2>> Geometry2D::clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
}

Vector<Vector<Vector2>> Geometry2D::intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polypaths_do_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
}

Vector<Vector<Vector2>> Geometry2D::exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polypaths_do_operation(OPERATION_XOR, p_polygon_a, p_polygon_b);
}

Vector<Vector<Vector2>> Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
}

Vector<Vector<Vector2>> Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return _polypaths_do_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
}

Vector<Vector<Vector2>> Geometry2D::_polypaths_do_operation(PolyBooleanOperation p_op, const Vector<Vector2> &p_polypath_a, const Vector<Vector2> &p_polypath_b, bool p_is_a_open) {
	ClipperLib::ClipType op = ClipperLib::ctUnion;
	switch (p_op) {
		case OPERATION_DIFFERENCE:
			op = ClipperLib::ctDifference;
			break;
		case OPERATION_INTERSECTION:
			op = ClipperLib::ctIntersection;
			break;
		case OPERATION_XOR:
			op = ClipperLib::ctXor;
			break;
		default:
			break;
	}

	// Collinear input vertices stay, so that untouched stretches of the
	// inputs come back with the points they went in with.
	ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
	if (_fits_clipper(p_polypath_a, BOOLEAN_SCALE)) {
		clipper.AddPath(_to_clipper(p_polypath_a, BOOLEAN_SCALE), ClipperLib::ptSubject, !p_is_a_open);
	}
	if (_fits_clipper(p_polypath_b, BOOLEAN_SCALE)) {
		clipper.AddPath(_to_clipper(p_polypath_b, BOOLEAN_SCALE), ClipperLib::ptClip, true);
	}

	ClipperLib::Paths paths;
	if (p_is_a_open) {
		// Open paths only come back through a tree; its closed part is not
		// wanted here.
		ClipperLib::PolyTree tree;
		clipper.Execute(op, tree, ClipperLib::pftEvenOdd);
		ClipperLib::OpenPathsFromPolyTree(tree, paths);
	} else {
		clipper.Execute(op, paths, ClipperLib::pftEvenOdd);
	}
	return _from_clipper(paths, BOOLEAN_SCALE);
}

// ---- Offsetting ----

Vector<Vector<Vector2>> Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, float p_delta, PolyJoinType p_join_type) {
	return _polypath_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
}

Vector<Vector<Vector2>> Geometry2D::offset_polyline(const Vector<Vector2> &p_polyline, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	if (p_end_type == END_POLYGON) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()", "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
		return Vector<Vector<Vector2>>();
	}
	return _polypath_offset(p_polyline, p_delta, p_join_type, p_end_type);
}

Vector<Vector<Vector2>> Geometry2D::_polypath_offset(const Vector<Vector2> &p_polypath, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ClipperLib::JoinType join = ClipperLib::jtSquare;
	switch (p_join_type) {
		case JOIN_ROUND:
			join = ClipperLib::jtRound;
			break;
		case JOIN_MITER:
			join = ClipperLib::jtMiter;
			break;
		default:
			break;
	}
	ClipperLib::EndType end = ClipperLib::etClosedPolygon;
	switch (p_end_type) {
		case END_JOINED:
			end = ClipperLib::etClosedLine;
			break;
		case END_BUTT:
			end = ClipperLib::etOpenButt;
			break;
		case END_SQUARE:
			end = ClipperLib::etOpenSquare;
			break;
		case END_ROUND:
			end = ClipperLib::etOpenRound;
			break;
		default:
			break;
	}

	Vector<Vector<Vector2>> ret;
	const double delta = (double)p_delta;
	if (delta == 0.0) {
		// Nothing moves: the path comes back as it went in.
		ret.push_back(p_polypath);
		return ret;
	}
	// The grown outline must stay in range as well: miters reach out at
	// most the miter limit times the delta.
	const double reach = Math::abs(delta) * OFFSET_MITER_LIMIT;
	if (!_fits_clipper(p_polypath, OFFSET_SCALE, reach) || !(reach * OFFSET_SCALE < CLIPPER_LIMIT)) {
		return ret;
	}

	ClipperLib::ClipperOffset offset(OFFSET_MITER_LIMIT, OFFSET_ARC_TOLERANCE);
	offset.AddPath(_to_clipper(p_polypath, OFFSET_SCALE), join, end);
	ClipperLib::Paths paths;
	offset.Execute(paths, delta * OFFSET_SCALE);
	return _from_clipper(paths, OFFSET_SCALE);
}

// ---- Merging ----

void Geometry2D::merge_many_polygons(const Vector<Vector<Vector2>> &p_polygons, Vector<Vector<Vector2>> &r_out_polygons, Vector<Vector<Vector2>> &r_out_holes) {
	r_out_polygons.clear();
	r_out_holes.clear();

	ClipperLib::Paths subjects;
	subjects.reserve((size_t)p_polygons.size());
	for (int64_t i = 0; i < p_polygons.size(); i++) {
		if (!_fits_clipper(p_polygons[i], MERGE_SCALE)) {
			return;
		}
		subjects.push_back(_to_clipper(p_polygons[i], MERGE_SCALE));
	}

	ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
	clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
	ClipperLib::Paths united;
	clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero);

	for (ClipperLib::Path &path : united) {
		_simplify_closed(path, MERGE_SIMPLIFY_EPSILON * MERGE_SCALE);
		const Vector<Vector2> polygon = _from_clipper(path, MERGE_SCALE);
		if (path.size() < 3 || _double_area2(path) >= 0.0) {
			r_out_polygons.push_back(polygon);
		} else {
			r_out_holes.push_back(polygon);
		}
	}
}

// ---- Convex decomposition ----

Vector<Vector<Vector2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Vector2>> &p_polygons, const Vector<Vector<Vector2>> &p_holes) {
	Vector<Vector<Vector2>> parts;
	if (!convex_partition(p_polygons, p_holes, parts)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Vector2>>();
	}
	return parts;
}

Vector<Vector<Vector2>> Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
	Vector<Vector<Vector2>> polygons;
	polygons.push_back(p_polygon);
	return decompose_many_polygons_in_convex(polygons, Vector<Vector<Vector2>>());
}

// ---- Hull and tests ----

Vector<Vector2> Geometry2D::convex_hull(Vector<Vector2> p_points) {
	const int64_t n = p_points.size();
	Vector<Vector2> hull;
	hull.resize(2 * n);
	p_points.sort();
	const Vector2 *pts = p_points.ptr();
	Vector2 *h = hull.ptrw();

	auto cross = [](const Vector2 &p_o, const Vector2 &p_a, const Vector2 &p_b) -> float {
		return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
	};

	int64_t k = 0;
	for (int64_t i = 0; i < n; i++) {
		while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0.0f) {
			k--;
		}
		h[k++] = pts[i];
	}
	for (int64_t i = n - 2, t = k + 1; i >= 0; i--) {
		while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0.0f) {
			k--;
		}
		h[k++] = pts[i];
	}
	hull.resize(k);
	return hull;
}

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
	const float epsilon = (float)CMP_EPSILON;
	const Vector2 b = p_to_a - p_from_a;
	Vector2 c = p_from_b - p_from_a;
	Vector2 d = p_to_b - p_from_a;

	const float length = b.dot(b);
	if (length <= 0.0f) {
		return false;
	}
	// Segment a becomes the unit x axis.
	const Vector2 bn = b / length;
	c = Vector2(c.x * bn.x + c.y * bn.y, c.y * bn.x - c.x * bn.y);
	d = Vector2(d.x * bn.x + d.y * bn.y, d.y * bn.x - d.x * bn.y);

	if ((c.y < -epsilon && d.y < -epsilon) || (c.y > epsilon && d.y > epsilon)) {
		return false;
	}
	if (Math::is_equal_approx(c.y, d.y)) {
		return false;
	}

	const float t = d.x + (c.x - d.x) * d.y / (d.y - c.y);
	if (t < 0.0f || t > 1.0f) {
		return false;
	}
	if (r_result) {
		*r_result = p_from_a + b * t;
	}
	return true;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
	const int64_t n = p_polygon.size();
	if (n < 3) {
		return false;
	}
	const Vector2 *pts = p_polygon.ptr();

	Vector2 further_away(-1e20f, -1e20f);
	Vector2 further_away_opposite(1e20f, 1e20f);
	for (int64_t i = 0; i < n; i++) {
		further_away = further_away.max(pts[i]);
		further_away_opposite = further_away_opposite.min(pts[i]);
	}
	// Odd factors make the ray unlikely to run through a vertex.
	further_away += (further_away - further_away_opposite) * Vector2(1.221313f, 1.512312f);

	int crossings = 0;
	for (int64_t i = 0; i < n; i++) {
		const Vector2 &a = pts[i];
		const Vector2 &b = pts[(i + 1) % n];
		Vector2 hit;
		if (segment_intersects_segment(a, b, p_point, further_away, &hit)) {
			if (hit.is_equal_approx(p_point)) {
				return true; // On the edge.
			}
			crossings++;
		}
	}
	return (crossings & 1) == 1;
}

bool Geometry2D::is_segment_intersecting_polygon(const Vector2 &p_from, const Vector2 &p_to, const Vector<Vector2> &p_polygon) {
	const int64_t n = p_polygon.size();
	const Vector2 *pts = p_polygon.ptr();
	for (int64_t i = 0; i < n; i++) {
		if (segment_intersects_segment(p_from, p_to, pts[i], pts[(i + 1) % n])) {
			return true;
		}
	}
	return false;
}

// ---- Rectangle packing ----

void Geometry2D::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
	ERR_FAIL_COND(p_rects.is_empty());
	for (int64_t i = 0; i < p_rects.size(); i++) {
		ERR_FAIL_COND(p_rects[i].width <= 0);
		ERR_FAIL_COND(p_rects[i].height <= 0);
	}

	LocalVector<AtlasWorkRect> wrects;
	wrects.resize((uint32_t)p_rects.size());
	for (uint32_t i = 0; i < wrects.size(); i++) {
		wrects[i].size = p_rects[i];
		wrects[i].index = (int)i;
	}
	SortArray<AtlasWorkRect, AtlasWorkRectWiderFirst> sorter;
	sorter.sort(wrects.ptr(), wrects.size());
	const int widest = wrects[0].size.width;
	ERR_FAIL_COND_MSG(widest > (1 << ATLAS_MAX_EXPONENT), "A rectangle is wider than the widest atlas tried (4096).");

	// Trials run from the narrowest width; only a strictly better aspect
	// replaces the kept one, so the earliest of equals wins.
	AtlasWorkRectResult trial;
	AtlasWorkRectResult best;
	float best_aspect = 1e20f;
	bool found = false;
	LocalVector<int64_t> heights;
	for (int e = 0; e <= ATLAS_MAX_EXPONENT; e++) {
		const int w = 1 << e;
		if (w < widest) {
			continue;
		}
		_atlas_trial(wrects, w, heights, trial);
		const float aspect = _atlas_aspect(trial);
		if (aspect < best_aspect) {
			best_aspect = aspect;
			SWAP(best, trial);
			found = true;
		}
	}
	// Every trial's aspect is finite, so the first trial made is always kept.
	ERR_FAIL_COND(!found);

	r_result.resize(p_rects.size());
	Vector2i *positions = r_result.ptrw();
	for (uint32_t i = 0; i < best.rects.size(); i++) {
		positions[best.rects[i].index] = best.rects[i].position;
	}
	r_size = Vector2i((int32_t)best.max_w, (int32_t)best.max_h);
}

Vector<Vector3i> Geometry2D::partial_pack_rects(const Vector<Vector2i> &p_sizes, const Vector2i &p_atlas_size) {
	Vector<Vector3i> ret;
	ret.resize(p_sizes.size());
	Vector3i *out = ret.ptrw();

	if (p_atlas_size.width < 1) {
		for (int64_t i = 0; i < p_sizes.size(); i++) {
			out[i] = Vector3i(PACK_NOT_PLACED, PACK_NOT_PLACED, 0);
		}
		return ret;
	}

	LocalVector<PackRect> rects;
	rects.resize((uint32_t)p_sizes.size());
	for (uint32_t i = 0; i < rects.size(); i++) {
		rects[i].index = (int)i;
		rects[i].w = p_sizes[i].width;
		rects[i].h = p_sizes[i].height;
	}
	SortArray<PackRect, PackRectTallerFirst> sorter;
	sorter.sort(rects.ptr(), rects.size());

	Skyline skyline(p_atlas_size.width, p_atlas_size.height, rects.size());
	for (uint32_t i = 0; i < rects.size(); i++) {
		PackRect &rect = rects[i];
		if (rect.w == 0 || rect.h == 0) {
			// Takes no space.
			rect.x = 0;
			rect.y = 0;
			rect.placed = true;
		} else if (rect.w > 0 && rect.h > 0 && skyline.place(rect.w, rect.h, rect.x, rect.y)) {
			rect.placed = true;
		} else {
			rect.x = PACK_NOT_PLACED;
			rect.y = PACK_NOT_PLACED;
			rect.placed = false;
		}
	}

	for (uint32_t i = 0; i < rects.size(); i++) {
		const PackRect &rect = rects[i];
		out[rect.index] = Vector3i(rect.x, rect.y, rect.placed ? 1 : 0);
	}
	return ret;
}
