#include "core/math/convex_hull.h"

#include "tests/core/math/math_report_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Small deterministic generator, so the clouds are the same on every
// platform and standard library.
struct CloudRandom {
	uint64_t state = 0x2545f4914f6cdd1dULL;
	float next_unit() {
		state = state * 6364136223846793005ULL + 1442695040888963407ULL;
		return float(uint32_t(state >> 40)) / float(1u << 24);
	}
	float next_range(float p_from, float p_to) { return p_from + (p_to - p_from) * next_unit(); }
};

struct HullShape {
	int vertices = 0;
	int edges = 0;
	int faces = 0;
	std::vector<std::vector<int32_t>> face_indices;
};

// Walks every face of the output lists (target indices in face order).
HullShape read_shape(const ConvexHullBuilder &p_hull) {
	HullShape shape;
	shape.vertices = int(p_hull.hull_vertices.size());
	shape.edges = int(p_hull.hull_edges.size()) / 2;
	shape.faces = int(p_hull.hull_faces.size());
	for (uint32_t f = 0; f < p_hull.hull_faces.size(); f++) {
		std::vector<int32_t> indices;
		const ConvexHullBuilder::HullEdge *first = &p_hull.hull_edges[uint32_t(p_hull.hull_faces[f])];
		const ConvexHullBuilder::HullEdge *e = first;
		do {
			indices.push_back(e->get_target_vertex());
			e = e->get_next_edge_of_face();
		} while (e != first && indices.size() <= p_hull.hull_edges.size());
		shape.face_indices.push_back(indices);
	}
	return shape;
}

Vector3 newell_normal(const ConvexHullBuilder &p_hull, const std::vector<int32_t> &p_face) {
	Vector3 n;
	for (size_t i = 0; i < p_face.size(); i++) {
		const Vector3 &a = p_hull.hull_vertices[uint32_t(p_face[i])];
		const Vector3 &b = p_hull.hull_vertices[uint32_t(p_face[(i + 1) % p_face.size()])];
		n += a.cross(b);
	}
	return n.normalized();
}

// Checks the topology of a closed hull: the half-edge records are
// consistent, every half-edge is in exactly one face of three or more
// corners, and V - E + F = 2.
void expect_hull_structure(const ConvexHullBuilder &p_hull) {
	const HullShape shape = read_shape(p_hull);
	EXPECT_EQ(shape.vertices - shape.edges + shape.faces, 2);

	const int32_t edge_count = int32_t(p_hull.hull_edges.size());
	for (int32_t i = 0; i < edge_count; i++) {
		const ConvexHullBuilder::HullEdge &e = p_hull.hull_edges[uint32_t(i)];
		ASSERT_EQ(e.reverse_edge_offset, (i % 2 == 0) ? 1 : -1);
		ASSERT_GE(i + e.next_edge_offset, 0);
		ASSERT_LT(i + e.next_edge_offset, edge_count);
		// The next edge around a vertex leaves the same vertex.
		EXPECT_EQ(e.get_next_edge_of_vertex()->get_source_vertex(), e.get_source_vertex());
		EXPECT_NE(e.get_source_vertex(), e.get_target_vertex());
	}

	size_t face_edge_total = 0;
	for (const std::vector<int32_t> &face : shape.face_indices) {
		face_edge_total += face.size();
		EXPECT_GE(face.size(), 3u);
	}
	EXPECT_EQ(face_edge_total, p_hull.hull_edges.size());
}

// Checks a closed hull: its structure, and faces that are planar, convex and
// counter-clockwise seen from outside, with every input point on or inside
// every face plane.
void expect_closed_hull(const ConvexHullBuilder &p_hull, const std::vector<Vector3> &p_points, float p_tolerance) {
	expect_hull_structure(p_hull);
	for (const std::vector<int32_t> &face : read_shape(p_hull).face_indices) {
		ASSERT_GE(face.size(), 3u);
		const Vector3 n = newell_normal(p_hull, face);
		const Vector3 &origin = p_hull.hull_vertices[uint32_t(face[0])];
		for (int32_t index : face) {
			EXPECT_NEAR(n.dot(p_hull.hull_vertices[uint32_t(index)] - origin), 0.0f, p_tolerance);
		}
		for (size_t i = 0; i < face.size(); i++) {
			const Vector3 &a = p_hull.hull_vertices[uint32_t(face[i])];
			const Vector3 &b = p_hull.hull_vertices[uint32_t(face[(i + 1) % face.size()])];
			const Vector3 &c = p_hull.hull_vertices[uint32_t(face[(i + 2) % face.size()])];
			EXPECT_GT((b - a).cross(c - b).dot(n), 0.0f) << "face corner is not convex";
		}
		for (const Vector3 &p : p_points) {
			EXPECT_LE(n.dot(p - origin), p_tolerance);
		}
	}
}

