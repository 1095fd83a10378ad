#include "core/math/geometry_3d.h"

#include "core/math/aabb.h"
#include "core/math/delaunay_3d.h"
#include "core/math/random_pcg.h"
#include "core/math/vector3i.h"

#include "math_report_recorder.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using Geometry3DTest = MathReportTest;

bool approx(const Vector3 &p_a, const Vector3 &p_b, float p_tolerance = 1e-4f) {
	return (p_a - p_b).length() < p_tolerance;
}

// ---------------------------------------------------------------------------
// Convex meshes.

TEST_F(Geometry3DTest, BoxPlanesInOrder) {
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	ASSERT_EQ(planes.size(), 6);
	EXPECT_EQ(planes[0], Plane(Vector3(1, 0, 0), 1));
	EXPECT_EQ(planes[1], Plane(Vector3(-1, 0, 0), 1));
	EXPECT_EQ(planes[2], Plane(Vector3(0, 1, 0), 2));
	EXPECT_EQ(planes[3], Plane(Vector3(0, -1, 0), 2));
	EXPECT_EQ(planes[4], Plane(Vector3(0, 0, 1), 3));
	EXPECT_EQ(planes[5], Plane(Vector3(0, 0, -1), 3));
}

TEST_F(Geometry3DTest, BoxMeshIsClosedAndClockwise) {
	const Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	ASSERT_EQ(mesh.vertices.size(), 8u);
	ASSERT_EQ(mesh.faces.size(), 6u);
	ASSERT_EQ(mesh.edges.size(), 12u);
	for (const Vector3 &v : mesh.vertices) {
		EXPECT_FLOAT_EQ(std::abs(v.x), 1.0f);
		EXPECT_FLOAT_EQ(std::abs(v.y), 2.0f);
		EXPECT_FLOAT_EQ(std::abs(v.z), 3.0f);
	}
	for (const Geometry3D::ConvexMeshData::Face &face : mesh.faces) {
		ASSERT_EQ(face.indices.size(), 4u);
		// Clockwise seen from outside: the plane through the first three
		// corners, built clockwise, has the face's normal.
		const Plane from_corners(mesh.vertices[face.indices[0]], mesh.vertices[face.indices[1]], mesh.vertices[face.indices[2]], CLOCKWISE);
		EXPECT_TRUE(approx(from_corners.normal, face.plane.normal)) << math_str(String(from_corners));
	}
	for (uint32_t i = 0; i < mesh.edges.size(); i++) {
		const Geometry3D::ConvexMeshData::Edge &edge = mesh.edges[i];
		EXPECT_NE(edge.face_second, -1) << i;
		EXPECT_NE(edge.face_first, edge.face_second);
		// The first face runs along the edge from vertex_from to vertex_to.
		const LocalVector<int32_t> &indices = mesh.faces[edge.face_first].indices;
		bool runs_along = false;
		for (uint32_t j = 0; j < indices.size(); j++) {
			runs_along |= indices[j] == edge.vertex_from && indices[(j + 1) % indices.size()] == edge.vertex_to;
		}
		EXPECT_TRUE(runs_along) << i;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry3DTest, SinglePlaneGivesTheBigSquare) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 5));
	const Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(planes);
	ASSERT_EQ(mesh.faces.size(), 1u);
	ASSERT_EQ(mesh.vertices.size(), 4u);
	ASSERT_EQ(mesh.edges.size(), 4u);
	EXPECT_EQ(mesh.faces[0].plane, planes[0]);
	for (const Geometry3D::ConvexMeshData::Edge &edge : mesh.edges) {
		EXPECT_EQ(edge.face_first, 0);
		EXPECT_EQ(edge.face_second, -1);
	}
	// Normal along Y: reference axis Z, right = Y x Z = X, up = Y x X = -Z.
	const Vector3 expected[4] = { Vector3(1024, 5, 1024), Vector3(-1024, 5, 1024), Vector3(-1024, 5, -1024), Vector3(1024, 5, -1024) };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(mesh.vertices[mesh.faces[0].indices[i]], expected[i]) << i;
	}
}

TEST_F(Geometry3DTest, LargeVolumeIsCutAtTheSquare) {
	const Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(Geometry3D::build_box_planes(Vector3(5000, 1, 5000)));
	ASSERT_EQ(mesh.faces.size(), 6u);
	for (const Geometry3D::ConvexMeshData::Face &face : mesh.faces) {
		const Vector3 centre = face.plane.get_center();
		for (int32_t index : face.indices) {
			const Vector3 offset = mesh.vertices[index] - centre;
			EXPECT_LE(std::abs(offset.x), 1024.001f);
			EXPECT_LE(std::abs(offset.y), 1024.001f);
			EXPECT_LE(std::abs(offset.z), 1024.001f);
		}
	}
	// The top face is the square itself: nothing else reaches it.
	EXPECT_EQ(mesh.faces[2].plane.normal, Vector3(0, 1, 0));
	ASSERT_EQ(mesh.faces[2].indices.size(), 4u);
	for (int32_t index : mesh.faces[2].indices) {
		EXPECT_EQ(std::abs(mesh.vertices[index].x), 1024.0f);
		EXPECT_EQ(std::abs(mesh.vertices[index].z), 1024.0f);
	}
	// The side at x = 5000 is clipped by top and bottom only.
	ASSERT_EQ(mesh.faces[0].indices.size(), 4u);
	for (int32_t index : mesh.faces[0].indices) {
		EXPECT_EQ(mesh.vertices[index].x, 5000.0f);
		EXPECT_EQ(std::abs(mesh.vertices[index].y), 1.0f);
	}
}

