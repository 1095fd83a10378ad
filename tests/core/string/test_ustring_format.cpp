#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Every report made while the action runs, one line each:
// "function: condition | message".
struct Reports {
	std::string text;

	static void record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
		std::string &text = static_cast<Reports *>(p_userdata)->text;
		text += std::string(p_type == ERR_HANDLER_WARNING ? "WARNING " : "") + p_function + ": " + p_error + " | " + p_message + "\n";
	}
};

template <typename F>
std::string captured(F p_action) {
	Reports reports;
	ErrorHandlerList handler;
	handler.errfunc = Reports::record;
	handler.userdata = &reports;
	const bool was_ready = os_printing_ready;
	os_printing_ready = true;
	add_error_handler(&handler);
	testing::internal::CaptureStderr();
	p_action();
	testing::internal::GetCapturedStderr();
	remove_error_handler(&handler);
	os_printing_ready = was_ready;
	return reports.text;
}

struct Case {
	const char *format;
	std::vector<Variant> values;
	const char *expected;
	bool error;
};

void PrintTo(const Case &p_case, std::ostream *p_stream) {
	*p_stream << "\"" << p_case.format << "\" with " << p_case.values.size() << " values";
}

class SprintfTest : public testing::TestWithParam<Case> {};

TEST_P(SprintfTest, FormatsOrDescribesTheFault) {
	const Case &c = GetParam();
	bool error = !c.error; // Must be overwritten either way.
	const String result = String(c.format).sprintf(c.values.data(), int64_t(c.values.size()), &error);
	EXPECT_EQ(u8(result), c.expected);
	EXPECT_EQ(error, c.error);
}

const double inf = std::numeric_limits<double>::infinity();

// Plain text, "%%", argument choice and the final check.
INSTANTIATE_TEST_SUITE_P(Walk, SprintfTest,
		testing::Values(
				Case{ "", {}, "", false },
				Case{ "plain text", {}, "plain text", false },
				Case{ "%%", {}, "%", false },
				Case{ "100%%!", {}, "100%!", false },
				Case{ "%5%", {}, "%", false },
				Case{ "%-05.2%", {}, "%", false },
				Case{ "100%", {}, "incomplete format", true },
				Case{ "%5", { 1 }, "incomplete format", true },
				Case{ "%-", { 1 }, "incomplete format", true },
				Case{ "%.", { 1 }, "incomplete format", true },
				Case{ "%2$", { 1 }, "incomplete format", true },
				Case{ "%u", { 1 }, "incomplete format", true },
				Case{ "%q", { 1 }, "unsupported format character", true },
				Case{ "%1.2.3f", { 1.0 }, "too many decimal points in format", true },
				Case{ "%d %d", { 1 }, "not enough arguments for format string", true },
				Case{ "%s", {}, "not enough arguments for format string", true },
				Case{ "%d", { 1, 2 }, "not all arguments converted during string formatting", true },
				Case{ "", { 1 }, "not all arguments converted during string formatting", true },
				// The first fault stops the walk, even before a later one.
				Case{ "%q%", {}, "unsupported format character", true },
				Case{ "%d %q", {}, "not enough arguments for format string", true },
				Case{ "%2$s %1$s", { "a", "b" }, "b a", false },
				Case{ "%2$s %s %s", { "a", "b" }, "b a b", false },
				Case{ "%1$s-%1$s", { "a" }, "a-a", false },
				Case{ "%1$s-%1$s", { "a", "b" }, "not all arguments converted during string formatting", true },
				Case{ "%3$d", { 1 }, "not enough arguments for format string", true },
				// A width of 0 before "$" names no position.
				Case{ "%0$d", { 7 }, "7", false },
				// "$" drops the digits and the zero flag read before it.
				Case{ "%02$3d%1$d", { 1, 2 }, "  21", false },
				Case{ "%2$5d|%1$-3d|", { 1, 2 }, "    2|1  |", false }));

