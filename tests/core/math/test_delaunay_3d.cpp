#include "core/math/delaunay_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

Vector<Vector3> make_points(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

long double signed_volume(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_d) {
	const long double r1[3] = { (long double)p_b.x - p_a.x, (long double)p_b.y - p_a.y, (long double)p_b.z - p_a.z };
	const long double r2[3] = { (long double)p_c.x - p_a.x, (long double)p_c.y - p_a.y, (long double)p_c.z - p_a.z };
	const long double r3[3] = { (long double)p_d.x - p_a.x, (long double)p_d.y - p_a.y, (long double)p_d.z - p_a.z };
	return (r1[0] * (r2[1] * r3[2] - r2[2] * r3[1]) - r1[1] * (r2[0] * r3[2] - r2[2] * r3[0]) + r1[2] * (r2[0] * r3[1] - r2[1] * r3[0])) / 6.0L;
}

TEST(Delaunay3D, TriangleHasherAndOrder) {
	const Delaunay3D::Triangle t(7, 2, 5);
	EXPECT_EQ(t.triangle[0], 2u);
	EXPECT_EQ(t.triangle[1], 5u);
	EXPECT_EQ(t.triangle[2], 7u);
	EXPECT_FALSE(t.bad);
	EXPECT_TRUE(t == Delaunay3D::Triangle(5, 7, 2));
	// Computed by hand from the djb2 step and the 32-bit MurmurHash3 finaliser.
	uint32_t h = 5381;
	h = (h * 33) ^ 2u;
	h = (h * 33) ^ 5u;
	h = (h * 33) ^ 7u;
	h ^= h >> 16;
	h *= 0x85EBCA6Bu;
	h ^= h >> 13;
	h *= 0xC2B2AE35u;
	h ^= h >> 16;
	EXPECT_EQ(Delaunay3D::TriangleHasher::hash(t), h);
	EXPECT_NE(Delaunay3D::TriangleHasher::hash(t), Delaunay3D::TriangleHasher::hash(Delaunay3D::Triangle(2, 5, 8)));
}

TEST(Delaunay3D, DegenerateInputsGiveNoSimplices) {
	const Vector<Vector3> cases[] = {
		Vector<Vector3>(),
		make_points({ Vector3(1, 2, 3) }),
		make_points({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }),
		// Four points on the plane y = z (no axis of zero extent).
		make_points({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 1), Vector3(1, 1, 1) }),
		// All z equal: one extent is zero.
		make_points({ Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2), Vector3(1, 1, 2), Vector3(0.3f, 0.6f, 2) }),
		// All points equal.
		make_points({ Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1) }),
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		EXPECT_EQ(Delaunay3D::tetrahedralize(cases[i]).size(), 0) << "case " << i;
	}
}

TEST(Delaunay3D, RegularTetrahedronIsOneSimplex) {
	const Vector<Vector3> points = make_points({ Vector3(1, 1, 1), Vector3(1, -1, -1), Vector3(-1, 1, -1), Vector3(-1, -1, 1) });
	const Vector<Delaunay3D::OutputSimplex> result = Delaunay3D::tetrahedralize(points);
	ASSERT_EQ(result.size(), 1);
	for (int j = 0; j < 4; j++) {
		EXPECT_EQ(result[0].points[j], uint32_t(j));
	}
}

TEST(Delaunay3D, DuplicateKeepsLastCopy) {
	const Vector<Vector3> points = make_points({ Vector3(1, 1, 1), Vector3(1, -1, -1), Vector3(-1, 1, -1), Vector3(-1, -1, 1), Vector3(1, 1, 1) });
	const Vector<Delaunay3D::OutputSimplex> result = Delaunay3D::tetrahedralize(points);
	ASSERT_EQ(result.size(), 1);
	const uint32_t expected[4] = { 1, 2, 3, 4 };
	for (int j = 0; j < 4; j++) {
		EXPECT_EQ(result[0].points[j], expected[j]);
	}
}