TEST_F(Geometry3DTest, NearlyParallelPlanesDoNotClip) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 0));
	// dot 0.96 with the first: skipped, though it would cut the whole square away.
	planes.push_back(Plane(Vector3(0.28f, 0.96f, 0), -5000));
	const Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(planes);
	ASSERT_EQ(mesh.faces.size(), 2u);
	EXPECT_EQ(mesh.faces[0].indices.size(), 4u);
	EXPECT_EQ(mesh.faces[1].indices.size(), 4u);

	// Facing apart with nothing between: each square lies wholly over the
	// other plane and vanishes.
	Vector<Plane> opposite;
	opposite.push_back(Plane(Vector3(0, 1, 0), 0));
	opposite.push_back(Plane(Vector3(0, -1, 0), -5));
	const Geometry3D::ConvexMeshData cut = Geometry3D::build_convex_mesh(opposite);
	EXPECT_EQ(cut.faces.size(), 0u);
	EXPECT_EQ(cut.vertices.size(), 0u);
}

TEST_F(Geometry3DTest, EmptyPlaneList) {
	const Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(Vector<Plane>());
	EXPECT_EQ(mesh.faces.size(), 0u);
	EXPECT_EQ(mesh.edges.size(), 0u);
	EXPECT_EQ(mesh.vertices.size(), 0u);
}

TEST_F(Geometry3DTest, CylinderMeshMatchesItsPlanes) {
	const Vector<Plane> planes = Geometry3D::build_cylinder_planes(1, 2, 8, 1);
	const Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(planes);
	EXPECT_EQ(mesh.faces.size(), 10u);
	EXPECT_EQ(mesh.vertices.size(), 16u);
	EXPECT_EQ(mesh.edges.size(), 24u);
	for (const Vector3 &v : mesh.vertices) {
		for (const Plane &p : planes) {
			EXPECT_LE(p.distance_to(v), 1e-4f);
		}
	}
}

TEST_F(Geometry3DTest, CompactVerticesRenumbersByFirstUse) {
	Geometry3D::ConvexMeshData mesh;
	for (int i = 0; i < 6; i++) {
		mesh.vertices.push_back(Vector3(i, 0, 0));
	}
	Geometry3D::ConvexMeshData::Face face;
	face.indices.push_back(4);
	face.indices.push_back(2);
	face.indices.push_back(4);
	face.indices.push_back(5);
	mesh.faces.push_back(face);
	Geometry3D::ConvexMeshData::Edge edge;
	edge.vertex_from = 0;
	edge.vertex_to = 2;
	edge.face_first = 0;
	mesh.edges.push_back(edge);

	mesh.compact_vertices();
	ASSERT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.vertices[0], Vector3(4, 0, 0));
	EXPECT_EQ(mesh.vertices[1], Vector3(2, 0, 0));
	EXPECT_EQ(mesh.vertices[2], Vector3(5, 0, 0));
	EXPECT_EQ(mesh.vertices[3], Vector3(0, 0, 0));
	const int32_t expected[4] = { 0, 1, 0, 2 };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(mesh.faces[0].indices[i], expected[i]);
	}
	EXPECT_EQ(mesh.edges[0].vertex_from, 3);
	EXPECT_EQ(mesh.edges[0].vertex_to, 1);
}

TEST_F(Geometry3DTest, CompactVerticesKeepsTheShape) {
	Geometry3D::ConvexMeshData mesh = Geometry3D::build_convex_mesh(Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	// A stray point nothing uses is dropped.
	mesh.vertices.push_back(Vector3(9, 9, 9));
	const Geometry3D::ConvexMeshData before = mesh;
	mesh.compact_vertices();
	EXPECT_EQ(mesh.vertices.size(), 8u);
	for (uint32_t f = 0; f < mesh.faces.size(); f++) {
		for (uint32_t i = 0; i < mesh.faces[f].indices.size(); i++) {
			EXPECT_EQ(mesh.vertices[mesh.faces[f].indices[i]], before.vertices[before.faces[f].indices[i]]);
		}
	}
}

TEST_F(Geometry3DTest, ConvexMeshPointsOfABox) {
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
	const Vector3 expected[8] = {
		Vector3(-1, -2, -3), Vector3(1, -2, -3), Vector3(-1, 2, -3), Vector3(1, 2, -3),
		Vector3(-1, -2, 3), Vector3(1, -2, 3), Vector3(-1, 2, 3), Vector3(1, 2, 3)
	};
	ASSERT_EQ(points.size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(approx(points[i], expected[i])) << i;
	}

	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(planes.ptr(), 2).is_empty());
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(nullptr, 0).is_empty());
}

