#include "core/math/color.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/templates/zero_constructible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string str(const String &p_str) {
	const CharString utf8 = p_str.utf8();
	return std::string(utf8.get_data(), (size_t)utf8.length());
}

void expect_color_near(const Color &p_actual, const Color &p_expected, float p_tolerance, const std::string &p_context = "") {
	EXPECT_NEAR(p_actual.r, p_expected.r, p_tolerance) << p_context;
	EXPECT_NEAR(p_actual.g, p_expected.g, p_tolerance) << p_context;
	EXPECT_NEAR(p_actual.b, p_expected.b, p_tolerance) << p_context;
	EXPECT_NEAR(p_actual.a, p_expected.a, p_tolerance) << p_context;
}

void expect_color_eq(const Color &p_actual, const Color &p_expected, const std::string &p_context = "") {
	EXPECT_EQ(p_actual.r, p_expected.r) << p_context;
	EXPECT_EQ(p_actual.g, p_expected.g) << p_context;
	EXPECT_EQ(p_actual.b, p_expected.b) << p_context;
	EXPECT_EQ(p_actual.a, p_expected.a) << p_context;
}

struct Report {
	std::string function, error, message;
};

// Records every report, so each test can say exactly which reports a call made.
class ColorReports : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<ColorReports *>(p_userdata)->reports.push_back({ p_function, p_error, p_message });
	}

	void SetUp() override {
		testing::internal::CaptureStderr();
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		testing::internal::GetCapturedStderr();
	}

	void expect_report(const char *p_function, const std::string &p_error, const std::string &p_message, const std::string &p_context = "") {
		ASSERT_EQ(reports.size(), 1u) << p_context;
		EXPECT_EQ(reports[0].function, p_function) << p_context;
		EXPECT_EQ(reports[0].error, p_error) << p_context;
		EXPECT_EQ(reports[0].message, p_message) << p_context;
		reports.clear();
	}
	void expect_no_report(const std::string &p_context = "") {
		EXPECT_TRUE(reports.empty()) << p_context << ": " << (reports.empty() ? "" : reports[0].error);
		reports.clear();
	}
};

// ---------------------------------------------------------------------------
// Value type.

