#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_str) {
	const CharString utf8 = p_str.utf8();
	return std::string(utf8.get_data(), (size_t)utf8.length());
}

struct Report {
	std::string function, error, message;
	ErrorHandlerType type;
};

// Every test runs with a recording error handler, so each one can say exactly
// which reports a call made, and that the others made none. The printed copies
// of the reports are swallowed.
class UStringNumbers : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
		static_cast<UStringNumbers *>(p_userdata)->reports.push_back({ p_function, p_error, p_message, p_type });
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

	// Checks that exactly one report was made since the last check, with these fields.
	void expect_report(const char *p_function, const char *p_error, const std::string &p_message, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
		ASSERT_EQ(reports.size(), 1u) << p_message;
		EXPECT_EQ(reports[0].function, p_function);
		EXPECT_EQ(reports[0].error, p_error);
		EXPECT_EQ(reports[0].message, p_message);
		EXPECT_EQ(reports[0].type, p_type);
		reports.clear();
	}
	void expect_no_report(const std::string &p_context) {
		EXPECT_TRUE(reports.empty()) << p_context << ": " << (reports.empty() ? "" : reports[0].message);
		reports.clear();
	}
};

constexpr const char *OVERFLOW_CONDITION = "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL - 1)";
constexpr const char *SIGNED_OVERFLOW_CONDITION = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)";

std::string overflow_message(const std::string &p_text, bool p_large) {
	return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + (p_large ? "too large." : "too small.");
}

// ---------------------------------------------------------------------------
// Validity tests.

TEST_F(UStringNumbers, ValidityTests) {
	struct Case {
		const char *text;
		bool numeric, valid_int, valid_float, hex, hex_prefixed;
	};
	const Case cases[] = {
		// text        numeric int    float  hex    0x-hex
		{ "", false, false, false, false, false },
		{ "5", true, true, true, true, false },
		{ "-", true, false, false, false, false },
		{ "+", false, false, false, false, false },
		{ ".", true, false, false, false, false },
		{ "-.", true, false, false, false, false },
		{ "+1", false, true, true, true, false },
		{ "-05", true, true, true, true, false },
		{ "1.5", true, false, true, false, false },
		{ "1.2.3", false, false, false, false, false },
		{ "-1-", false, false, false, false, false },
		{ " 1", false, false, false, false, false },
		{ "1e", false, false, true, true, false },
		{ "1e-", false, false, true, false, false },
		{ "1e+5", false, false, true, false, false },
		{ "1e5.0", false, false, false, false, false },
		{ "1e5e5", false, false, false, true, false },
		{ "1e--5", false, false, false, false, false },
		{ "1e5-", false, false, false, false, false },
		{ "e5", false, false, false, true, false },
		{ ".5", true, false, true, false, false },
		{ "5.", true, false, true, false, false },
		{ "-.5E3", false, false, true, false, false },
		{ "1-e5", false, false, false, false, false },
		{ "0x1F", false, false, false, false, true },
		{ "-0x1f", false, false, false, false, true },
		{ "+0xff", false, false, false, false, true },
		{ "0X1F", false, false, false, false, false },
		{ "0x", false, false, false, false, false },
		{ "-0x", false, false, false, false, false },
		{ "1F", false, false, false, true, false },
		{ "-1F", false, false, false, true, false },
		{ "f", false, false, false, true, false },
		{ "g", false, false, false, false, false },
		{ "0xg", false, false, false, false, false },
		{ "\xd9\xa3", false, false, false, false, false }, // ARABIC-INDIC DIGIT THREE is no digit here.
	};
	for (const Case &c : cases) {
		const String s = String::from_utf8(c.text);
		EXPECT_EQ(s.is_numeric(), c.numeric) << "is_numeric " << c.text;
		EXPECT_EQ(s.is_valid_int(), c.valid_int) << "is_valid_int " << c.text;
		EXPECT_EQ(s.is_valid_float(), c.valid_float) << "is_valid_float " << c.text;
		EXPECT_EQ(s.is_valid_hex_number(false), c.hex) << "is_valid_hex_number " << c.text;
		EXPECT_EQ(s.is_valid_hex_number(true), c.hex_prefixed) << "is_valid_hex_number(prefix) " << c.text;
	}
	expect_no_report("validity tests");
}

// ---------------------------------------------------------------------------
// Integer readers.