// Integer conversions with their flags.
INSTANTIATE_TEST_SUITE_P(Integer, SprintfTest,
		testing::Values(
				Case{ "%d", { 42 }, "42", false },
				Case{ "%d", { -42 }, "-42", false },
				Case{ "%d", { 3.9 }, "3", false },
				Case{ "%d", { -3.9 }, "-3", false },
				Case{ "%d", { INT64_MIN }, "-9223372036854775808", false },
				Case{ "%x", { -255 }, "-ff", false },
				Case{ "%X", { 255 }, "FF", false },
				Case{ "%o", { 8 }, "10", false },
				Case{ "%x", { INT64_MIN }, "-8000000000000000", false },
				Case{ "%ux", { -1 }, "ffffffff", false },
				Case{ "%ux", { int64_t(INT32_MIN) }, "80000000", false },
				Case{ "%ux", { -1099511627776LL }, "ffffff0000000000", false },
				Case{ "%ud", { -1 }, "18446744073709551615", false },
				Case{ "%uo", { -1 }, "1777777777777777777777", false },
				Case{ "%+ud", { 5 }, "+5", false },
				Case{ "%ux %x", { -1, -1 }, "ffffffff -1", false },
				Case{ "%5d", { 42 }, "   42", false },
				Case{ "%05d", { 42 }, "00042", false },
				Case{ "%05d", { -42 }, "-0042", false },
				Case{ "%+5d", { 42 }, "  +42", false },
				Case{ "%+05d", { 42 }, "+0042", false },
				Case{ "%+d", { 0 }, "+0", false },
				Case{ "%-5d|", { 42 }, "42   |", false },
				Case{ "%-+5d|", { -42 }, "-42  |", false },
				Case{ "%0-5d", { 42 }, "42000", false },
				Case{ "%2d", { 12345 }, "12345", false },
				Case{ "%08X", { 48879 }, "0000BEEF", false },
				Case{ "%d", { "12" }, "a number is required", true },
				Case{ "%d", { true }, "a number is required", true },
				Case{ "%x", { Vector2(1, 2) }, "a number is required", true }));

// Real conversions.
INSTANTIATE_TEST_SUITE_P(Real, SprintfTest,
		testing::Values(
				Case{ "%f", { 1 }, "1.000000", false },
				Case{ "%f", { 1.0 }, "1.000000", false },
				Case{ "%.2f", { 3.14159 }, "3.14", false },
				Case{ "%.0f", { 2.0 }, "2", false },
				Case{ "%.f", { 7.25 }, "7", false },
				Case{ "%.10f", { 0.5 }, "0.5000000000", false },
				Case{ "%8.3f", { -3.5 }, "  -3.500", false },
				Case{ "%08.3f", { -3.5 }, "-003.500", false },
				Case{ "%-8.3f|", { -3.5 }, "-3.500  |", false },
				Case{ "%+.1f", { 2.0 }, "+2.0", false },
				Case{ "%.1f", { -0.0 }, "-0.0", false },
				Case{ "%+f", { inf }, "+inf", false },
				Case{ "%f", { -inf }, "-inf", false },
				// Infinity is filled with blanks; the zero flag still puts the sign first.
				Case{ "%08f", { -inf }, "-    inf", false },
				Case{ "%8f", { -inf }, "    -inf", false },
				Case{ "%f", { "1.5" }, "a number is required", true },
				Case{ "%f", { Variant() }, "a number is required", true }));

