#include "core/math/basis.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float HALF_PI = (float)(Math_PI / 2);
// 1 - 2^-22, where the middle angle starts to count as locked.
constexpr float LOCK = 0.99999976f;

using BasisEulerTest = MathReportTest;

struct OrderInfo {
	EulerOrder order;
	const char *name;
	int middle; // the angle read through asin
	int zeroed; // the angle forced to 0 at gimbal lock
};

const OrderInfo ORDERS[] = {
	{ EULER_ORDER_XYZ, "XYZ", 1, 2 },
	{ EULER_ORDER_XZY, "XZY", 2, 1 },
	{ EULER_ORDER_YXZ, "YXZ", 0, 2 },
	{ EULER_ORDER_YZX, "YZX", 2, 1 },
	{ EULER_ORDER_ZXY, "ZXY", 0, 2 },
	{ EULER_ORDER_ZYX, "ZYX", 1, 0 },
};

// The angles with p_middle at the order's middle position and the other two
// in the remaining slots, in axis order.
Vector3 place(const OrderInfo &p_info, float p_first, float p_middle, float p_last) {
	Vector3 v;
	v[p_info.middle] = p_middle;
	bool first = true;
	for (int i = 0; i < 3; i++) {
		if (i != p_info.middle) {
			v[i] = first ? p_first : p_last;
			first = false;
		}
	}
	return v;
}

void expect_basis_near(const Basis &p_a, const Basis &p_b, float p_tolerance = 2e-6f) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_NEAR(p_a[i][j], p_b[i][j], p_tolerance) << "element " << i << ", " << j;
		}
	}
}

TEST_F(BasisEulerTest, OrdersComposeElementaryRotations) {
	const Vector3 e(0.4f, -0.9f, 1.3f);
	const Basis x(Vector3(1, 0, 0), e.x);
	const Basis y(Vector3(0, 1, 0), e.y);
	const Basis z(Vector3(0, 0, 1), e.z);
	expect_basis_near(Basis::from_euler(e, EULER_ORDER_XYZ), x * y * z);
	expect_basis_near(Basis::from_euler(e, EULER_ORDER_XZY), x * z * y);
	expect_basis_near(Basis::from_euler(e, EULER_ORDER_YXZ), y * x * z);
	expect_basis_near(Basis::from_euler(e, EULER_ORDER_YZX), y * z * x);
	expect_basis_near(Basis::from_euler(e, EULER_ORDER_ZXY), z * x * y);
	expect_basis_near(Basis::from_euler(e, EULER_ORDER_ZYX), z * y * x);
	// YXZ is the default.
	EXPECT_EQ(Basis::from_euler(e), Basis::from_euler(e, EULER_ORDER_YXZ));
	EXPECT_EQ(Basis::from_euler(e).get_euler(), Basis::from_euler(e).get_euler(EULER_ORDER_YXZ));
}