TEST_F(UStringNumbers, ToIntPicksDigitsOutOfTheText) {
	struct Case {
		const char *text;
		int64_t value;
	};
	const Case cases[] = {
		{ "", 0 },
		{ "0", 0 },
		{ "42", 42 },
		{ " 42", 42 },
		{ "1.9", 1 },
		{ ".9", 0 },
		{ "--5", 5 },
		{ "5-3", 53 },
		{ "0-5", -5 },
		{ "-0-5", 5 },
		{ "+7", 7 },
		{ "12abc3", 123 },
		{ "abc", 0 },
		{ "-", 0 },
		{ "1e5", 15 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
		{ "00000000000000000000009223372036854775807", INT64_MAX },
		{ "9223372036854775807.999", INT64_MAX },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.value) << c.text;
	}
	expect_no_report("to_int");
}

TEST_F(UStringNumbers, ToIntOverflowReportsAndGivesTheExtreme) {
	struct Case {
		const char *text;
		bool large;
	};
	const Case cases[] = {
		{ "9223372036854775808", true },
		{ "9999999999999999999", true },
		{ "92233720368547758070", true },
		{ "-9223372036854775809", false },
		{ "-99999999999999999999", false },
		{ "x9223372036854775808.5", true }, // The report shows the whole text.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.large ? INT64_MAX : INT64_MIN) << c.text;
		expect_report("_to_int", OVERFLOW_CONDITION, overflow_message(c.text, c.large));
	}
}

TEST_F(UStringNumbers, ToIntFromCStrings) {
	// Without a length: up to the first 0 or ".".
	EXPECT_EQ(String::to_int("-12.7"), -12);
	EXPECT_EQ(String::to_int(".7"), 0);
	EXPECT_EQ(String::to_int(""), 0);
	EXPECT_EQ(String::to_int(u"-12.7"), -12);
	EXPECT_EQ(String::to_int(u"4a2"), 42);
	// With a length: exactly that many units, "." skipped like any other character.
	EXPECT_EQ(String::to_int("1.5", 3), 15);
	EXPECT_EQ(String::to_int("123456", 2), 12);
	EXPECT_EQ(String::to_int(u"1.5", 3), 15);
	EXPECT_EQ(String::to_int("999", 0), 0);
	expect_no_report("C-string to_int");

	EXPECT_EQ(String::to_int("-9223372036854775808"), INT64_MIN);
	EXPECT_EQ(String::to_int(u"9223372036854775807"), INT64_MAX);
	expect_no_report("C-string extremes");

	EXPECT_EQ(String::to_int("19223372036854775807", 20), INT64_MAX);
	expect_report("_to_int", OVERFLOW_CONDITION, overflow_message("19223372036854775807", true));
	EXPECT_EQ(String::to_int(u"-9223372036854775809"), INT64_MIN);
	expect_report("_to_int", OVERFLOW_CONDITION, overflow_message("-9223372036854775809", false));
}

TEST_F(UStringNumbers, ToIntFromWideTextReadsOneNumber) {
	struct Case {
		const char32_t *text;
		int64_t len;
		int64_t value;
	};
	const Case cases[] = {
		{ U"  -12x", -1, -12 },
		{ U"ab+7", -1, 7 },
		{ U"12-3", -1, 12 },
		{ U"-", -1, 0 },
		{ U"-+5", -1, 0 },
		{ U"", -1, 0 },
		{ U"123", 0, 0 },
		{ U"12345", 3, 123 },
		{ U"x 9223372036854775807", -1, INT64_MAX },
		{ U"-9223372036854775808", -1, INT64_MIN },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len), c.value) << str(String(c.text));
		EXPECT_EQ(String::to_int(c.text, c.len, true), c.value) << str(String(c.text));
	}
	expect_no_report("wide to_int");

	// Clamping is silent; without it the overflow is reported.
	EXPECT_EQ(String::to_int(U"9223372036854775808", -1, true), INT64_MAX);
	EXPECT_EQ(String::to_int(U"-9223372036854775809", -1, true), INT64_MIN);
	expect_no_report("clamped to_int");
	EXPECT_EQ(String::to_int(U"  9223372036854775808 ", -1, false), INT64_MAX);
	expect_report("to_int", "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)",
			overflow_message("  9223372036854775808 ", true));
	EXPECT_EQ(String::to_int(U"-99999999999999999999", 21, false), INT64_MIN);
	expect_report("to_int", "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)",
			overflow_message("-99999999999999999999", false));
}