TEST_F(Geometry3DTest, ConvexMeshPointsAreListedPerTriple) {
	// Four planes through one apex: the apex once for each of the four triples.
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(1, 1, 1).normalized(), 0));
	planes.push_back(Plane(Vector3(-1, 1, 1).normalized(), 0));
	planes.push_back(Plane(Vector3(1, 1, -1).normalized(), 0));
	planes.push_back(Plane(Vector3(-1, 1, -1).normalized(), 0));
	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
	ASSERT_EQ(points.size(), 4);
	for (const Vector3 &p : points) {
		EXPECT_TRUE(approx(p, Vector3()));
	}
}

TEST_F(Geometry3DTest, CylinderPlanesAlongY) {
	const Vector<Plane> planes = Geometry3D::build_cylinder_planes(1, 2, 4, 1);
	ASSERT_EQ(planes.size(), 6);
	const Vector3 normals[6] = { Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0) };
	for (int i = 0; i < 6; i++) {
		EXPECT_TRUE(approx(planes[i].normal, normals[i], 1e-6f)) << i;
		EXPECT_EQ(planes[i].d, 1.0f) << i;
	}
	// The cosine is taken in double precision, then rounded to float: in
	// single precision it would be about -4.4e-8.
	EXPECT_LT(std::abs(planes[1].normal.z), 1e-15f);
	EXPECT_NE(planes[1].normal.z, 0.0f);
	EXPECT_EQ(planes[1].normal.x, 1.0f);
	EXPECT_EQ(planes[1].normal.y, 0.0f);

	// No sides: the two caps remain.
	const Vector<Plane> caps = Geometry3D::build_cylinder_planes(1, 4, 0, 2);
	ASSERT_EQ(caps.size(), 2);
	EXPECT_EQ(caps[0], Plane(Vector3(0, 0, 1), 2));
	EXPECT_EQ(caps[1], Plane(Vector3(0, 0, -1), 2));
}

TEST_F(Geometry3DTest, SphereAndCapsulePlanes) {
	const Vector<Plane> sphere = Geometry3D::build_sphere_planes(2, 2, 4, 2);
	ASSERT_EQ(sphere.size(), 4 * (1 + 2 * 2));
	// Side 0: normal (1, 0, 0); latitude 1 halfway to the axis; latitude 2 the pole.
	EXPECT_EQ(sphere[0], Plane(Vector3(1, 0, 0), 2));
	EXPECT_TRUE(approx(sphere[1].normal, Vector3(1, 0, 1).normalized()));
	EXPECT_TRUE(approx(sphere[2].normal, Vector3(1, 0, -1).normalized()));
	EXPECT_TRUE(approx(sphere[3].normal, Vector3(0, 0, 1)));
	EXPECT_TRUE(approx(sphere[4].normal, Vector3(0, 0, -1)));
	for (const Plane &p : sphere) {
		EXPECT_EQ(p.d, 2.0f);
	}

	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(1, 4, 4, 1, 0);
	ASSERT_EQ(capsule.size(), 4 * 3);
	// Axis X: side 0 has cosine on Y.
	EXPECT_EQ(capsule[0], Plane(Vector3(0, 1, 0), 1));
	// Latitude 1 of 1 is the cap: through (2 + 1, 0, 0) and its mirror.
	EXPECT_TRUE(approx(capsule[1].normal, Vector3(1, 0, 0)));
	EXPECT_NEAR(capsule[1].d, 3.0f, 1e-5f);
	EXPECT_TRUE(approx(capsule[2].normal, Vector3(-1, 0, 0)));
	EXPECT_NEAR(capsule[2].d, 3.0f, 1e-5f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry3DTest, CapsuleContainsItsShape) {
	// Points of the true capsule lie inside the plane set.
	const float radius = 0.5f;
	const float height = 3.0f;
	const Vector<Plane> planes = Geometry3D::build_capsule_planes(radius, height, 12, 4, 1);
	RandomPCG rng(7);
	for (int n = 0; n < 500; n++) {
		Vector3 p(rng.random(-1.0f, 1.0f), rng.random(-3.0f, 3.0f), rng.random(-1.0f, 1.0f));
		const Vector3 on_axis(0, CLAMP(p.y, -height * 0.5f, height * 0.5f), 0);
		if (p.distance_to(on_axis) > radius) {
			continue;
		}
		for (const Plane &plane : planes) {
			EXPECT_LE(plane.distance_to(p), 1e-4f);
		}
	}
}

TEST_F(Geometry3DTest, BadAxisIsReported) {
	struct Case {
		int axis;
		const char *function;
		Vector<Plane> (*build)(int);
	};
	const Case cases[] = {
		{ 3, "build_cylinder_planes", [](int a) { return Geometry3D::build_cylinder_planes(1, 2, 4, a); } },
		{ -1, "build_cylinder_planes", [](int a) { return Geometry3D::build_cylinder_planes(1, 2, 4, a); } },
		{ 3, "build_sphere_planes", [](int a) { return Geometry3D::build_sphere_planes(1, 2, 4, a); } },
		{ -1, "build_capsule_planes", [](int a) { return Geometry3D::build_capsule_planes(1, 2, 4, 2, a); } },
	};
	for (const Case &c : cases) {
		reports.clear();
		EXPECT_TRUE(c.build(c.axis).is_empty());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, c.function);
		EXPECT_EQ(reports[0].error, "Index p_axis = " + std::to_string(c.axis) + " is out of bounds (3 = 3).");
	}
}