TEST(Color, DefaultIsOpaqueBlackAndNotZeroFilled) {
	expect_color_eq(Color(), Color(0, 0, 0, 1));
	// Containers must run the constructor: zero bytes would be transparent.
	static_assert(!is_zero_constructible_v<Color>);
	static_assert(sizeof(Color) == 16);
	Color c(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_EQ(c[0], 0.1f);
	EXPECT_EQ(c[3], 0.4f);
	EXPECT_EQ(c.components[2], c.b);
	expect_color_eq(Color(c, 0.9f), Color(0.1f, 0.2f, 0.3f, 0.9f));

	Vector<Color> colors;
	colors.push_back(c);
	colors.resize(3);
	expect_color_eq(colors[0], c);
	expect_color_eq(colors[2], Color(0, 0, 0, 1));
}

TEST(Color, TextFormHasFourDecimals) {
	EXPECT_EQ(str(String(Color(1, 0.5f, 0.25f, 1))), "(1.0, 0.5, 0.25, 1.0)");
	EXPECT_EQ(str(String(Color(0.123456f, -2, 0, 1))), "(0.1235, -2.0, 0.0, 1.0)");
}

TEST(Color, Operators) {
	const Color a(0.5f, 0.25f, 1, 1);
	const Color b(0.25f, 0.25f, 0.5f, 0.5f);
	expect_color_eq(a + b, Color(0.75f, 0.5f, 1.5f, 1.5f));
	expect_color_eq(a - b, Color(0.25f, 0, 0.5f, 0.5f));
	expect_color_eq(a * b, Color(0.125f, 0.0625f, 0.5f, 0.5f));
	expect_color_eq(a / 2.0f, Color(0.25f, 0.125f, 0.5f, 0.5f));
	expect_color_eq(2.0f * b, Color(0.5f, 0.5f, 1, 1));
	EXPECT_TRUE(a == Color(0.5f, 0.25f, 1, 1));
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(b < a);
	EXPECT_FALSE(a < a);
	EXPECT_TRUE(Color(0.5f, 0.25f, 1, 0.5f) < a); // Alpha decides last.
}

// ---------------------------------------------------------------------------
// Packed integer forms.

TEST(Color, PackingOrdersRoundHalfAwayAndWrap) {
	const Color c(1, 0.5f, 0, 1);
	EXPECT_EQ(c.to_argb32(), 0xFFFF8000u); // 127.5 rounds to 128.
	EXPECT_EQ(c.to_rgba32(), 0xFF8000FFu);
	EXPECT_EQ(c.to_abgr32(), 0xFF0080FFu);
	EXPECT_EQ(c.to_rgba64(), 0xFFFF800000000000ull | 0xFFFFull); // 32767.5 rounds to 32768.
	EXPECT_EQ(c.to_argb64(), 0xFFFFFFFF80000000ull);
	EXPECT_EQ(c.to_abgr64(), 0xFFFF00008000FFFFull);

	// No clamping: 382.5 -> 383 -> 0x7F, -51 -> 0xCD.
	EXPECT_EQ(Color(1.5f, -0.2f, 0, 1).to_rgba32(), 0x7FCD00FFu);
	// -0.2 * 65535 = -13107 -> 0xCCCD.
	EXPECT_EQ(Color(0, -0.2f, 0, 0).to_rgba64(), 0x0000CCCD00000000ull);
}

TEST(Color, Unpacking) {
	expect_color_eq(Color::hex(0xFF000080), Color(1, 0, 0, 128 / 255.0f));
	expect_color_eq(Color::hex(0x11223344), Color(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f));
	expect_color_eq(Color::hex64(0xFFFF000080000001ull), Color(1, 0, 0x8000 / 65535.0f, 1 / 65535.0f));
	// Not clamped.
	expect_color_eq(Color::from_rgba8(510, 0, -255, 255), Color(2, 0, -1, 1));

	// Round trips through every packed form.
	const Color c = Color::from_rgba8(12, 34, 56, 78);
	expect_color_eq(Color::hex(c.to_rgba32()), c);
	EXPECT_EQ(Color::hex(0x0C22384E), c);
	const Color d = Color::hex64(0x0123456789ABCDEFull);
	EXPECT_EQ(d.to_rgba64(), 0x0123456789ABCDEFull);
	EXPECT_EQ(d.to_argb64(), 0xCDEF0123456789ABull);
}

TEST(Color, SharedExponentDecoding) {
	// Mantissas 256, 0, 0 with exponent 16: 256 * 2^-8 = 1.
	expect_color_eq(Color::from_rgbe9995(256u | (16u << 27)), Color(1, 0, 0, 1));
	// Green 1 and blue 511 with exponent 24: factor 1.
	expect_color_eq(Color::from_rgbe9995((1u << 9) | (511u << 18) | (24u << 27)), Color(0, 1, 511, 1));
	// Exponent 0: the smallest scale, 2^-24.
	expect_color_eq(Color::from_rgbe9995(1u), Color(std::ldexp(1.0f, -24), 0, 0, 1));
}

// ---------------------------------------------------------------------------
// HSV.

TEST(Color, HsvComponents) {
	struct Case {
		Color c;
		float h, s, v;
	};
	const Case cases[] = {
		{ Color(0.5f, 0.5f, 0.5f), 0, 0, 0.5f },
		{ Color(0, 0, 0), 0, 0, 0 },
		{ Color(1, 0, 0), 0, 1, 1 },
		{ Color(0, 1, 0), 1.0f / 3.0f, 1, 1 },
		{ Color(0, 0, 1), 2.0f / 3.0f, 1, 1 },
		{ Color(1, 0, 0.5f), 11.0f / 12.0f, 1, 1 }, // Negative raw hue wraps up.
		{ Color(0.2f, 0.4f, 0.1f, 0.3f), 0.2777778f, 0.75f, 0.4f },
		{ Color(2, 1, 0), 1.0f / 12.0f, 1, 2 }, // Not clamped.
	};
	for (const Case &k : cases) {
		const std::string context = str(String(k.c));
		EXPECT_NEAR(k.c.get_h(), k.h, 1e-6f) << context;
		EXPECT_NEAR(k.c.get_s(), k.s, 1e-6f) << context;
		EXPECT_NEAR(k.c.get_v(), k.v, 1e-6f) << context;
	}
}

TEST(Color, SetHsvSectorsWrapAndGrey) {
	struct Case {
		float h, s, v;
		Color expected;
	};
	const Case cases[] = {
		{ 1, 1, 1, Color(1, 0, 0) }, // Hue 1 wraps to sector 0.
		{ 0, 1, 1, Color(1, 0, 0) },
		{ 1.0f / 6.0f, 1, 1, Color(1, 1, 0) },
		{ 0.25f, 1, 1, Color(0.5f, 1, 0) },
		{ 0.5f, 1, 1, Color(0, 1, 1) },
		{ 2.0f / 3.0f, 1, 1, Color(0, 0, 1) },
		{ 0.75f, 1, 1, Color(0.5f, 0, 1) },
		{ 11.0f / 12.0f, 1, 1, Color(1, 0, 0.5f) },
		{ 1.25f, 1, 1, Color(0.5f, 1, 0) }, // Hues above 1 wrap.
		{ -0.25f, 1, 1, Color(1, 0, 0.5f) }, // Negative sector -2: the last branch.
		{ 0.7f, 0, 0.3f, Color(0.3f, 0.3f, 0.3f) }, // Grey whatever the hue.
		{ 0.25f, 0.5f, 2, Color(1.5f, 2, 1) }, // Not clamped.
	};
	for (const Case &k : cases) {
		Color c(9, 9, 9, 9);
		c.set_hsv(k.h, k.s, k.v, 0.5f);
		expect_color_near(c, Color(k.expected, 0.5f), 1e-6f, "h=" + std::to_string(k.h));
	}
	expect_color_eq(Color::from_hsv(0.7f, 0, 0.3f), Color(0.3f, 0.3f, 0.3f, 1));
}

TEST(Color, HsvRoundTripAndMemberSetters) {
	for (int i = 0; i < 64; i++) {
		const float h = i / 64.0f;
		const float s = 0.25f + (i % 4) * 0.25f;
		const float v = 0.2f + (i % 5) * 0.2f;
		const Color c = Color::from_hsv(h, s, v, 0.75f);
		EXPECT_NEAR(c.get_h(), h, 1e-5f) << i;
		EXPECT_NEAR(c.get_s(), s, 1e-5f) << i;
		EXPECT_NEAR(c.get_v(), v, 1e-5f) << i;
		EXPECT_EQ(c.a, 0.75f);
	}

	Color c = Color::from_hsv(0.25f, 0.5f, 0.8f, 0.4f);
	c.set_h(0.75f);
	EXPECT_NEAR(c.get_h(), 0.75f, 1e-5f);
	EXPECT_NEAR(c.get_s(), 0.5f, 1e-5f);
	EXPECT_NEAR(c.get_v(), 0.8f, 1e-5f);
	EXPECT_EQ(c.a, 0.4f);
	c.set_s(0);
	expect_color_near(c, Color(0.8f, 0.8f, 0.8f, 0.4f), 1e-6f);
	c.set_v(0.1f);
	expect_color_near(c, Color(0.1f, 0.1f, 0.1f, 0.4f), 1e-6f);
}

// ---------------------------------------------------------------------------
// OkHSL and OkHSV.

TEST(Color, OkHslReadsMatchTheReferenceModel) {
	struct Case {
		Color c;
		float h, s, l;
	};
	// Values of the published model.
	const Case cases[] = {
		{ Color(1, 0, 0), 0.081205f, 1.0f, 0.568085f },
		{ Color(0, 1, 0), 0.395820f, 1.0f, 0.844529f },
		{ Color(0, 0, 1), 0.733478f, 1.0f, 0.366565f },
		{ Color(0.2f, 0.4f, 0.6f), 0.695647f, 0.617065f, 0.420358f },
		{ Color(0.9f, 0.7f, 0.1f), 0.241970f, 0.947363f, 0.755623f },
	};
	for (const Case &k : cases) {
		const std::string context = str(String(k.c));
		EXPECT_NEAR(k.c.get_ok_hsl_h(), k.h, 2e-4f) << context;
		EXPECT_NEAR(k.c.get_ok_hsl_s(), k.s, 2e-3f) << context;
		EXPECT_NEAR(k.c.get_ok_hsl_l(), k.l, 2e-4f) << context;
	}

	// Greys: no NaN leaks out, saturation (about) 0.
	const Color grey(0.5f, 0.5f, 0.5f);
	EXPECT_FALSE(std::isnan(grey.get_ok_hsl_h()));
	EXPECT_NEAR(grey.get_ok_hsl_s(), 0.0f, 1e-3f);
	EXPECT_NEAR(grey.get_ok_hsl_l(), 0.533760f, 2e-4f);
	const Color black(0, 0, 0);
	EXPECT_EQ(black.get_ok_hsl_h(), 0.0f);
	EXPECT_EQ(black.get_ok_hsl_s(), 0.0f);
	EXPECT_EQ(black.get_ok_hsl_l(), 0.0f);
}

TEST(Color, OkHslAndOkHsvWritesMatchTheReferenceModel) {
	struct Case {
		float h, s, x;
		Color from_hsl, from_hsv;
	};
	const Case cases[] = {
		{ 0.25f, 0.5f, 0.5f, Color(0.532501f, 0.459829f, 0.260123f), Color(0.472181f, 0.406127f, 0.224301f) },
		{ 0.7f, 0.9f, 0.3f, Color(0.033001f, 0.276508f, 0.497451f), Color(0.026626f, 0.166482f, 0.303681f) },
		{ 0.5f, 0.3f, 0.8f, Color(0.669504f, 0.815564f, 0.782599f), Color(0.533574f, 0.779967f, 0.728691f) },
	};
	for (const Case &k : cases) {
		const std::string context = "h=" + std::to_string(k.h);
		expect_color_near(Color::from_ok_hsl(k.h, k.s, k.x, 1), k.from_hsl, 1e-3f, context);
		expect_color_near(Color::from_ok_hsv(k.h, k.s, k.x, 1), k.from_hsv, 1e-3f, context);
	}

	// Lightness 1 and 0 are exact white and black whatever the rest.
	expect_color_eq(Color::from_ok_hsl(0.3f, 0.9f, 1, 0.5f), Color(1, 1, 1, 0.5f));
	expect_color_eq(Color::from_ok_hsl(0.3f, 0.9f, 0, 0.5f), Color(0, 0, 0, 0.5f));
	// Out-of-range inputs come back clamped, alpha included.
	const Color c = Color::from_ok_hsl(0.1f, 1.5f, 0.6f, 2);
	for (int i = 0; i < 4; i++) {
		EXPECT_GE(c[i], 0.0f);
		EXPECT_LE(c[i], 1.0f);
	}
	EXPECT_EQ(c.a, 1.0f);
}

TEST(Color, OkHslRoundTripAndMemberSetters) {
	for (int i = 0; i < 40; i++) {
		const float h = 0.0125f + i / 40.0f;
		const float s = 0.2f + (i % 4) * 0.2f;
		const float l = 0.3f + (i % 3) * 0.2f;
		const Color c = Color::from_ok_hsl(h, s, l, 1);
		EXPECT_NEAR(c.get_ok_hsl_h(), h, 2e-3f) << i;
		EXPECT_NEAR(c.get_ok_hsl_s(), s, 2e-3f) << i;
		EXPECT_NEAR(c.get_ok_hsl_l(), l, 2e-3f) << i;
	}

	Color c = Color::from_ok_hsl(0.4f, 0.6f, 0.5f, 0.25f);
	c.set_ok_hsl_l(0.7f);
	EXPECT_NEAR(c.get_ok_hsl_h(), 0.4f, 2e-3f);
	EXPECT_NEAR(c.get_ok_hsl_s(), 0.6f, 2e-3f);
	EXPECT_NEAR(c.get_ok_hsl_l(), 0.7f, 2e-3f);
	EXPECT_EQ(c.a, 0.25f);
	c.set_ok_hsl_h(0.9f);
	EXPECT_NEAR(c.get_ok_hsl_h(), 0.9f, 2e-3f);
	c.set_ok_hsl_s(0.1f);
	EXPECT_NEAR(c.get_ok_hsl_s(), 0.1f, 2e-3f);
	EXPECT_EQ(c.a, 0.25f);
}

// ---------------------------------------------------------------------------
// Comparison and derived colours.

TEST(Color, ApproximateAndExactComparison) {
	EXPECT_TRUE(Color(0, 0, 0, 1).is_equal_approx(Color(0.000009f, 0, 0, 1)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0.000011f, 0, 0, 1)));
	// The tolerance scales with this colour's component: 1000 gives 0.01.
	EXPECT_FALSE(Color(1000, 0, 0, 1).is_equal_approx(Color(1000.02f, 0, 0, 1)));
	EXPECT_TRUE(Color(1000, 0, 0, 1).is_equal_approx(Color(1000.005f, 0, 0, 1)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0, 0, 0, 0.9f)));
	const float inf = std::numeric_limits<float>::infinity();
	EXPECT_TRUE(Color(inf, 0, 0, 1).is_equal_approx(Color(inf, 0, 0, 1)));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(Color(nan, 0, 0, 1).is_same(Color(nan, 0, 0, 1)));
	EXPECT_FALSE(Color(nan, 0, 0, 1).is_same(Color(0, 0, 0, 1)));
	EXPECT_FALSE(Color(nan, 0, 0, 1) == Color(nan, 0, 0, 1));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_same(Color(0.000001f, 0, 0, 1)));
}

