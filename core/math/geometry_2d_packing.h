#pragma once

// Packing of axis-aligned integer rectangles: a self-sizing atlas for a list
// of rectangles, and a skyline packer that fills an atlas of fixed size with
// as many rectangles as fit. Sizes are Vector2i (x the width, y the height);
// positions are the top-left corners, y growing downward.

template <typename T>
class Vector;
struct Vector2i;
struct Vector3i;

class Geometry2DPacking {
public:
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
