#include "core/string/ustring.h"

#include <system_error>

#include "core/error/error_macros.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

// Only ASCII digits count anywhere in this file: number text is the same in
// every locale.

static _FORCE_INLINE_ bool _is_digit(char32_t p_c) {
	return p_c >= U'0' && p_c <= U'9';
}

static _FORCE_INLINE_ bool _is_hex_digit(char32_t p_c) {
	return _is_digit(p_c) || (p_c >= U'a' && p_c <= U'f') || (p_c >= U'A' && p_c <= U'F');
}

static String _overflow_message(const String &p_text, bool p_positive) {
	return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + (p_positive ? "too large." : "too small.");
}

// Units copied as they are, for the text of a report.
template <typename C>
static String _units_to_string(const C *p_str, int64_t p_len) {
	String s;
	if (p_len <= 0) {
		return s;
	}
	s.resize(p_len + 1);
	char32_t *dst = s.ptrw();
	for (int64_t i = 0; i < p_len; i++) {
		// Through the unsigned type, so 8-bit text reads as Latin-1.
		dst[i] = (char32_t)(std::make_unsigned_t<C>)p_str[i];
	}
	return s;
}

// ---------------------------------------------------------------------------
// Validity tests.

bool String::is_numeric() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	int64_t i = src[0] == U'-' ? 1 : 0;
	bool dot = false;
	for (; i < len; i++) {
		if (src[i] == U'.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!_is_digit(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_int() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	int64_t from = 0;
	if (len != 1 && (src[0] == U'+' || src[0] == U'-')) {
		from = 1;
	}
	for (int64_t i = from; i < len; i++) {
		if (!_is_digit(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	int64_t from = 0;
	if (src[0] == U'+' || src[0] == U'-') {
		from = 1;
		if (len == 1) {
			return false;
		}
	}

	bool exponent_found = false;
	bool period_found = false;
	bool sign_found = false;
	bool exponent_values_found = false;
	bool numbers_found = false;
	for (int64_t i = from; i < len; i++) {
		const char32_t c = src[i];
		if (_is_digit(c)) {
			if (exponent_found) {
				exponent_values_found = true;
			} else {
				numbers_found = true;
			}
		} else if ((c == U'e' || c == U'E') && numbers_found && !exponent_found) {
			exponent_found = true;
		} else if (c == U'.' && !period_found && !exponent_found) {
			period_found = true;
		} else if ((c == U'+' || c == U'-') && exponent_found && !exponent_values_found && !sign_found) {
			sign_found = true;
		} else {
			return false;
		}
	}
	return numbers_found;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (len == 1) {
		// A lone sign, or a lone digit that cannot carry the prefix.
		return !p_with_prefix && _is_hex_digit(src[0]);
	}
	int64_t from = 0;
	if (src[0] == U'+' || src[0] == U'-') {
		from = 1;
	}
	if (p_with_prefix) {
		if (len - from <= 2 || src[from] != U'0' || src[from + 1] != U'x') {
			return false;
		}
		from += 2;
	}
	for (int64_t i = from; i < len; i++) {
		if (!_is_hex_digit(src[i])) {
			return false;
		}
	}
	return true;
}

// ---------------------------------------------------------------------------
// Integer readers.

// The forgiving reader behind to_int: every digit counts wherever it is, a
// "-" flips the sign until the first non-zero digit, anything else is
// skipped. p_text, when given, is what an overflow report shows instead of
// the units read.
template <typename C>
static int64_t _to_int(const C *p_str, int64_t p_len, const String *p_text) {
	constexpr uint64_t limit = (uint64_t)INT64_MAX / 10; // 922337203685477580
	uint64_t magnitude = 0;
	bool positive = true;
	for (int64_t i = 0; i < p_len; i++) {
		const char32_t c = (char32_t)p_str[i];
		if (_is_digit(c)) {
			const uint32_t digit = uint32_t(c - U'0');
			const bool overflow = magnitude > limit || (magnitude == limit && digit > (positive ? 7u : 8u));
			ERR_FAIL_COND_V_MSG(overflow, positive ? 9223372036854775807LL : (-9223372036854775807LL - 1),
					_overflow_message(p_text ? *p_text : _units_to_string(p_str, p_len), positive));
			magnitude = magnitude * 10 + digit;
		} else if (c == U'-' && magnitude == 0) {
			positive = !positive;
		}
	}
	// Unsigned negation: the magnitude of the most negative value has no positive twin.
	return positive ? (int64_t)magnitude : (int64_t)(0 - magnitude);
}

// Units up to the first 0 or ".", for the C-string readers without a length.
template <typename C>
static int64_t _units_to_zero_or_dot(const C *p_str) {
	int64_t n = 0;
	while (p_str[n] != 0 && p_str[n] != (C)'.') {
		n++;
	}
	return n;
}

int64_t String::to_int() const {
	const int64_t len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *src = get_data();
	int64_t to = 0;
	while (to < len && src[to] != U'.') {
		to++;
	}
	return _to_int(src, to, this);
}

int64_t String::to_int(const char *p_str, int64_t p_len) {
	ERR_FAIL_NULL_V(p_str, 0);
	return _to_int(p_str, p_len < 0 ? _units_to_zero_or_dot(p_str) : p_len, nullptr);
}

int64_t String::to_int(const char16_t *p_str, int64_t p_len) {
	ERR_FAIL_NULL_V(p_str, 0);
	return _to_int(p_str, p_len < 0 ? _units_to_zero_or_dot(p_str) : p_len, nullptr);
}

int64_t String::to_int(const char32_t *p_str, int64_t p_len, bool p_clamp) {
	if (p_len == 0 || p_str == nullptr || p_str[0] == 0) {
		return 0;
	}
	constexpr uint64_t limit = (uint64_t)INT64_MAX / 10;
	int sign = 1;
	bool started = false;
	uint64_t magnitude = 0;
	int64_t i = 0;
	for (; (p_len < 0 || i < p_len) && p_str[i] != 0; i++) {
		const char32_t c = p_str[i];
		if (!started) {
			if (c == U'-') {
				sign = -1;
				started = true;
				continue;
			}
			if (c == U'+') {
				started = true;
				continue;
			}
			if (!_is_digit(c)) {
				continue;
			}
			started = true;
		}
		if (!_is_digit(c)) {
			break;
		}
		const uint32_t digit = uint32_t(c - U'0');
		if (magnitude > limit || (magnitude == limit && digit > (sign == 1 ? 7u : 8u))) {
			if (p_clamp) {
				return sign == 1 ? INT64_MAX : INT64_MIN;
			}
			int64_t text_len = i;
			while ((p_len < 0 || text_len < p_len) && p_str[text_len] != 0) {
				text_len++;
			}
			ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1),
					_overflow_message(_units_to_string(p_str, text_len), sign == 1));
		}
		magnitude = magnitude * 10 + digit;
	}
	return sign == 1 ? (int64_t)magnitude : (int64_t)(0 - magnitude);
}

int64_t String::hex_to_int() const {
	const int64_t len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = get_data();
	int64_t sign = 1;
	if (*s == U'-') {
		sign = -1;
		s++;
	}
	if (len > 2 && s[0] == U'0' && (s[1] == U'x' || s[1] == U'X')) {
		s += 2;
	}

	constexpr uint64_t sixteenth = (uint64_t)INT64_MAX >> 4; // 0x7FFFFFFFFFFFFFF
	uint64_t hex = 0;
	for (; *s != 0; s++) {
		const char32_t c = *s;
		uint32_t n;
		if (_is_digit(c)) {
			n = uint32_t(c - U'0');
		} else if (c >= U'a' && c <= U'f') {
			n = uint32_t(c - U'a' + 10);
		} else if (c >= U'A' && c <= U'F') {
			n = uint32_t(c - U'A' + 10);
		} else {
			String code = num_uint64(c, 16, true);
			while (code.length() < 4) {
				code = "0" + code;
			}
			ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character \"" + (c + String()) + "\" (U+" + code + ") in string \"" + *this + "\".");
		}
		// A negative number may fill the one place that reaches 2^63.
		const bool overflow = hex > sixteenth && !(sign == -1 && hex == sixteenth + 1 && n == 0);
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), _overflow_message(*this, sign == 1));
		hex = hex * 16 + n;
	}
	return sign == 1 ? (int64_t)hex : (int64_t)(0 - hex);
}