TEST(Color, ClampInvertLerpLightenDarken) {
	expect_color_eq(Color(-1, 0.5f, 2, 1.5f).clamp(), Color(0, 0.5f, 1, 1));
	expect_color_eq(Color(0.1f, 0.5f, 0.9f, 0.5f).clamp(Color(0.2f, 0.2f, 0.2f, 0.6f), Color(0.8f, 0.8f, 0.8f, 0.8f)), Color(0.2f, 0.5f, 0.8f, 0.6f));

	Color c(0.25f, 1, 1.5f, 0.3f);
	c.invert();
	expect_color_eq(c, Color(0.75f, 0, -0.5f, 0.3f));
	expect_color_eq(c.inverted(), Color(0.25f, 1, 1.5f, 0.3f));

	const Color from(0, 0.5f, 1, 0);
	const Color to(1, 0.5f, 0, 1);
	expect_color_eq(from.lerp(to, 0.25f), Color(0.25f, 0.5f, 0.75f, 0.25f));
	expect_color_eq(from.lerp(to, 2), Color(2, 0.5f, -1, 2)); // Extrapolates.

	expect_color_eq(Color(0.5f, 0, 1, 0.2f).lightened(0.5f), Color(0.75f, 0.5f, 1, 0.2f));
	expect_color_eq(Color(0.5f, 0, 1, 0.2f).darkened(0.5f), Color(0.25f, 0, 0.5f, 0.2f));
	EXPECT_NEAR(Color(1, 1, 1).get_luminance(), 1.0f, 1e-6f);
	EXPECT_NEAR(Color(0, 1, 0).get_luminance(), 0.7152f, 1e-7f);
}

