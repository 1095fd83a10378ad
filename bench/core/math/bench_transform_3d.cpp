#include "core/math/transform_3d.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int COUNT = 1024;

// The same affine transform as a plain 3x4 row-major array: each row holds
// three basis elements and then the translation.
struct Plain34 {
	float m[12];
};

Plain34 plain_multiply(const Plain34 &p_a, const Plain34 &p_b) {
	Plain34 r;
	for (int row = 0; row < 3; row++) {
		const float *a = p_a.m + row * 4;
		for (int col = 0; col < 3; col++) {
			r.m[row * 4 + col] = a[0] * p_b.m[col] + a[1] * p_b.m[4 + col] + a[2] * p_b.m[8 + col];
		}
		r.m[row * 4 + 3] = a[0] * p_b.m[3] + a[1] * p_b.m[7] + a[2] * p_b.m[11] + a[3];
	}
	return r;
}

// Cofactor inverse of the 3x3 part, then the translation through it; a
// singular matrix is returned unchanged.
Plain34 plain_affine_inverse(const Plain34 &p_t) {
	const float *m = p_t.m;
	const float c00 = m[5] * m[10] - m[6] * m[9];
	const float c01 = m[6] * m[8] - m[4] * m[10];
	const float c02 = m[4] * m[9] - m[5] * m[8];
	const float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
	if (det == 0) {
		return p_t;
	}
	const float s = 1.0f / det;
	Plain34 r;
	r.m[0] = c00 * s;
	r.m[1] = (m[2] * m[9] - m[1] * m[10]) * s;
	r.m[2] = (m[1] * m[6] - m[2] * m[5]) * s;
	r.m[4] = c01 * s;
	r.m[5] = (m[0] * m[10] - m[2] * m[8]) * s;
	r.m[6] = (m[2] * m[4] - m[0] * m[6]) * s;
	r.m[8] = c02 * s;
	r.m[9] = (m[1] * m[8] - m[0] * m[9]) * s;
	r.m[10] = (m[0] * m[5] - m[1] * m[4]) * s;
	for (int row = 0; row < 3; row++) {
		const float *ri = r.m + row * 4;
		r.m[row * 4 + 3] = -(ri[0] * m[3] + ri[1] * m[7] + ri[2] * m[11]);
	}
	return r;
}

// Rotated, non-uniformly scaled transforms with varied origins.
std::vector<Transform3D> make_transforms() {
	std::vector<Transform3D> transforms;
	transforms.reserve(COUNT);
	for (int i = 0; i < COUNT; i++) {
		const float f = float(i);
		Basis b(Vector3(1, 0.5f + f * 0.01f, -0.25f).normalized(), f * 0.037f);
		b.scale_local(Vector3(1 + f * 0.001f, 2, 0.5f + f * 0.002f));
		transforms.push_back(Transform3D(b, Vector3(f, -f * 0.5f, 3)));
	}
	return transforms;
}

std::vector<Plain34> to_plain(const std::vector<Transform3D> &p_transforms) {
	std::vector<Plain34> plain(p_transforms.size());
	for (size_t i = 0; i < p_transforms.size(); i++) {
		const Transform3D &t = p_transforms[i];
		for (int row = 0; row < 3; row++) {
			plain[i].m[row * 4 + 0] = t.basis[row][0];
			plain[i].m[row * 4 + 1] = t.basis[row][1];
			plain[i].m[row * 4 + 2] = t.basis[row][2];
			plain[i].m[row * 4 + 3] = t.origin[row];
		}
	}
	return plain;
}

void BM_Transform3D_Multiply(benchmark::State &p_state) {
	const std::vector<Transform3D> a = make_transforms();
	std::vector<Transform3D> b(a.rbegin(), a.rend());
	std::vector<Transform3D> out(COUNT);
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = a[i] * b[i];
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_Transform3D_Multiply);

void BM_Plain34_Multiply(benchmark::State &p_state) {
	const std::vector<Transform3D> t = make_transforms();
	const std::vector<Plain34> a = to_plain(t);
	const std::vector<Plain34> b(a.rbegin(), a.rend());
	std::vector<Plain34> out(COUNT);
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = plain_multiply(a[i], b[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_Plain34_Multiply);

void BM_Transform3D_AffineInverse(benchmark::State &p_state) {
	const std::vector<Transform3D> a = make_transforms();
	std::vector<Transform3D> out(COUNT);
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = a[i].affine_inverse();
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_Transform3D_AffineInverse);

void BM_Plain34_AffineInverse(benchmark::State &p_state) {
	const std::vector<Plain34> a = to_plain(make_transforms());
	std::vector<Plain34> out(COUNT);
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = plain_affine_inverse(a[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_Plain34_AffineInverse);

} // namespace