TEST_F(UStringNumbers, HexToInt) {
	struct Case {
		const char *text;
		int64_t value;
	};
	const Case cases[] = {
		{ "", 0 },
		{ "0x1F", 31 },
		{ "0X1f", 31 },
		{ "1F", 31 },
		{ "-ff", -255 },
		{ "-0xff", -255 },
		{ "0", 0 },
		{ "-0x", 0 },
		{ "0x7fffffffffffffff", INT64_MAX },
		{ "-0x8000000000000000", INT64_MIN },
		{ "-0x7fffffffffffffff", -INT64_MAX },
		{ "00000000000000000000000000ff", 255 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).hex_to_int(), c.value) << c.text;
	}
	expect_no_report("hex_to_int");

	// "0x" alone is too short for a prefix, so its "x" is a bad digit.
	EXPECT_EQ(String("0x").hex_to_int(), 0);
	expect_report("hex_to_int", "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\".");
	EXPECT_EQ(String("+1").hex_to_int(), 0);
	expect_report("hex_to_int", "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"+\" (U+002B) in string \"+1\".");
	EXPECT_EQ(String::from_utf8("12\xe2\x82\xac").hex_to_int(), 0);
	expect_report("hex_to_int", "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"\xe2\x82\xac\" (U+20AC) in string \"12\xe2\x82\xac\".");

	struct Overflow {
		const char *text;
		bool large;
	};
	const Overflow overflows[] = {
		{ "0x8000000000000000", true },
		{ "0x10000000000000000", true },
		{ "-0x8000000000000001", false },
		{ "-0x80000000000000000", false },
		{ "-0x8000000000000010", false },
	};
	for (const Overflow &c : overflows) {
		EXPECT_EQ(String(c.text).hex_to_int(), c.large ? INT64_MAX : INT64_MIN) << c.text;
		expect_report("hex_to_int", SIGNED_OVERFLOW_CONDITION, overflow_message(c.text, c.large));
	}
}

TEST_F(UStringNumbers, BinToInt) {
	const std::string ones63(63, '1');
	const std::string min_text = "-0b1" + std::string(63, '0');
	struct Case {
		std::string text;
		int64_t value;
	};
	const Case cases[] = {
		{ "", 0 },
		{ "0b101", 5 },
		{ "0B101", 5 },
		{ "101", 5 },
		{ "-0b11", -3 },
		{ "-0b", 0 },
		{ "102", 0 },
		{ "0x1", 0 },
		{ "0b", 0 },
		{ ones63, INT64_MAX },
		{ min_text, INT64_MIN },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text.c_str()).bin_to_int(), c.value) << c.text;
	}
	expect_no_report("bin_to_int");

	const std::string too_large = "1" + std::string(63, '0');
	EXPECT_EQ(String(too_large.c_str()).bin_to_int(), INT64_MAX);
	expect_report("bin_to_int", SIGNED_OVERFLOW_CONDITION, overflow_message(too_large, true));
	const std::string too_small = "-1" + std::string(62, '0') + "1";
	EXPECT_EQ(String(too_small.c_str()).bin_to_int(), INT64_MIN);
	expect_report("bin_to_int", SIGNED_OVERFLOW_CONDITION, overflow_message(too_small, false));
}

// ---------------------------------------------------------------------------
// Decimal reader.