// Text and character conversions.
INSTANTIATE_TEST_SUITE_P(TextAndCharacter, SprintfTest,
		testing::Values(
				Case{ "%s", { "hi" }, "hi", false },
				Case{ "%s|%s", { 7, 1.5 }, "7|1.5", false },
				Case{ "%5s", { "hi" }, "   hi", false },
				Case{ "%-5s|", { "hi" }, "hi   |", false },
				Case{ "%05s", { "hi" }, "   hi", false },
				Case{ "%+s", { 5 }, "5", false },
				Case{ "%.1s", { "hello" }, "hello", false },
				Case{ "%c", { 65 }, "A", false },
				Case{ "%c", { 65.7 }, "A", false },
				Case{ "%3c", { 65 }, "  A", false },
				Case{ "%-3c|", { 65 }, "A  |", false },
				Case{ "%c", { "Z" }, "Z", false },
				Case{ "%c", { 0x1F600 }, "\U0001F600", false },
				Case{ "%c", { 0x10FFFF }, "\U0010FFFF", false },
				Case{ "%c", { "ZZ" }, "%c requires number or single-character string", true },
				Case{ "%c", { "" }, "%c requires number or single-character string", true },
				Case{ "%c", { true }, "%c requires number or single-character string", true },
				Case{ "%c", { -1 }, "unsigned integer is lower than minimum", true },
				Case{ "%c", { 0xD800 }, "unsigned integer is invalid Unicode character", true },
				Case{ "%c", { 0xDFFF }, "unsigned integer is invalid Unicode character", true },
				Case{ "%c", { 0x110000 }, "unsigned integer is greater than maximum", true }));

