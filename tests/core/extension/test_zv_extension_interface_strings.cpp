// The String and StringName interface functions, looked up by name and
// called through C function types as a library calls them: decoding with
// lengths and byte-order marks, copy-out with its size protocol, direct
// code point access with copy on write, appends and resizing.

#include "core/extension/zv_extension_interface.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

typedef void (*NewLatin1)(void *, const char *);
typedef void (*NewUtf16)(void *, const char16_t *);
typedef void (*NewUtf32)(void *, const char32_t *);
typedef void (*NewWide)(void *, const wchar_t *);
typedef void (*NewLatin1Len)(void *, const char *, ZVExtensionInt);
typedef ZVExtensionInt (*NewUtf8Len2)(void *, const char *, ZVExtensionInt);
typedef void (*NewUtf16Len)(void *, const char16_t *, ZVExtensionInt);
typedef ZVExtensionInt (*NewUtf16Len2)(void *, const char16_t *, ZVExtensionInt, ZVExtensionBool);
typedef void (*NewUtf32Len)(void *, const char32_t *, ZVExtensionInt);
typedef void (*NewWideLen)(void *, const wchar_t *, ZVExtensionInt);
typedef ZVExtensionInt (*ToLatin1)(const void *, char *, ZVExtensionInt);
typedef ZVExtensionInt (*ToUtf16)(const void *, char16_t *, ZVExtensionInt);
typedef ZVExtensionInt (*ToUtf32)(const void *, char32_t *, ZVExtensionInt);
typedef ZVExtensionInt (*ToWide)(const void *, wchar_t *, ZVExtensionInt);
typedef char32_t *(*OperatorIndex)(void *, ZVExtensionInt);
typedef const char32_t *(*OperatorIndexConst)(const void *, ZVExtensionInt);

// Raw storage for one String, filled with a pattern first.
struct RawString {
	alignas(String) unsigned char bytes[sizeof(String)];
	RawString() { memset(bytes, 0xAB, sizeof(bytes)); }
	String &value() { return *reinterpret_cast<String *>(bytes); }
	~RawString() { value().~String(); }
};

} // namespace

class ExtensionStringsTest : public ExtensionInterfaceTest {
protected:
	void SetUp() override {
		ExtensionInterfaceTest::SetUp();
		zvextension_setup_interface_strings();
	}

	static std::string u8(const String &p_text) {
		return p_text.utf8().get_data();
	}
};

TEST_F(ExtensionStringsTest, TheTwentyEightFunctionsAreRegistered) {
	const char *names[] = {
		"string_new_with_latin1_chars", "string_new_with_utf8_chars", "string_new_with_utf16_chars", "string_new_with_utf32_chars",
		"string_new_with_wide_chars", "string_new_with_latin1_chars_and_len", "string_new_with_utf8_chars_and_len",
		"string_new_with_utf8_chars_and_len2", "string_new_with_utf16_chars_and_len", "string_new_with_utf16_chars_and_len2",
		"string_new_with_utf32_chars_and_len", "string_new_with_wide_chars_and_len", "string_to_latin1_chars", "string_to_utf8_chars",
		"string_to_utf16_chars", "string_to_utf32_chars", "string_to_wide_chars", "string_operator_index", "string_operator_index_const",
		"string_operator_plus_eq_string", "string_operator_plus_eq_char", "string_operator_plus_eq_cstr", "string_operator_plus_eq_wcstr",
		"string_operator_plus_eq_c32str", "string_resize", "string_name_new_with_latin1_chars", "string_name_new_with_utf8_chars",
		"string_name_new_with_utf8_chars_and_len"
	};
	EXPECT_EQ(zvextension_get_interface_function_count(), 28);
	for (const char *name : names) {
		EXPECT_NE(zvextension_get_interface_function(StringName(name)), nullptr) << name;
	}
}

