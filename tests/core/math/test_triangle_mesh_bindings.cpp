#include "core/math/triangle_mesh.h"

#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"

#include "bound_methods_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TriangleMeshBindingsTest : public ObjectModelTest {
protected:
	Ref<TriangleMesh> mesh;

	void SetUp() override {
		ObjectModelTest::SetUp();
		mesh = Ref<TriangleMesh>(memnew(TriangleMesh));
	}
	void TearDown() override {
		mesh = Ref<TriangleMesh>();
		ObjectModelTest::TearDown();
	}
};

// Two parallel triangles facing +z, at z = 0 and z = 2, the second shifted
// so a ray can hit one without the other.
Vector<Vector3> two_layers() {
	return Vector<Vector3>{
		Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
		Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2)
	};
}

std::string entries_of(const Dictionary &p_dict) {
	std::string out;
	for (int i = 0; i < p_dict.size(); i++) {
		out += (i ? ", " : "") + bound_text(String(p_dict.get_key_at_position(i))) + "=" + bound_text(String(p_dict.get_value_at_position(i)));
	}
	return out;
}

TEST_F(TriangleMeshBindingsTest, Registration) {
	const std::vector<std::string> expected = {
		"create_from_faces(faces: PackedVector3Array) -> bool",
		"get_faces() -> PackedVector3Array const",
		"intersect_segment(begin: Vector3, end: Vector3) -> Dictionary const",
		"intersect_ray(begin: Vector3, dir: Vector3) -> Dictionary const",
	};
	EXPECT_EQ(bound_methods_of("TriangleMesh"), expected);
	EXPECT_EQ(ClassDB::get_parent_class("TriangleMesh"), StringName("RefCounted"));
}

TEST_F(TriangleMeshBindingsTest, CreateAndFacesByName) {
	// Not valid yet: nothing to read.
	EXPECT_TRUE(Vector<Vector3>(call_by_name(mesh.ptr(), "get_faces", {})).is_empty());

	testing::internal::CaptureStderr();
	EXPECT_FALSE(call_by_name(mesh.ptr(), "create_from_faces", { Variant(Vector<Vector3>{ Vector3(), Vector3(1, 0, 0) }) }).booleanize());
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Condition \"!fc || ((fc % 3) != 0)\" is true."), std::string::npos) << report;

	// Corners come back welded to the 0.0001 grid, in triangle order.
	Vector<Vector3> faces = two_layers();
	faces.write[1] = Vector3(1.00000001f, 0, 0);
	EXPECT_TRUE(call_by_name(mesh.ptr(), "create_from_faces", { Variant(faces) }).booleanize());
	EXPECT_TRUE(mesh->is_valid());
	const Vector<Vector3> read = call_by_name(mesh.ptr(), "get_faces", {});
	ASSERT_EQ(read.size(), 6);
	for (int64_t i = 0; i < 6; i++) {
		EXPECT_TRUE(read[i].is_equal_approx(two_layers()[i])) << i;
	}
	Vector<int32_t> indices;
	mesh->get_indices(indices);
	ASSERT_EQ(indices.size(), 6);
	for (int64_t i = 0; i < 6; i++) {
		EXPECT_EQ(read[i], mesh->get_vertices()[indices[i]]) << i;
	}
}

TEST_F(TriangleMeshBindingsTest, IntersectionsByNameGiveOrderedHitRecords) {
	ASSERT_TRUE(mesh->create_from_faces(two_layers()));

	// From above, the upper triangle (face 1) is hit first; the normal faces back.
	const Dictionary down = call_by_name(mesh.ptr(), "intersect_ray", { Variant(Vector3(0.25, 0.25, 5)), Variant(Vector3(0, 0, -1)) });
	EXPECT_EQ(entries_of(down), "position=(0.25, 0.25, 2.0), normal=(0.0, 0.0, 1.0), face_index=1");
	// From below through both, by segment: the lower one, normal towards begin.
	const Dictionary up = call_by_name(mesh.ptr(), "intersect_segment", { Variant(Vector3(0.25, 0.25, -1)), Variant(Vector3(0.25, 0.25, 3)) });
	EXPECT_EQ(entries_of(up), "position=(0.25, 0.25, 0.0), normal=(0.0, 0.0, -1.0), face_index=0");

	// Same answers as the native queries.
	Vector3 point;
	Vector3 normal;
	int32_t face = -1;
	ASSERT_TRUE(mesh->intersect_segment(Vector3(0.25, 0.25, -1), Vector3(0.25, 0.25, 3), point, normal, nullptr, &face));
	EXPECT_EQ(Vector3(up["position"]), point);
	EXPECT_EQ(Vector3(up["normal"]), normal);
	EXPECT_EQ(int64_t(up["face_index"]), face);

	// Misses, and a segment too short to reach, give empty dictionaries.
	EXPECT_TRUE(Dictionary(call_by_name(mesh.ptr(), "intersect_ray", { Variant(Vector3(5, 5, 5)), Variant(Vector3(0, 0, -1)) })).is_empty());
	EXPECT_TRUE(Dictionary(call_by_name(mesh.ptr(), "intersect_segment", { Variant(Vector3(0.25, 0.25, 5)), Variant(Vector3(0.25, 0.25, 3)) })).is_empty());

	Ref<TriangleMesh> empty = memnew(TriangleMesh);
	EXPECT_TRUE(Dictionary(call_by_name(empty.ptr(), "intersect_ray", { Variant(Vector3(0.25, 0.25, 5)), Variant(Vector3(0, 0, -1)) })).is_empty());
}

} // namespace