int64_t String::bin_to_int() const {
	const int64_t len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = get_data();
	int64_t sign = 1;
	if (*s == U'-') {
		sign = -1;
		s++;
	}
	if (len > 2 && s[0] == U'0' && (s[1] == U'b' || s[1] == U'B')) {
		s += 2;
	}

	constexpr uint64_t half = (uint64_t)INT64_MAX >> 1; // 0x3FFFFFFFFFFFFFFF
	uint64_t binary = 0;
	for (; *s != 0; s++) {
		const char32_t c = *s;
		if (c != U'0' && c != U'1') {
			return 0;
		}
		const uint32_t n = uint32_t(c - U'0');
		const bool overflow = binary > half && !(sign == -1 && binary == half + 1 && n == 0);
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), _overflow_message(*this, sign == 1));
		binary = binary * 2 + n;
	}
	return sign == 1 ? (int64_t)binary : (int64_t)(0 - binary);
}

// ---------------------------------------------------------------------------
// Decimal reader.

template <typename C>
double built_in_strtod(const C *p_string, const C **r_end) {
	// The exponent warning keeps the historical rule: the exponent is counted
	// against the first 18 digits and reported beyond +-511.
	constexpr int64_t warn_digits = 18;
	constexpr int64_t max_exponent = 511;
	// More significant digits than this cannot change the nearest double
	// beyond what one sticky digit records.
	constexpr int64_t kept_digits = 800;

	const C *p = p_string;
	while (*p == (C)' ' || *p == (C)'\t' || *p == (C)'\n') {
		p++;
	}
	bool negative = false;
	if (*p == (C)'-') {
		negative = true;
		p++;
	} else if (*p == (C)'+') {
		p++;
	}

	// One pass over the mantissa: the significant digits (leading zeros
	// dropped), the count of all digits, and how many come before the point.
	char significant[kept_digits + 32];
	int64_t significant_count = 0;
	bool dropped_nonzero = false;
	int64_t digits = 0;
	int64_t digits_after_leading_zeros = 0;
	int64_t point = -1;
	for (;; p++) {
		const char32_t c = (char32_t)*p;
		if (_is_digit(c)) {
			digits++;
			if (c != U'0' || significant_count > 0) {
				digits_after_leading_zeros++;
				if (significant_count < kept_digits) {
					significant[significant_count++] = char(c);
				} else if (c != U'0') {
					dropped_nonzero = true;
				}
			}
		} else if (c == U'.' && point < 0) {
			point = digits;
		} else {
			break;
		}
	}
	const C *after_mantissa = p;
	if (point < 0) {
		point = digits;
	}

	double value = 0.0;
	if (digits == 0) {
		p = p_string;
	} else {
		int64_t e = 0;
		p = after_mantissa;
		if (*p == (C)'e' || *p == (C)'E') {
			const C *marker = p;
			p++;
			bool exp_negative = false;
			if (*p == (C)'-') {
				exp_negative = true;
				p++;
			} else if (*p == (C)'+') {
				p++;
			}
			if (_is_digit((char32_t)*p)) {
				for (; _is_digit((char32_t)*p); p++) {
					// Far past any double's range; stop before it can overflow.
					if (e < 1000000000) {
						e = e * 10 + int64_t((char32_t)*p - U'0');
					}
				}
				if (exp_negative) {
					e = -e;
				}
			} else {
				p = marker;
			}
		}

		const int64_t warn_exp = point - MIN(digits, warn_digits) + e;
		if (warn_exp < -max_exponent || warn_exp > max_exponent) {
			WARN_PRINT("Exponent too high");
		}

		if (significant_count > 0) {
			// Correctly rounded: the value of all the digits read, so that every
			// number the engine writes reads back exactly.
			// The digits read spell S * 10^(point - digits + e), S being the
			// significant digits; the ones past the kept count scale it further.
			const int64_t kept = significant_count;
			int64_t exp10 = point - digits + e + (digits_after_leading_zeros - kept);
			if (dropped_nonzero) {
				significant[significant_count++] = '1'; // Sticky digit below the kept ones.
				exp10--;
			}
			const int64_t n = significant_count;
			significant[n] = 'e';
			const std::to_chars_result tail = std::to_chars(significant + n + 1, significant + sizeof(significant), exp10);
			const std::from_chars_result r = std::from_chars(significant, tail.ptr, value, std::chars_format::scientific);
			if (r.ec == std::errc::result_out_of_range) {
				value = exp10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
			}
		}
	}

	if (r_end) {
		*r_end = p;
	}
	return negative ? -value : value;
}