TEST(Color, BlendIsOverCompositing) {
	// Opaque over anything: the top colour.
	expect_color_eq(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 1)), Color(0, 0, 1, 1));
	// Transparent over: the bottom colour.
	expect_color_near(Color(1, 0, 0, 0.5f).blend(Color(0, 1, 0, 0)), Color(1, 0, 0, 0.5f), 1e-6f);
	// Half over opaque: out.a = 1, each channel half and half.
	expect_color_near(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), Color(0.5f, 0, 0.5f, 1), 1e-6f);
	// Half over half: out.a = 0.75.
	expect_color_near(Color(1, 0, 0, 0.5f).blend(Color(0, 0, 1, 0.5f)), Color(1.0f / 3.0f, 0, 2.0f / 3.0f, 0.75f), 1e-6f);
	// Both fully transparent: transparent black, no division by zero.
	expect_color_eq(Color(1, 1, 1, 0).blend(Color(0.5f, 0.5f, 0.5f, 0)), Color(0, 0, 0, 0));
}

TEST(Color, SrgbTransferFunctions) {
	const Color linear = Color(0.5f, 0.04f, 1, 0.3f).srgb_to_linear();
	EXPECT_NEAR(linear.r, 0.2140411f, 1e-6f);
	EXPECT_NEAR(linear.g, 0.04f / 12.92f, 1e-8f); // Below the 0.04045 knee: linear part.
	EXPECT_NEAR(linear.b, 1.0f, 1e-6f);
	EXPECT_EQ(linear.a, 0.3f);

	const Color srgb = Color(0.2140411f, 0.003f, 1, 0.3f).linear_to_srgb();
	EXPECT_NEAR(srgb.r, 0.5f, 1e-5f);
	EXPECT_NEAR(srgb.g, 0.003f * 12.92f, 1e-7f); // Below the 0.0031308 knee.
	EXPECT_NEAR(srgb.b, 1.0f, 1e-6f);
	EXPECT_EQ(srgb.a, 0.3f);

	for (int i = 0; i <= 20; i++) {
		const Color c(i / 20.0f, 1 - i / 20.0f, 0.5f, 1);
		expect_color_near(c.srgb_to_linear().linear_to_srgb(), c, 2e-6f, std::to_string(i));
	}
}