TEST_F(UStringNumbers, BuiltInStrtod) {
	struct Case {
		const char *text;
		double value;
		int consumed;
	};
	const Case cases[] = {
		{ "0", 0.0, 1 },
		{ "2", 2.0, 1 },
		{ "0.1", 0.1, 3 },
		{ "3.14159", 3.14159, 7 },
		{ "\t 2", 2.0, 3 },
		{ "\n-2.5x", -2.5, 5 },
		{ "\r2", 0.0, 0 }, // Only tab, line feed and space are skipped.
		{ "\v2", 0.0, 0 },
		{ "+3", 3.0, 2 },
		{ ".5", 0.5, 2 },
		{ "5.", 5.0, 2 },
		{ "1.5e", 1.5, 3 },
		{ "1.5e+", 1.5, 3 },
		{ "1.5e-x", 1.5, 3 },
		{ "12.5E+2", 1250.0, 7 },
		{ "125e-1", 12.5, 6 },
		{ "1.2.3", 1.2, 3 },
		{ "  .x", 0.0, 0 },
		{ "", 0.0, 0 },
		{ "e5", 0.0, 0 },
		{ "1e22", 1e22, 4 },
		// Leading zeros never push significant digits out.
		{ "00000000000000000000000000001.5", 1.5, 31 },
		{ "00000000000000001.5", 1.5, 19 },
		{ "000000000000000001.5", 1.5, 20 },
		// Correctly rounded, whatever the number of digits.
		{ "0.1000000000000000055511151231257827", 0.1, 36 },
		{ "2.2250738585072014e-308", 2.2250738585072014e-308, 23 },
		{ "4.9e-324", 4.9e-324, 8 },
		{ "1e-400", 0.0, 6 },
		{ "1.7976931348623157e308", 1.7976931348623157e308, 22 },
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		EXPECT_EQ(built_in_strtod<char>(c.text, &end), c.value) << c.text;
		EXPECT_EQ(end - c.text, c.consumed) << c.text;
	}
	expect_no_report("strtod");

	// Without digits the sign still applies.
	const char *dash = "-";
	const char *end = nullptr;
	const double minus = built_in_strtod<char>(dash, &end);
	EXPECT_EQ(minus, 0.0);
	EXPECT_TRUE(std::signbit(minus));
	EXPECT_EQ(end, dash);
	const char *text = " -.";
	EXPECT_TRUE(std::signbit(built_in_strtod<char>(text, &end)));
	EXPECT_EQ(end, text);

	// Every digit counts, as the standard library's correctly rounded reader has it.
	for (const char *t : { "1234567890123456789", "0.0000123456789012345678999", "9007199254740993", "123456789012345678901234567890e-20" }) {
		double expected = 0.0;
		std::from_chars(t, t + strlen(t), expected);
		EXPECT_EQ(built_in_strtod<char>(t), expected) << t;
	}
	// Hundreds of digits: the ones past what can matter are folded into one sticky digit.
	std::string long_text = "1." + std::string(1000, '0') + "1";
	EXPECT_EQ(built_in_strtod<char>(long_text.c_str()), 1.0);
	long_text = "0." + std::string(900, '3');
	EXPECT_EQ(built_in_strtod<char>(long_text.c_str()), 1.0 / 3.0);

	// The other two instances.
	const char16_t *text16 = u" 6.25e1z";
	const char16_t *end16 = nullptr;
	EXPECT_EQ(built_in_strtod<char16_t>(text16, &end16), 62.5);
	EXPECT_EQ(end16 - text16, 7);
	const char32_t *text32 = U"-7.5";
	const char32_t *end32 = nullptr;
	EXPECT_EQ(String::to_float(text32, &end32), -7.5);
	EXPECT_EQ(end32 - text32, 4);
	expect_no_report("strtod instances");
}

TEST_F(UStringNumbers, BuiltInStrtodClampsHugeExponents) {
	EXPECT_EQ(built_in_strtod<char>("1e600"), std::numeric_limits<double>::infinity());
	expect_report("built_in_strtod", "", "Exponent too high", ERR_HANDLER_WARNING);
	EXPECT_EQ(built_in_strtod<char>("-1e600"), -std::numeric_limits<double>::infinity());
	expect_report("built_in_strtod", "", "Exponent too high", ERR_HANDLER_WARNING);
	EXPECT_EQ(built_in_strtod<char>("1e-600"), 0.0);
	expect_report("built_in_strtod", "", "Exponent too high", ERR_HANDLER_WARNING);
	// An exponent too long for any integer type is still only clamped.
	const char *text = "2e99999999999999999999999999 ";
	const char *end = nullptr;
	EXPECT_EQ(built_in_strtod<char>(text, &end), std::numeric_limits<double>::infinity());
	EXPECT_EQ(end - text, (ptrdiff_t)strlen(text) - 1);
	expect_report("built_in_strtod", "", "Exponent too high", ERR_HANDLER_WARNING);
	// 511 is the limit itself, and the mantissa's own places count towards it.
	EXPECT_EQ(built_in_strtod<char>("0.001e511"), std::numeric_limits<double>::infinity());
	EXPECT_EQ(built_in_strtod<char>("100e-2"), 1.0);
	expect_no_report("exponents in range");
}

TEST_F(UStringNumbers, ToFloat) {
	EXPECT_EQ(String().to_float(), 0.0);
	EXPECT_FALSE(std::signbit(String().to_float()));
	EXPECT_EQ(String("  1.5abc").to_float(), 1.5);
	EXPECT_EQ(String("-0.25").to_float(), -0.25);
	EXPECT_EQ(String("abc").to_float(), 0.0);
	EXPECT_EQ(String("1e3").to_float(), 1000.0);
	expect_no_report("to_float");
}