template double built_in_strtod<char>(const char *p_string, const char **r_end);
template double built_in_strtod<char16_t>(const char16_t *p_string, const char16_t **r_end);
template double built_in_strtod<char32_t>(const char32_t *p_string, const char32_t **r_end);

double String::to_float() const {
	if (is_empty()) {
		return 0.0;
	}
	return built_in_strtod<char32_t>(get_data());
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	return built_in_strtod<char32_t>(p_str, r_end);
}

// ---------------------------------------------------------------------------
// Fixed-point output.

// Enough for the 309 integer digits of the largest double, a sign, the point
// and the most decimals num accepts.
static constexpr int FIXED_BUFFER_SIZE = 352;

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return std::signbit(p_num) ? "-inf" : "inf";
	}

	if (p_decimals < 0) {
		// About fifteen significant digits in all; past 10^15 the plain six decimals.
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			const double digits = std::floor(std::log10(abs_num));
			p_decimals = digits > 14 ? 6 : p_decimals - (int)digits;
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}

	// Correctly rounded and independent of the C runtime, so both targets print the same.
	char buf[FIXED_BUFFER_SIZE];
	const std::to_chars_result res = std::to_chars(buf, buf + FIXED_BUFFER_SIZE, p_num, std::chars_format::fixed, p_decimals);
	int len = int(res.ptr - buf);

	if (memchr(buf, '.', (size_t)len) != nullptr) {
		while (buf[len - 1] == '0') {
			len--;
		}
		if (buf[len - 1] == '.') {
			buf[len++] = '0';
		}
	}
	return String(buf, len);
}

