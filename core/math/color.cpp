#include "core/math/color.h"

#include "core/error/error_macros.h"
#include "core/math/color_oklab.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include <cmath>
#include <iterator>

// ---- packed integer forms ----

namespace {

// Rounded half away from zero, then cut to the low bits: a component outside
// [0, 1] wraps instead of saturating, and the packed forms are defined that way.
_FORCE_INLINE_ uint32_t _pack8(float p_c) {
	return (uint32_t)(int64_t)std::round(p_c * 255.0f) & 0xFFu;
}

_FORCE_INLINE_ uint64_t _pack16(float p_c) {
	return (uint64_t)(int64_t)std::round(p_c * 65535.0f) & 0xFFFFu;
}

} // namespace

uint32_t Color::to_rgba32() const {
	return (_pack8(r) << 24) | (_pack8(g) << 16) | (_pack8(b) << 8) | _pack8(a);
}

uint32_t Color::to_argb32() const {
	return (_pack8(a) << 24) | (_pack8(r) << 16) | (_pack8(g) << 8) | _pack8(b);
}

uint32_t Color::to_abgr32() const {
	return (_pack8(a) << 24) | (_pack8(b) << 16) | (_pack8(g) << 8) | _pack8(r);
}

uint64_t Color::to_rgba64() const {
	return (_pack16(r) << 48) | (_pack16(g) << 32) | (_pack16(b) << 16) | _pack16(a);
}

uint64_t Color::to_argb64() const {
	return (_pack16(a) << 48) | (_pack16(r) << 32) | (_pack16(g) << 16) | _pack16(b);
}

uint64_t Color::to_abgr64() const {
	return (_pack16(a) << 48) | (_pack16(b) << 32) | (_pack16(g) << 16) | _pack16(r);
}

Color Color::hex(uint32_t p_hex) {
	const float a = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float b = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float g = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float r = (p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	const float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float r = (p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(p_r8 / 255.0f, p_g8 / 255.0f, p_b8 / 255.0f, p_a8 / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const float r = (float)(p_rgbe & 0x1FF);
	const float g = (float)((p_rgbe >> 9) & 0x1FF);
	const float b = (float)((p_rgbe >> 18) & 0x1FF);
	const int exponent = (int)(p_rgbe >> 27);
	// A power of two: ldexp keeps it exact where pow might not be.
	const float scale = std::ldexp(1.0f, exponent - 15 - 9);
	return Color(r * scale, g * scale, b * scale, 1.0f);
}

// ---- HSV ----

float Color::get_h() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	const float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta;
	} else if (g == max) {
		h = 2 + (b - r) / delta;
	} else {
		h = 4 + (r - g) / delta;
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	const float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	float max = MAX(r, g);
	max = MAX(max, b);
	return max;
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;

	if (p_s == 0.0f) {
		// Grey: the hue does not matter.
		r = g = b = p_v;
		return;
	}

	// fmod keeps the sign, so negative hues land in negative sectors, which
	// the default branch below takes.
	const float h = std::fmod(p_h * 6.0f, 6.0f);
	const float floor_h = std::floor(h);
	const int i = (int)floor_h;
	const float f = h - floor_h;
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default:
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

// ---- OkHSL and OkHSV ----

namespace {

_FORCE_INLINE_ float _unit_or_zero(float p_x) {
	if (std::isnan(p_x)) {
		return 0.0f;
	}
	return CLAMP(p_x, 0.0f, 1.0f);
}

} // namespace

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	const OkLab::RGB rgb = OkLab::okhsl_to_srgb({ p_h, p_s, p_l });
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp();
}

void Color::set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	const OkLab::RGB rgb = OkLab::okhsv_to_srgb({ p_h, p_s, p_v });
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp();
}

float Color::get_ok_hsl_h() const {
	return _unit_or_zero(OkLab::srgb_to_okhsl({ r, g, b }).h);
}

float Color::get_ok_hsl_s() const {
	return _unit_or_zero(OkLab::srgb_to_okhsl({ r, g, b }).s);
}

float Color::get_ok_hsl_l() const {
	return _unit_or_zero(OkLab::srgb_to_okhsl({ r, g, b }).l);
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_ok_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

// ---- comparison ----

namespace {

_FORCE_INLINE_ bool _float_equal_approx(float p_a, float p_b) {
	// Equal infinities would give a NaN difference below.
	if (p_a == p_b) {
		return true;
	}
	float tolerance = 0.00001f * std::fabs(p_a);
	if (tolerance < 0.00001f) {
		tolerance = 0.00001f;
	}
	return std::fabs(p_a - p_b) < tolerance;
}

_FORCE_INLINE_ bool _float_same(float p_a, float p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

} // namespace

bool Color::is_equal_approx(const Color &p_color) const {
	return _float_equal_approx(r, p_color.r) && _float_equal_approx(g, p_color.g) && _float_equal_approx(b, p_color.b) && _float_equal_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return _float_same(r, p_color.r) && _float_same(g, p_color.g) && _float_same(b, p_color.b) && _float_same(a, p_color.a);
}

bool Color::operator<(const Color &p_color) const {
	if (r != p_color.r) {
		return r < p_color.r;
	}
	if (g != p_color.g) {
		return g < p_color.g;
	}
	if (b != p_color.b) {
		return b < p_color.b;
	}
	return a < p_color.a;
}

// ---- derived colours ----

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	return Color(
			CLAMP(r, p_min.r, p_max.r),
			CLAMP(g, p_min.g, p_max.g),
			CLAMP(b, p_min.b, p_max.b),
			CLAMP(a, p_min.a, p_max.a));
}

void Color::invert() {
	r = 1.0f - r;
	g = 1.0f - g;
	b = 1.0f - b;
}

Color Color::inverted() const {
	Color c = *this;
	c.invert();
	return c;
}

Color Color::lerp(const Color &p_to, float p_weight) const {
	return Color(
			r + (p_to.r - r) * p_weight,
			g + (p_to.g - g) * p_weight,
			b + (p_to.b - b) * p_weight,
			a + (p_to.a - a) * p_weight);
}

Color Color::lightened(float p_amount) const {
	return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a);
}

Color Color::darkened(float p_amount) const {
	return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a);
}