// ---------------------------------------------------------------------------
// Distance fields.

Vector<bool> voxels_of(const std::vector<int> &p_bits) {
	Vector<bool> v;
	for (int b : p_bits) {
		v.push_back(b != 0);
	}
	return v;
}

std::vector<uint32_t> to_std(const Vector<uint32_t> &p_v) {
	return std::vector<uint32_t>(p_v.ptr(), p_v.ptr() + p_v.size());
}

TEST_F(Geometry3DTest, EdfLine) {
	const Vector<bool> voxels = voxels_of({ 0, 1, 0 });
	EXPECT_EQ(to_std(Geometry3D::generate_edf(voxels, Vector3i(3, 1, 1), false)), (std::vector<uint32_t>{ 1, 0, 1 }));
	EXPECT_EQ(to_std(Geometry3D::generate_edf(voxels, Vector3i(3, 1, 1), true)), (std::vector<uint32_t>{ 0, 1, 0 }));
	// The same line along each axis.
	EXPECT_EQ(to_std(Geometry3D::generate_edf(voxels, Vector3i(1, 3, 1), false)), (std::vector<uint32_t>{ 1, 0, 1 }));
	EXPECT_EQ(to_std(Geometry3D::generate_edf(voxels, Vector3i(1, 1, 3), false)), (std::vector<uint32_t>{ 1, 0, 1 }));
}

TEST_F(Geometry3DTest, EdfDiagonalTruncates) {
	// Seed at (0, 0, 0) of a 2 x 2 x 2 grid.
	const Vector<bool> voxels = voxels_of({ 1, 0, 0, 0, 0, 0, 0, 0 });
	const std::vector<uint32_t> edf = to_std(Geometry3D::generate_edf(voxels, Vector3i(2, 2, 2), false));
	// sqrt(2) and sqrt(3) truncate to 1.
	EXPECT_EQ(edf, (std::vector<uint32_t>{ 0, 1, 1, 1, 1, 1, 1, 1 }));
}

TEST_F(Geometry3DTest, EdfMatchesBruteForce) {
	RandomPCG rng(42);
	const Vector3i size(7, 5, 6);
	const int count = size.x * size.y * size.z;
	for (int round = 0; round < 5; round++) {
		Vector<bool> voxels;
		std::vector<Vector3i> seeds;
		for (int i = 0; i < count; i++) {
			const bool set = rng.rand() % 9 == 0;
			voxels.push_back(set);
			if (set) {
				seeds.push_back(Vector3i(i % size.x, (i / size.x) % size.y, i / (size.x * size.y)));
			}
		}
		ASSERT_FALSE(seeds.empty());
		const Vector<uint32_t> edf = Geometry3D::generate_edf(voxels, size, false);
		ASSERT_EQ(edf.size(), count);
		for (int i = 0; i < count; i++) {
			const Vector3i p(i % size.x, (i / size.x) % size.y, i / (size.x * size.y));
			int best = INT32_MAX;
			for (const Vector3i &s : seeds) {
				const Vector3i d(p.x - s.x, p.y - s.y, p.z - s.z);
				best = MIN(best, d.x * d.x + d.y * d.y + d.z * d.z);
			}
			EXPECT_EQ(edf[i], (uint32_t)std::sqrt((float)best)) << i;
		}
	}
}

TEST_F(Geometry3DTest, EdfWithoutSeeds) {
	const Vector<uint32_t> edf = Geometry3D::generate_edf(voxels_of({ 0, 0, 0, 0 }), Vector3i(2, 2, 1), false);
	ASSERT_EQ(edf.size(), 4);
	for (uint32_t v : edf) {
		EXPECT_EQ(v, UINT32_MAX);
	}
}

TEST_F(Geometry3DTest, EdfSizeMismatch) {
	EXPECT_TRUE(Geometry3D::generate_edf(voxels_of({ 0, 1, 0 }), Vector3i(2, 2, 1), false).is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "generate_edf");
	EXPECT_EQ(reports[0].error, "Condition \"(uint32_t)p_voxels.size() != float_count\" is true. Returning: Vector<uint32_t>()");
}

TEST_F(Geometry3DTest, Sdf8ClampsAndChecksSizes) {
	Vector<uint32_t> pos;
	Vector<uint32_t> neg;
	const uint32_t pairs[][2] = { { 200, 0 }, { 0, 300 }, { 5, 2 }, { 2, 5 }, { 127, 0 }, { 0, 128 } };
	const int8_t expected[] = { 127, -128, 3, -3, 127, -128 };
	for (const auto &p : pairs) {
		pos.push_back(p[0]);
		neg.push_back(p[1]);
	}
	const Vector<int8_t> sdf = Geometry3D::generate_sdf8(pos, neg);
	ASSERT_EQ(sdf.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(sdf[i], expected[i]) << i;
	}

	EXPECT_TRUE(Geometry3D::generate_sdf8(Vector<uint32_t>(), Vector<uint32_t>()).is_empty());
	EXPECT_TRUE(reports.empty());

	neg.push_back(1);
	EXPECT_TRUE(Geometry3D::generate_sdf8(pos, neg).is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "generate_sdf8");
	EXPECT_EQ(reports[0].error, "Condition \"p_positive.size() != p_negative.size()\" is true. Returning: Vector<int8_t>()");
}

