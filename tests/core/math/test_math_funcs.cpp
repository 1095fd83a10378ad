#include "core/math/math_funcs.h"

#include "core/math/random_pcg.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

using MathFuncsTest = MathReportTest;

TEST_F(MathFuncsTest, StepDecimals) {
	struct Case {
		double step;
		int decimals;
	};
	const Case cases[] = {
		{ 0.5, 1 }, { 0.25, 1 }, { -0.05, 2 }, { 0.01, 2 }, { 0.001, 3 }, { 3.0, 0 }, { 12.5, 1 },
		{ 0.000000001, 9 }, { 0.0000000001, 0 }, { 0.0, 0 }, { 0.99999, 0 }, { 0.9999, 0 }, { 0.9998, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.step);
		EXPECT_EQ(Math::step_decimals(c.step), c.decimals);
	}
	EXPECT_EQ(Math::step_decimals_or_max(0.0), 16);
	EXPECT_EQ(Math::step_decimals_or_max(-0.5), 16);
	EXPECT_EQ(Math::step_decimals_or_max(1e-14), 16);
	EXPECT_EQ(Math::step_decimals_or_max(1e-13), 0);
	EXPECT_EQ(Math::step_decimals_or_max(0.05), 2);
}

TEST_F(MathFuncsTest, Ease) {
	struct Case {
		double x;
		double curve;
		double result;
	};
	const Case cases[] = {
		{ 0.3, 0, 0 },
		{ 0.3, 1, 0.3 },
		{ 1.7, 2, 1 },
		{ -0.2, 2, 0 },
		{ 0.25, -2, 0.125 },
		{ 0.75, -2, 0.875 },
		{ 0.5, 2, 0.25 },
		{ 0.5, 0.5, 0.75 }, // Below 1: eases out.
		{ 0.5, -1, 0.5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << " curve " << c.curve);
		EXPECT_DOUBLE_EQ(Math::ease(c.x, c.curve), c.result);
	}
}

TEST_F(MathFuncsTest, Snapped) {
	EXPECT_EQ(Math::snapped(7.3, 0), 7.3);
	EXPECT_EQ(Math::snapped(7.3, 0.5), 7.5);
	EXPECT_EQ(Math::snapped(-2.5, 1), -2);
	EXPECT_EQ(Math::snapped(2.5, 1), 3);
	EXPECT_EQ(Math::snapped(-7, 4), -8);
	EXPECT_EQ(Math::snapped(17, -5), 15);
	EXPECT_TRUE(std::isnan(Math::snapped(std::nan(""), 1)));
}

TEST_F(MathFuncsTest, LargerPrime) {
	struct Case {
		uint32_t value;
		uint32_t prime;
	};
	const Case cases[] = {
		{ 0, 5 }, { 4, 5 }, { 5, 13 }, { 96, 97 }, { 97, 193 }, { 1610612740, 1610612741 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::larger_prime(c.value), c.prime);
	}
	EXPECT_TRUE(reports.empty());
	EXPECT_EQ(Math::larger_prime(1610612741), 0u);
	EXPECT_EQ(Math::larger_prime(UINT32_MAX), 0u);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].function, "larger_prime");
	EXPECT_EQ(reports[0].error, "Condition \"primes[idx] == 0\" is true. Returning: 0");
}

TEST_F(MathFuncsTest, ScalarHelpers) {
	EXPECT_TRUE(Math::is_equal_approx(100000.0f, 100000.5f));
	EXPECT_FALSE(Math::is_equal_approx(0.0f, 0.00001f));
	EXPECT_TRUE(Math::is_equal_approx(0.0f, 0.0000099f));
	EXPECT_TRUE(Math::is_equal_approx(INFINITY, INFINITY));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_FALSE(Math::is_zero_approx(-0.00001));
	EXPECT_EQ(Math::fposmod(-1.5f, 1.0f), 0.5f);
	EXPECT_EQ(Math::fposmod(1.5, -1.0), -0.5);
	EXPECT_FALSE(std::signbit(Math::fposmod(-2.0, 1.0)));
	EXPECT_EQ(Math::posmod(int64_t(-7), int64_t(3)), 2);
	EXPECT_EQ(Math::sign(-0.0), 0.0);
	EXPECT_EQ(Math::trunc_to_int32_saturated(-1.9), -1);
	EXPECT_EQ(Math::trunc_to_int32_saturated(3e9), INT32_MAX);
	EXPECT_EQ(Math::trunc_to_int32_saturated(std::nan("")), 0);
}

TEST_F(MathFuncsTest, GlobalGeneratorFollowsSeed) {
	// Leaves the global generator re-seeded; nothing may rely on its sequence.
	Math::seed(12345);
	RandomPCG reference(12345, RandomPCG::DEFAULT_INC);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(Math::rand(), reference.rand());
	}
	EXPECT_EQ(Math::random(3.0, 7.0), reference.random(3.0, 7.0));
	EXPECT_EQ(Math::random(3.0f, 7.0f), reference.random(3.0f, 7.0f));
	EXPECT_EQ(Math::random(-5, 5), reference.random(-5, 5));
	EXPECT_EQ(Math::randfn(1.0, 2.0), reference.randfn(1.0, 2.0));
	EXPECT_EQ(Math::global_rng.get_seed(), 12345u);

	for (int i = 0; i < 200; i++) {
		const int32_t a = Math::random(5, 1);
		const int32_t b = Math::random(1, 5);
		EXPECT_TRUE(a >= 1 && a <= 5 && b >= 1 && b <= 5);
	}
	const uint64_t state = Math::global_rng.get_state();
	EXPECT_EQ(Math::random(3, 3), 3);
	EXPECT_EQ(Math::global_rng.get_state(), state);

	Math::randomize();
	EXPECT_NE(Math::global_rng.get_seed(), 12345u);
}

TEST_F(MathFuncsTest, ReseedingWithTheStartupSeedRestartsItsSequence) {
	Math::seed(12345);
	(void)Math::rand();
	Math::seed(0xA7323897838D73DBULL);
	EXPECT_EQ(Math::global_rng.get_state(), 0xA81D966E14D85C11ULL) << "the stream is kept across re-seeding";
	EXPECT_EQ(Math::rand(), 0xBC69701Du);
	EXPECT_EQ(Math::rand(), 0x9F0892B6u);
	EXPECT_EQ(Math::rand(), 0xF672BF5Bu);
}

TEST_F(MathFuncsTest, RandFromSeed) {
	uint64_t seed = 987654321;
	const uint32_t first = Math::rand_from_seed(&seed);
	EXPECT_EQ(seed, 987654321u);
	EXPECT_EQ(Math::rand_from_seed(&seed), first);
	RandomPCG reference(987654321, 0x14057b7ef767814fULL);
	EXPECT_EQ(first, reference.rand());

	// The global generator is not touched.
	const uint64_t state = Math::global_rng.get_state();
	Math::rand_from_seed(&seed);
	EXPECT_EQ(Math::global_rng.get_state(), state);
}

} // namespace
