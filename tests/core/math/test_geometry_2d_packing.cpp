#include "core/math/geometry_2d.h"

#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"

#include "math_report_recorder.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t NOT_PLACED = 2147483647;

Vector<Vector2i> sizes_of(const std::vector<Vector2i> &p_sizes) {
	Vector<Vector2i> ret;
	for (const Vector2i &size : p_sizes) {
		ret.push_back(size);
	}
	return ret;
}

std::vector<Vector2i> positions_of(const Vector<Vector2i> &p_positions) {
	std::vector<Vector2i> ret;
	for (int64_t i = 0; i < p_positions.size(); i++) {
		ret.push_back(p_positions[i]);
	}
	return ret;
}

std::vector<Vector3i> packed_of(const Vector<Vector3i> &p_packed) {
	std::vector<Vector3i> ret;
	for (int64_t i = 0; i < p_packed.size(); i++) {
		ret.push_back(p_packed[i]);
	}
	return ret;
}

bool overlaps(const Vector2i &p_pos_a, const Vector2i &p_size_a, const Vector2i &p_pos_b, const Vector2i &p_size_b) {
	return p_pos_a.x < p_pos_b.x + p_size_b.x && p_pos_b.x < p_pos_a.x + p_size_a.x &&
			p_pos_a.y < p_pos_b.y + p_size_b.y && p_pos_b.y < p_pos_a.y + p_size_a.y;
}

class Geometry2DPacking : public MathReportTest {
protected:
	void expect_report(const std::string &p_error) {
		ASSERT_EQ(reports.size(), 1u) << p_error;
		EXPECT_EQ(reports[0].function, "make_atlas");
		EXPECT_EQ(reports[0].error, p_error);
		EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
		reports.clear();
	}
};

// ---- make_atlas ----