// ---------------------------------------------------------------------------
// Voxel wrapping.

TEST_F(Geometry3DTest, WrapEmpty) {
	float error = -1;
	EXPECT_TRUE(Geometry3D::voxel_wrap_faces(Vector<Face3>(), &error).is_empty());
	EXPECT_NEAR(error, std::sqrt(3.0f) * 0.02f, 1e-6f);
}

TEST_F(Geometry3DTest, WrapSmallTriangle) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(0.3f, 0, 0), Vector3(0, 0.2f, 0.1f)));
	float error = 0;
	const Vector<Face3> shell = Geometry3D::voxel_wrap_faces(faces, &error);
	ASSERT_EQ(shell.size(), 12);

	const AABB grown(Vector3(-0.01f, -0.01f, -0.01f), Vector3(0.32f, 0.22f, 0.12f));
	EXPECT_NEAR(error, grown.size.length(), 1e-6f);
	std::set<std::vector<float>> corners;
	for (const Face3 &f : shell) {
		for (const Vector3 &v : f.vertex) {
			const bool at_min_or_max = (std::abs(v.x - grown.position.x) < 1e-6f || std::abs(v.x - 0.31f) < 1e-6f) && (std::abs(v.y - grown.position.y) < 1e-6f || std::abs(v.y - 0.21f) < 1e-6f) && (std::abs(v.z - grown.position.z) < 1e-6f || std::abs(v.z - 0.11f) < 1e-6f);
			EXPECT_TRUE(at_min_or_max) << math_str(String(f));
			corners.insert({ v.x, v.y, v.z });
		}
		// Outward: the clockwise normal points away from the box centre.
		const Vector3 centre = grown.position + grown.size * 0.5f;
		const Plane plane = f.get_plane(CLOCKWISE);
		EXPECT_GT(plane.normal.dot((f.vertex[0] + f.vertex[1] + f.vertex[2]) / 3.0f - centre), 0) << math_str(String(f));
	}
	EXPECT_EQ(corners.size(), 8u);
	// Side 0 (+x) comes first: corners 7, 6, 4 then 4, 5, 7.
	EXPECT_TRUE(approx(shell[0].vertex[0], Vector3(0.31f, 0.21f, 0.11f)));
	EXPECT_TRUE(approx(shell[0].vertex[1], Vector3(0.31f, 0.21f, -0.01f)));
	EXPECT_TRUE(approx(shell[0].vertex[2], Vector3(0.31f, -0.01f, -0.01f)));
	EXPECT_TRUE(approx(shell[1].vertex[1], Vector3(0.31f, -0.01f, 0.11f)));
	EXPECT_TRUE(reports.empty());
}

// Faces of an axis-aligned box surface, two triangles per side.
Vector<Face3> box_surface(const Vector3 &p_min, const Vector3 &p_max) {
	Vector<Face3> faces;
	const Vector3 c[8] = {
		Vector3(p_min.x, p_min.y, p_min.z), Vector3(p_min.x, p_min.y, p_max.z), Vector3(p_min.x, p_max.y, p_min.z), Vector3(p_min.x, p_max.y, p_max.z),
		Vector3(p_max.x, p_min.y, p_min.z), Vector3(p_max.x, p_min.y, p_max.z), Vector3(p_max.x, p_max.y, p_min.z), Vector3(p_max.x, p_max.y, p_max.z)
	};
	const int sides[6][4] = { { 7, 6, 4, 5 }, { 7, 3, 2, 6 }, { 7, 5, 1, 3 }, { 0, 2, 3, 1 }, { 0, 1, 5, 4 }, { 0, 4, 6, 2 } };
	for (const auto &s : sides) {
		faces.push_back(Face3(c[s[0]], c[s[1]], c[s[2]]));
		faces.push_back(Face3(c[s[2]], c[s[3]], c[s[0]]));
	}
	return faces;
}

