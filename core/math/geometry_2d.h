#pragma once

// Static 2D geometry: boolean operations and offsetting of polygons and
// polylines, merging many polygons into outlines and holes, convex
// decomposition, the convex hull, point and segment tests against polygons,
// and packing of integer rectangles.
//
// A polygon is a Vector<Vector2> whose last point joins the first; a polyline
// is the same array read as an open chain. Positive signed area means
// counter-clockwise with y up. Outlines and holes returned by the clipping
// operations differ only in orientation (holes negative).

template <typename T>
class Vector;
struct Vector2;
struct Vector2i;
struct Vector3i;

class Geometry2D {
public:
	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};

	// How offset edges meet at convex corners.
	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};

	// How an offset path is closed or capped.
	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	// ---- Boolean operations (even-odd fill; holes come back as separate paths) ----

	static Vector<Vector<Vector2>> merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	// The part of a not covered by b.
	static Vector<Vector<Vector2>> clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	static Vector<Vector<Vector2>> intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	// The area covered by exactly one of the two.
	static Vector<Vector<Vector2>> exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	// The pieces of the polyline outside the polygon.
	static Vector<Vector<Vector2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	// The pieces of the polyline inside the polygon.
	static Vector<Vector<Vector2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);

	// Grows (positive delta) or shrinks (negative) a polygon, whatever its
	// orientation. A zero delta gives the polygon back unchanged.
	static Vector<Vector<Vector2>> offset_polygon(const Vector<Vector2> &p_polygon, float p_delta, PolyJoinType p_join_type = JOIN_SQUARE);
	// Widens a polyline into outlines; END_POLYGON is refused (reported, empty
	// result): that is what offset_polygon is for.
	static Vector<Vector<Vector2>> offset_polyline(const Vector<Vector2> &p_polyline, float p_delta, PolyJoinType p_join_type = JOIN_SQUARE, PolyEndType p_end_type = END_SQUARE);

	// The boolean operation behind the functions above. Values outside the
	// enum act as OPERATION_UNION. With p_is_a_open, a is a polyline and only
	// its clipped pieces are returned; otherwise only closed paths are. A path
	// too large for the clipper's integer range is left out.
	static Vector<Vector<Vector2>> _polypaths_do_operation(PolyBooleanOperation p_op, const Vector<Vector2> &p_polypath_a, const Vector<Vector2> &p_polypath_b, bool p_is_a_open = false);
	// The offset behind offset_polygon and offset_polyline. Unknown join
	// types act as JOIN_SQUARE, unknown end types as END_POLYGON.
	static Vector<Vector<Vector2>> _polypath_offset(const Vector<Vector2> &p_polypath, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	// Unites all polygons (non-zero fill) and sorts the simplified result
	// into outlines (area >= 0, or fewer than 3 points) and holes (area < 0).
	// Both lists are cleared first.
	static void merge_many_polygons(const Vector<Vector<Vector2>> &p_polygons, Vector<Vector<Vector2>> &r_out_polygons, Vector<Vector<Vector2>> &r_out_holes);

	// Splits outer polygons with holes into convex parts with positive
	// orientation. Any orientation is accepted on input. Reports "Convex
	// decomposing failed!" and returns an empty list when a polygon cannot be
	// split (fewer than 3 points, no area, self-crossing outlines, a hole that
	// cannot be reached).
	static Vector<Vector<Vector2>> decompose_many_polygons_in_convex(const Vector<Vector<Vector2>> &p_polygons, const Vector<Vector<Vector2>> &p_holes);
	static Vector<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Vector2> &p_polygon);

	// Monotone chain. Positive orientation, starting at the smallest point
	// (x, then y) and ending with it repeated; points on hull edges are
	// dropped.
	static Vector<Vector2> convex_hull(Vector<Vector2> p_points);

	// Even-odd ray test; a point on an edge counts as inside. Fewer than
	// three points contain nothing.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);
	// True when the segment crosses or touches any edge of the polygon.
	static bool is_segment_intersecting_polygon(const Vector2 &p_from, const Vector2 &p_to, const Vector<Vector2> &p_polygon);
	// False for parallel (also collinear) segments and a degenerate first
	// segment.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result = nullptr);

	// ---- Rectangle packing ----
	// Sizes are Vector2i (x the width, y the height); positions are the
	// top-left corners, y growing downward.

	// Places every rectangle and picks the atlas size: widths 1 to 4096 are
	// tried, and the layout whose power-of-two rounded size is closest to
	// square wins. r_size is the extent actually used (not rounded). Empty
	// input, a size that is not positive, or a rectangle wider than 4096 is
	// reported and leaves both outputs untouched.
	static void make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size);

	// Skyline bottom-left packing into a p_atlas_size atlas, taller rectangles
	// first. One (x, y, placed) per size in input order; a rectangle that did
	// not fit reads (2147483647, 2147483647, 0), one of zero width or height
	// is placed at (0, 0) and takes no space. An atlas width below 1 places
	// nothing.
	static Vector<Vector3i> partial_pack_rects(const Vector<Vector2i> &p_sizes, const Vector2i &p_atlas_size);
};