// Vectors.
INSTANTIATE_TEST_SUITE_P(Vector, SprintfTest,
		testing::Values(
				Case{ "%v", { Vector2(1, -2) }, "(1.000000, -2.000000)", false },
				Case{ "%.1v", { Vector2i(3, -4) }, "(3.0, -4.0)", false },
				Case{ "%.1v", { Vector3(1, 2, 3) }, "(1.0, 2.0, 3.0)", false },
				Case{ "%.0v", { Vector3i(1, 2, 3) }, "(1, 2, 3)", false },
				Case{ "%.1v", { Vector4(1, 2, 3, 4) }, "(1.0, 2.0, 3.0, 4.0)", false },
				Case{ "%.0v", { Vector4i(-1, 0, 1, 2) }, "(-1, 0, 1, 2)", false },
				// "+" is ignored and negative zero gets no sign.
				Case{ "%+.1v", { Vector2(-0.0f, 1) }, "(0.0, 1.0)", false },
				Case{ "%6.1v", { Vector2(1, -2) }, "(   1.0,   -2.0)", false },
				Case{ "%06.1v", { Vector2(1, -2) }, "(0001.0, -002.0)", false },
				Case{ "%-6.1v|", { Vector2(1, -2) }, "(1.0   , -2.0  )|", false },
				Case{ "%v", { 5 }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
				Case{ "%v", { Rect2() }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true }));

// Width and precision taken from the values.
INSTANTIATE_TEST_SUITE_P(Star, SprintfTest,
		testing::Values(
				Case{ "%*d", { 5, 42 }, "   42", false },
				Case{ "%.*f", { 2, 1.5 }, "1.50", false },
				Case{ "%*.*f", { 7, 1, 1.75 }, "    1.8", false },
				Case{ "%-*d|", { 4, 1 }, "1   |", false },
				Case{ "%*d", { 3.7, 1 }, "  1", false },
				Case{ "%*d", { Vector2(9, 9), 1 }, "1", false },
				Case{ "%*d", { "5", 1 }, "* wants number or vector", true },
				Case{ "%*d", {}, "not enough arguments for format string", true },
				Case{ "%*d", { 5 }, "not enough arguments for format string", true }));

TEST(Sprintf, ArrayFormReadsTheElements) {
	Array values;
	values.push_back("x");
	values.push_back(3);
	bool error = true;
	EXPECT_EQ(u8(String("%s=%03d").sprintf(values, &error)), "x=003");
	EXPECT_FALSE(error);

	EXPECT_EQ(u8(String("%s").sprintf(Array(), &error)), "not enough arguments for format string");
	EXPECT_TRUE(error);
}

TEST(Sprintf, CodePointsBeyondLatin1PassThrough) {
	const Variant value = String(U"\u00fc\u4e2d");
	bool error = true;
	const String result = String(U"\u00e9%3s\U0001F600").sprintf(&value, 1, &error);
	EXPECT_EQ(result, String(U"\u00e9 \u00fc\u4e2d\U0001F600"));
	EXPECT_FALSE(error);
}

TEST(Sprintf, ErrorFlagIsOptional) {
	const Variant value = 5;
	EXPECT_EQ(u8(String("%d").sprintf(&value, 1, nullptr)), "5");
	EXPECT_EQ(u8(String("%d%d").sprintf(&value, 1, nullptr)), "not enough arguments for format string");
}

TEST(Sprintf, ManyValuesAreAllTracked) {
	// More values than fit the on-stack flags, the last one left unused.
	std::vector<Variant> values;
	std::string format;
	std::string expected;
	for (int i = 0; i < 40; i++) {
		values.push_back(i);
		format += "%d,";
		expected += std::to_string(i) + ",";
	}
	bool error = true;
	EXPECT_EQ(u8(String(format.c_str()).sprintf(values.data(), int64_t(values.size()), &error)), expected);
	EXPECT_FALSE(error);

	values.push_back(40);
	EXPECT_EQ(u8(String(format.c_str()).sprintf(values.data(), int64_t(values.size()), &error)), "not all arguments converted during string formatting");
	EXPECT_TRUE(error);
}

TEST(Sprintf, ZeroAfterMinusIsIgnoredWithAWarning) {
	const Variant value = 42;
	String result;
	const std::string reports = captured([&]() {
		result = String("%-05d|").sprintf(&value, 1, nullptr);
	});
	EXPECT_EQ(u8(result), "42   |");
	EXPECT_NE(reports.find("WARNING"), std::string::npos) << reports;
	EXPECT_NE(reports.find("'0' flag ignored with '-' flag in string format"), std::string::npos) << reports;
}

// String::format.

TEST(Format, ArrayFillsNumberedPlaceholders) {
	Array values;
	values.push_back("a");
	values.push_back(2);
	EXPECT_EQ(u8(String("{0} {1} {0}").format(values)), "a 2 a");
	EXPECT_EQ(u8(String("<0> and <1>").format(values, "<_>")), "a and 2");
}

TEST(Format, PlaceholderWithoutUnderscoreIsFilledInOrder) {
	Array values;
	values.push_back("a");
	values.push_back("b");
	EXPECT_EQ(u8(String("{} {} {}").format(values, "{}")), "a b {}");
}

TEST(Format, InnerPairsAreKeyAndValue) {
	Array pair;
	pair.push_back("a");
	pair.push_back(5);
	Array values;
	values.push_back(pair);
	EXPECT_EQ(u8(String("{a} {a}").format(values)), "5 5");
}

TEST(Format, InnerArrayOfAnotherSizeIsReportedAndSkipped) {
	Array bad;
	bad.push_back("a");
	Array good;
	good.push_back("b");
	good.push_back(1);
	Array values;
	values.push_back(bad);
	values.push_back(good);
	String result;
	const std::string reports = captured([&]() {
		result = String("{a}{b}").format(values);
	});
	EXPECT_EQ(u8(result), "{a}1");
	EXPECT_EQ(reports, "format:  | Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.\n");
}

TEST(Format, DictionaryFillsByKey) {
	Dictionary values;
	values["x"] = 1;
	values[7] = "seven";
	EXPECT_EQ(u8(String("{x}/{7}/{y}").format(values)), "1/seven/{y}");
}

TEST(Format, ReplacementsApplyOneAfterAnother) {
	// The first value's text holds the second placeholder, which is filled next.
	Array values;
	values.push_back("{1}");
	values.push_back("x");
	EXPECT_EQ(u8(String("{0}").format(values)), "x");
}

TEST(Format, OtherTypesAreReportedAndChangeNothing) {
	String result;
	std::string reports = captured([&]() {
		result = String("{0}").format(5);
	});
	EXPECT_EQ(u8(result), "{0}");
	EXPECT_EQ(reports, "format:  | Invalid type: use Array, Dictionary or Object.\n");

	reports = captured([&]() {
		result = String("{0}").format(Variant(static_cast<Object *>(nullptr)));
	});
	EXPECT_EQ(u8(result), "{0}");
	EXPECT_EQ(reports, "format: Parameter \"obj\" is null. | \n");
}

} // namespace
