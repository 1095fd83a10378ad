#include "core/math/a_star_grid_2d.h"

#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include "bound_methods_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AStarGrid2DBindingsTest : public ObjectModelTest {
protected:
	Ref<AStarGrid2D> grid;

	void SetUp() override {
		ObjectModelTest::SetUp();
		grid = Ref<AStarGrid2D>(memnew(AStarGrid2D));
	}
	void TearDown() override {
		grid = Ref<AStarGrid2D>();
		ObjectModelTest::TearDown();
	}

	// A free 4 x 3 grid at (1, 1) whose column x = 3 is solid except at y = 3.
	void build_walled_grid() {
		grid->set_region(Rect2i(1, 1, 4, 3));
		grid->update();
		call_by_name(grid.ptr(), "fill_solid_region", { Variant(Rect2i(3, 1, 1, 2)) });
	}
};

TEST_F(AStarGrid2DBindingsTest, Registration) {
	const std::vector<std::string> expected = {
		"set_region(region: Rect2i)",
		"get_region() -> Rect2i const",
		"set_size(size: Vector2i)",
		"get_size() -> Vector2i const",
		"set_offset(offset: Vector2)",
		"get_offset() -> Vector2 const",
		"set_cell_size(cell_size: Vector2)",
		"get_cell_size() -> Vector2 const",
		"set_cell_shape(cell_shape: int)",
		"get_cell_shape() -> int const",
		"is_in_bounds(x: int, y: int) -> bool const",
		"is_in_boundsv(id: Vector2i) -> bool const",
		"is_dirty() -> bool const",
		"update()",
		"set_jumping_enabled(enabled: bool)",
		"is_jumping_enabled() -> bool const",
		"set_diagonal_mode(mode: int)",
		"get_diagonal_mode() -> int const",
		"set_default_compute_heuristic(heuristic: int)",
		"get_default_compute_heuristic() -> int const",
		"set_default_estimate_heuristic(heuristic: int)",
		"get_default_estimate_heuristic() -> int const",
		"set_point_solid(id: Vector2i, solid: bool = true)",
		"is_point_solid(id: Vector2i) -> bool const",
		"set_point_weight_scale(id: Vector2i, weight_scale: float)",
		"get_point_weight_scale(id: Vector2i) -> float const",
		"fill_solid_region(region: Rect2i, solid: bool = true)",
		"fill_weight_scale_region(region: Rect2i, weight_scale: float)",
		"clear()",
		"get_point_position(id: Vector2i) -> Vector2 const",
		"get_point_data_in_region(region: Rect2i) -> Array const",
		"get_point_path(from_id: Vector2i, to_id: Vector2i, allow_partial_path: bool = false) -> PackedVector2Array",
		"get_id_path(from_id: Vector2i, to_id: Vector2i, allow_partial_path: bool = false) -> Array",
	};
	EXPECT_EQ(bound_methods_of("AStarGrid2D"), expected);
	EXPECT_EQ(bound_virtuals_of("AStarGrid2D"), (std::vector<std::string>{
														 "_estimate_cost(from_id: Vector2i, end_id: Vector2i) -> float const",
														 "_compute_cost(from_id: Vector2i, to_id: Vector2i) -> float const",
												 }));

	// Enum-typed arguments and results name their enumeration.
	MethodInfo shape;
	ASSERT_TRUE(ClassDB::find_method_info("AStarGrid2D", "get_cell_shape", &shape));
	EXPECT_EQ(shape.return_value.class_name, StringName("AStarGrid2D.CellShape"));
	MethodInfo data;
	ASSERT_TRUE(ClassDB::find_method_info("AStarGrid2D", "get_point_data_in_region", &data));
	EXPECT_EQ(bound_text(data.return_value.hint_string), "Dictionary");
	MethodInfo ids;
	ASSERT_TRUE(ClassDB::find_method_info("AStarGrid2D", "get_id_path", &ids));
	EXPECT_EQ(bound_text(ids.return_value.hint_string), "Vector2i");

	List<StringName> enums;
	ClassDB::get_enum_list("AStarGrid2D", &enums, true);
	std::vector<std::string> enum_names;
	for (const StringName &name : enums) {
		enum_names.push_back(bound_text(name));
	}
	EXPECT_EQ(enum_names, (std::vector<std::string>{ "Heuristic", "DiagonalMode", "CellShape" }));
	EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", "HEURISTIC_MAX"), 4);
	EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES"), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", "CELL_SHAPE_MAX"), 3);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("AStarGrid2D", "CELL_SHAPE_ISOMETRIC_DOWN"), StringName("CellShape"));
}