TEST_F(BasisEulerTest, RoundTripInEveryOrder) {
	const float triples[][3] = {
		{ 0.3f, -0.7f, 1.1f },
		{ -1.2f, 0.4f, -0.2f },
		{ 2.8f, 0.5f, -2.9f },
		{ -3.0f, -1.4f, 3.1f },
		{ 0.0f, 1.0f, 0.0f },
	};
	for (const OrderInfo &info : ORDERS) {
		for (const auto &t : triples) {
			const Vector3 e = place(info, t[0], t[1], t[2]);
			SCOPED_TRACE(std::string(info.name) + " " + math_str(String(e)));
			const Vector3 back = Basis::from_euler(e, info.order).get_euler(info.order);
			for (int i = 0; i < 3; i++) {
				EXPECT_NEAR(back[i], e[i], 2e-5f) << "angle " << i;
			}
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(BasisEulerTest, GimbalLockInEveryOrder) {
	for (const OrderInfo &info : ORDERS) {
		for (const float middle : { HALF_PI, -HALF_PI }) {
			const Vector3 e = place(info, 0.3f, middle, 0.2f);
			SCOPED_TRACE(std::string(info.name) + " " + math_str(String(e)));
			const Basis b = Basis::from_euler(e, info.order);
			const Vector3 back = b.get_euler(info.order);
			EXPECT_EQ(back[info.middle], middle);
			EXPECT_EQ(back[info.zeroed], 0.0f);
			// The surviving angle carries the combined turn: the rotation is the same.
			expect_basis_near(Basis::from_euler(back, info.order), b, 1e-5f);
		}
	}

	const Vector3 xyz = Basis::from_euler(Vector3(0.3f, HALF_PI, 0.2f), EULER_ORDER_XYZ).get_euler(EULER_ORDER_XYZ);
	EXPECT_NEAR(xyz.x, 0.5f, 1e-6f);
	EXPECT_EQ(xyz.y, HALF_PI);
	EXPECT_EQ(xyz.z, 0.0f);
	const Vector3 yxz = Basis::from_euler(Vector3(-HALF_PI, 0.4f, 0.1f), EULER_ORDER_YXZ).get_euler(EULER_ORDER_YXZ);
	EXPECT_EQ(yxz.x, -HALF_PI);
	EXPECT_NEAR(yxz.y, 0.5f, 1e-6f);
	EXPECT_EQ(yxz.z, 0.0f);
}

TEST_F(BasisEulerTest, LockThresholdIsInclusive) {
	const float below = std::nextafter(LOCK, 0.0f);
	// r02 is the key of XYZ.
	EXPECT_EQ(Basis(1, 0, LOCK, 0, 1, 0, 0, 0, 1).get_euler(EULER_ORDER_XYZ).y, HALF_PI);
	EXPECT_EQ(Basis(1, 0, -LOCK, 0, 1, 0, 0, 0, 1).get_euler(EULER_ORDER_XYZ).y, -HALF_PI);
	EXPECT_EQ(Basis(1, 0, below, 0.5f, 1, 0, 0, 0, 1).get_euler(EULER_ORDER_XYZ).y, std::asin(below));
	// A NaN key fails "below the threshold" and reads as locked.
	EXPECT_EQ(Basis(1, 0, NAN, 0, 1, 0, 0, 0, 1).get_euler(EULER_ORDER_XYZ).y, HALF_PI);
	// r20 is the key of ZYX; a positive key locks at -pi/2.
	EXPECT_EQ(Basis(1, 0, 0, 0, 1, 0, LOCK, 0, 1).get_euler(EULER_ORDER_ZYX).y, -HALF_PI);
}

TEST_F(BasisEulerTest, SingleAxisShortcuts) {
	EXPECT_EQ(Basis().get_euler(EULER_ORDER_XYZ), Vector3(0, 0, 0));
	const Vector3 y_only = Basis::from_euler(Vector3(0, 0.5f, 0), EULER_ORDER_XYZ).get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(y_only.x, 0.0f);
	EXPECT_EQ(y_only.y, std::atan2(std::sin(0.5f), std::cos(0.5f)));
	EXPECT_EQ(y_only.z, 0.0f);

	const Vector3 x_only = Basis::from_euler(Vector3(0.7f, 0, 0), EULER_ORDER_YXZ).get_euler(EULER_ORDER_YXZ);
	EXPECT_EQ(x_only.x, std::atan2(std::sin(0.7f), std::cos(0.7f)));
	EXPECT_EQ(x_only.y, 0.0f);
	EXPECT_EQ(x_only.z, 0.0f);
}

TEST_F(BasisEulerTest, RotationPartAndProducts) {
	const Vector3 e(0.2f, -0.6f, 0.9f);
	const Basis r = Basis::from_euler(e, EULER_ORDER_ZXY);
	EXPECT_TRUE(r.scaled_local(Vector3(2, 2, 2)).get_rotation_euler(EULER_ORDER_ZXY).is_equal_approx(r.get_euler(EULER_ORDER_ZXY)));
	// A reflection is stripped by negating the orthonormalized matrix.
	EXPECT_TRUE((r * Basis::from_scale(Vector3(-1, -1, -1))).get_rotation_euler(EULER_ORDER_ZXY).is_equal_approx(e));

	const Basis start(1, 2, 3, 0, 1, 4, 5, 6, 0);
	EXPECT_EQ(start.rotated(e, EULER_ORDER_XZY), Basis::from_euler(e, EULER_ORDER_XZY) * start);
	Basis rotated = start;
	rotated.rotate(e, EULER_ORDER_XZY);
	EXPECT_EQ(rotated, Basis::from_euler(e, EULER_ORDER_XZY) * start);
	Basis scaled;
	scaled.set_euler_scale(e, Vector3(2, 3, 4), EULER_ORDER_YZX);
	EXPECT_EQ(scaled, Basis::from_euler(e, EULER_ORDER_YZX) * Basis::from_scale(Vector3(2, 3, 4)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(BasisEulerTest, InvalidOrderIsReported) {
	const EulerOrder bad = (EulerOrder)6;
	EXPECT_EQ(Basis::from_euler(Vector3(1, 2, 3), EULER_ORDER_XYZ).get_euler(bad), Vector3(0, 0, 0));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_euler");
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(reports[0].message, "Invalid parameter for get_euler(order)");

	reports.clear();
	const Basis start(1, 2, 3, 0, 1, 4, 5, 6, 0);
	Basis b = start;
	b.set_euler(Vector3(1, 2, 3), bad);
	EXPECT_EQ(b, start);
	EXPECT_EQ(start.rotated(Vector3(1, 2, 3), bad), start);
	b.set_euler_scale(Vector3(1, 2, 3), Vector3(2, 3, 4), bad);
	EXPECT_EQ(b, Basis::from_scale(Vector3(2, 3, 4)));
	ASSERT_EQ(reports.size(), 3u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "set_euler");
		EXPECT_EQ(r.error, "Method/function failed.");
		EXPECT_EQ(r.message, "Invalid Euler order parameter.");
	}
}

} // namespace
