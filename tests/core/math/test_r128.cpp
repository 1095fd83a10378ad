#include "core/math/r128.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(R128, ConvertsExactDoublesBothWays) {
	const double cases[] = { 0.0, 1.0, -1.0, 0.5, -0.5, 141.921356201171875, -140.921356201171875, 0x1p-40, 1234567.25, -9.0e15 };
	for (double v : cases) {
		EXPECT_EQ(R128(v).to_double(), v) << v;
	}
	EXPECT_EQ(R128(-1.5).get_int_part(), -2); // Floor of the raw value.
	EXPECT_EQ(R128(-1.5).get_frac_part(), uint64_t(1) << 63);
}

TEST(R128, NonFiniteAndHugeInputsSaturate) {
	EXPECT_EQ(R128(std::nan("")).value, 0);
	EXPECT_EQ(R128(std::numeric_limits<double>::infinity()).value, R128::MAX_RAW);
	EXPECT_EQ(R128(-std::numeric_limits<double>::infinity()).value, R128::MIN_RAW);
	EXPECT_EQ(R128(1e30).value, R128::MAX_RAW);
}

TEST(R128, ArithmeticMatchesLongDouble) {
	const double values[] = { 3.25, -7.5, 0.1, -0.3, 1e-5, 141.92135, -65536.0, 1.0 / 3.0, 1e6, -2.0e-10 };
	for (double a : values) {
		for (double b : values) {
			const R128 ra(a), rb(b);
			const long double la = ra.to_double(), lb = rb.to_double();
			const long double tol = 1e-15L * (1.0L + __builtin_fabsl(la) + __builtin_fabsl(lb));
			EXPECT_NEAR((double)(ra + rb).to_double(), (double)(la + lb), (double)tol) << a << " + " << b;
			EXPECT_NEAR((double)(ra - rb).to_double(), (double)(la - lb), (double)tol) << a << " - " << b;
			EXPECT_NEAR((double)(ra * rb).to_double(), (double)(la * lb), (double)(tol * (1.0L + __builtin_fabsl(la * lb)))) << a << " * " << b;
			const long double q = la / lb;
			EXPECT_NEAR((double)(ra / rb).to_double(), (double)q, (double)(1e-15L * (1.0L + __builtin_fabsl(q)))) << a << " / " << b;
			EXPECT_EQ(ra < rb, a < b);
			EXPECT_EQ(ra == rb, a == b);
			EXPECT_EQ((-ra).to_double(), -ra.to_double());
		}
	}
}

TEST(R128, ExactIntegerAndFractionCases) {
	// Products and quotients whose results are exact in 64.64.
	EXPECT_EQ((R128(3.0) * R128(-4.0)).to_double(), -12.0);
	EXPECT_EQ((R128(0x1p-32) * R128(0x1p-32)).value, R128::Int(1)); // Smallest step.
	EXPECT_EQ((R128(0x1p-33) * R128(0x1p-32)).value, R128::Int(0)); // Rounds toward zero.
	EXPECT_EQ((R128(-0x1p-33) * R128(0x1p-32)).value, R128::Int(0));
	EXPECT_EQ((R128(2147483648.0) * R128(2147483647.0)).to_double(), 4611686016279904256.0);
	EXPECT_EQ((R128(1.0) / R128(4.0)).to_double(), 0.25);
	EXPECT_EQ((R128(-7.0) / R128(2.0)).to_double(), -3.5);
	// 1/3 truncated: 0x5555...5 in the fraction.
	EXPECT_EQ((R128(1.0) / R128(3.0)).value, R128::Int(0x5555555555555555ULL));
	EXPECT_EQ((R128(-1.0) / R128(3.0)).value, -R128::Int(0x5555555555555555ULL));
	// Cross terms of the 128x128 product carry into the integer part.
	const R128 a = R128::from_raw((R128::Int(3) << 64) | R128::Int(0xFFFFFFFFFFFFFFFFULL));
	EXPECT_EQ((a * R128(2.0)).value, (R128::Int(7) << 64) | R128::Int(0xFFFFFFFFFFFFFFFEULL));
}

TEST(R128, DivisionByZeroSaturates) {
	EXPECT_EQ((R128(1.0) / R128()).value, R128::MAX_RAW);
	EXPECT_EQ((R128(-1.0) / R128()).value, R128::MIN_RAW);
	EXPECT_EQ((R128() / R128()).value, 0);
	EXPECT_EQ((R128(1e18) / R128(1e-18)).value, R128::MAX_RAW);
}

} // namespace
