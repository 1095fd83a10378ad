#include "core/math/triangle_mesh.h"

#include "core/math/face3.h"
#include "core/math/plane.h"

#include "math_report_recorder.h"

#include <cstdint>
#include <random>
#include <vector>

namespace {

Vector<Vector3> make_faces(const std::vector<Vector3> &p_points) {
	Vector<Vector3> faces;
	for (const Vector3 &p : p_points) {
		faces.push_back(p);
	}
	return faces;
}

// One triangle in the plane z = p_z, covering x, y in [0, 1].
void add_square_half(std::vector<Vector3> &r_points, float p_z) {
	r_points.push_back(Vector3(0, 0, p_z));
	r_points.push_back(Vector3(1, 0, p_z));
	r_points.push_back(Vector3(0, 1, p_z));
}

// The reference answer: every face tested, the smallest distance along the
// direction kept, first face winning ties.
struct BruteHit {
	bool hit = false;
	float dist = 0;
	int32_t face = -1;
	Vector3 point;
};

BruteHit brute_force(const std::vector<Face3> &p_faces, const Vector3 &p_from, const Vector3 &p_to_or_dir, bool p_ray) {
	BruteHit best;
	const Vector3 n = p_ray ? p_to_or_dir : (p_to_or_dir - p_from).normalized();
	for (size_t i = 0; i < p_faces.size(); i++) {
		Vector3 p;
		const bool hit = p_ray ? p_faces[i].intersects_ray(p_from, p_to_or_dir, &p) : p_faces[i].intersects_segment(p_from, p_to_or_dir, &p);
		if (hit && (!best.hit || n.dot(p) < best.dist)) {
			best.hit = true;
			best.dist = n.dot(p);
			best.face = int32_t(i);
			best.point = p;
		}
	}
	return best;
}

class TriangleMeshTest : public MathReportTest {};

} // namespace

TEST_F(TriangleMeshTest, NewMeshIsInvalidAndQueriesFail) {
	TriangleMesh mesh;
	EXPECT_FALSE(mesh.is_valid());
	EXPECT_EQ(mesh.get_max_depth(), 0);
	Vector3 p, n;
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0, 0, -1), Vector3(0, 0, 1), p, n));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(0, 0, -1), Vector3(0, 0, 1), p, n));
	const Plane plane(Vector3(0, 0, 1), 10);
	const Vector3 point(0, 0, 0);
	EXPECT_FALSE(mesh.inside_convex_shape(&plane, 1, &point, 1, Vector3(1, 1, 1)));
	EXPECT_TRUE(mesh.get_face_list().is_empty());
	Vector<int32_t> indices;
	indices.push_back(7);
	mesh.get_indices(indices);
	ASSERT_EQ(indices.size(), 1);
	EXPECT_EQ(indices[0], 7);
	EXPECT_TRUE(reports.empty());
}

TEST_F(TriangleMeshTest, BadFaceCountsReportAndStayInvalid) {
	for (int count : { 0, 4 }) {
		reports.clear();
		TriangleMesh mesh;
		std::vector<Vector3> points(size_t(count), Vector3(1, 2, 3));
		mesh.create(make_faces(points));
		EXPECT_FALSE(mesh.is_valid());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
	}
}

TEST_F(TriangleMeshTest, SurfaceCountMismatchReportsAndInvalidatesOldMesh) {
	TriangleMesh mesh;
	std::vector<Vector3> pts;
	add_square_half(pts, 0);
	mesh.create(make_faces(pts));
	ASSERT_TRUE(mesh.is_valid());
	Vector<int32_t> surfaces;
	surfaces.push_back(1);
	surfaces.push_back(2);
	mesh.create(make_faces(pts), surfaces);
	EXPECT_FALSE(mesh.is_valid());
	EXPECT_EQ(reports.size(), 1u);
	Vector3 p, n;
	EXPECT_FALSE(mesh.intersect_ray(Vector3(0.2f, 0.2f, -1), Vector3(0, 0, 1), p, n));
}