String real_to_string(double p_num) {
	return String::num(p_num);
}

// The whole numbers that fit a signed 64-bit integer, without converting
// anything out of range.
template <typename T>
static bool _is_int64_valued(T p_num) {
	constexpr T two_63 = T(9223372036854775808.0);
	return p_num >= -two_63 && p_num < two_63 && std::trunc(p_num) == p_num;
}

String String::num_compact(double p_num, bool p_trailing_zero) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	if (_is_int64_valued(p_num)) {
		return p_trailing_zero ? num_int64((int64_t)p_num) + ".0" : num_int64((int64_t)p_num);
	}
	int decimals = 14;
	const double abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return num(p_num, decimals);
}

String String::num_compact(float p_num, bool p_trailing_zero) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	if (_is_int64_valued(p_num)) {
		return p_trailing_zero ? num_int64((int64_t)p_num) + ".0" : num_int64((int64_t)p_num);
	}
	int decimals = 6;
	const float abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return num(p_num, decimals);
}

// ---------------------------------------------------------------------------
// Shortest output: Grisu2 (Loitsch, "Printing Floating-Point Numbers Quickly
// and Accurately with Integers", 2010). The digits always read back to the
// same value; in rare cases one digit longer than the shortest possible.

namespace {

// f * 2^e with a 64-bit significand.
struct DiyFp {
	uint64_t f = 0;
	int e = 0;
};

// The upper 64 bits of the 128-bit product, rounded.
DiyFp _diy_mul(const DiyFp &p_a, const DiyFp &p_b) {
	const uint64_t mask = 0xffffffffu;
	const uint64_t a = p_a.f >> 32, b = p_a.f & mask;
	const uint64_t c = p_b.f >> 32, d = p_b.f & mask;
	const uint64_t ac = a * c, bc = b * c, ad = a * d, bd = b * d;
	const uint64_t mid = (bd >> 32) + (ad & mask) + (bc & mask) + (1ull << 31);
	return { ac + (ad >> 32) + (bc >> 32) + (mid >> 32), p_a.e + p_b.e + 64 };
}

DiyFp _diy_normalize(const DiyFp &p_x) {
	const int shift = std::countl_zero(p_x.f);
	return { p_x.f << shift, p_x.e - shift };
}

// The value and the two midpoints to its neighbours, all with the same exponent.
template <typename T>
void _boundaries(T p_num, DiyFp &r_w, DiyFp &r_minus, DiyFp &r_plus) {
	using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
	constexpr int stored_bits = std::numeric_limits<T>::digits - 1; // 52 or 23
	constexpr int bias = std::numeric_limits<T>::max_exponent - 1 + stored_bits; // 1075 or 150
	constexpr Bits fraction_mask = (Bits(1) << stored_bits) - 1;

	const Bits bits = std::bit_cast<Bits>(p_num);
	const uint64_t fraction = bits & fraction_mask;
	const int biased = int((bits >> stored_bits) & ((Bits(1) << (sizeof(T) * 8 - 1 - stored_bits)) - 1));

	DiyFp v;
	if (biased != 0) {
		v = { fraction | (uint64_t(1) << stored_bits), biased - bias };
	} else {
		v = { fraction, 1 - bias };
	}

	r_plus = _diy_normalize({ (v.f << 1) + 1, v.e - 1 });
	// At a power of two the lower neighbour is twice as close.
	if (fraction == 0 && biased > 1) {
		r_minus = { (v.f << 2) - 1, v.e - 2 };
	} else {
		r_minus = { (v.f << 1) - 1, v.e - 1 };
	}
	r_minus.f <<= r_minus.e - r_plus.e;
	r_minus.e = r_plus.e;
	r_w = _diy_normalize(v);
}

// 10^k for k = -348, -340, ..., 340, as normalized 64-bit significands rounded to nearest.
struct CachedPower {
	uint64_t f;
	int e;
	int k;
};

constexpr CachedPower _cached_powers[] = {
		{ 0xfa8fd5a0081c0288ull, -1220, -348 },
		{ 0xbaaee17fa23ebf76ull, -1193, -340 },
		{ 0x8b16fb203055ac76ull, -1166, -332 },
		{ 0xcf42894a5dce35eaull, -1140, -324 },
		{ 0x9a6bb0aa55653b2dull, -1113, -316 },
		{ 0xe61acf033d1a45dfull, -1087, -308 },
		{ 0xab70fe17c79ac6caull, -1060, -300 },
		{ 0xff77b1fcbebcdc4full, -1034, -292 },
		{ 0xbe5691ef416bd60cull, -1007, -284 },
		{ 0x8dd01fad907ffc3cull, -980, -276 },
		{ 0xd3515c2831559a83ull, -954, -268 },
		{ 0x9d71ac8fada6c9b5ull, -927, -260 },
		{ 0xea9c227723ee8bcbull, -901, -252 },
		{ 0xaecc49914078536dull, -874, -244 },
		{ 0x823c12795db6ce57ull, -847, -236 },
		{ 0xc21094364dfb5637ull, -821, -228 },
		{ 0x9096ea6f3848984full, -794, -220 },
		{ 0xd77485cb25823ac7ull, -768, -212 },
		{ 0xa086cfcd97bf97f4ull, -741, -204 },
		{ 0xef340a98172aace5ull, -715, -196 },
		{ 0xb23867fb2a35b28eull, -688, -188 },
		{ 0x84c8d4dfd2c63f3bull, -661, -180 },
		{ 0xc5dd44271ad3cdbaull, -635, -172 },
		{ 0x936b9fcebb25c996ull, -608, -164 },
		{ 0xdbac6c247d62a584ull, -582, -156 },
		{ 0xa3ab66580d5fdaf6ull, -555, -148 },
		{ 0xf3e2f893dec3f126ull, -529, -140 },
		{ 0xb5b5ada8aaff80b8ull, -502, -132 },
		{ 0x87625f056c7c4a8bull, -475, -124 },
		{ 0xc9bcff6034c13053ull, -449, -116 },
		{ 0x964e858c91ba2655ull, -422, -108 },
		{ 0xdff9772470297ebdull, -396, -100 },
		{ 0xa6dfbd9fb8e5b88full, -369, -92 },
		{ 0xf8a95fcf88747d94ull, -343, -84 },
		{ 0xb94470938fa89bcfull, -316, -76 },
		{ 0x8a08f0f8bf0f156bull, -289, -68 },
		{ 0xcdb02555653131b6ull, -263, -60 },
		{ 0x993fe2c6d07b7facull, -236, -52 },
		{ 0xe45c10c42a2b3b06ull, -210, -44 },
		{ 0xaa242499697392d3ull, -183, -36 },
		{ 0xfd87b5f28300ca0eull, -157, -28 },
		{ 0xbce5086492111aebull, -130, -20 },
		{ 0x8cbccc096f5088ccull, -103, -12 },
		{ 0xd1b71758e219652cull, -77, -4 },
		{ 0x9c40000000000000ull, -50, 4 },
		{ 0xe8d4a51000000000ull, -24, 12 },
		{ 0xad78ebc5ac620000ull, 3, 20 },
		{ 0x813f3978f8940984ull, 30, 28 },
		{ 0xc097ce7bc90715b3ull, 56, 36 },
		{ 0x8f7e32ce7bea5c70ull, 83, 44 },
		{ 0xd5d238a4abe98068ull, 109, 52 },
		{ 0x9f4f2726179a2245ull, 136, 60 },
		{ 0xed63a231d4c4fb27ull, 162, 68 },
		{ 0xb0de65388cc8ada8ull, 189, 76 },
		{ 0x83c7088e1aab65dbull, 216, 84 },
		{ 0xc45d1df942711d9aull, 242, 92 },
		{ 0x924d692ca61be758ull, 269, 100 },
		{ 0xda01ee641a708deaull, 295, 108 },
		{ 0xa26da3999aef774aull, 322, 116 },
		{ 0xf209787bb47d6b85ull, 348, 124 },
		{ 0xb454e4a179dd1877ull, 375, 132 },
		{ 0x865b86925b9bc5c2ull, 402, 140 },
		{ 0xc83553c5c8965d3dull, 428, 148 },
		{ 0x952ab45cfa97a0b3ull, 455, 156 },
		{ 0xde469fbd99a05fe3ull, 481, 164 },
		{ 0xa59bc234db398c25ull, 508, 172 },
		{ 0xf6c69a72a3989f5cull, 534, 180 },
		{ 0xb7dcbf5354e9beceull, 561, 188 },
		{ 0x88fcf317f22241e2ull, 588, 196 },
		{ 0xcc20ce9bd35c78a5ull, 614, 204 },
		{ 0x98165af37b2153dfull, 641, 212 },
		{ 0xe2a0b5dc971f303aull, 667, 220 },
		{ 0xa8d9d1535ce3b396ull, 694, 228 },
		{ 0xfb9b7cd9a4a7443cull, 720, 236 },
		{ 0xbb764c4ca7a44410ull, 747, 244 },
		{ 0x8bab8eefb6409c1aull, 774, 252 },
		{ 0xd01fef10a657842cull, 800, 260 },
		{ 0x9b10a4e5e9913129ull, 827, 268 },
		{ 0xe7109bfba19c0c9dull, 853, 276 },
		{ 0xac2820d9623bf429ull, 880, 284 },
		{ 0x80444b5e7aa7cf85ull, 907, 292 },
		{ 0xbf21e44003acdd2dull, 933, 300 },
		{ 0x8e679c2f5e44ff8full, 960, 308 },
		{ 0xd433179d9c8cb841ull, 986, 316 },
		{ 0x9e19db92b4e31ba9ull, 1013, 324 },
		{ 0xeb96bf6ebadf77d9ull, 1039, 332 },
		{ 0xaf87023b9bf0ee6bull, 1066, 340 },
};

// The first power that brings the scaled exponent to -60 or above; the table's
// step of 8 decimal places then keeps it at -32 or below, so the integral part
// of a scaled value fits 32 bits.
const CachedPower &_cached_power_for(int p_e) {
	constexpr int alpha = -60;
	// Each step of 8 decimal places adds 26 or 27 to the binary exponent.
	int index = (alpha - (p_e + 64) - _cached_powers[0].e) / 27;
	index = index < 0 ? 0 : index;
	while (index > 0 && _cached_powers[index - 1].e + p_e + 64 >= alpha) {
		index--;
	}
	while (_cached_powers[index].e + p_e + 64 < alpha) {
		index++;
	}
	return _cached_powers[index];
}

constexpr uint32_t _pow10_32[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000 };

int _decimal_digits_32(uint32_t p_n) {
	int count = 1;
	while (count < 10 && p_n >= _pow10_32[count]) {
		count++;
	}
	return count;
}

// Moves the last digit towards the value while the result stays inside the
// interval and gets closer.
void _grisu_round(char *p_buf, int p_len, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_kappa, uint64_t p_wp_w) {
	while (p_rest < p_wp_w && p_delta - p_rest >= p_ten_kappa &&
			(p_rest + p_ten_kappa < p_wp_w || p_wp_w - p_rest > p_rest + p_ten_kappa - p_wp_w)) {
		p_buf[p_len - 1]--;
		p_rest += p_ten_kappa;
	}
}

// Digits of p_plus, stopping as soon as what is left fits inside p_delta.
void _digit_gen(const DiyFp &p_w, const DiyFp &p_plus, uint64_t p_delta, char *p_buf, int &r_len, int &r_k) {
	const int shift = -p_plus.e;
	const uint64_t one = uint64_t(1) << shift;
	uint64_t wp_w = p_plus.f - p_w.f;
	uint32_t p1 = uint32_t(p_plus.f >> shift);
	uint64_t p2 = p_plus.f & (one - 1);
	int kappa = _decimal_digits_32(p1);
	r_len = 0;

	while (kappa > 0) {
		const uint32_t div = _pow10_32[kappa - 1];
		const uint32_t d = p1 / div;
		p1 %= div;
		if (d != 0 || r_len != 0) {
			p_buf[r_len++] = char('0' + d);
		}
		kappa--;
		const uint64_t rest = (uint64_t(p1) << shift) + p2;
		if (rest <= p_delta) {
			r_k += kappa;
			_grisu_round(p_buf, r_len, p_delta, rest, uint64_t(_pow10_32[kappa]) << shift, wp_w);
			return;
		}
	}

	for (;;) {
		p2 *= 10;
		p_delta *= 10;
		wp_w *= 10;
		const uint32_t d = uint32_t(p2 >> shift);
		if (d != 0 || r_len != 0) {
			p_buf[r_len++] = char('0' + d);
		}
		p2 &= one - 1;
		kappa--;
		if (p2 <= p_delta) {
			r_k += kappa;
			_grisu_round(p_buf, r_len, p_delta, p2, one, wp_w);
			return;
		}
	}
}

// Digits of a positive finite value and its decimal exponent: value = digits * 10^r_k.
template <typename T>
int _grisu2(T p_num, char *p_buf, int &r_k) {
	DiyFp w, minus, plus;
	_boundaries(p_num, w, minus, plus);
	const CachedPower &c = _cached_power_for(plus.e);
	const DiyFp c_fp = { c.f, c.e };
	const DiyFp scaled_w = _diy_mul(w, c_fp);
	DiyFp scaled_plus = _diy_mul(plus, c_fp);
	DiyFp scaled_minus = _diy_mul(minus, c_fp);
	// One unit of margin on each side covers the rounding of the products.
	scaled_minus.f++;
	scaled_plus.f--;
	r_k = -c.k;
	int len = 0;
	_digit_gen(scaled_w, scaled_plus, scaled_plus.f - scaled_minus.f, p_buf, len, r_k);
	return len;
}

template <typename T>
String _num_scientific(T p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return String::num((double)p_num, 0);
	}