Color Color::blend(const Color &p_over) const {
	const float sa = 1.0f - p_over.a;
	Color res;
	res.a = a * sa + p_over.a;
	if (res.a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
	res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
	res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
	return res;
}

float Color::get_luminance() const {
	return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

namespace {

_FORCE_INLINE_ float _srgb_to_linear(float p_c) {
	return p_c < 0.04045f ? p_c * (1.0f / 12.92f) : std::pow((p_c + 0.055f) * (1.0f / 1.055f), 2.4f);
}

_FORCE_INLINE_ float _linear_to_srgb(float p_c) {
	return p_c < 0.0031308f ? 12.92f * p_c : 1.055f * std::pow(p_c, 1.0f / 2.4f) - 0.055f;
}

} // namespace

Color Color::srgb_to_linear() const {
	return Color(_srgb_to_linear(r), _srgb_to_linear(g), _srgb_to_linear(b), a);
}

Color Color::linear_to_srgb() const {
	return Color(_linear_to_srgb(r), _linear_to_srgb(g), _linear_to_srgb(b), a);
}

// ---- hexadecimal codes ----

namespace {

_FORCE_INLINE_ int _hex_digit(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return (int)(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return (int)(p_c - 'a') + 10;
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return (int)(p_c - 'A') + 10;
	}
	return -1;
}

// One digit, 0..15, or -1.
_FORCE_INLINE_ int _parse_col4(const char32_t *p_str, int p_ofs) {
	return _hex_digit(p_str[p_ofs]);
}

// Two digits, high nibble first, 0..255, or -1 when either is not a digit.
_FORCE_INLINE_ int _parse_col8(const char32_t *p_str, int p_ofs) {
	const int hi = _hex_digit(p_str[p_ofs]);
	const int lo = _hex_digit(p_str[p_ofs + 1]);
	if (hi < 0 || lo < 0) {
		return -1;
	}
	return hi * 16 + lo;
}

} // namespace

Color Color::html(const String &p_rgba) {
	if (p_rgba.is_empty()) {
		return Color();
	}

	// Read in place: no copy of the text is made unless a report needs it.
	const char32_t *code = p_rgba.ptr();
	int64_t length = p_rgba.length();
	if (code[0] == '#') {
		code++;
		length--;
	}

	bool alpha = false;
	bool is_shorthand = false;
	if (length == 3) {
		is_shorthand = true;
	} else if (length == 4) {
		is_shorthand = true;
		alpha = true;
	} else if (length == 6) {
	} else if (length == 8) {
		alpha = true;
	} else {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	float r, g, b, a = 1.0f;
	if (is_shorthand) {
		r = _parse_col4(code, 0) / 15.0f;
		g = _parse_col4(code, 1) / 15.0f;
		b = _parse_col4(code, 2) / 15.0f;
		if (alpha) {
			a = _parse_col4(code, 3) / 15.0f;
		}
	} else {
		r = _parse_col8(code, 0) / 255.0f;
		g = _parse_col8(code, 2) / 255.0f;
		b = _parse_col8(code, 4) / 255.0f;
		if (alpha) {
			a = _parse_col8(code, 6) / 255.0f;
		}
	}
	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	if (p_color.is_empty()) {
		return false;
	}

	const char32_t *code = p_color.ptr();
	int64_t length = p_color.length();
	if (code[0] == '#') {
		code++;
		length--;
	}
	if (length != 3 && length != 4 && length != 6 && length != 8) {
		return false;
	}
	for (int64_t i = 0; i < length; i++) {
		if (_hex_digit(code[i]) < 0) {
			return false;
		}
	}
	return true;
}

Color::Color(const String &p_code) {
	*this = html(p_code);
}

Color::Color(const String &p_code, float p_alpha) {
	*this = html(p_code);
	a = p_alpha;
}

String Color::to_html(bool p_alpha) const {
	static const char digits[] = "0123456789abcdef";
	char text[8];
	const int count = p_alpha ? 4 : 3;
	for (int i = 0; i < count; i++) {
		float v = std::round(components[i] * 255.0f);
		// NaN fails both tests of a clamp; it is written as 00.
		if (!(v >= 0.0f)) {
			v = 0.0f;
		} else if (v > 255.0f) {
			v = 255.0f;
		}
		const int level = (int)v;
		text[i * 2] = digits[level >> 4];
		text[i * 2 + 1] = digits[level & 0xF];
	}
	return String::from_ascii(text, count * 2);
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	return named(p_string, p_default);
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}

// ---- named colours ----

namespace {

struct NamedColor {
	const char *name;
	Color color;
};

constexpr NamedColor named_color_table[] = {
#define NAMED_COLOR(m_name, m_r, m_g, m_b, m_a) { m_name, Color(m_r / 255.0f, m_g / 255.0f, m_b / 255.0f, m_a / 255.0f) },
#include "core/math/color_names.inc"
#undef NAMED_COLOR
};

constexpr int NAMED_COLOR_COUNT = (int)std::size(named_color_table);
static_assert(NAMED_COLOR_COUNT == 146, "The named colour table changed size.");

// Hash table from a normalised name (upper case, no separators) to the
// entry's index. Open addressing over a fixed power-of-two slot array, so it
// needs no allocation and nothing to free at exit; filled once, on first use.
class NamedColorLookup {
	static constexpr uint32_t SLOT_COUNT = 512; // Under a third full.
	static constexpr int MAX_KEY_LENGTH = 32; // The longest name has 17 letters.
	int16_t slots[SLOT_COUNT];

	// djb2 over the table name without its underscores, as find() hashes a key.
	static uint32_t _hash_table_name(const char *p_name) {
		uint32_t hash = 5381;
		for (const char *c = p_name; *c; c++) {
			if (*c != '_') {
				hash = hash * 33 + (uint8_t)*c;
			}
		}
		return hash;
	}

	// p_key holds p_length upper-case code points, separators removed.
	static bool _key_matches(const char *p_name, const char32_t *p_key, int p_length) {
		int i = 0;
		for (const char *c = p_name; *c; c++) {
			if (*c == '_') {
				continue;
			}
			if (i == p_length || p_key[i] != (char32_t)(uint8_t)*c) {
				return false;
			}
			i++;
		}
		return i == p_length;
	}

public:
	NamedColorLookup() {
		for (uint32_t i = 0; i < SLOT_COUNT; i++) {
			slots[i] = -1;
		}
		for (int i = 0; i < NAMED_COLOR_COUNT; i++) {
			uint32_t slot = _hash_table_name(named_color_table[i].name) & (SLOT_COUNT - 1);
			while (slots[slot] != -1) {
				slot = (slot + 1) & (SLOT_COUNT - 1);
			}
			slots[slot] = (int16_t)i;
		}
	}

	// Normalises p_name (without " -_'.", upper case) into a local buffer,
	// hashing as it goes, so a lookup allocates nothing.
	int find(const String &p_name) const {
		char32_t key[MAX_KEY_LENGTH];
		int length = 0;
		uint32_t hash = 5381;
		const char32_t *name = p_name.ptr();
		for (int64_t i = 0; i < p_name.length(); i++) {
			const char32_t c = name[i];
			if (c == ' ' || c == '-' || c == '_' || c == '\'' || c == '.') {
				continue;
			}
			if (length == MAX_KEY_LENGTH) {
				return -1; // Longer than every key.
			}
			const char32_t upper = (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : (c < 0x80 ? c : unicode_upper_of(c));
			key[length++] = upper;
			hash = hash * 33 + (uint32_t)upper;
		}
		if (length == 0) {
			return -1;
		}
		uint32_t slot = hash & (SLOT_COUNT - 1);
		while (slots[slot] != -1) {
			if (_key_matches(named_color_table[slots[slot]].name, key, length)) {
				return slots[slot];
			}
			slot = (slot + 1) & (SLOT_COUNT - 1);
		}
		return -1;
	}
};

const NamedColorLookup &_named_color_lookup() {
	// A function-local static: built exactly once, also when several threads
	// make their first lookup at the same time.
	static const NamedColorLookup lookup;
	return lookup;
}

} // namespace

int Color::find_named_color(const String &p_name) {
	return _named_color_lookup().find(p_name);
}

int Color::get_named_color_count() {
	return NAMED_COLOR_COUNT;
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return String(named_color_table[p_idx].name);
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return named_color_table[p_idx].color;
}

Color Color::named(const String &p_name) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return named_color_table[idx].color;
}

Color Color::named(const String &p_name, const Color &p_default) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		return p_default;
	}
	return named_color_table[idx].color;
}
