#include "core/math/easing_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using EasingFunc = float (*)(float, float, float, float);

struct Named {
	const char *name;
	EasingFunc func;
	bool split; // In-out and out-in curves pass b + c / 2 at their middle.
};

const Named all_functions[] = {
	{ "quart_ease_in", quart_ease_in, false },
	{ "quart_ease_out", quart_ease_out, false },
	{ "quart_ease_in_out", quart_ease_in_out, true },
	{ "quart_ease_out_in", quart_ease_out_in, true },
	{ "quint_ease_in", quint_ease_in, false },
	{ "quint_ease_out", quint_ease_out, false },
	{ "quint_ease_in_out", quint_ease_in_out, true },
	{ "quint_ease_out_in", quint_ease_out_in, true },
	{ "spring_ease_in", spring_ease_in, false },
	{ "spring_ease_out", spring_ease_out, false },
	{ "spring_ease_in_out", spring_ease_in_out, true },
	{ "spring_ease_out_in", spring_ease_out_in, true },
};

TEST(EasingEquations, EndpointsAndMiddles) {
	struct Range {
		float b, c, d;
	};
	const Range ranges[] = { { 0, 1, 1 }, { 10, -4, 2.5f }, { -3, 250, 0.3f }, { 5, 0, 1 } };
	for (const Named &f : all_functions) {
		for (const Range &r : ranges) {
			const std::string context = std::string(f.name) + " b=" + std::to_string(r.b) + " c=" + std::to_string(r.c) + " d=" + std::to_string(r.d);
			const float tolerance = 1e-5f * (std::fabs(r.b) + std::fabs(r.c) + 1);
			EXPECT_NEAR(f.func(0, r.b, r.c, r.d), r.b, tolerance) << context;
			EXPECT_NEAR(f.func(r.d, r.b, r.c, r.d), r.b + r.c, tolerance) << context;
			if (f.split) {
				EXPECT_NEAR(f.func(r.d / 2, r.b, r.c, r.d), r.b + r.c / 2, tolerance) << context;
			}
		}
	}
}

TEST(EasingEquations, PowerCurvesAtTheirQuarters) {
	// In curves at the middle: c / 2^n.
	EXPECT_FLOAT_EQ(quart_ease_in(0.5f, 2, 16, 1), 2 + 1);
	EXPECT_FLOAT_EQ(quint_ease_in(1, 2, 32, 2), 2 + 1);
	// Out curves mirror the in curves.
	EXPECT_FLOAT_EQ(quart_ease_out(0.25f, 0, 1, 1), 1 - std::pow(0.75f, 4.0f));
	EXPECT_FLOAT_EQ(quint_ease_out(0.25f, 0, 1, 1), 1 - std::pow(0.75f, 5.0f));
	// In-out: the in curve at double speed for the first half, scaled by c / 2.
	EXPECT_FLOAT_EQ(quart_ease_in_out(0.25f, 0, 1, 1), 0.5f * std::pow(0.5f, 4.0f));
	EXPECT_FLOAT_EQ(quart_ease_in_out(0.75f, 0, 1, 1), 1 - 0.5f * std::pow(0.5f, 4.0f));
	EXPECT_FLOAT_EQ(quint_ease_in_out(0.25f, 0, 1, 1), 0.5f * std::pow(0.5f, 5.0f));
	EXPECT_FLOAT_EQ(quint_ease_in_out(0.75f, 0, 1, 1), 1 - 0.5f * std::pow(0.5f, 5.0f));
	// Out-in: fast to the middle, then slow.
	EXPECT_FLOAT_EQ(quart_ease_out_in(0.25f, 0, 1, 1), 0.5f * (1 - std::pow(0.5f, 4.0f)));
	EXPECT_FLOAT_EQ(quart_ease_out_in(0.75f, 0, 1, 1), 0.5f + 0.5f * std::pow(0.5f, 4.0f));
	EXPECT_FLOAT_EQ(quint_ease_out_in(0.25f, 0, 1, 1), 0.5f * (1 - std::pow(0.5f, 5.0f)));
	EXPECT_FLOAT_EQ(quint_ease_out_in(0.75f, 0, 1, 1), 0.5f + 0.5f * std::pow(0.5f, 5.0f));
}

TEST(EasingEquations, SpringOvershootsAndSettles) {
	struct Case {
		float t, expected;
	};
	const Case cases[] = {
		{ 0.5f, 1.051f },
		{ 0.6f, 1.082f },
		{ 0.75f, 0.986f },
		{ 0.9f, 1.004f },
	};
	for (const Case &k : cases) {
		EXPECT_NEAR(spring_ease_out(k.t, 0, 1, 1), k.expected, 0.001f) << k.t;
		// The in curve is the out curve mirrored in time and value.
		EXPECT_NEAR(spring_ease_in(1 - k.t, 0, 1, 1), 1 - k.expected, 0.001f) << k.t;
	}
	// The split curves use the shape at double speed on each half.
	EXPECT_FLOAT_EQ(spring_ease_out_in(0.25f, 0, 2, 1), spring_ease_out(0.5f, 0, 1, 1));
	EXPECT_FLOAT_EQ(spring_ease_in_out(0.75f, 0, 2, 1), 1 + spring_ease_out(0.5f, 0, 1, 1));
	EXPECT_FLOAT_EQ(spring_ease_in_out(0.25f, 0, 2, 1), spring_ease_in(0.5f, 0, 1, 1));
	EXPECT_FLOAT_EQ(spring_ease_out_in(0.75f, 0, 2, 1), 1 + spring_ease_in(0.5f, 0, 1, 1));
}

TEST(EasingEquations, SplitCurvesTakeTheSecondBranchAtTheMiddle) {
	// At the exact middle the second branch runs; both give b + c / 2 there,
	// so check the two halves join without a jump.
	const float before = std::nextafter(0.5f, 0.0f);
	for (const Named &f : all_functions) {
		if (!f.split) {
			continue;
		}
		EXPECT_NEAR(f.func(before, 0, 1, 1), f.func(0.5f, 0, 1, 1), 1e-5f) << f.name;
		EXPECT_EQ(f.func(0.5f, 0, 1, 1), 0.5f) << f.name;
	}
}

TEST(EasingEquations, ZeroDurationIsNotChecked) {
	// Division by zero goes through: no report, just non-finite results.
	EXPECT_FALSE(std::isfinite(quart_ease_in(0, 0, 1, 0)));
	EXPECT_FALSE(std::isfinite(spring_ease_out(0, 0, 1, 0)));
}

} // namespace
