#include "core/math/random_pcg.h"

#include "core/templates/vector.h"

#include "math_report_recorder.h"

#include <cmath>
#include <initializer_list>
#include <set>

namespace {

using RandomPCGTest = MathReportTest;

Vector<float> weights_of(std::initializer_list<float> p_values) {
	Vector<float> v;
	for (float f : p_values) {
		v.push_back(f);
	}
	return v;
}

TEST_F(RandomPCGTest, MatchesPublishedPcg32) {
	// The reference generator's demo sequence for initial state 42, stream 54.
	RandomPCG rng(42, 54);
	const uint32_t expected[] = { 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e };
	for (uint32_t e : expected) {
		EXPECT_EQ(rng.rand(), e);
	}
}

TEST_F(RandomPCGTest, DefaultSeedingState) {
	constexpr uint64_t inc = 0x280af6fdeecf029fULL;
	constexpr uint64_t mult = 6364136223846793005ULL;
	const RandomPCG rng;
	EXPECT_EQ(rng.get_seed(), 0xa7323897838d73dbULL);
	EXPECT_EQ(rng.get_state(), (0xa7323897838d73dbULL + inc) * mult + inc);
	// The global generator is built the same way before any other code runs.
	static_assert(RandomPCG().get_state() == (0xa7323897838d73dbULL + inc) * mult + inc);
}

TEST_F(RandomPCGTest, SeedStateAndCopies) {
	RandomPCG a(7, 3);
	RandomPCG b(7, 3);
	uint32_t first[16];
	for (uint32_t &v : first) {
		v = a.rand();
		EXPECT_EQ(v, b.rand());
	}
	a.seed(7);
	for (uint32_t v : first) {
		EXPECT_EQ(a.rand(), v);
	}
	// A saved state resumes exactly; the copy is independent.
	const uint64_t saved = a.get_state();
	RandomPCG copy = a;
	const uint32_t next = a.rand();
	EXPECT_EQ(copy.rand(), next);
	a.rand();
	a.set_state(saved);
	EXPECT_EQ(a.rand(), next);
	EXPECT_EQ(a.get_seed(), 7u);

	// Other streams give other sequences for the same seed.
	RandomPCG other(7, 4);
	other.seed(7);
	EXPECT_NE(other.rand(), first[0]);
}

TEST_F(RandomPCGTest, RandomizeMixesInTheState) {
	RandomPCG a(1);
	RandomPCG b(2);
	a.randomize();
	b.randomize();
	EXPECT_NE(a.get_seed(), 1u);
	EXPECT_NE(a.get_seed(), b.get_seed());
	const uint64_t seed = a.get_seed();
	RandomPCG check(seed);
	EXPECT_EQ(a.rand(), check.rand());
}

TEST_F(RandomPCGTest, UniformFloatsUseLeadingZerosAndDrawOrder) {
	RandomPCG rng(99);
	for (int i = 0; i < 64; i++) {
		RandomPCG words = rng;
		const uint32_t r = words.rand();
		const uint64_t hi = words.rand();
		const uint64_t lo = words.rand();
		const double expected = r == 0 ? 0.0 : std::ldexp((double)((hi << 32) | lo | 0x8000000000000001ULL), -64 - __builtin_clz(r));
		EXPECT_EQ(rng.randd(), expected);

		words = rng;
		const uint32_t rf = words.rand();
		const uint32_t a = words.rand();
		const float expected_f = rf == 0 ? 0.0f : std::ldexp((float)(a | 0x80000001u), -32 - __builtin_clz(rf));
		EXPECT_EQ(rng.randf(), expected_f);
	}
	double sum = 0;
	for (int i = 0; i < 10000; i++) {
		const double d = rng.randd();
		const float f = rng.randf();
		ASSERT_TRUE(d >= 0 && d <= 1);
		ASSERT_TRUE(f >= 0 && f <= 1);
		sum += d;
	}
	EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST_F(RandomPCGTest, Ranges) {
	RandomPCG rng(5);
	for (int i = 0; i < 500; i++) {
		const float f = rng.random(5.0f, 1.0f);
		EXPECT_TRUE(f >= 1.0f && f <= 5.0f);
		const double d = rng.random(-2.0, 2.0);
		EXPECT_TRUE(d >= -2.0 && d <= 2.0);
	}

	// The whole 32-bit range takes exactly one step per call.
	RandomPCG copy = rng;
	EXPECT_EQ(rng.random(INT32_MIN, INT32_MAX), (int32_t)(0x80000000u + copy.rand()));
	EXPECT_EQ(rng.get_state(), copy.get_state());

	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random(7, 7), 7);
	EXPECT_EQ(rng.get_state(), state);

	std::set<int32_t> seen;
	for (int i = 0; i < 1000; i++) {
		const int32_t v = rng.random(10, 1);
		ASSERT_TRUE(v >= 1 && v <= 10);
		seen.insert(v);
	}
	EXPECT_EQ(seen.size(), 10u);
	// A span that needs the full unsigned width.
	for (int i = 0; i < 100; i++) {
		const int32_t v = rng.random(INT32_MIN, INT32_MAX - 1);
		EXPECT_LT(v, INT32_MAX);
	}
}

TEST_F(RandomPCGTest, NormalDistribution) {
	RandomPCG rng(11);
	EXPECT_EQ(rng.randfn(3.5, 0.0), 3.5);
	EXPECT_EQ(rng.randfn(-2.0f, 0.0f), -2.0f);

	// Box-Muller from two uniforms, first u1 then u2.
	RandomPCG words = rng;
	const double u1 = words.randd();
	const double u2 = words.randd();
	EXPECT_DOUBLE_EQ(rng.randfn(1.0, 2.0), std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2) * 2.0 + 1.0);

	double sum = 0, sum_sq = 0;
	for (int i = 0; i < 20000; i++) {
		const double v = rng.randfn(10.0, 3.0);
		sum += v;
		sum_sq += v * v;
	}
	const double mean = sum / 20000;
	EXPECT_NEAR(mean, 10.0, 0.1);
	EXPECT_NEAR(std::sqrt(sum_sq / 20000 - mean * mean), 3.0, 0.1);
}

TEST_F(RandomPCGTest, WeightedChoice) {
	RandomPCG rng(3);
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.rand_weighted(Vector<float>()), -1);
	EXPECT_EQ(rng.rand_weighted(weights_of({ 1, -1 })), -1);
	EXPECT_EQ(rng.get_state(), state);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].function, "rand_weighted");
	EXPECT_EQ(reports[0].error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(reports[0].message, "Weights array is empty.");
	EXPECT_EQ(reports[1].function, "rand_weighted");
	EXPECT_EQ(reports[1].error, "Condition \"weights[i] < 0.0\" is true. Returning: -1");
	EXPECT_EQ(reports[1].message, "Weight array contains the negative value -1.000000 at index 1.");

	EXPECT_EQ(rng.rand_weighted(weights_of({ 0, 0 })), -1);
	int counts[3] = {};
	for (int i = 0; i < 300; i++) {
		EXPECT_EQ(rng.rand_weighted(weights_of({ 0, 5, 0 })), 1);
		const int64_t pick = rng.rand_weighted(weights_of({ 1, 0, 3 }));
		ASSERT_TRUE(pick == 0 || pick == 2);
		counts[pick]++;
	}
	EXPECT_GT(counts[2], counts[0]);
	EXPECT_EQ(reports.size(), 2u);
}

} // namespace