// ---------------------------------------------------------------------------
// Hexadecimal codes.

TEST_F(ColorReports, HtmlParsesEveryLength) {
	struct Case {
		const char *code;
		Color expected;
	};
	const Case cases[] = {
		{ "#FFF", Color(1, 1, 1, 1) },
		{ "fff", Color(1, 1, 1, 1) },
		{ "#80808080", Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f) },
		{ "#1234", Color(1 / 15.0f, 2 / 15.0f, 3 / 15.0f, 4 / 15.0f) },
		{ "a0B1c2", Color(0xa0 / 255.0f, 0xb1 / 255.0f, 0xc2 / 255.0f, 1) },
		{ "#0a0B0c0D", Color(0x0a / 255.0f, 0x0b / 255.0f, 0x0c / 255.0f, 0x0d / 255.0f) },
	};
	for (const Case &k : cases) {
		expect_color_eq(Color::html(k.code), k.expected, k.code);
		expect_color_eq(Color(String(k.code)), k.expected, k.code);
	}
	expect_color_eq(Color(String("#ff0000"), 0.5f), Color(1, 0, 0, 0.5f));
	// Empty text: Color() without a report.
	expect_color_eq(Color::html(""), Color());
	expect_no_report("valid codes");
}

TEST_F(ColorReports, HtmlReportsBadCodes) {
	struct Case {
		const char *code;
		const char *condition;
	};
	const Case cases[] = {
		{ "#12345", "Method/function failed. Returning: Color()" },
		{ "#", "Method/function failed. Returning: Color()" },
		{ "1234567890", "Method/function failed. Returning: Color()" },
		{ "1z0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#00z", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "0g0", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "#0000000x", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		// Two bad components: only the first is reported.
		{ "#zz00zz", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "12 456", "Condition \"g < 0.0f\" is true. Returning: Color()" },
	};
	for (const Case &k : cases) {
		expect_color_eq(Color::html(k.code), Color(), k.code);
		expect_report("html", k.condition, std::string("Invalid color code: ") + k.code + ".", k.code);
	}
}

TEST(Color, HtmlIsValid) {
	struct Case {
		const char *code;
		bool valid;
	};
	const Case cases[] = {
		{ "#abc", true },
		{ "ABCDEF12", true },
		{ "#abcd", true },
		{ "#aBc123", true },
		{ "#ab", false },
		{ "abcdeg", false },
		{ "", false },
		{ "#", false },
		{ "##abc", false },
		{ "abc ", false },
		{ "123456789", false },
	};
	testing::internal::CaptureStderr();
	for (const Case &k : cases) {
		EXPECT_EQ(Color::html_is_valid(k.code), k.valid) << k.code;
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Color, ToHtml) {
	EXPECT_EQ(str(Color(1, 0.5f, 0, 1).to_html(false)), "ff8000");
	EXPECT_EQ(str(Color(1, 0.5f, 0, 1).to_html(true)), "ff8000ff");
	EXPECT_EQ(str(Color(1, 0.5f, 0, 1).to_html()), "ff8000ff");
	// Clamped: -0.1 is 00, 1.2 is ff; 0.002 * 255 = 0.51 rounds to 01.
	EXPECT_EQ(str(Color(1.2f, -0.1f, 0.002f, 0.5f).to_html(true)), "ff000180");
	EXPECT_EQ(str(Color(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1).to_html(false)), "000000");

	// Round trip with html.
	const Color c = Color::from_rgba8(0x12, 0xab, 0xef, 0x7f);
	EXPECT_EQ(str(c.to_html()), "12abef7f");
	EXPECT_EQ(Color::html("#" + c.to_html()), c);
	EXPECT_EQ(Color::html(c.to_html(false)), Color(c, 1));
}

// ---------------------------------------------------------------------------
// Named colours.

TEST(Color, NamedTableEntries) {
	EXPECT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(str(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(str(Color::get_named_color_name(145)), "YELLOW_GREEN");
	expect_color_eq(Color::get_named_color(0), Color(240 / 255.0f, 248 / 255.0f, 1, 1));

	struct Case {
		const char *name;
		int r, g, b, a;
	};
	// Names whose values differ from a common web palette, and near-duplicates.
	const Case cases[] = {
		{ "GRAY", 190, 190, 190, 255 },
		{ "WEB_GRAY", 128, 128, 128, 255 },
		{ "GREEN", 0, 255, 0, 255 },
		{ "LIME", 0, 255, 0, 255 },
		{ "WEB_GREEN", 0, 128, 0, 255 },
		{ "MAROON", 176, 48, 96, 255 },
		{ "WEB_MAROON", 128, 0, 0, 255 },
		{ "PURPLE", 160, 32, 240, 255 },
		{ "WEB_PURPLE", 128, 0, 128, 255 },
		{ "AQUA", 0, 255, 255, 255 },
		{ "CYAN", 0, 255, 255, 255 },
		{ "FUCHSIA", 255, 0, 255, 255 },
		{ "MAGENTA", 255, 0, 255, 255 },
		{ "TRANSPARENT", 255, 255, 255, 0 },
		{ "REBECCA_PURPLE", 102, 51, 153, 255 },
		{ "SEA_GREEN", 46, 139, 87, 255 },
		{ "SEASHELL", 255, 245, 238, 255 },
	};
	for (const Case &k : cases) {
		const int idx = Color::find_named_color(k.name);
		ASSERT_GE(idx, 0) << k.name;
		EXPECT_EQ(str(Color::get_named_color_name(idx)), k.name);
		expect_color_eq(Color::get_named_color(idx), Color::from_rgba8(k.r, k.g, k.b, k.a), k.name);
	}
	// Alphabetical by whole words: SEA_GREEN before SEASHELL.
	EXPECT_EQ(Color::find_named_color("SEA_GREEN"), 120);
	EXPECT_EQ(Color::find_named_color("SEASHELL"), 121);
}

TEST(Color, EveryNameFindsItsOwnIndex) {
	std::vector<std::string> seen;
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		const String name = Color::get_named_color_name(i);
		EXPECT_EQ(Color::find_named_color(name), i) << str(name);
		EXPECT_EQ(Color::find_named_color(name.to_lower().replace("_", " ")), i) << str(name);
		// Every value is a whole 8-bit level.
		const Color c = Color::get_named_color(i);
		EXPECT_EQ(Color::hex(c.to_rgba32()), c) << str(name);
		seen.push_back(str(name));
	}
	for (size_t i = 1; i < seen.size(); i++) {
		// Entries are sorted by their words ("_" sorts before letters).
		std::string prev = seen[i - 1], cur = seen[i];
		for (char &ch : prev) {
			ch = ch == '_' ? ' ' : ch;
		}
		for (char &ch : cur) {
			ch = ch == '_' ? ' ' : ch;
		}
		EXPECT_LT(prev, cur) << i;
	}
}

TEST(Color, NameLookupForgivesCaseAndSeparators) {
	struct Case {
		const char *text;
		int index;
	};
	const Case cases[] = {
		{ "alice blue", 0 },
		{ "Alice-Blue", 0 },
		{ "ALICE_BLUE", 0 },
		{ "aliceblue", 0 },
		{ " a.l'i-c_e B L U E. ", 0 },
		{ "Navajo White", 94 },
		{ "yellowgreen", 145 },
		{ "alice blu", -1 },
		{ "aliceblue2", -1 },
		{ " ", -1 },
		{ "", -1 },
		{ "ALICE\tBLUE", -1 }, // Only the five characters " -_'." are dropped.
		{ "ff0000", -1 },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(Color::find_named_color(k.text), k.index) << k.text;
		EXPECT_EQ(Color::find_color_by_name(k.text), k.index) << k.text;
	}
	// Non-ASCII text goes through the Unicode case table: the long s (U+017F)
	// upper-cases to S; an accented letter matches nothing.
	EXPECT_EQ(Color::find_named_color(String::from_utf8("\xc5\xbf" "now")), 127);
	EXPECT_EQ(Color::find_named_color(String::from_utf8("r\xc3\xa9" "d")), -1);
	// Separators do not count towards a key's length; letters do.
	EXPECT_EQ(Color::find_named_color("m e d i u m   s p r i n g   g r e e n"), 87);
	EXPECT_EQ(Color::find_named_color("mediumspringgreenmediumspringgreen"), -1);
}

TEST_F(ColorReports, NamedAndIndexReports) {
	expect_color_eq(Color::named("Transparent"), Color(1, 1, 1, 0));
	expect_color_eq(Color::named("dark-slate_gray"), Color::from_rgba8(47, 79, 79, 255));
	expect_no_report("known names");

	expect_color_eq(Color::named("no such colour"), Color());
	expect_report("named", "Method/function failed. Returning: Color()", "Invalid color name: no such colour.");
	// The message quotes the name as given, before normalisation.
	expect_color_eq(Color::named(" Alice Blu "), Color());
	expect_report("named", "Method/function failed. Returning: Color()", "Invalid color name:  Alice Blu .");

	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	expect_color_eq(Color::named("no such colour", fallback), fallback);
	expect_color_eq(Color::named("ff0000", fallback), fallback); // Never reads codes.
	expect_color_eq(Color::named("RED", fallback), Color(1, 0, 0, 1));
	expect_no_report("named with default");

	EXPECT_EQ(str(Color::get_named_color_name(146)), "");
	expect_report("get_named_color_name", "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).", "");
	EXPECT_EQ(str(Color::get_named_color_name(-1)), "");
	expect_report("get_named_color_name", "Index p_idx = -1 is out of bounds (get_named_color_count() = 146).", "");
	expect_color_eq(Color::get_named_color(146), Color());
	expect_report("get_named_color", "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).", "");
	expect_color_eq(Color::get_named_color(-5), Color());
	expect_report("get_named_color", "Index p_idx = -5 is out of bounds (get_named_color_count() = 146).", "");
}

TEST_F(ColorReports, FromStringTriesCodeThenNameThenDefault) {
	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	expect_color_eq(Color::from_string("#ff0000", fallback), Color(1, 0, 0, 1));
	expect_color_eq(Color::from_string("00ff0080", fallback), Color(0, 1, 0, 128 / 255.0f));
	expect_color_eq(Color::from_string("Hot Pink", fallback), Color::from_rgba8(255, 105, 180, 255));
	expect_color_eq(Color::from_string("d.A.r.K o'RANGE", fallback), Color::from_rgba8(255, 140, 0, 255));
	expect_color_eq(Color::from_string("#ff00", fallback), Color(1, 1, 0, 0)); // Four digits: a code.
	expect_color_eq(Color::from_string("#ff000", fallback), fallback);
	expect_color_eq(Color::from_string("not a colour", fallback), fallback);
	expect_color_eq(Color::from_string("", fallback), fallback);
	expect_no_report("from_string");
}

TEST(Color, FirstLookupsFromSeveralThreads) {
	// The lookup table is built on first use; every thread must see it whole.
	std::vector<int> results(8, -2);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&results, i]() { results[i] = Color::find_named_color(i % 2 ? "Yellow Green" : "alice_blue"); });
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(results[i], i % 2 ? 145 : 0) << i;
	}
}

} // namespace