TEST_F(Geometry3DTest, WrapHollowBoxGivesOnlyTheOuterShell) {
	// A hollow box 6 units across: 7 cells per axis; its inside is enclosed,
	// so the shell has only the outer skin of the grid of solid cells.
	const Vector<Face3> faces = box_surface(Vector3(0, 0, 0), Vector3(6, 6, 6));
	float error = 0;
	const Vector<Face3> shell = Geometry3D::voxel_wrap_faces(faces, &error);
	EXPECT_FALSE(shell.is_empty());
	// Every face lies on the grown box's boundary, with an outward normal.
	const AABB grown(Vector3(-0.01f, -0.01f, -0.01f), Vector3(6.02f, 6.02f, 6.02f));
	const Vector3 centre = grown.position + grown.size * 0.5f;
	for (const Face3 &f : shell) {
		const Plane plane = f.get_plane(CLOCKWISE);
		EXPECT_NEAR(std::abs(plane.distance_to(centre)), 3.01f, 1e-4f) << math_str(String(f));
		EXPECT_LT(plane.distance_to(centre), 0) << math_str(String(f));
	}
	// Each side of the grid is 7 x 7 cell sides of two faces.
	EXPECT_EQ(shell.size(), 6 * 7 * 7 * 2);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry3DTest, WrapOpenCupFloodsItsInside) {
	// The box without its top: the flood runs down into the cup, so the
	// shell also covers the inner walls and the floor's upper side.
	const Vector<Face3> box = box_surface(Vector3(0, 0, 0), Vector3(6, 6, 6));
	Vector<Face3> cup;
	for (int i = 0; i < box.size(); i++) {
		if (i == 2 || i == 3) {
			continue; // The +y side.
		}
		cup.push_back(box[i]);
	}
	const Vector<Face3> shell = Geometry3D::voxel_wrap_faces(cup);

	// 7 cells per axis; the walls and the floor are solid, all else exterior.
	const int n = 7;
	auto solid = [&](int x, int y, int z) { return x == 0 || x == n - 1 || z == 0 || z == n - 1 || y == 0; };
	int expected = 0;
	for (int x = 0; x < n; x++) {
		for (int y = 0; y < n; y++) {
			for (int z = 0; z < n; z++) {
				if (!solid(x, y, z)) {
					continue;
				}
				const int offsets[6][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } };
				for (const auto &o : offsets) {
					const int nx = x + o[0], ny = y + o[1], nz = z + o[2];
					const bool outside = nx < 0 || nx >= n || ny < 0 || ny >= n || nz < 0 || nz >= n;
					expected += (outside || !solid(nx, ny, nz)) ? 2 : 0;
				}
			}
		}
	}
	EXPECT_EQ(shell.size(), expected);
	// The inner floor (top of the y = 0 cells, inside the walls) is part of it.
	const float cell = 6.02f / 7;
	bool has_inner_floor = false;
	for (const Face3 &f : shell) {
		has_inner_floor |= std::abs(f.vertex[0].y - (cell - 0.01f)) < 1e-4f && std::abs(f.vertex[1].y - (cell - 0.01f)) < 1e-4f && std::abs(f.vertex[2].y - (cell - 0.01f)) < 1e-4f;
	}
	EXPECT_TRUE(has_inner_floor);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry3DTest, WrapIsCappedAtTwentyCells) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(0, 0.5f, 0)));
	float error = 0;
	const Vector<Face3> shell = Geometry3D::voxel_wrap_faces(faces, &error);
	// 20 cells along x of 100.02 / 20 each, one along y and z.
	EXPECT_NEAR(error, Vector3(100.02f / 20, 0.52f, 0.02f).length(), 1e-4f);
	ASSERT_FALSE(shell.is_empty());
	for (const Face3 &f : shell) {
		for (const Vector3 &v : f.vertex) {
			EXPECT_GE(v.x, -0.0101f);
			EXPECT_LE(v.x, 100.0101f);
		}
	}
}

// ---------------------------------------------------------------------------
// Segments.

TEST_F(Geometry3DTest, ClosestPointsCrossing) {
	Vector3 ps;
	Vector3 qt;
	Geometry3D::get_closest_points_between_segments(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), ps, qt);
	EXPECT_TRUE(approx(ps, Vector3(0, 0, 0), 1e-6f));
	EXPECT_TRUE(approx(qt, Vector3(0, 0, 1), 1e-6f));
	EXPECT_FLOAT_EQ(Geometry3D::get_distance_between_segments(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1)), 1.0f);
}

TEST_F(Geometry3DTest, ClosestPointsTable) {
	struct Case {
		Vector3 p0, p1, q0, q1, ps, qt;
	};
	const Case cases[] = {
		// Parallel, overlapping: q0 lies over p's interior (ev <= 0 row does not apply).
		{ Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		// Parallel, q wholly past p's end: t = 0, s clamped to 1.
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 0), Vector3(5, 1, 0), Vector3(1, 0, 0), Vector3(3, 1, 0) },
		// Parallel and opposite, overlapping: ev >= c, t = 1.
		{ Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(3, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		// Skew, closest points inside both.
		{ Vector3(-1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 2), Vector3(1, -1, 2), Vector3(0, 0, 0), Vector3(0, 0, 2) },
		// Skew, p's start is nearest the line of q: s clamped to 0.
		{ Vector3(2, 0, 0), Vector3(4, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(2, 0, 0), Vector3(0, 0, 1) },
		// Skew, both clamped to ends.
		{ Vector3(2, 0, 0), Vector3(4, 0, 0), Vector3(0, 2, 1), Vector3(0, 4, 1), Vector3(2, 0, 0), Vector3(0, 2, 1) },
		// A point against a segment.
		{ Vector3(1, 5, 0), Vector3(1, 5, 0), Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 5, 0), Vector3(1, 0, 0) },
		// Two points.
		{ Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(0, 0, 0) },
	};
	for (const Case &c : cases) {
		Vector3 ps;
		Vector3 qt;
		Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, ps, qt);
		EXPECT_TRUE(approx(ps, c.ps)) << math_str(String(ps)) << " for " << math_str(String(c.p0));
		EXPECT_TRUE(approx(qt, c.qt)) << math_str(String(qt)) << " for " << math_str(String(c.p0));
	}
}