// ---------------------------------------------------------------------------
// Writers.

const char *const DBL_MAX_DIGITS = "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";

TEST_F(UStringNumbers, Num) {
	struct Case {
		double value;
		int decimals;
		std::string text;
	};
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{ nan, -1, "nan" },
		{ -nan, 3, "nan" },
		{ inf, -1, "inf" },
		{ -inf, 2, "-inf" },
		{ 1.0, -1, "1.0" },
		{ -0.0, -1, "-0.0" },
		{ 0.0, -1, "0.0" },
		{ 5.0, 2, "5.0" },
		{ 0.1 + 0.2, -1, "0.3" },
		{ 2.0, 0, "2" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ -1.5, -1, "-1.5" },
		{ 3.14159, 2, "3.14" },
		{ 3.14159, 4, "3.1416" },
		{ 10.0 / 3.0, -1, "3.33333333333333" },
		{ 100.0 / 3.0, -1, "33.3333333333333" },
		{ 1e14 / 3.0, -1, "33333333333333.3" },
		{ 1e15 / 3.0, -1, "333333333333333" }, // No decimals left, so no point either.
		{ 1e16 / 3.0, -1, "3333333333333333.5" }, // Past 10^15: the plain six decimals.
		{ 123.456, -1, "123.456" },
		{ 1e-20, -1, "0.0" },
		{ -1e-20, -1, "-0.0" },
		{ 0.1, 20, "0.10000000000000000555" },
		{ 0.1, 40, "0.10000000000000000555111512312578" }, // At most 32 decimals.
		// Rounding at the last decimal is correct rounding of the exact binary value.
		{ 0.5, 0, "0" },
		{ 1.5, 0, "2" },
		{ 2.5, 0, "2" },
		{ 0.125, 2, "0.12" },
		{ 0.375, 2, "0.38" },
		{ 1.005, 2, "1.0" }, // 1.00499999999999989...
		{ 0.95, 1, "0.9" }, // 0.94999999999999995...
		{ 9.995, 2, "9.99" },
		{ 9.9999, 2, "10.0" },
		{ -9.9999, 0, "-10" },
		{ DBL_MAX, -1, std::string(DBL_MAX_DIGITS) + ".0" },
		{ -DBL_MAX, 32, "-" + std::string(DBL_MAX_DIGITS) + ".0" },
		{ 5e-324, 32, "0.0" },
		{ 9007199254740993.0, 3, "9007199254740992.0" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num(c.value, c.decimals)), c.text) << c.text << " (" << c.decimals << ")";
	}
	EXPECT_EQ(str(real_to_string(0.1 + 0.2)), "0.3");
	EXPECT_EQ(str(real_to_string(-7.0)), "-7.0");
	expect_no_report("num");
}

TEST_F(UStringNumbers, NumCompact) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	struct Case {
		double value;
		bool trailing_zero;
		const char *text;
	};
	const Case cases[] = {
		{ nan, true, "nan" },
		{ -inf, true, "-inf" },
		{ 5.0, true, "5.0" },
		{ 5.0, false, "5" },
		{ -0.0, true, "0.0" }, // Equal to the integer 0.
		{ -42.0, false, "-42" },
		{ 0.1, true, "0.1" },
		{ 0.1 + 0.2, true, "0.3" },
		{ 1.0 / 3.0, true, "0.33333333333333" },
		{ 123.456, false, "123.456" },
		{ 1e15 + 0.5, true, "1000000000000000.5" },
		{ 9007199254740992.0, true, "9007199254740992.0" },
		{ -9223372036854775808.0, false, "-9223372036854775808" },
		{ 9223372036854775808.0, false, "9223372036854775808.0" }, // Outside the integers: through num.
		{ 1e20, true, "100000000000000000000.0" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_compact(c.value, c.trailing_zero)), c.text) << c.text;
		EXPECT_EQ(str(String::num_real(c.value, c.trailing_zero)), c.text) << c.text;
	}

	struct FloatCase {
		float value;
		bool trailing_zero;
		const char *text;
	};
	const FloatCase float_cases[] = {
		{ std::numeric_limits<float>::quiet_NaN(), true, "nan" },
		{ std::numeric_limits<float>::infinity(), true, "inf" },
		{ 2.0f, true, "2.0" },
		{ 2.0f, false, "2" },
		{ 0.1f, true, "0.1" },
		{ 2.5f, false, "2.5" },
		{ 1.0f / 3.0f, true, "0.333333" },
		{ 123.456f, true, "123.456" },
		{ -33.3333f, true, "-33.3333" },
		{ 1e20f, true, "100000002004087734272.0" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(str(String::num_compact(c.value, c.trailing_zero)), c.text) << c.text;
	}
	expect_no_report("num_compact");
}