TEST_F(AStarGrid2DBindingsTest, Properties) {
	struct Row {
		const char *name;
		Variant::Type type;
		const char *setter;
		const char *hint;
	};
	const Row rows[] = {
		{ "region", Variant::RECT2I, "set_region", "" },
		{ "size", Variant::VECTOR2I, "set_size", "" },
		{ "offset", Variant::VECTOR2, "set_offset", "" },
		{ "cell_size", Variant::VECTOR2, "set_cell_size", "" },
		{ "cell_shape", Variant::INT, "set_cell_shape", "Square,IsometricRight,IsometricDown" },
		{ "jumping_enabled", Variant::BOOL, "set_jumping_enabled", "" },
		{ "default_compute_heuristic", Variant::INT, "set_default_compute_heuristic", "Euclidean,Manhattan,Octile,Chebyshev" },
		{ "default_estimate_heuristic", Variant::INT, "set_default_estimate_heuristic", "Euclidean,Manhattan,Octile,Chebyshev" },
		{ "diagonal_mode", Variant::INT, "set_diagonal_mode", "Always,Never,At Least One Walkable,Only If No Obstacles" },
	};
	for (const Row &row : rows) {
		PropertyInfo info;
		ASSERT_TRUE(ClassDB::find_property_info("AStarGrid2D", row.name, &info, true)) << row.name;
		EXPECT_EQ(info.type, row.type) << row.name;
		EXPECT_EQ(bound_text(info.hint_string), row.hint) << row.name;
		EXPECT_EQ(info.hint, row.hint[0] ? PROPERTY_HINT_ENUM : PROPERTY_HINT_NONE) << row.name;
		EXPECT_EQ(ClassDB::get_property_setter("AStarGrid2D", row.name), StringName(row.setter)) << row.name;
	}

	// Writing an enum property goes through its checked setter.
	ClassDB::set_property(grid.ptr(), "diagonal_mode", Variant(int64_t(AStarGrid2D::DIAGONAL_MODE_NEVER)));
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
	testing::internal::CaptureStderr();
	ClassDB::set_property(grid.ptr(), "diagonal_mode", Variant(int64_t(9)));
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("out of bounds"), std::string::npos) << report;
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
}

TEST_F(AStarGrid2DBindingsTest, CallsByNameMatchNativeCalls) {
	build_walled_grid();
	EXPECT_TRUE(grid->is_point_solid(Vector2i(3, 2)));
	EXPECT_FALSE(grid->is_point_solid(Vector2i(3, 3)));

	call_by_name(grid.ptr(), "set_point_solid", { Variant(Vector2i(1, 3)) });
	EXPECT_TRUE(call_by_name(grid.ptr(), "is_point_solid", { Variant(Vector2i(1, 3)) }).booleanize());
	call_by_name(grid.ptr(), "set_point_solid", { Variant(Vector2i(1, 3)), Variant(false) });
	EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 3)));

	EXPECT_TRUE(call_by_name(grid.ptr(), "is_in_bounds", { Variant(int64_t(4)), Variant(int64_t(3)) }).booleanize());
	EXPECT_FALSE(call_by_name(grid.ptr(), "is_in_boundsv", { Variant(Vector2i(5, 3)) }).booleanize());
	EXPECT_EQ(Vector2(call_by_name(grid.ptr(), "get_point_position", { Variant(Vector2i(2, 3)) })), grid->get_point_position(Vector2i(2, 3)));

	const Array ids = call_by_name(grid.ptr(), "get_id_path", { Variant(Vector2i(1, 1)), Variant(Vector2i(4, 1)) });
	const Vector<Vector2i> native_ids = grid->get_id_path(Vector2i(1, 1), Vector2i(4, 1));
	ASSERT_FALSE(native_ids.is_empty());
	ASSERT_EQ(ids.size(), native_ids.size());
	EXPECT_TRUE(ids.is_typed());
	for (int64_t i = 0; i < native_ids.size(); i++) {
		EXPECT_EQ(Vector2i(ids[i]), native_ids[i]) << i;
	}
	const Vector<Vector2> points = call_by_name(grid.ptr(), "get_point_path", { Variant(Vector2i(1, 1)), Variant(Vector2i(4, 1)) });
	EXPECT_EQ(points, grid->get_point_path(Vector2i(1, 1), Vector2i(4, 1)));
}