TEST_F(Geometry3DTest, ClosestPointsMatchBruteForce) {
	RandomPCG rng(3);
	for (int n = 0; n < 200; n++) {
		Vector3 v[4];
		for (Vector3 &p : v) {
			p = Vector3(rng.random(-2.0f, 2.0f), rng.random(-2.0f, 2.0f), rng.random(-2.0f, 2.0f));
		}
		const float dist = Geometry3D::get_distance_between_segments(v[0], v[1], v[2], v[3]);
		float best = 1e30f;
		const int steps = 200;
		for (int i = 0; i <= steps; i++) {
			const Vector3 a = v[0].lerp(v[1], (float)i / steps);
			// The nearest point of the other segment to a, exactly.
			const Vector3 q = v[3] - v[2];
			const float t = CLAMP((a - v[2]).dot(q) / q.length_squared(), 0.0f, 1.0f);
			best = MIN(best, a.distance_to(v[2] + q * t));
		}
		EXPECT_LE(dist, best + 1e-4f) << n;
		EXPECT_GE(dist, best - 0.05f) << n;
	}
}

TEST_F(Geometry3DTest, SegmentAgainstCylinder) {
	struct Case {
		Vector3 from, to;
		int axis;
		bool hit;
		Vector3 point, normal;
	};
	const Case cases[] = {
		{ Vector3(0, 0, 5), Vector3(0, 0, -5), 2, true, Vector3(0, 0, 1), Vector3(0, 0, 1) },
		{ Vector3(5, 0, 0), Vector3(-5, 0, 0), 2, true, Vector3(1, 0, 0), Vector3(1, 0, 0) },
		{ Vector3(0, -5, 0), Vector3(0, 5, 0), 1, true, Vector3(0, -1, 0), Vector3(0, -1, 0) },
		{ Vector3(0, 3, 0), Vector3(0, -3, 0), 0, true, Vector3(0, 1, 0), Vector3(0, 1, 0) },
		// Starting inside: the start point, normal off the caps' axis.
		{ Vector3(0.5f, 0, 0.5f), Vector3(0.5f, 0, 5), 2, true, Vector3(0.5f, 0, 0.5f), Vector3(0, 0, 1) },
		// Passing beside the cylinder.
		{ Vector3(5, 2, 0), Vector3(-5, 2, 0), 2, false, Vector3(), Vector3() },
		// Ending before it.
		{ Vector3(5, 0, 0), Vector3(3, 0, 0), 2, false, Vector3(), Vector3() },
		// Over a cap.
		{ Vector3(5, 0, 2), Vector3(-5, 0, 2), 2, false, Vector3(), Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 point(9, 9, 9);
		Vector3 normal(9, 9, 9);
		EXPECT_EQ(Geometry3D::segment_intersects_cylinder(c.from, c.to, 2, 1, &point, &normal, c.axis), c.hit) << math_str(String(c.from));
		if (c.hit) {
			EXPECT_TRUE(approx(point, c.point)) << math_str(String(point));
			EXPECT_TRUE(approx(normal, c.normal)) << math_str(String(normal));
		} else {
			EXPECT_EQ(point, Vector3(9, 9, 9));
		}
	}
	// Out pointers are optional.
	EXPECT_TRUE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(-5, 0, 0), 2, 1));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry3DTest, CylinderOutsideAgreesWithSampling) {
	RandomPCG rng(11);
	for (int n = 0; n < 300; n++) {
		const Vector3 from(rng.random(-3.0f, 3.0f), rng.random(-3.0f, 3.0f), rng.random(-3.0f, 3.0f));
		const Vector3 to(rng.random(-3.0f, 3.0f), rng.random(-3.0f, 3.0f), rng.random(-3.0f, 3.0f));
		Vector3 point;
		const bool hit = Geometry3D::segment_intersects_cylinder(from, to, 2, 1, &point, nullptr, 1);
		// Samples of the segment inside the cylinder along Y.
		bool sampled_inside = false;
		for (int i = 0; i <= 400 && !sampled_inside; i++) {
			const Vector3 p = from.lerp(to, i / 400.0f);
			sampled_inside = std::abs(p.y) < 0.99f && p.x * p.x + p.z * p.z < 0.98f;
		}
		if (sampled_inside) {
			EXPECT_TRUE(hit) << n;
		}
		if (hit) {
			EXPECT_LE(std::abs(point.y), 1.0f + 1e-4f) << n;
			EXPECT_LE(point.x * point.x + point.z * point.z, 1.0f + 1e-3f) << n;
		}
	}
}

TEST_F(Geometry3DTest, CylinderDegenerateAndBadAxis) {
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(1, 1, 1), Vector3(1, 1, 1.000001f), 2, 1, nullptr, nullptr, 7));
	EXPECT_TRUE(reports.empty());

	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(-5, 0, 0), 2, 1, nullptr, nullptr, 3));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "segment_intersects_cylinder");
	EXPECT_EQ(reports[0].error, "Condition \"p_cylinder_axis > 2\" is true. Returning: false");

	reports.clear();
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(-5, 0, 0), 2, 1, nullptr, nullptr, -1));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_cylinder_axis < 0\" is true. Returning: false");
}