	// Sign, up to 17 digits, a point, up to 14 zeros and "e-308" fit easily.
	char out[48];
	int pos = 0;
	if (std::signbit(p_num)) {
		out[pos++] = '-';
		p_num = -p_num;
	}
	if (p_num == 0) {
		out[pos++] = '0';
		return String(out, pos);
	}

	char digits[24];
	int k_exp = 0;
	const int k = _grisu2(p_num, digits, k_exp);
	const int n = k + k_exp;

	if (k <= n && n <= 15) {
		memcpy(out + pos, digits, (size_t)k);
		pos += k;
		for (int i = k; i < n; i++) {
			out[pos++] = '0';
		}
	} else if (0 < n && n <= 15) {
		memcpy(out + pos, digits, (size_t)n);
		pos += n;
		out[pos++] = '.';
		memcpy(out + pos, digits + n, (size_t)(k - n));
		pos += k - n;
	} else if (-4 < n && n <= 0) {
		out[pos++] = '0';
		out[pos++] = '.';
		for (int i = 0; i < -n; i++) {
			out[pos++] = '0';
		}
		memcpy(out + pos, digits, (size_t)k);
		pos += k;
	} else {
		out[pos++] = digits[0];
		if (k > 1) {
			out[pos++] = '.';
			memcpy(out + pos, digits + 1, (size_t)(k - 1));
			pos += k - 1;
		}
		out[pos++] = 'e';
		int exponent = n - 1;
		out[pos++] = exponent < 0 ? '-' : '+';
		exponent = exponent < 0 ? -exponent : exponent;
		if (exponent >= 100) {
			out[pos++] = char('0' + exponent / 100);
			exponent %= 100;
		}
		out[pos++] = char('0' + exponent / 10);
		out[pos++] = char('0' + exponent % 10);
	}
	return String(out, pos);
}

} // namespace