std::vector<Vector3> box_corners(const Vector3 &p_min, const Vector3 &p_max) {
	std::vector<Vector3> points;
	for (int i = 0; i < 8; i++) {
		points.push_back(Vector3((i & 1) ? p_max.x : p_min.x, (i & 2) ? p_max.y : p_min.y, (i & 4) ? p_max.z : p_min.z));
	}
	return points;
}

class ConvexHullTest : public MathReportTest {};

TEST_F(ConvexHullTest, BoxesGiveSixQuadFaces) {
	struct Case {
		const char *name;
		Vector3 min;
		Vector3 max;
		bool add_inner_points;
	};
	const Case cases[] = {
		{ "unit cube", Vector3(0, 0, 0), Vector3(1, 1, 1), false },
		{ "flat box", Vector3(-3, 1, 2), Vector3(5, 1.5f, 40), false },
		{ "cube with edge, face midpoints and centre", Vector3(-1, -1, -1), Vector3(1, 1, 1), true },
		{ "long box with inner points", Vector3(0, -100, 0), Vector3(2, 100, 3), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Vector3> points = box_corners(c.min, c.max);
		if (c.add_inner_points) {
			for (int x = 0; x < 3; x++) {
				for (int y = 0; y < 3; y++) {
					for (int z = 0; z < 3; z++) {
						const Vector3 t(x * 0.5f, y * 0.5f, z * 0.5f);
						points.push_back(c.min + (c.max - c.min) * t);
					}
				}
			}
		}
		ConvexHullBuilder hull;
		EXPECT_EQ(hull.build(points.data(), int32_t(points.size()), -1.0f, -1.0f), 0.0f);
		const HullShape shape = read_shape(hull);
		EXPECT_EQ(shape.vertices, 8);
		EXPECT_EQ(shape.edges, 12);
		EXPECT_EQ(shape.faces, 6);
		for (const std::vector<int32_t> &face : shape.face_indices) {
			EXPECT_EQ(face.size(), 4u);
		}
		// Box corners lie on the grid, so they come out unchanged.
		for (uint32_t i = 0; i < hull.hull_vertices.size(); i++) {
			bool found = false;
			for (int k = 0; k < 8; k++) {
				found = found || hull.hull_vertices[i].is_equal_approx(points[size_t(k)]);
			}
			EXPECT_TRUE(found) << i;
		}
		expect_closed_hull(hull, points, 1e-4f);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, TetrahedronAndInteriorPoints) {
	std::vector<Vector3> points = { Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 4), Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1), Vector3(2, 0, 0), Vector3(1, 1, 0) };
	ConvexHullBuilder hull;
	hull.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	const HullShape shape = read_shape(hull);
	EXPECT_EQ(shape.vertices, 4);
	EXPECT_EQ(shape.edges, 6);
	EXPECT_EQ(shape.faces, 4);
	expect_closed_hull(hull, points, 1e-4f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, LatticeCollapsesCoplanarFaces) {
	// Many coplanar and collinear points on every face exercise the exact
	// coplanar handling of the merge.
	std::vector<Vector3> points;
	for (int x = 0; x < 6; x++) {
		for (int y = 0; y < 5; y++) {
			for (int z = 0; z < 7; z++) {
				points.push_back(Vector3(float(x), float(y), float(z)));
			}
		}
	}
	ConvexHullBuilder hull;
	hull.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	const HullShape shape = read_shape(hull);
	EXPECT_EQ(shape.vertices, 8);
	EXPECT_EQ(shape.edges, 12);
	EXPECT_EQ(shape.faces, 6);
	expect_closed_hull(hull, points, 1e-3f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, RandomCloudsAreClosedConvexHulls) {
	CloudRandom random;
	struct Case {
		const char *name;
		int count;
		int kind; // 0 box volume, 1 sphere surface, 2 cube surface
	};
	const Case cases[] = {
		{ "5 points in a box", 5, 0 },
		{ "50 points in a box", 50, 0 },
		{ "2000 points in a box", 2000, 0 },
		{ "500 points on a sphere", 500, 1 },
		{ "1000 points on a cube's faces", 1000, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Vector3> points;
		for (int i = 0; i < c.count; i++) {
			Vector3 p(random.next_range(-10, 10), random.next_range(-3, 7), random.next_range(0, 25));
			if (c.kind == 1) {
				p = Vector3(random.next_range(-1, 1), random.next_range(-1, 1), random.next_range(-1, 1)).normalized() * 5.0f;
			} else if (c.kind == 2) {
				// Whole numbers on a box of 10216 units fall exactly on the
				// grid, so every face's points stay exactly coplanar.
				p = Vector3(std::floor(random.next_range(0, 10216)), std::floor(random.next_range(0, 10216)), std::floor(random.next_range(0, 10216)));
				p[i % 3] = (i % 2) ? 10216.0f : 0.0f;
			}
			points.push_back(p);
		}
		ConvexHullBuilder hull;
		hull.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
		const HullShape shape = read_shape(hull);
		EXPECT_GE(shape.vertices, 4);
		// Snapping moves a vertex by at most one grid cell per axis.
		expect_closed_hull(hull, points, (c.kind == 2) ? 3.0f : 3 * 25.0f / 10216.0f);
		if (c.kind == 2) {
			std::vector<Vector3> with_corners = points;
			const std::vector<Vector3> corners = box_corners(Vector3(), Vector3(10216, 10216, 10216));
			with_corners.insert(with_corners.begin() + 100, corners.begin(), corners.end());
			hull.build(with_corners.data(), int32_t(with_corners.size()), -1.0f, -1.0f);
			const HullShape box = read_shape(hull);
			EXPECT_EQ(box.vertices, 8);
			EXPECT_EQ(box.edges, 12);
			EXPECT_EQ(box.faces, 6);
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, FlatPolygonGivesTwoOppositeFaces) {
	std::vector<Vector3> points = { Vector3(0, 0, 2), Vector3(3, 0, 2), Vector3(3, 5, 2), Vector3(0, 5, 2), Vector3(1, 1, 2), Vector3(1.5f, 0, 2), Vector3(2, 3, 2) };
	ConvexHullBuilder hull;
	hull.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	const HullShape shape = read_shape(hull);
	EXPECT_EQ(shape.vertices, 4);
	EXPECT_EQ(shape.edges, 4);
	ASSERT_EQ(shape.faces, 2);
	ASSERT_EQ(shape.face_indices[0].size(), 4u);
	ASSERT_EQ(shape.face_indices[1].size(), 4u);
	const Vector3 n0 = newell_normal(hull, shape.face_indices[0]);
	const Vector3 n1 = newell_normal(hull, shape.face_indices[1]);
	EXPECT_TRUE(n0.is_equal_approx(-n1));
	EXPECT_NEAR(std::abs(n0.z), 1.0f, 1e-5f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, CollinearAndTwoPointInputsGiveOneEdge) {
	const std::vector<std::vector<Vector3>> inputs = {
		{ Vector3(1, 2, 3), Vector3(4, 5, 6) },
		{ Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3), Vector3(2, 2, 2) },
		{ Vector3(0, 0, -5), Vector3(0, 0, 1), Vector3(0, 0, 7), Vector3(0, 0, 3) },
		{ Vector3(2, 0, 0), Vector3(-1, 0, 0), Vector3(5, 0, 0), Vector3(5, 0, 0) },
	};
	for (size_t k = 0; k < inputs.size(); k++) {
		SCOPED_TRACE(k);
		ConvexHullBuilder hull;
		hull.build(inputs[k].data(), int32_t(inputs[k].size()), -1.0f, -1.0f);
		const HullShape shape = read_shape(hull);
		EXPECT_EQ(shape.vertices, 2);
		EXPECT_EQ(shape.edges, 1);
		ASSERT_EQ(shape.faces, 1);
		EXPECT_EQ(shape.face_indices[0], (std::vector<int32_t>{ 1, 0 }));
		// The two end points survive.
		const Vector3 a = hull.hull_vertices[0];
		const Vector3 b = hull.hull_vertices[1];
		float longest = 0.0f;
		for (const Vector3 &p : inputs[k]) {
			for (const Vector3 &q : inputs[k]) {
				longest = std::fmax(longest, p.distance_to(q));
			}
		}
		EXPECT_NEAR(a.distance_to(b), longest, 1e-3f);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, SinglePointDuplicatesAndEmptyInput) {
	ConvexHullBuilder hull;
	const std::vector<Vector3> copies(9, Vector3(1.25f, -7, 3));
	hull.build(copies.data(), int32_t(copies.size()), -1.0f, -1.0f);
	ASSERT_EQ(hull.hull_vertices.size(), 1u);
	EXPECT_EQ(hull.hull_vertices[0], Vector3(1.25f, -7, 3));
	EXPECT_EQ(hull.hull_edges.size(), 0u);
	EXPECT_EQ(hull.hull_faces.size(), 0u);

	// A new build empties the previous lists, also for an empty input.
	const std::vector<Vector3> cube = box_corners(Vector3(), Vector3(1, 1, 1));
	hull.build(cube.data(), 8, -1.0f, -1.0f);
	EXPECT_EQ(hull.hull_vertices.size(), 8u);
	EXPECT_EQ(hull.build(nullptr, 0, -1.0f, -1.0f), 0.0f);
	EXPECT_EQ(hull.hull_vertices.size(), 0u);
	EXPECT_EQ(hull.hull_edges.size(), 0u);
	EXPECT_EQ(hull.hull_faces.size(), 0u);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, OutputIsSnappedTowardTheMinimumCorner) {
	std::vector<Vector3> points = box_corners(Vector3(0, 0, 0), Vector3(10216, 10216, 10216));
	points[7] = Vector3(10216, 10216, 10216);
	points.push_back(Vector3(5000.7f, 5000.2f, 10300.0f)); // Stretches z; a cell is then wider.
	ConvexHullBuilder hull;
	hull.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	bool found = false;
	const float cell_z = 10300.0f / 10216.0f;
	for (uint32_t i = 0; i < hull.hull_vertices.size(); i++) {
		const Vector3 &v = hull.hull_vertices[i];
		if (std::abs(v.x - 5000.7f) < 2 && std::abs(v.y - 5000.2f) < 2) {
			found = true;
			EXPECT_LE(v.z, 10300.0f);
			EXPECT_GT(v.z, 10300.0f - cell_z);
			EXPECT_LE(v.x, 5000.7f);
			EXPECT_LE(v.y, 5000.2f);
		}
	}
	EXPECT_TRUE(found);
	expect_closed_hull(hull, points, 3.0f);
}

TEST_F(ConvexHullTest, SameInputGivesSameOutput) {
	CloudRandom random;
	std::vector<Vector3> points;
	for (int i = 0; i < 300; i++) {
		points.push_back(Vector3(random.next_range(-1, 1), random.next_range(-1, 1), random.next_range(-1, 1)));
	}
	ConvexHullBuilder a;
	ConvexHullBuilder b;
	a.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	b.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	ASSERT_EQ(a.hull_edges.size(), b.hull_edges.size());
	ASSERT_EQ(a.hull_faces.size(), b.hull_faces.size());
	ASSERT_EQ(a.hull_vertices.size(), b.hull_vertices.size());
	for (uint32_t i = 0; i < a.hull_edges.size(); i++) {
		EXPECT_EQ(a.hull_edges[i].next_edge_offset, b.hull_edges[i].next_edge_offset);
		EXPECT_EQ(a.hull_edges[i].target_vertex_index, b.hull_edges[i].target_vertex_index);
	}
}

} // namespace

namespace {

Vector<Vector3> to_engine(const std::vector<Vector3> &p_points) {
	Vector<Vector3> out;
	out.resize(int64_t(p_points.size()));
	for (size_t i = 0; i < p_points.size(); i++) {
		out.set(int64_t(i), p_points[i]);
	}
	return out;
}

// Checks the mesh of a closed hull: each edge has both faces and each
// face's indices run clockwise seen from outside, with an outward plane
// that has every vertex on or under it.
void expect_closed_mesh(const Geometry3D::ConvexMeshData &p_mesh, float p_tolerance) {
	EXPECT_EQ(int(p_mesh.vertices.size()) - int(p_mesh.edges.size()) + int(p_mesh.faces.size()), 2);
	for (const Geometry3D::ConvexMeshData::Edge &edge : p_mesh.edges) {
		EXPECT_LT(edge.vertex_from, edge.vertex_to);
		EXPECT_GE(edge.face_first, 0);
		EXPECT_GE(edge.face_second, 0);
		EXPECT_NE(edge.face_first, edge.face_second);
	}
	for (const Geometry3D::ConvexMeshData::Face &face : p_mesh.faces) {
		ASSERT_GE(face.indices.size(), 3u);
		EXPECT_TRUE(face.plane.normal.is_normalized());
		Vector3 newell;
		for (uint32_t i = 0; i < face.indices.size(); i++) {
			const Vector3 &a = p_mesh.vertices[uint32_t(face.indices[i])];
			const Vector3 &b = p_mesh.vertices[uint32_t(face.indices[(i + 1) % face.indices.size()])];
			newell += a.cross(b);
		}
		// Clockwise seen from outside: the counter-clockwise normal points in.
		EXPECT_LT(newell.dot(face.plane.normal), 0.0f);
		for (const Vector3 &v : p_mesh.vertices) {
			EXPECT_LE(face.plane.distance_to(v), p_tolerance);
		}
	}
}

TEST_F(ConvexHullTest, MeshOfBoxWithInnerPoints) {
	std::vector<Vector3> points = box_corners(Vector3(-1, -2, -3), Vector3(1, 2, 3));
	points.push_back(Vector3(0, 0, 0));
	points.push_back(Vector3(1, 0, 0));
	points.push_back(Vector3(0, 2, 3));
	Geometry3D::ConvexMeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(points), mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	ASSERT_EQ(mesh.faces.size(), 6u);
	for (const Geometry3D::ConvexMeshData::Face &face : mesh.faces) {
		EXPECT_EQ(face.indices.size(), 4u);
		// Axis-aligned outward planes at the box's sides.
		EXPECT_NEAR(std::abs(face.plane.normal.x) + std::abs(face.plane.normal.y) + std::abs(face.plane.normal.z), 1.0f, 1e-5f);
	}
	expect_closed_mesh(mesh, 1e-4f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, MeshOfRandomCloudAndTetrahedron) {
	CloudRandom random;
	std::vector<Vector3> points;
	for (int i = 0; i < 400; i++) {
		points.push_back(Vector3(random.next_range(-5, 5), random.next_range(-1, 1), random.next_range(0, 3)));
	}
	Geometry3D::ConvexMeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(points), mesh), OK);
	expect_closed_mesh(mesh, 1e-3f);

	const std::vector<Vector3> tetrahedron = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(tetrahedron), mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.edges.size(), 6u);
	EXPECT_EQ(mesh.faces.size(), 4u);
	expect_closed_mesh(mesh, 1e-5f);
	for (const Geometry3D::ConvexMeshData::Face &face : mesh.faces) {
		// The vertex off the face is strictly under its plane.
		for (const Vector3 &v : mesh.vertices) {
			const float distance = face.plane.distance_to(v);
			EXPECT_TRUE(std::abs(distance) < 1e-5f || distance < -0.5f);
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, MeshOfFlatSquareHasTwoOppositeFaces) {
	const std::vector<Vector3> square = { Vector3(0, 1, 0), Vector3(2, 1, 0), Vector3(2, 1, 2), Vector3(0, 1, 2), Vector3(1, 1, 1) };
	Geometry3D::ConvexMeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(square), mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.edges.size(), 4u);
	ASSERT_EQ(mesh.faces.size(), 2u);
	EXPECT_TRUE(mesh.faces[0].plane.normal.is_equal_approx(-mesh.faces[1].plane.normal));
	EXPECT_NEAR(std::abs(mesh.faces[0].plane.normal.y), 1.0f, 1e-5f);
	for (const Geometry3D::ConvexMeshData::Edge &edge : mesh.edges) {
		EXPECT_NE(edge.face_first, edge.face_second);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, MeshOfTwoPointsWarnsAboutTheFace) {
	const std::vector<Vector3> points = { Vector3(0, 0, 0), Vector3(3, 1, 2), Vector3(1.5f, 0.5f, 1) };
	Geometry3D::ConvexMeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(points), mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 2u);
	ASSERT_EQ(mesh.edges.size(), 1u);
	EXPECT_EQ(mesh.edges[0].vertex_from, 0);
	EXPECT_EQ(mesh.edges[0].vertex_to, 1);
	EXPECT_EQ(mesh.edges[0].face_first, 0);
	EXPECT_EQ(mesh.edges[0].face_second, 0);
	ASSERT_EQ(mesh.faces.size(), 1u);
	ASSERT_EQ(mesh.faces[0].indices.size(), 2u);
	EXPECT_EQ(mesh.faces[0].indices[0], 1);
	EXPECT_EQ(mesh.faces[0].indices[1], 0);
	EXPECT_EQ(mesh.faces[0].plane.normal, Vector3());
	EXPECT_EQ(mesh.faces[0].plane.d, 0.0f);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].message, "Too few vertices per face.");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(ConvexHullTest, MeshOfOnePointAndOfNothing) {
	Geometry3D::ConvexMeshData mesh;
	const std::vector<Vector3> copies(4, Vector3(2, -1, 0.5f));
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(copies), mesh), OK);
	ASSERT_EQ(mesh.vertices.size(), 1u);
	EXPECT_EQ(mesh.vertices[0], Vector3(2, -1, 0.5f));
	EXPECT_EQ(mesh.edges.size(), 0u);
	EXPECT_EQ(mesh.faces.size(), 0u);

	// An empty array fails and leaves the mesh empty.
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_engine(box_corners(Vector3(), Vector3(1, 1, 1))), mesh), OK);
	EXPECT_EQ(ConvexHullBuilder::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_EQ(mesh.vertices.size(), 0u);
	EXPECT_EQ(mesh.edges.size(), 0u);
	EXPECT_EQ(mesh.faces.size(), 0u);
	EXPECT_TRUE(reports.empty());
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Shrinking.

// An outward face plane, worked out in double precision so that small faces
// still give a usable normal.
struct FacePlane {
	double nx = 0.0;
	double ny = 0.0;
	double nz = 0.0;
	double d = 0.0;

	double distance_to(const Vector3 &p_point) const { return nx * p_point.x + ny * p_point.y + nz * p_point.z - d; }
};

FacePlane face_plane(const ConvexHullBuilder &p_hull, const std::vector<int32_t> &p_face) {
	FacePlane plane;
	for (size_t i = 0; i < p_face.size(); i++) {
		const Vector3 &a = p_hull.hull_vertices[uint32_t(p_face[i])];
		const Vector3 &b = p_hull.hull_vertices[uint32_t(p_face[(i + 1) % p_face.size()])];
		plane.nx += double(a.y) * b.z - double(a.z) * b.y;
		plane.ny += double(a.z) * b.x - double(a.x) * b.z;
		plane.nz += double(a.x) * b.y - double(a.y) * b.x;
	}
	const double length = std::sqrt(plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz);
	plane.nx /= length;
	plane.ny /= length;
	plane.nz /= length;
	const Vector3 &o = p_hull.hull_vertices[uint32_t(p_face[0])];
	plane.d = plane.nx * o.x + plane.ny * o.y + plane.nz * o.z;
	return plane;
}

std::vector<Vector3> output_vertices(const ConvexHullBuilder &p_hull) {
	std::vector<Vector3> vertices;
	for (uint32_t i = 0; i < p_hull.hull_vertices.size(); i++) {
		vertices.push_back(p_hull.hull_vertices[i]);
	}
	return vertices;
}

// A shrunk hull is a closed hull whose every vertex lies at least the applied
// distance inside every face plane of the unshrunk hull, and whose every face
// lies on one of those planes moved inward by that distance, running
// counter-clockwise around it. Cutting makes faces and edges far smaller
// than the input's, so directions are taken from the unshrunk planes.
void expect_shrunk_hull(const ConvexHullBuilder &p_shrunk, const ConvexHullBuilder &p_original, float p_amount, float p_tolerance) {
	expect_hull_structure(p_shrunk);
	const std::vector<Vector3> vertices = output_vertices(p_shrunk);
	std::vector<FacePlane> original;
	for (const std::vector<int32_t> &face : read_shape(p_original).face_indices) {
		original.push_back(face_plane(p_original, face));
	}
	for (const Vector3 &v : vertices) {
		for (const FacePlane &plane : original) {
			EXPECT_LE(plane.distance_to(v), -p_amount + p_tolerance);
		}
	}
	for (const std::vector<int32_t> &face : read_shape(p_shrunk).face_indices) {
		const FacePlane *moved = nullptr;
		for (const FacePlane &plane : original) {
			bool on_plane = true;
			for (int32_t index : face) {
				on_plane = on_plane && std::abs(plane.distance_to(vertices[size_t(index)]) + p_amount) <= p_tolerance;
			}
			if (on_plane) {
				moved = &plane;
				break;
			}
		}
		ASSERT_NE(moved, nullptr) << "a face off every moved plane";
		const Vector3 n(float(moved->nx), float(moved->ny), float(moved->nz));
		for (size_t i = 0; i < face.size(); i++) {
			const Vector3 &a = vertices[size_t(face[i])];
			const Vector3 &b = vertices[size_t(face[(i + 1) % face.size()])];
			const Vector3 &c = vertices[size_t(face[(i + 2) % face.size()])];
			const float turn = (b - a).cross(c - b).dot(n);
			EXPECT_GT(turn, -1e-4f * (b - a).length() * (c - b).length()) << "face corner is not convex";
		}
	}
}

TEST_F(ConvexHullTest, ShrunkBoxesAreSmallerBoxes) {
	struct Case {
		const char *name;
		Vector3 min;
		Vector3 max;
		float amount;
		float clamp;
		float applied;
	};
	const Case cases[] = {
		{ "unit cube", Vector3(0, 0, 0), Vector3(1, 1, 1), 0.1f, -1.0f, 0.1f },
		{ "long box", Vector3(-1, -20, 3), Vector3(2, 20, 5), 0.25f, 0.0f, 0.25f },
		// Clamped to half the least centre-to-face distance (1).
		{ "clamped cube", Vector3(0, 0, 0), Vector3(2, 2, 2), 5.0f, 0.5f, 0.5f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Vector3> points = box_corners(c.min, c.max);
		points.push_back((c.min + c.max) * 0.5f);
		ConvexHullBuilder original;
		original.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
		ConvexHullBuilder hull;
		const float applied = hull.build(points.data(), int32_t(points.size()), c.amount, c.clamp);
		EXPECT_NEAR(applied, c.applied, 1e-4f);
		const HullShape shape = read_shape(hull);
		EXPECT_EQ(shape.vertices, 8);
		EXPECT_EQ(shape.edges, 12);
		EXPECT_EQ(shape.faces, 6);
		// Each face moves a whole number of grid cells, at most the amount.
		const Vector3 cell = (c.max - c.min) / 10216.0f;
		for (uint32_t i = 0; i < hull.hull_vertices.size(); i++) {
			const Vector3 &v = hull.hull_vertices[i];
			for (int axis = 0; axis < 3; axis++) {
				const float low = c.min[axis] + c.applied;
				const float high = c.max[axis] - c.applied;
				const float nearest = (std::abs(v[axis] - low) < std::abs(v[axis] - high)) ? low : high;
				EXPECT_NEAR(v[axis], nearest, cell[axis] * 1.01f + 1e-5f) << i << " axis " << axis;
			}
		}
		expect_shrunk_hull(hull, original, c.applied, 2 * cell.length() + 1e-5f);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, ShrunkRandomCloudsStayInsideTheMovedPlanes) {
	CloudRandom random;
	struct Case {
		const char *name;
		int count;
		bool on_sphere;
		float amount;
		float clamp;
	};
	const Case cases[] = {
		{ "30 points in a box", 30, false, 0.5f, 0.0f },
		{ "300 points in a box", 300, false, 1.0f, 0.0f },
		{ "2000 points in a box, clamped", 2000, false, 100.0f, 0.2f },
		{ "400 points on a sphere", 400, true, 0.3f, 0.0f },
		{ "1500 points on a sphere, clamped", 1500, true, 10.0f, 0.5f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Vector3> points;
		for (int i = 0; i < c.count; i++) {
			if (c.on_sphere) {
				points.push_back(Vector3(random.next_range(-1, 1), random.next_range(-1, 1), random.next_range(-1, 1)).normalized() * 5.0f);
			} else {
				points.push_back(Vector3(random.next_range(-10, 10), random.next_range(-3, 7), random.next_range(0, 25)));
			}
		}
		ConvexHullBuilder original;
		original.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
		ConvexHullBuilder hull;
		const float applied = hull.build(points.data(), int32_t(points.size()), c.amount, c.clamp);
		ASSERT_GT(applied, 0.0f);
		EXPECT_LE(applied, c.amount);
		EXPECT_GE(hull.hull_vertices.size(), 4u);
		expect_shrunk_hull(hull, original, applied, 0.02f);
	}
	EXPECT_TRUE(reports.empty());
}

// Moved planes that meet in one point or along one line leave vertices and
// edges exactly on a later moved plane: the cut must go through them
// without duplicating them. Whole-number shapes on a 10216-unit box keep
// every coordinate on the grid, so those meetings are exact.
TEST_F(ConvexHullTest, ShrinkingThroughCornersOnTheMovedPlane) {
	std::vector<Vector3> ridge_prism;
	for (float y : { 0.0f, 10216.0f }) {
		// The cap sits so far under the ridge of the two upper slopes that the
		// three moved planes share one line.
		ridge_prism.push_back(Vector3(4694, y, 9802));
		ridge_prism.push_back(Vector3(5522, y, 9802));
		ridge_prism.push_back(Vector3(0, y, 5108));
		ridge_prism.push_back(Vector3(10216, y, 5108));
		ridge_prism.push_back(Vector3(5108, y, -414));
	}
	struct Case {
		const char *name;
		std::vector<Vector3> points;
		float amount;
		int vertices;
		int edges;
		int faces;
	};
	const Case cases[] = {
		{ "square pyramid", { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(2, 2, 0), Vector3(1, 1, 3) }, 0.2f, 5, 8, 5 },
		{ "octahedron", { Vector3(1, 1, 0), Vector3(1, 1, 2), Vector3(0, 1, 1), Vector3(2, 1, 1), Vector3(1, 0, 1), Vector3(1, 2, 1) }, 0.3f, 6, 12, 8 },
		{ "prism whose cap shrinks to a ridge", ridge_prism, 1000.0f, 8, 12, 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ConvexHullBuilder original;
		original.build(c.points.data(), int32_t(c.points.size()), -1.0f, -1.0f);
		ConvexHullBuilder hull;
		EXPECT_EQ(hull.build(c.points.data(), int32_t(c.points.size()), c.amount, -1.0f), c.amount);
		const HullShape shape = read_shape(hull);
		EXPECT_EQ(shape.vertices, c.vertices);
		EXPECT_EQ(shape.edges, c.edges);
		EXPECT_EQ(shape.faces, c.faces);
		expect_shrunk_hull(hull, original, c.amount, c.amount * 0.01f);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, HullsWithoutVolumeAreNotShrunk) {
	const std::vector<std::vector<Vector3>> inputs = {
		{ Vector3(0, 0, 2), Vector3(3, 0, 2), Vector3(3, 5, 2), Vector3(0, 5, 2), Vector3(1, 1, 2) },
		{ Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3) },
		{ Vector3(1, 2, 3), Vector3(4, 5, 6) },
		{ Vector3(1, 2, 3), Vector3(1, 2, 3) },
	};
	for (size_t k = 0; k < inputs.size(); k++) {
		SCOPED_TRACE(k);
		const std::vector<Vector3> &points = inputs[k];
		ConvexHullBuilder original;
		original.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
		for (float clamp : { -1.0f, 0.5f }) {
			ConvexHullBuilder hull;
			EXPECT_EQ(hull.build(points.data(), int32_t(points.size()), 0.5f, clamp), 0.0f);
			ASSERT_EQ(hull.hull_vertices.size(), original.hull_vertices.size());
			ASSERT_EQ(hull.hull_edges.size(), original.hull_edges.size());
			ASSERT_EQ(hull.hull_faces.size(), original.hull_faces.size());
			for (uint32_t i = 0; i < hull.hull_vertices.size(); i++) {
				EXPECT_EQ(hull.hull_vertices[i], original.hull_vertices[i]);
			}
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, ShiftUnderOneCellLeavesTheHullAlone) {
	// A cell of the unit cube is 1 / 10216 (about 0.0001) wide.
	std::vector<Vector3> points = box_corners(Vector3(), Vector3(1, 1, 1));
	points.push_back(Vector3(0.5f, 0.5f, 1.0f));
	ConvexHullBuilder original;
	original.build(points.data(), int32_t(points.size()), -1.0f, -1.0f);
	ConvexHullBuilder hull;
	EXPECT_EQ(hull.build(points.data(), int32_t(points.size()), 0.00005f, -1.0f), 0.00005f);
	ASSERT_EQ(hull.hull_vertices.size(), 8u);
	ASSERT_EQ(hull.hull_edges.size(), original.hull_edges.size());
	for (uint32_t i = 0; i < hull.hull_vertices.size(); i++) {
		EXPECT_EQ(hull.hull_vertices[i], original.hull_vertices[i]);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, ShrinkingPastTheMiddleFails) {
	// Opposite faces of the unit cube moved by 0.6 cross each other: the
	// second of them finds nothing under its plane.
	const std::vector<Vector3> cube = box_corners(Vector3(), Vector3(1, 1, 1));
	ConvexHullBuilder hull;
	EXPECT_EQ(hull.build(cube.data(), 8, 0.6f, -1.0f), -0.6f);
	EXPECT_EQ(hull.hull_vertices.size(), 0u);
	EXPECT_EQ(hull.hull_edges.size(), 0u);
	EXPECT_EQ(hull.hull_faces.size(), 0u);

	// The clamp keeps the same request within the hull.
	const float applied = hull.build(cube.data(), 8, 0.6f, 0.8f);
	EXPECT_NEAR(applied, 0.4f, 1e-4f);
	EXPECT_EQ(hull.hull_vertices.size(), 8u);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ConvexHullTest, ShrinkingIsRepeatable) {
	CloudRandom random;
	std::vector<Vector3> points;
	for (int i = 0; i < 500; i++) {
		points.push_back(Vector3(random.next_range(-1, 1), random.next_range(-2, 2), random.next_range(-1, 3)));
	}
	ConvexHullBuilder a;
	ConvexHullBuilder b;
	const float applied = a.build(points.data(), int32_t(points.size()), 0.2f, 0.0f);
	// Reusing a builder that held another hull changes nothing.
	b.build(points.data(), 100, 0.1f, 0.0f);
	EXPECT_EQ(b.build(points.data(), int32_t(points.size()), 0.2f, 0.0f), applied);
	ASSERT_EQ(a.hull_vertices.size(), b.hull_vertices.size());
	ASSERT_EQ(a.hull_edges.size(), b.hull_edges.size());
	ASSERT_EQ(a.hull_faces.size(), b.hull_faces.size());
	for (uint32_t i = 0; i < a.hull_vertices.size(); i++) {
		EXPECT_EQ(a.hull_vertices[i], b.hull_vertices[i]);
	}
	for (uint32_t i = 0; i < a.hull_edges.size(); i++) {
		EXPECT_EQ(a.hull_edges[i].next_edge_offset, b.hull_edges[i].next_edge_offset);
		EXPECT_EQ(a.hull_edges[i].target_vertex_index, b.hull_edges[i].target_vertex_index);
	}
	EXPECT_TRUE(reports.empty());
}

} // namespace