TEST_F(TriangleMeshTest, SingleTriangleIsItsOwnRoot) {
	TriangleMesh mesh;
	mesh.create(make_faces({ Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0) }));
	ASSERT_TRUE(mesh.is_valid());
	EXPECT_EQ(mesh.get_bvh().size(), 1);
	EXPECT_EQ(mesh.get_max_depth(), 1);
	EXPECT_EQ(mesh.get_bvh()[0].face_index, 0);
	EXPECT_EQ(mesh.get_bvh()[0].left, -1);
	// Clockwise seen from +z: (0,0,0) -> (0,1,0) -> (1,0,0).
	EXPECT_EQ(mesh.get_triangles()[0].normal, Vector3(0, 0, 1));
	EXPECT_EQ(mesh.get_triangles()[0].surface_index, 0);
}

TEST_F(TriangleMeshTest, LayoutLeavesFirstRootLastAndDepth) {
	// Five triangles stacked along x: depth 4 with median splits (5 -> 2|3 -> 1|2).
	std::vector<Vector3> pts;
	for (int i = 0; i < 5; i++) {
		pts.push_back(Vector3(float(i) * 2, 0, 0));
		pts.push_back(Vector3(float(i) * 2 + 1, 0, 0));
		pts.push_back(Vector3(float(i) * 2, 1, 0));
	}
	TriangleMesh mesh;
	mesh.create(make_faces(pts));
	ASSERT_TRUE(mesh.is_valid());
	const Vector<TriangleMesh::BVHNode> &bvh = mesh.get_bvh();
	ASSERT_EQ(bvh.size(), 9);
	EXPECT_EQ(mesh.get_max_depth(), 4);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(bvh[i].face_index, i);
	}
	// Children always come before their parents, and the root covers all.
	for (int i = 5; i < 9; i++) {
		EXPECT_EQ(bvh[i].face_index, -1);
		EXPECT_LT(bvh[i].left, i);
		EXPECT_LT(bvh[i].right, i);
	}
	EXPECT_EQ(bvh[8].aabb.position, Vector3(0, 0, 0));
	EXPECT_EQ(bvh[8].aabb.size, Vector3(9, 1, 0));
	EXPECT_EQ(bvh[8].center, Vector3(4.5f, 0.5f, 0));
	// The left half holds the two lowest centres along x.
	const TriangleMesh::BVHNode &left = bvh[bvh[8].left];
	EXPECT_EQ(left.aabb.size.x, 3.0f);
}

TEST_F(TriangleMeshTest, SharedCornersWeldOnTheSnapGrid) {
	// Two triangles sharing an edge; one shared corner is off by less than
	// half a grid step and must weld, another by more and must not.
	TriangleMesh mesh;
	mesh.create(make_faces({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
			Vector3(1.00002f, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0) }));
	ASSERT_TRUE(mesh.is_valid());
	EXPECT_EQ(mesh.get_vertices().size(), 4);
	Vector<int32_t> indices;
	mesh.get_indices(indices);
	ASSERT_EQ(indices.size(), 6);
	const int32_t expected[6] = { 0, 1, 2, 1, 3, 2 };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(indices[i], expected[i]) << i;
	}

	mesh.create(make_faces({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
			Vector3(1.00007f, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0) }));
	EXPECT_EQ(mesh.get_vertices().size(), 5);

	const Vector<Face3> faces = mesh.get_face_list();
	ASSERT_EQ(faces.size(), 2);
	EXPECT_NEAR(faces[1].vertex[0].x, 1.0001f, 1e-6f);
}

TEST_F(TriangleMeshTest, SurfaceIndicesAndDegenerateFaces) {
	TriangleMesh mesh;
	std::vector<Vector3> pts;
	add_square_half(pts, 0);
	// A degenerate sliver: three points on a line.
	pts.push_back(Vector3(0, 0, 1));
	pts.push_back(Vector3(1, 0, 1));
	pts.push_back(Vector3(2, 0, 1));
	add_square_half(pts, 2);
	Vector<int32_t> surfaces;
	surfaces.push_back(4);
	surfaces.push_back(5);
	surfaces.push_back(6);
	mesh.create(make_faces(pts), surfaces);
	ASSERT_TRUE(mesh.is_valid());
	EXPECT_EQ(mesh.get_triangles()[1].normal, Vector3());
	EXPECT_EQ(mesh.get_triangles()[2].surface_index, 6);

	// The sliver is never hit; the ray goes to the nearer real face.
	Vector3 p, n;
	int32_t surface = -1, face = -1;
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.2f, 0.2f, 3), Vector3(0, 0, -1), p, n, &surface, &face));
	EXPECT_EQ(face, 2);
	EXPECT_EQ(surface, 6);
	EXPECT_EQ(p, Vector3(0.2f, 0.2f, 2));
	EXPECT_EQ(n, Vector3(0, 0, 1));
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0.5f, -1, 1), Vector3(0.5f, 1, 1), p, n));
}