TEST_F(Geometry2DPacking, MakeAtlasExactLayouts) {
	struct Case {
		const char *name;
		std::vector<Vector2i> sizes;
		std::vector<Vector2i> positions;
		Vector2i size;
	};
	const Case cases[] = {
		// Width 16 is the first trial with a square rounded size.
		{ "one square", { Vector2i(10, 10) }, { Vector2i(0, 0) }, Vector2i(10, 10) },
		// Width 4: aspect 4; width 8: aspect 1; wider: aspect 2.
		{ "four squares", { Vector2i(4, 4), Vector2i(4, 4), Vector2i(4, 4), Vector2i(4, 4) },
				{ Vector2i(0, 0), Vector2i(4, 0), Vector2i(4, 4), Vector2i(0, 4) }, Vector2i(8, 8) },
		// Sorted wider first; the later narrow ones stack beside the wide one
		// until one reaches below the row's first rectangle.
		{ "stacking", { Vector2i(2, 2), Vector2i(6, 3), Vector2i(2, 5) },
				{ Vector2i(6, 0), Vector2i(0, 0), Vector2i(6, 2) }, Vector2i(8, 7) },
		// Each rectangle overflows the 4-wide row and starts a new one.
		{ "rows", { Vector2i(3, 1), Vector2i(3, 1), Vector2i(3, 1), Vector2i(3, 1) },
				{ Vector2i(0, 0), Vector2i(0, 1), Vector2i(0, 2), Vector2i(0, 3) }, Vector2i(3, 4) },
		// The widest may be exactly the largest trial width.
		{ "widest allowed", { Vector2i(4096, 1) }, { Vector2i(0, 0) }, Vector2i(4096, 1) },
	};
	for (const Case &c : cases) {
		Vector<Vector2i> positions;
		Vector2i size;
		Geometry2D::make_atlas(sizes_of(c.sizes), positions, size);
		EXPECT_EQ(positions_of(positions), c.positions) << c.name;
		EXPECT_EQ(size, c.size) << c.name;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DPacking, MakeAtlasBadInputLeavesOutputsUntouched) {
	struct Case {
		std::vector<Vector2i> sizes;
		const char *error;
	};
	const Case cases[] = {
		{ {}, "Condition \"p_rects.is_empty()\" is true." },
		{ { Vector2i(3, 3), Vector2i(0, 3) }, "Condition \"p_rects[i].width <= 0\" is true." },
		{ { Vector2i(3, 3), Vector2i(-2, 3) }, "Condition \"p_rects[i].width <= 0\" is true." },
		{ { Vector2i(3, -1) }, "Condition \"p_rects[i].height <= 0\" is true." },
		// Width is checked before height, rectangle by rectangle.
		{ { Vector2i(3, 0), Vector2i(0, 3) }, "Condition \"p_rects[i].height <= 0\" is true." },
		{ { Vector2i(1, 1), Vector2i(4097, 1) }, "Condition \"widest > (1 << ATLAS_MAX_EXPONENT)\" is true." },
	};
	for (const Case &c : cases) {
		Vector<Vector2i> positions = sizes_of({ Vector2i(7, 7) });
		Vector2i size(5, 6);
		Geometry2D::make_atlas(sizes_of(c.sizes), positions, size);
		expect_report(c.error);
		EXPECT_EQ(positions_of(positions), std::vector<Vector2i>{ Vector2i(7, 7) }) << c.error;
		EXPECT_EQ(size, Vector2i(5, 6)) << c.error;
	}
}

TEST_F(Geometry2DPacking, MakeAtlasRandomInputsFitWithoutOverlap) {
	std::mt19937 rng(1234);
	for (int round = 0; round < 60; round++) {
		const int count = 1 + (int)(rng() % 40);
		const int max_side = round % 3 == 0 ? 300 : 24;
		std::vector<Vector2i> sizes;
		for (int i = 0; i < count; i++) {
			sizes.push_back(Vector2i(1 + (int)(rng() % max_side), 1 + (int)(rng() % max_side)));
		}
		Vector<Vector2i> result;
		Vector2i atlas;
		Geometry2D::make_atlas(sizes_of(sizes), result, atlas);
		const std::vector<Vector2i> positions = positions_of(result);
		ASSERT_EQ(positions.size(), sizes.size());

		// The size is exactly the extent reached.
		Vector2i extent;
		for (int i = 0; i < count; i++) {
			EXPECT_GE(positions[i].x, 0);
			EXPECT_GE(positions[i].y, 0);
			extent.x = std::max(extent.x, positions[i].x + sizes[i].x);
			extent.y = std::max(extent.y, positions[i].y + sizes[i].y);
			for (int j = 0; j < i; j++) {
				EXPECT_FALSE(overlaps(positions[i], sizes[i], positions[j], sizes[j])) << "round " << round << ": " << i << " and " << j;
			}
		}
		EXPECT_EQ(extent, atlas) << "round " << round;
	}
	EXPECT_TRUE(reports.empty());
}

// ---- partial_pack_rects ----

TEST_F(Geometry2DPacking, PartialPackExactPlacements) {
	struct Case {
		const char *name;
		std::vector<Vector2i> sizes;
		Vector2i atlas;
		std::vector<Vector3i> expected;
	};
	const Case cases[] = {
		{ "third does not fit", { Vector2i(4, 4), Vector2i(4, 4), Vector2i(4, 4) }, Vector2i(8, 4),
				{ Vector3i(0, 0, 1), Vector3i(4, 0, 1), Vector3i(NOT_PLACED, NOT_PLACED, 0) } },
		{ "empty size takes no space", { Vector2i(0, 5), Vector2i(8, 4), Vector2i(3, 0) }, Vector2i(8, 4),
				{ Vector3i(0, 0, 1), Vector3i(0, 0, 1), Vector3i(0, 0, 1) } },
		// Taller first; each goes to the lowest spot, the leftmost of equals.
		{ "bottom left by height", { Vector2i(2, 1), Vector2i(2, 3), Vector2i(3, 2) }, Vector2i(8, 8),
				{ Vector3i(5, 0, 1), Vector3i(0, 0, 1), Vector3i(2, 0, 1) } },
		// Narrow ones drop into the lower step; the last finds the atlas full.
		{ "fills up", { Vector2i(4, 2), Vector2i(2, 2), Vector2i(2, 1), Vector2i(2, 1), Vector2i(1, 1) }, Vector2i(4, 4),
				{ Vector3i(0, 0, 1), Vector3i(0, 2, 1), Vector3i(2, 2, 1), Vector3i(2, 3, 1), Vector3i(NOT_PLACED, NOT_PLACED, 0) } },
		// Too wide or too tall for the atlas; the rest still packs.
		{ "oversized", { Vector2i(9, 1), Vector2i(1, 9), Vector2i(8, 8) }, Vector2i(8, 8),
				{ Vector3i(NOT_PLACED, NOT_PLACED, 0), Vector3i(NOT_PLACED, NOT_PLACED, 0), Vector3i(0, 0, 1) } },
		{ "negative size", { Vector2i(-1, 2), Vector2i(2, 2) }, Vector2i(4, 4),
				{ Vector3i(NOT_PLACED, NOT_PLACED, 0), Vector3i(0, 0, 1) } },
		{ "zero width atlas", { Vector2i(1, 1), Vector2i(0, 0) }, Vector2i(0, 4),
				{ Vector3i(NOT_PLACED, NOT_PLACED, 0), Vector3i(NOT_PLACED, NOT_PLACED, 0) } },
		{ "no sizes", {}, Vector2i(4, 4), {} },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(packed_of(Geometry2D::partial_pack_rects(sizes_of(c.sizes), c.atlas)), c.expected) << c.name;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DPacking, PartialPackRandomInputsStayInsideWithoutOverlap) {
	std::mt19937 rng(99);
	for (int round = 0; round < 60; round++) {
		const Vector2i atlas(1 + (int)(rng() % 64), 1 + (int)(rng() % 64));
		const int count = (int)(rng() % 50);
		std::vector<Vector2i> sizes;
		for (int i = 0; i < count; i++) {
			sizes.push_back(Vector2i((int)(rng() % 20), (int)(rng() % 20)));
		}
		const std::vector<Vector3i> packed = packed_of(Geometry2D::partial_pack_rects(sizes_of(sizes), atlas));
		ASSERT_EQ(packed.size(), sizes.size());

		int placed_area = 0;
		for (int i = 0; i < count; i++) {
			const Vector2i pos(packed[i].x, packed[i].y);
			if (packed[i].z == 0) {
				EXPECT_EQ(pos, Vector2i(NOT_PLACED, NOT_PLACED));
				// Empty rectangles always count as placed.
				EXPECT_TRUE(sizes[i].x > 0 && sizes[i].y > 0) << "round " << round << ": " << i;
				continue;
			}
			ASSERT_EQ(packed[i].z, 1);
			if (sizes[i].x == 0 || sizes[i].y == 0) {
				// Takes no space, whatever its other side.
				EXPECT_EQ(pos, Vector2i(0, 0));
				continue;
			}
			EXPECT_GE(pos.x, 0);
			EXPECT_GE(pos.y, 0);
			EXPECT_LE(pos.x + sizes[i].x, atlas.x) << "round " << round << ": " << i;
			EXPECT_LE(pos.y + sizes[i].y, atlas.y) << "round " << round << ": " << i;
			placed_area += sizes[i].x * sizes[i].y;
			for (int j = 0; j < i; j++) {
				if (packed[j].z == 1 && sizes[j].x > 0 && sizes[j].y > 0) {
					EXPECT_FALSE(overlaps(pos, sizes[i], Vector2i(packed[j].x, packed[j].y), sizes[j])) << "round " << round << ": " << i << " and " << j;
				}
			}
		}
		EXPECT_LE(placed_area, atlas.x * atlas.y);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DPacking, PartialPackEqualSizesKeepInputOrder) {
	// Identical rectangles take the free spots in input order, whatever the
	// count, so the result does not depend on how the sort treats equals.
	std::vector<Vector2i> sizes(40, Vector2i(2, 2));
	const std::vector<Vector3i> packed = packed_of(Geometry2D::partial_pack_rects(sizes_of(sizes), Vector2i(8, 16)));
	for (int i = 0; i < 40; i++) {
		if (i < 32) {
			EXPECT_EQ(packed[i], Vector3i((i % 4) * 2, (i / 4) * 2, 1)) << i;
		} else {
			EXPECT_EQ(packed[i].z, 0) << i;
		}
	}
}

} // namespace