TEST_F(ExtensionStringsTest, EightBitConstructorsStopWhereTheyShould) {
	const char bytes[] = { 'a', 'b', 0, 'c', 'd' };
	struct Case {
		const char *function;
		const char *text;
		ZVExtensionInt size;
		String expected;
	};
	const Case cases[] = {
		// Latin-1 stops early at a 0 byte, and reads up to the 0 for a negative size.
		{ "string_new_with_latin1_chars_and_len", bytes, 5, String("ab") },
		{ "string_new_with_latin1_chars_and_len", "xyz", 2, String("xy") },
		{ "string_new_with_latin1_chars_and_len", "xyz", -1, String("xyz") },
		{ "string_new_with_latin1_chars_and_len", nullptr, 4, String() },
		{ "string_new_with_latin1_chars_and_len", "\xe9", 1, String(U"\u00e9") },
		{ "string_new_with_utf8_chars_and_len", "\xc3\xa9t\xc3\xa9", 3, String(U"\u00e9t") },
		{ "string_new_with_utf8_chars_and_len", "\xef\xbb\xbfok", -1, String("ok") },
	};
	for (const Case &c : cases) {
		RawString dest;
		fn<NewLatin1Len>(c.function)(dest.bytes, c.text, c.size);
		EXPECT_EQ(dest.value(), c.expected) << c.function << " size " << c.size;
	}

	RawString latin1;
	fn<NewLatin1>("string_new_with_latin1_chars")(latin1.bytes, "caf\xe9");
	EXPECT_EQ(latin1.value(), String(U"caf\u00e9"));
	RawString null_latin1;
	fn<NewLatin1>("string_new_with_latin1_chars")(null_latin1.bytes, nullptr);
	EXPECT_TRUE(null_latin1.value().is_empty());
	RawString utf8;
	fn<NewLatin1>("string_new_with_utf8_chars")(utf8.bytes, "caf\xc3\xa9");
	EXPECT_EQ(utf8.value(), String(U"caf\u00e9"));
}

TEST_F(ExtensionStringsTest, OnlyTheSecondFormsReturnTheDecoderResult) {
	const NewUtf8Len2 utf8 = fn<NewUtf8Len2>("string_new_with_utf8_chars_and_len2");
	RawString valid;
	EXPECT_EQ(utf8(valid.bytes, "fine", 4), ZVExtensionInt(OK));
	EXPECT_EQ(valid.value(), String("fine"));

	RawString null_text;
	EXPECT_EQ(utf8(null_text.bytes, nullptr, 3), ZVExtensionInt(ERR_INVALID_DATA));
	EXPECT_TRUE(null_text.value().is_empty());

	// A malformed sequence is reported by the decoder, which keeps going.
	RawString broken;
	ZVExtensionInt result = 0;
	capture_reports([&]() { result = utf8(broken.bytes, "a\xff" "b", 3); });
	EXPECT_NE(result, ZVExtensionInt(OK));
	EXPECT_EQ(broken.value()[0], U'a');
	EXPECT_EQ(broken.value()[broken.value().length() - 1], U'b');

	RawString null_utf16;
	EXPECT_EQ(fn<NewUtf16Len2>("string_new_with_utf16_chars_and_len2")(null_utf16.bytes, nullptr, 2, 1), ZVExtensionInt(ERR_INVALID_DATA));
	EXPECT_TRUE(null_utf16.value().is_empty());
}

TEST_F(ExtensionStringsTest, Utf16ByteOrderComesFromTheMarkOrTheDefault) {
	// "Hi" big-endian behind a mark, as it arrives from a big-endian file.
	const char16_t big_endian_marked[] = { 0xFFFE, 0x4800, 0x6900, 0 };
	const char16_t little_endian[] = { u'H', u'i', 0 };
	const char16_t big_endian[] = { 0x4800, 0x6900, 0 };
	const NewUtf16Len2 decode = fn<NewUtf16Len2>("string_new_with_utf16_chars_and_len2");
	struct Case {
		const char16_t *text;
		ZVExtensionInt count;
		ZVExtensionBool little;
	};
	const Case cases[] = {
		{ big_endian_marked, 3, 1 },
		{ big_endian_marked, -1, 1 },
		{ little_endian, 2, 1 },
		{ big_endian, 2, 0 },
		// Stops at the first 0 unit even when the count goes further.
		{ little_endian, 10, 1 },
	};
	for (const Case &c : cases) {
		RawString dest;
		EXPECT_EQ(decode(dest.bytes, c.text, c.count, c.little), ZVExtensionInt(OK));
		EXPECT_EQ(dest.value(), String("Hi")) << c.count << " " << int(c.little);
	}

	RawString counted;
	fn<NewUtf16Len>("string_new_with_utf16_chars_and_len")(counted.bytes, little_endian, 1);
	EXPECT_EQ(counted.value(), String("H"));
	RawString terminated;
	fn<NewUtf16>("string_new_with_utf16_chars")(terminated.bytes, little_endian);
	EXPECT_EQ(terminated.value(), String("Hi"));
}

