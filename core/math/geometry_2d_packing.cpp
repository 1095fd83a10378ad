#include "core/math/geometry_2d_packing.h"

#include "core/error/error_macros.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"

#include <cstdint>

namespace {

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

void Geometry2DPacking::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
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

Vector<Vector3i> Geometry2DPacking::partial_pack_rects(const Vector<Vector2i> &p_sizes, const Vector2i &p_atlas_size) {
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