String String::num_scientific(double p_num) {
	return _num_scientific(p_num);
}

String String::num_scientific(float p_num) {
	return _num_scientific(p_num);
}

// ---------------------------------------------------------------------------
// Integer output and padding.

String int_to_string(int64_t p_num) {
	return String::num_int64(p_num);
}

String uint_to_string(uint64_t p_num) {
	return String::num_uint64(p_num);
}

int String::decimal_text_length(int64_t p_num) {
	// The magnitude as unsigned, so the most negative value needs no special case.
	uint64_t magnitude = p_num < 0 ? 0 - (uint64_t)p_num : (uint64_t)p_num;
	int len = p_num < 0 ? 2 : 1;
	while (magnitude >= 10) {
		magnitude /= 10;
		len++;
	}
	return len;
}

String String::pad_decimals(int p_digits) const {
	const char32_t *src = get_data();
	const int64_t len = length();
	int64_t point = 0;
	while (point < len && src[point] != U'.') {
		point++;
	}

	if (p_digits < 1) {
		// No decimals wanted: everything from the point on goes.
		if (point == len) {
			return *this;
		}
		String s;
		s.append_unchecked(src, point);
		return s;
	}

	// The integral part, the point, then exactly p_digits decimals: cut or filled with "0".
	const int64_t keep = point == len ? len : (len - point - 1 > p_digits ? point + 1 + p_digits : len);
	const int64_t total = point + 1 + p_digits;
	String s;
	s.resize(total + 1);
	char32_t *dst = s.ptrw();
	memcpy(dst, src, (size_t)keep * sizeof(char32_t));
	int64_t i = keep;
	if (point == len) {
		dst[i++] = U'.';
	}
	for (; i < total; i++) {
		dst[i] = U'0';
	}
	return s;
}