TEST_F(ExtensionStringsTest, CodePointAndWideConstructors) {
	const char32_t text[] = { U'x', U'\U0001F600', 0, U'y' };
	RawString full;
	fn<NewUtf32>("string_new_with_utf32_chars")(full.bytes, text);
	EXPECT_EQ(full.value().length(), 2);
	RawString clipped;
	fn<NewUtf32Len>("string_new_with_utf32_chars_and_len")(clipped.bytes, text, 1);
	EXPECT_EQ(clipped.value(), String("x"));
	RawString early;
	fn<NewUtf32Len>("string_new_with_utf32_chars_and_len")(early.bytes, text, 4);
	EXPECT_EQ(early.value().length(), 2);
	RawString null_text;
	fn<NewUtf32Len>("string_new_with_utf32_chars_and_len")(null_text.bytes, nullptr, 3);
	EXPECT_TRUE(null_text.value().is_empty());
	RawString null_terminated;
	fn<NewUtf32>("string_new_with_utf32_chars")(null_terminated.bytes, nullptr);
	EXPECT_TRUE(null_terminated.value().is_empty());

	const wchar_t wide[] = L"w\u00e9de";
	RawString from_wide;
	fn<NewWide>("string_new_with_wide_chars")(from_wide.bytes, wide);
	EXPECT_EQ(from_wide.value(), String(U"w\u00e9de"));
	RawString from_wide_len;
	fn<NewWideLen>("string_new_with_wide_chars_and_len")(from_wide_len.bytes, wide, 2);
	EXPECT_EQ(from_wide_len.value(), String(U"w\u00e9"));

	const String source(U"w\u00e9de");
	wchar_t out[8] = {};
	EXPECT_EQ(fn<ToWide>("string_to_wide_chars")(&source, out, 8), 4);
	EXPECT_EQ(std::wstring(out), std::wstring(wide));
}

TEST_F(ExtensionStringsTest, CopyOutReturnsTheFullLengthAndNeverTerminates) {
	// One code point above U+07FF takes three UTF-8 bytes.
	const String euro(U"\u20ac");
	const ToLatin1 to_utf8 = fn<ToLatin1>("string_to_utf8_chars");
	EXPECT_EQ(to_utf8(&euro, nullptr, 0), 3);
	char two[4] = { 'z', 'z', 'z', 'z' };
	EXPECT_EQ(to_utf8(&euro, two, 2), 3);
	EXPECT_EQ(uint8_t(two[0]), 0xE2);
	EXPECT_EQ(uint8_t(two[1]), 0x82);
	EXPECT_EQ(two[2], 'z');
	// Zero and negative limits write nothing.
	char untouched[2] = { 'q', 'q' };
	EXPECT_EQ(to_utf8(&euro, untouched, 0), 3);
	EXPECT_EQ(to_utf8(&euro, untouched, -5), 3);
	EXPECT_EQ(untouched[0], 'q');

	const String empty;
	char none[1] = { 'n' };
	EXPECT_EQ(fn<ToLatin1>("string_to_latin1_chars")(&empty, none, 1), 0);
	EXPECT_EQ(none[0], 'n');

	const String latin(U"\u00e9a");
	char latin_out[3] = { 0, 0, 'x' };
	EXPECT_EQ(fn<ToLatin1>("string_to_latin1_chars")(&latin, latin_out, 3), 2);
	EXPECT_EQ(uint8_t(latin_out[0]), 0xE9);
	EXPECT_EQ(latin_out[2], 'x');

	// A code point outside the first plane is two UTF-16 units.
	const String emoji(U"a\U0001F600");
	char16_t units[4] = {};
	EXPECT_EQ(fn<ToUtf16>("string_to_utf16_chars")(&emoji, units, 4), 3);
	EXPECT_EQ(units[1], 0xD83D);
	EXPECT_EQ(units[2], 0xDE00);
	char32_t points[4] = { 0, 0, 0, U'k' };
	EXPECT_EQ(fn<ToUtf32>("string_to_utf32_chars")(&emoji, points, 4), 2);
	EXPECT_EQ(points[1], U'\U0001F600');
	EXPECT_EQ(points[2], 0u);
	EXPECT_EQ(points[3], U'k');
}