TEST_F(TriangleMeshTest, SegmentHitsFromEitherSideWithNormalFacingBack) {
	TriangleMesh mesh;
	std::vector<Vector3> pts;
	add_square_half(pts, 0);
	add_square_half(pts, 1);
	mesh.create(make_faces(pts));
	ASSERT_TRUE(mesh.is_valid());

	struct Case {
		Vector3 from, to;
		bool hit;
		int32_t face;
		Vector3 point;
	};
	const Case cases[] = {
		{ Vector3(0.25f, 0.25f, -1), Vector3(0.25f, 0.25f, 2), true, 0, Vector3(0.25f, 0.25f, 0) },
		{ Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, -1), true, 1, Vector3(0.25f, 0.25f, 1) },
		// Ends exactly on the plane: hit. Starts on it: the other face.
		{ Vector3(0.25f, 0.25f, -1), Vector3(0.25f, 0.25f, 0), true, 0, Vector3(0.25f, 0.25f, 0) },
		{ Vector3(0.25f, 0.25f, 0), Vector3(0.25f, 0.25f, 2), true, 1, Vector3(0.25f, 0.25f, 1) },
		{ Vector3(0.25f, 0.25f, 0), Vector3(0.25f, 0.25f, 0.5f), false, -1, Vector3() },
		{ Vector3(0.9f, 0.9f, -1), Vector3(0.9f, 0.9f, 2), false, -1, Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 p, n;
		int32_t face = -1;
		const bool hit = mesh.intersect_segment(c.from, c.to, p, n, nullptr, &face);
		ASSERT_EQ(hit, c.hit) << String(c.from).utf8().get_data();
		if (hit) {
			EXPECT_EQ(face, c.face);
			EXPECT_EQ(p, c.point);
			EXPECT_LE((c.to - c.from).dot(n), 0.0f);
			EXPECT_EQ(Math::abs(n.z), 1.0f);
		}
	}
}

TEST_F(TriangleMeshTest, RayPicksSmallestDistanceAlongDirection) {
	TriangleMesh mesh;
	std::vector<Vector3> pts;
	add_square_half(pts, 5);
	add_square_half(pts, -3);
	add_square_half(pts, 1);
	mesh.create(make_faces(pts));
	Vector3 p, n;
	int32_t face = -1;
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.1f, 0.1f, 0), Vector3(0, 0, 2), p, n, nullptr, &face));
	EXPECT_EQ(face, 2);
	EXPECT_EQ(p, Vector3(0.1f, 0.1f, 1));
	EXPECT_EQ(n, Vector3(0, 0, -1));
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.1f, 0.1f, 0), Vector3(0, 0, -1), p, n, nullptr, &face));
	EXPECT_EQ(face, 1);
	EXPECT_EQ(n, Vector3(0, 0, 1));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(0.1f, 0.1f, 0), Vector3(1, 0, 0), p, n));
}