TEST_F(AStarGrid2DBindingsTest, PointDataInRegion) {
	build_walled_grid();
	grid->set_point_weight_scale(Vector2i(4, 2), 3.0f);
	// Partly outside the grid: only the overlap, row by row.
	const Array data = call_by_name(grid.ptr(), "get_point_data_in_region", { Variant(Rect2i(3, 2, 5, 2)) });
	EXPECT_TRUE(data.is_typed());
	const char *const expected[] = {
		"id=(3, 2), position=(3.0, 2.0), solid=true, weight_scale=1.0",
		"id=(4, 2), position=(4.0, 2.0), solid=false, weight_scale=3.0",
		"id=(3, 3), position=(3.0, 3.0), solid=false, weight_scale=1.0",
		"id=(4, 3), position=(4.0, 3.0), solid=false, weight_scale=1.0",
	};
	ASSERT_EQ(data.size(), 4);
	for (int64_t i = 0; i < 4; i++) {
		const Dictionary dict = data[i];
		std::string entries;
		for (int64_t k = 0; k < dict.size(); k++) {
			entries += (k ? ", " : "") + bound_text(String(dict.get_key_at_position(k))) + "=" + bound_text(String(dict.get_value_at_position(k)));
		}
		EXPECT_EQ(entries, expected[i]) << i;
	}

	EXPECT_EQ(grid->get_point_data_in_region(Rect2i(20, 20, 2, 2)).size(), 0);

	grid->set_region(Rect2i(0, 0, 2, 2));
	testing::internal::CaptureStderr();
	EXPECT_EQ(grid->get_point_data_in_region(Rect2i(0, 0, 2, 2)).size(), 0);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Grid is not initialized. Call the update method."), std::string::npos) << report;
}

TEST_F(AStarGrid2DBindingsTest, CompatibilityFormsNeverAllowPartialPaths) {
	build_walled_grid();
	grid->fill_solid_region(Rect2i(3, 3, 1, 1));
	// Column 3 is now a full wall: (4, 1) cannot be reached from (1, 1).
	ASSERT_FALSE(grid->get_id_path(Vector2i(1, 1), Vector2i(4, 1), true).is_empty());

	for (const char *name : { "get_id_path", "get_point_path" }) {
		const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("AStarGrid2D", name);
		ASSERT_EQ(hashes.size(), 1) << name;
		MethodBind *old_form = ClassDB::find_method_by_hash("AStarGrid2D", name, hashes[0]);
		ASSERT_NE(old_form, nullptr) << name;
		EXPECT_EQ(old_form->get_argument_count(), 2);

		const Variant from(Vector2i(1, 1));
		const Variant to(Vector2i(4, 1));
		const Variant *args[] = { &from, &to };
		Callable::CallError error;
		const Variant old_result = old_form->call(grid.ptr(), args, 2, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(old_result, call_by_name(grid.ptr(), name, { from, to, Variant(false) })) << name;
		EXPECT_NE(old_result, call_by_name(grid.ptr(), name, { from, to, Variant(true) })) << name;
	}
}

// An override of the cost hook reaches searches started by name.
class CostlyCenterGrid : public AStarGrid2D {
	ZVCLASS(CostlyCenterGrid, AStarGrid2D);

public:
	float _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const override {
		return p_to_id == Vector2i(1, 1) ? 100.0f : AStarGrid2D::_compute_cost(p_from_id, p_to_id);
	}
};

TEST_F(AStarGrid2DBindingsTest, OverrideSteersSearchByName) {
	Ref<CostlyCenterGrid> costly = memnew(CostlyCenterGrid);
	costly->set_region(Rect2i(0, 0, 3, 3));
	costly->update();
	const Array ids = call_by_name(costly.ptr(), "get_id_path", { Variant(Vector2i(0, 0)), Variant(Vector2i(2, 2)) });
	ASSERT_GE(ids.size(), 3);
	for (int64_t i = 0; i < ids.size(); i++) {
		EXPECT_NE(Vector2i(ids[i]), Vector2i(1, 1)) << i;
	}
}

} // namespace