TEST_F(ExtensionStringsTest, IndexReachesTheTerminatorAndNothingBeyond) {
	const String abc("abc");
	const OperatorIndexConst at = fn<OperatorIndexConst>("string_operator_index_const");
	struct Case {
		ZVExtensionInt index;
		bool found;
	};
	const Case cases[] = { { 0, true }, { 2, true }, { 3, true }, { 4, false }, { -1, false } };
	for (const Case &c : cases) {
		const char32_t *unit = at(&abc, c.index);
		EXPECT_EQ(unit != nullptr, c.found) << c.index;
		if (unit != nullptr) {
			EXPECT_EQ(unit, abc.get_data() + c.index);
		}
	}
	EXPECT_EQ(*at(&abc, 3), 0u);

	const String empty;
	EXPECT_EQ(at(&empty, 0), nullptr);
	String writable_empty;
	EXPECT_EQ(fn<OperatorIndex>("string_operator_index")(&writable_empty, 0), nullptr);
}

TEST_F(ExtensionStringsTest, WritableIndexCopiesSharedStorageFirst) {
	const String original("shared");
	String copy = original;
	// The read-only form points into the shared storage.
	EXPECT_EQ(fn<OperatorIndexConst>("string_operator_index_const")(&copy, 0), original.get_data());

	char32_t *unit = fn<OperatorIndex>("string_operator_index")(&copy, 0);
	ASSERT_NE(unit, nullptr);
	*unit = U'S';
	EXPECT_EQ(copy, String("Shared"));
	EXPECT_EQ(original, String("shared"));
}

TEST_F(ExtensionStringsTest, AppendsAndResize) {
	String text("a");
	const String b("b");
	fn<void (*)(void *, const void *)>("string_operator_plus_eq_string")(&text, &b);
	fn<void (*)(void *, char32_t)>("string_operator_plus_eq_char")(&text, U'\u00e7');
	fn<void (*)(void *, const char *)>("string_operator_plus_eq_cstr")(&text, "d\xe9");
	fn<void (*)(void *, const wchar_t *)>("string_operator_plus_eq_wcstr")(&text, L"f\u00fc");
	const char32_t tail[] = { U'\U0001F600', 0, U'z' };
	fn<void (*)(void *, const char32_t *)>("string_operator_plus_eq_c32str")(&text, tail);
	EXPECT_EQ(text, String(U"ab\u00e7d\u00e9f\u00fc\U0001F600"));

	// The size counts the terminator, which the caller writes.
	String sized;
	EXPECT_EQ(fn<ZVExtensionInt (*)(void *, ZVExtensionInt)>("string_resize")(&sized, 4), ZVExtensionInt(OK));
	EXPECT_EQ(sized.size(), 4);
	char32_t *units = fn<OperatorIndex>("string_operator_index")(&sized, 0);
	ASSERT_NE(units, nullptr);
	units[0] = U'x';
	units[1] = U'y';
	units[2] = U'z';
	units[3] = 0;
	EXPECT_EQ(sized, String("xyz"));
}

TEST_F(ExtensionStringsTest, StringNamesAreInterned) {
	typedef void (*NameLatin1)(void *, const char *, ZVExtensionBool);
	typedef void (*NameUtf8)(void *, const char *);
	typedef void (*NameUtf8Len)(void *, const char *, ZVExtensionInt);
	struct RawName {
		alignas(StringName) unsigned char bytes[sizeof(StringName)];
		StringName &value() { return *reinterpret_cast<StringName *>(bytes); }
	};
	RawName latin1, utf8, utf8_len;
	fn<NameLatin1>("string_name_new_with_latin1_chars")(latin1.bytes, "probe_name", 0);
	fn<NameUtf8>("string_name_new_with_utf8_chars")(utf8.bytes, "caf\xc3\xa9");
	fn<NameUtf8Len>("string_name_new_with_utf8_chars_and_len")(utf8_len.bytes, "probe_name_tail", 10);
	EXPECT_EQ(latin1.value(), StringName("probe_name"));
	EXPECT_EQ(String(utf8.value()), String(U"caf\u00e9"));
	// Same entry as the first one: interned.
	EXPECT_EQ(utf8_len.value(), latin1.value());
	latin1.value().~StringName();
	utf8.value().~StringName();
	utf8_len.value().~StringName();

	// A static name points at the caller's buffer, which lives for the program.
	static const char static_text[] = "probe_static_name";
	RawName fixed;
	fn<NameLatin1>("string_name_new_with_latin1_chars")(fixed.bytes, static_text, 1);
	EXPECT_EQ(fixed.value(), StringName(static_text));
	// Never destroyed, as the caller of a static name promises.
}