TEST_F(UStringNumbers, NumScientific) {
	struct Case {
		double value;
		const char *text;
	};
	const Case cases[] = {
		{ std::numeric_limits<double>::quiet_NaN(), "nan" },
		{ std::numeric_limits<double>::infinity(), "inf" },
		{ -std::numeric_limits<double>::infinity(), "-inf" },
		{ 0.0, "0" },
		{ -0.0, "-0" },
		{ 0.001, "0.001" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 1e14, "100000000000000" },
		{ 1e15, "1e+15" },
		{ 123456789012345.0, "123456789012345" },
		{ 1234567890123456.0, "1.234567890123456e+15" },
		{ 12.5, "12.5" },
		{ -12.5, "-12.5" },
		{ 0.1, "0.1" },
		{ 0.1 + 0.2, "0.30000000000000004" },
		{ 1.0 / 3.0, "0.3333333333333333" },
		{ 100.0, "100" },
		{ 1e20, "1e+20" },
		{ 1.5e-7, "1.5e-07" },
		{ -2.5e-5, "-2.5e-05" },
		{ 1e100, "1e+100" },
		{ 1.25e-100, "1.25e-100" },
		{ DBL_MAX, "1.7976931348623157e+308" },
		{ DBL_MIN, "2.2250738585072014e-308" },
		{ 5e-324, "5e-324" },
		{ 9007199254740993.0, "9.007199254740992e+15" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_scientific(c.value)), c.text) << c.text;
	}

	struct FloatCase {
		float value;
		const char *text;
	};
	const FloatCase float_cases[] = {
		{ -0.0f, "-0" },
		{ 0.1f, "0.1" },
		{ 1.0f / 3.0f, "0.33333334" },
		{ 16777216.0f, "16777216" },
		{ 1e10f, "10000000000" },
		{ 3e38f, "3e+38" },
		{ FLT_MAX, "3.4028235e+38" },
		{ 1e-45f, "1e-45" },
		{ 1.17549435e-38f, "1.1754944e-38" },
		{ std::numeric_limits<float>::infinity(), "inf" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(str(String::num_scientific(c.value)), c.text) << c.text;
	}
	expect_no_report("num_scientific");
}

// The digits must read back to the very same value, for any bit pattern.
TEST_F(UStringNumbers, NumScientificReadsBack) {
	std::mt19937_64 rng(12345);
	int failures = 0;
	for (int i = 0; i < 100000 && failures < 10; i++) {
		const uint64_t bits = rng();
		double value;
		memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		const std::string text = str(String::num_scientific(value));
		double back = 0.0;
		const std::from_chars_result res = std::from_chars(text.data(), text.data() + text.size(), back);
		EXPECT_TRUE(res.ec == std::errc() && res.ptr == text.data() + text.size() && back == value) << text;
		failures += back != value;
		// At most 17 significant digits, and never a trailing zero after a point.
		EXPECT_LE(text.size(), 24u) << text;
	}
	for (int i = 0; i < 100000 && failures < 10; i++) {
		const uint32_t bits = (uint32_t)rng();
		float value;
		memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		const std::string text = str(String::num_scientific(value));
		float back = 0.0f;
		std::from_chars(text.data(), text.data() + text.size(), back);
		EXPECT_EQ(back, value) << text;
		failures += back != value;
	}
	// Every power of two, where the lower neighbour is closer.
	for (int e = -1074; e <= 1023 && failures < 10; e++) {
		const double value = std::ldexp(1.0, e);
		const std::string text = str(String::num_scientific(value));
		double back = 0.0;
		std::from_chars(text.data(), text.data() + text.size(), back);
		EXPECT_EQ(back, value) << text;
		failures += back != value;
	}
}

