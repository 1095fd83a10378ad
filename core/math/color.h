#pragma once

// The engine's colour value: four floats, red, green, blue and alpha, nominally
// in [0, 1] but never limited unless an operation says it clamps.

#include "core/typedefs.h"

class String;

// 16 bytes. Its default is opaque black, so arrays of colours construct their
// elements (all-zero bytes would be transparent black).
struct Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4];
	};

	constexpr Color() :
			components{ 0.0f, 0.0f, 0.0f, 1.0f } {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
			components{ p_r, p_g, p_b, p_a } {}
	// p_c with its alpha replaced.
	constexpr Color(const Color &p_c, float p_a) :
			components{ p_c.components[0], p_c.components[1], p_c.components[2], p_a } {}
	constexpr Color(const Color &p_c) = default;
	constexpr Color &operator=(const Color &p_c) = default;

	// A hexadecimal colour code ("#rgb", "rgba", "#rrggbb", "rrggbbaa"); reports a malformed one.
	explicit Color(const String &p_code);
	// A hexadecimal colour code with p_alpha in place of the code's alpha.
	Color(const String &p_code, float p_alpha);

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	// ---- packed integer forms ----
	// Each channel scaled, rounded half away from zero and cut to its low 8
	// (16) bits without clamping; channels from the most significant end.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;

	// 8-bit r, g, b, a from the most significant byte down.
	static Color hex(uint32_t p_hex);
	// 16-bit r, g, b, a from the most significant bits down.
	static Color hex64(uint64_t p_hex);
	// Each level divided by 255, not clamped.
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	// Three 9-bit mantissas (red in the low bits) and a 5-bit shared exponent; alpha 1.
	static Color from_rgbe9995(uint32_t p_rgbe);

	// ---- HSV and OkHSL views ----
	float get_h() const;
	float get_s() const;
	float get_v() const;
	// Hues wrap; nothing is clamped.
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	void set_h(float p_h) { set_hsv(p_h, get_s(), get_v(), a); }
	void set_s(float p_s) { set_hsv(get_h(), p_s, get_v(), a); }
	void set_v(float p_v) { set_hsv(get_h(), get_s(), p_v, a); }
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// Each in [0, 1]; a NaN (the hue of a grey) reads as 0.
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	// From OkHSL (OkHSV), then r, g, b and alpha each clamped to [0, 1].
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	void set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	void set_ok_hsl_h(float p_h) { set_ok_hsl(p_h, get_ok_hsl_s(), get_ok_hsl_l(), a); }
	void set_ok_hsl_s(float p_s) { set_ok_hsl(get_ok_hsl_h(), p_s, get_ok_hsl_l(), a); }
	void set_ok_hsl_l(float p_l) { set_ok_hsl(get_ok_hsl_h(), get_ok_hsl_s(), p_l, a); }
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// ---- comparison ----
	// Per component: equal, or closer than 1e-5 scaled by this component's magnitude (at least 1e-5).
	bool is_equal_approx(const Color &p_color) const;
	// Per component: equal, or both NaN.
	bool is_same(const Color &p_color) const;

	// ---- derived colours ----
	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	// r, g, b become 1 - r, 1 - g, 1 - b; alpha stays.
	void invert();
	Color inverted() const;
	Color lerp(const Color &p_to, float p_weight) const;
	Color lightened(float p_amount) const;
	Color darkened(float p_amount) const;
	// p_over composited over this colour.
	Color blend(const Color &p_over) const;
	float get_luminance() const;
	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	// ---- text ----
	// Parses "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (the "#" optional);
	// reports and returns Color() when malformed, silently for empty text.
	static Color html(const String &p_code);
	static bool html_is_valid(const String &p_code);
	// Six (eight with alpha) lower-case hexadecimal digits without "#", each
	// component clamped to [0, 255].
	String to_html(bool p_alpha = true) const;
	// A hexadecimal code, else a colour name, else p_default; reports nothing.
	static Color from_string(const String &p_string, const Color &p_default);
	// "(r, g, b, a)" with four decimals.
	operator String() const;

	// ---- named colours ----
	// The lookup forgives case and the characters " -_'.".
	static int find_named_color(const String &p_name);
	static int find_color_by_name(const String &p_name) { return find_named_color(p_name); }
	static int get_named_color_count();
	// The name as in the table (e.g. "ALICE_BLUE"); "" with a report for a bad index.
	static String get_named_color_name(int p_idx);
	// Color() with a report for a bad index.
	static Color get_named_color(int p_idx);
	// Reports and returns Color() when no colour has that name.
	static Color named(const String &p_name);
	static Color named(const String &p_name, const Color &p_default);

	// ---- operators ----
	bool operator==(const Color &p_color) const {
		return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a;
	}
	bool operator!=(const Color &p_color) const { return !(*this == p_color); }
	// Orders by r, then g, b and a.
	bool operator<(const Color &p_color) const;

	Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	Color &operator+=(const Color &p_color) { return *this = *this + p_color; }
	Color &operator-=(const Color &p_color) { return *this = *this - p_color; }
	Color &operator*=(const Color &p_color) { return *this = *this * p_color; }
	Color &operator/=(const Color &p_color) { return *this = *this / p_color; }
	Color &operator*=(float p_scalar) { return *this = *this * p_scalar; }
	Color &operator/=(float p_scalar) { return *this = *this / p_scalar; }
};

inline Color operator*(float p_scalar, const Color &p_color) { return p_color * p_scalar; }