// ---------------------------------------------------------------------------
// Delaunay tetrahedra as a flat index list.

Vector<Vector3> to_vector(const std::vector<Vector3> &p_points) {
	Vector<Vector3> out;
	for (const Vector3 &p : p_points) {
		out.push_back(p);
	}
	return out;
}

TEST_F(Geometry3DTest, TetrahedralizeDelaunayFlattensTheSimplices) {
	// A cube with its centre: the tetrahedra must fill the cube exactly, in
	// the tetrahedralizer's order, four indices each.
	std::vector<Vector3> points;
	for (int c = 0; c < 8; c++) {
		points.push_back(Vector3(c & 1 ? 2.0f : 0.0f, c & 2 ? 2.0f : 0.0f, c & 4 ? 2.0f : 0.0f));
	}
	points.push_back(Vector3(1, 1, 1));
	const Vector<Vector3> input = to_vector(points);
	const Vector<int32_t> flat = Geometry3D::tetrahedralize_delaunay(input);
	const Vector<Delaunay3D::OutputSimplex> simplices = Delaunay3D::tetrahedralize(input);
	ASSERT_GT(simplices.size(), 0);
	ASSERT_EQ(flat.size(), simplices.size() * 4);
	double volume = 0.0;
	for (int64_t s = 0; s < simplices.size(); s++) {
		for (int j = 0; j < 4; j++) {
			EXPECT_EQ(flat[s * 4 + j], int32_t(simplices[s].points[j])) << s << " " << j;
			ASSERT_GE(flat[s * 4 + j], 0);
			ASSERT_LT(flat[s * 4 + j], 9);
		}
		const Vector3 a = points[size_t(flat[s * 4])];
		const Vector3 b = points[size_t(flat[s * 4 + 1])];
		const Vector3 c = points[size_t(flat[s * 4 + 2])];
		const Vector3 d = points[size_t(flat[s * 4 + 3])];
		volume += std::abs(double((b - a).cross(c - a).dot(d - a))) / 6.0;
	}
	EXPECT_NEAR(volume, 8.0, 1e-4);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry3DTest, TetrahedralizeDelaunayOfTooFewOrFlatPointsIsEmpty) {
	const std::vector<std::vector<Vector3>> cases = {
		{},
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(0, 0, 3), Vector3(1, 0, 3), Vector3(0, 1, 3), Vector3(1, 1, 3), Vector3(0.5f, 0.25f, 3) },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		EXPECT_EQ(Geometry3D::tetrahedralize_delaunay(to_vector(cases[i])).size(), 0) << i;
	}

	// One tetrahedron keeps its input order.
	const Vector<int32_t> one = Geometry3D::tetrahedralize_delaunay(to_vector({ Vector3(1, 1, 1), Vector3(1, -1, -1), Vector3(-1, 1, -1), Vector3(-1, -1, 1) }));
	ASSERT_EQ(one.size(), 4);
	for (int j = 0; j < 4; j++) {
		EXPECT_EQ(one[j], j);
	}
}

} // namespace

TEST_F(Geometry3DTest, ClipPolygonKeepsTheSideBehindThePlane) {
	const Plane plane(Vector3(0, 0, 1), 0); // Keeps z <= 0.
	Vector<Vector3> behind;
	behind.push_back(Vector3(0, 0, -1));
	behind.push_back(Vector3(1, 0, -1));
	behind.push_back(Vector3(0, 1, -2));
	EXPECT_EQ(Geometry3D::clip_polygon(behind, plane), behind);

	Vector<Vector3> in_front;
	in_front.push_back(Vector3(0, 0, 1));
	in_front.push_back(Vector3(1, 0, 1));
	in_front.push_back(Vector3(0, 1, 2));
	EXPECT_TRUE(Geometry3D::clip_polygon(in_front, plane).is_empty());
	EXPECT_TRUE(Geometry3D::clip_polygon(Vector<Vector3>(), plane).is_empty());

	// A vertex within 0.00001 of the plane counts as on it and is kept.
	Vector<Vector3> touching;
	touching.push_back(Vector3(0, 0, -1));
	touching.push_back(Vector3(1, 0, 0.000005f));
	touching.push_back(Vector3(0, 1, -1));
	EXPECT_EQ(Geometry3D::clip_polygon(touching, plane), touching);

	// A square crossing the plane: the walk starts from the last vertex, so
	// the crossing of the closing edge comes first.
	Vector<Vector3> square;
	square.push_back(Vector3(0, 0, -1));
	square.push_back(Vector3(1, 0, -1));
	square.push_back(Vector3(1, 0, 1));
	square.push_back(Vector3(0, 0, 1));
	const Vector<Vector3> clipped = Geometry3D::clip_polygon(square, plane);
	ASSERT_EQ(clipped.size(), 4);
	EXPECT_TRUE(clipped[0].is_equal_approx(Vector3(0, 0, 0)));
	EXPECT_EQ(clipped[1], Vector3(0, 0, -1));
	EXPECT_EQ(clipped[2], Vector3(1, 0, -1));
	EXPECT_TRUE(clipped[3].is_equal_approx(Vector3(1, 0, 0)));
}