TEST_F(TriangleMeshTest, RandomMeshesMatchBruteForce) {
	std::mt19937 rng(20261217u);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	std::uniform_real_distribution<float> offset(-1.5f, 1.5f);
	for (int trial = 0; trial < 6; trial++) {
		const int count = 1 + trial * 37;
		std::vector<Vector3> pts;
		for (int i = 0; i < count; i++) {
			const Vector3 c(coord(rng), coord(rng), coord(rng));
			for (int j = 0; j < 3; j++) {
				pts.push_back(c + Vector3(offset(rng), offset(rng), offset(rng)));
			}
		}
		TriangleMesh mesh;
		mesh.create(make_faces(pts));
		ASSERT_TRUE(mesh.is_valid());
		ASSERT_EQ(mesh.get_bvh().size(), 2 * count - 1);
		const Vector<Face3> list = mesh.get_face_list();
		const std::vector<Face3> faces(list.ptr(), list.ptr() + list.size());

		int hits = 0;
		for (int q = 0; q < 300; q++) {
			const Vector3 from(coord(rng), coord(rng), coord(rng));
			const Vector3 to(coord(rng), coord(rng), coord(rng));
			for (bool ray : { false, true }) {
				const Vector3 arg = ray ? to - from : to;
				const BruteHit expected = brute_force(faces, from, arg, ray);
				Vector3 p, n;
				int32_t face = -1;
				const bool hit = ray ? mesh.intersect_ray(from, arg, p, n, nullptr, &face) : mesh.intersect_segment(from, arg, p, n, nullptr, &face);
				ASSERT_EQ(hit, expected.hit) << "trial " << trial << " query " << q;
				if (hit) {
					hits++;
					// Equal distances may be met in another order than the
					// brute-force scan; the distance itself must agree.
					EXPECT_TRUE(faces[size_t(face)].intersects_ray(from, to - from));
					EXPECT_FLOAT_EQ((ray ? arg : (to - from).normalized()).dot(p), expected.dist);
					if (face == expected.face) {
						EXPECT_EQ(p, expected.point);
					}
					EXPECT_LE((to - from).dot(n), 0.0f);
				}
			}
		}
		if (trial > 2) {
			EXPECT_GT(hits, 10);
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(TriangleMeshTest, InsideConvexShapeWithScale) {
	TriangleMesh mesh;
	std::vector<Vector3> pts;
	add_square_half(pts, 0);
	add_square_half(pts, 1);
	mesh.create(make_faces(pts));

	// The box [-1.5, 1.5]^3 as outward planes with its corners.
	std::vector<Plane> planes;
	for (int k = 0; k < 3; k++) {
		Vector3 axis;
		axis[k] = 1;
		planes.push_back(Plane(axis, 1.5f));
		planes.push_back(Plane(-axis, 1.5f));
	}
	std::vector<Vector3> corners;
	for (int i = 0; i < 8; i++) {
		corners.push_back(Vector3(i & 1 ? 1.5f : -1.5f, i & 2 ? 1.5f : -1.5f, i & 4 ? 1.5f : -1.5f));
	}
	const int pc = int(planes.size());
	EXPECT_TRUE(mesh.inside_convex_shape(planes.data(), pc, corners.data(), 8, Vector3(1, 1, 1)));
	// Doubled, the mesh reaches 2 and sticks out.
	EXPECT_FALSE(mesh.inside_convex_shape(planes.data(), pc, corners.data(), 8, Vector3(2, 2, 2)));
	// Mirrored on x it lies in [-1, 0]: still inside.
	EXPECT_TRUE(mesh.inside_convex_shape(planes.data(), pc, corners.data(), 8, Vector3(-1, 1, 1)));
	// No points: never inside.
	EXPECT_FALSE(mesh.inside_convex_shape(planes.data(), pc, nullptr, 0, Vector3(1, 1, 1)));

	// A slanted plane x + y <= 0.9 cuts every box without holding any of
	// them, so the leaves are decided by their corners: (1, 0) and (0, 1) lie
	// over it. Moved out to x + y <= 1.1 every corner is inside.
	std::vector<Plane> cut = planes;
	cut.push_back(Plane(Vector3(1, 1, 0).normalized(), 0.9f / Math::sqrt(2.0f)));
	EXPECT_FALSE(mesh.inside_convex_shape(cut.data(), int(cut.size()), corners.data(), 8, Vector3(1, 1, 1)));
	cut.back() = Plane(Vector3(1, 1, 0).normalized(), 1.1f / Math::sqrt(2.0f));
	EXPECT_TRUE(mesh.inside_convex_shape(cut.data(), int(cut.size()), corners.data(), 8, Vector3(1, 1, 1)));
}