// Random points inside a cube whose eight corners are part of the input: the
// simplices must tile the cube (volumes add up), use only input indices, be
// non-flat, and have no input point strictly inside their circumsphere.
TEST(Delaunay3D, RandomSetsTileTheHullWithEmptyCircumspheres) {
	uint64_t state = 0x9E3779B97F4A7C15ULL;
	auto next = [&state]() {
		state = state * 6364136223846793005ULL + 1442695040888963407ULL;
		return float(uint32_t(state >> 40)) / float(1u << 24); // [0, 1)
	};
	const float side = 64.0f; // A power of two keeps the snapped lattice exact.
	for (int round = 0; round < 4; round++) {
		Vector<Vector3> points;
		for (int c = 0; c < 8; c++) {
			points.push_back(Vector3(c & 1 ? side : 0, c & 2 ? side : 0, c & 4 ? side : 0));
		}
		const int extra = 20 + round * 30;
		for (int i = 0; i < extra; i++) {
			// On the snapping lattice so input and working points agree.
			points.push_back(Vector3(std::floor(next() * 65536) / 1024, std::floor(next() * 65536) / 1024, std::floor(next() * 65536) / 1024));
		}
		const Vector<Delaunay3D::OutputSimplex> result = Delaunay3D::tetrahedralize(points);
		ASSERT_GT(result.size(), 0);
		long double total = 0;
		for (int s = 0; s < result.size(); s++) {
			const uint32_t *idx = result[s].points;
			for (int j = 0; j < 4; j++) {
				ASSERT_LT(idx[j], uint32_t(points.size()));
			}
			const Vector3 &a = points[idx[0]], &b = points[idx[1]], &c = points[idx[2]], &d = points[idx[3]];
			const long double vol = signed_volume(a, b, c, d);
			EXPECT_GT(std::fabs((double)vol), 0.0);
			total += std::fabs((double)vol);

			// Circumcentre in long double: solve the 3x3 system by Cramer's rule.
			const long double r[3][3] = {
				{ (long double)b.x - a.x, (long double)b.y - a.y, (long double)b.z - a.z },
				{ (long double)c.x - a.x, (long double)c.y - a.y, (long double)c.z - a.z },
				{ (long double)d.x - a.x, (long double)d.y - a.y, (long double)d.z - a.z },
			};
			const long double rhs[3] = {
				(r[0][0] * r[0][0] + r[0][1] * r[0][1] + r[0][2] * r[0][2]) / 2,
				(r[1][0] * r[1][0] + r[1][1] * r[1][1] + r[1][2] * r[1][2]) / 2,
				(r[2][0] * r[2][0] + r[2][1] * r[2][1] + r[2][2] * r[2][2]) / 2,
			};
			auto det3 = [](const long double m[3][3]) {
				return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
			};
			const long double det = det3(r);
			long double center[3];
			for (int k = 0; k < 3; k++) {
				long double m[3][3];
				for (int row = 0; row < 3; row++) {
					for (int col = 0; col < 3; col++) {
						m[row][col] = col == k ? rhs[row] : r[row][col];
					}
				}
				center[k] = det3(m) / det;
			}
			const long double r2 = center[0] * center[0] + center[1] * center[1] + center[2] * center[2];
			for (int p = 0; p < points.size(); p++) {
				const long double dx = (long double)points[p].x - a.x - center[0];
				const long double dy = (long double)points[p].y - a.y - center[1];
				const long double dz = (long double)points[p].z - a.z - center[2];
				EXPECT_GE(dx * dx + dy * dy + dz * dz, r2 * (1 - 1e-6L)) << "round " << round << " simplex " << s << " point " << p;
			}
		}
		EXPECT_NEAR((double)total, double(side * side * side), double(side * side * side) * 1e-3) << "round " << round;
	}
}

} // namespace