String String::pad_zeros(int p_digits) const {
	const char32_t *src = get_data();
	const int64_t len = length();
	int64_t end = 0;
	while (end < len && src[end] != U'.') {
		end++;
	}
	if (end == 0) {
		return *this;
	}
	int64_t begin = 0;
	while (begin < end && !_is_digit(src[begin])) {
		begin++;
	}
	if (end - begin >= p_digits) {
		return *this;
	}

	const int64_t zeros = p_digits - (end - begin);
	String s;
	s.resize(len + zeros + 1);
	char32_t *dst = s.ptrw();
	memcpy(dst, src, (size_t)begin * sizeof(char32_t));
	for (int64_t i = 0; i < zeros; i++) {
		dst[begin + i] = U'0';
	}
	memcpy(dst + begin + zeros, src + begin, (size_t)(len - begin) * sizeof(char32_t));
	return s;
}

// ---------------------------------------------------------------------------
// Byte sizes.

// The unit names are user-visible; this is where they are handed to the
// runtime translation once that exists.
static String _size_unit_text(const char *p_unit) {
	return String(p_unit);
}

String String::humanize_size(uint64_t p_size) {
	if (p_size <= 1024) {
		return num_uint64(p_size) + " " + _size_unit_text("B");
	}

	static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	uint64_t unit = 1024;
	int index = 0;
	while (index < 5 && unit * 1024 < p_size) {
		unit *= 1024;
		index++;
	}

	const uint64_t whole = p_size / unit;
	// Cut, not rounded: 1048575 bytes are 1023.9 KiB, never 1024.0.
	const int digits = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
	return num((double)p_size / (double)unit).pad_decimals(digits) + " " + _size_unit_text(units[index]);
}