TEST_F(UStringNumbers, NumInt64AndUint64) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *text;
	};
	const Case cases[] = {
		{ 0, 10, false, "0" },
		{ 255, 16, false, "ff" },
		{ 255, 16, true, "FF" },
		{ 35, 36, false, "z" },
		{ -35, 36, true, "-Z" },
		{ 5, 2, false, "101" },
		{ INT64_MAX, 10, false, "9223372036854775807" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MIN, 16, false, "-8000000000000000" },
		{ INT64_MIN, 2, false, "-1000000000000000000000000000000000000000000000000000000000000000" },
		{ INT64_MIN, 36, false, "-1y2p0ij32e8e8" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_int64(c.value, c.base, c.capitalize)), c.text) << c.text;
	}
	EXPECT_EQ(str(String::num_uint64(UINT64_MAX)), "18446744073709551615");
	EXPECT_EQ(str(String::num_uint64(UINT64_MAX, 36)), "3w5e11264sgsf");
	EXPECT_EQ(str(int_to_string(INT64_MIN)), "-9223372036854775808");
	EXPECT_EQ(str(uint_to_string(UINT64_MAX)), "18446744073709551615");
	expect_no_report("integers");

	EXPECT_EQ(str(String::num_int64(255, 1)), "");
	expect_report("num_int64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", "Cannot convert to base 1, since the value is less than 2.");
	EXPECT_EQ(str(String::num_uint64(255, 37)), "");
	expect_report("num_uint64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", "Cannot convert to base 37, since the value is greater than 36.");
}

TEST_F(UStringNumbers, DecimalTextLength) {
	const int64_t values[] = { 0, 9, 10, 99, 100, -1, -9, -10, -99, 999999999999999999, 1000000000000000000, INT64_MAX, INT64_MIN, INT64_MIN + 1 };
	for (int64_t v : values) {
		EXPECT_EQ(String::decimal_text_length(v), (int)String::num_int64(v).length()) << v;
	}
	EXPECT_EQ(String::decimal_text_length(INT64_MIN), 20);
}

TEST_F(UStringNumbers, PadDecimals) {
	struct Case {
		const char *text;
		int digits;
		const char *result;
	};
	const Case cases[] = {
		{ "12", 2, "12.00" },
		{ "12", 0, "12" },
		{ "12", -3, "12" },
		{ "", 2, ".00" },
		{ "-1.5", 0, "-1" },
		{ "1.5678", 2, "1.56" },
		{ "1.5", 3, "1.500" },
		{ "1.25", 2, "1.25" },
		{ "1.", 2, "1.00" },
		{ ".", 0, "" },
		{ "1.2.3", 3, "1.2.3" },
		{ "1.2.3", 1, "1.2" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String(c.text).pad_decimals(c.digits)), c.result) << c.text << " " << c.digits;
	}
}

TEST_F(UStringNumbers, PadZeros) {
	struct Case {
		const char *text;
		int digits;
		const char *result;
	};
	const Case cases[] = {
		{ "5.2", 3, "005.2" },
		{ "-5.2", 3, "-005.2" },
		{ "+7", 3, "+007" },
		{ "x7y", 3, "x07y" },
		{ "abc", 3, "abc000" },
		{ "123.4", 2, "123.4" },
		{ "123", 3, "123" },
		{ ".5", 3, ".5" },
		{ "", 3, "" },
		{ "7", 0, "7" },
		{ "7", -1, "7" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String(c.text).pad_zeros(c.digits)), c.result) << c.text << " " << c.digits;
	}
}

TEST_F(UStringNumbers, HumanizeSize) {
	struct Case {
		uint64_t size;
		const char *text;
	};
	const uint64_t ki = 1024;
	const Case cases[] = {
		{ 0, "0 B" },
		{ 1, "1 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 100 * ki, "100.0 KiB" },
		{ 1048575, "1023.9 KiB" }, // Cut, not rounded to 1024.0.
		{ 1048576, "1024 KiB" },
		{ 1048577, "1.00 MiB" },
		{ 3 * ki * ki * ki / 2, "1.50 GiB" },
		{ 5 * ki * ki * ki * ki, "5.00 TiB" },
		{ 7 * ki * ki * ki * ki * ki, "7.00 PiB" },
		{ 1024 * ki * ki * ki * ki * ki, "1024 PiB" },
		{ 1024 * ki * ki * ki * ki * ki + 1, "1.00 EiB" },
		{ UINT64_MAX, "16.00 EiB" }, // The quotient as a double is 16.0 exactly.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::humanize_size(c.size)), c.text) << c.size;
	}
}

} // namespace
