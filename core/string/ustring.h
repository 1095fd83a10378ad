#pragma once

// The engine's text type and its two encoded companions.
//
// `String` holds Unicode code points as 32-bit units in a shared,
// copy-on-write buffer. The buffer always ends with one 0 unit that is counted
// in its size, so length() is size() - 1; an empty string has either no buffer
// or a buffer holding just that 0, and both forms behave the same everywhere.
// Units are stored as they are: only the decoders (append_*) validate their
// input, and only the encoders (utf8, utf16, ascii) report units they cannot
// represent. Bad input never fails a conversion; it is replaced by U+FFFD
// (or a blank, for ascii) and reported as one "Unicode parsing error" line.
//
// An 8-bit C string that turns into a String implicitly (constructor,
// concatenation, comparison) is Latin-1, one byte per code point; UTF-8 is
// decoded only by the explicit UTF-8 operations (append_utf8, from_utf8).

#include "core/error/error_list.h"
#include "core/templates/cowdata.h"
#include "core/templates/zero_constructible.h"
#include "core/typedefs.h"

template <typename T>
class Vector;
class Array;
class Variant;

// Shared body of CharString and Char16String: a copy-on-write array of code
// units with a terminating 0 counted in its size.
template <typename T>
class CharStringT {
protected:
	CowData<T> _cowdata;
	// What get_data() returns for an empty text, so it is never null.
	static constexpr T _null = 0;

	void _copy_from(const T *p_cstr, int64_t p_len);

public:
	// The text with its terminator; a shared 0 unit when empty, never null.
	_FORCE_INLINE_ const T *get_data() const { return size() ? _cowdata.ptr() : &_null; }
	_FORCE_INLINE_ const T *ptr() const { return get_data(); }
	// Writable units; makes the buffer private first. Null without a buffer.
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	// Units in the buffer, terminator included; 0 without a buffer.
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	// Units of text, terminator excluded.
	_FORCE_INLINE_ int64_t length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	// The raw buffer size, terminator included; the caller writes the terminator.
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	// As resize, with new units left unset: for a caller that writes them all at once.
	_FORCE_INLINE_ Error resize_uninitialized(int64_t p_size) { return _cowdata.template resize<false>(p_size); }
	_FORCE_INLINE_ T get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](int64_t p_index) const {
		if (unlikely(p_index == 0 && _cowdata.size() == 0)) {
			return _null; // The terminator of a text without buffer.
		}
		return _cowdata.get(p_index);
	}

	bool operator==(const CharStringT &p_other) const;
	_FORCE_INLINE_ bool operator!=(const CharStringT &p_other) const { return !(*this == p_other); }
	// Unit by unit, as unsigned values; a proper prefix sorts first.
	bool operator<(const CharStringT &p_other) const;

	// Appends one unit and keeps the terminator.
	CharStringT &operator+=(T p_char);

	CharStringT() = default;
	CharStringT(const CharStringT &p_other) = default;
	CharStringT &operator=(const CharStringT &p_other) = default;
	CharStringT(CharStringT &&p_other) = default;
	CharStringT &operator=(CharStringT &&p_other) = default;
	// Copies up to the first 0 unit, or exactly p_len units when p_len >= 0. Null gives empty.
	CharStringT(const T *p_cstr, int64_t p_len = -1) { _copy_from(p_cstr, p_len); }
	CharStringT &operator=(const T *p_cstr) {
		_copy_from(p_cstr, -1);
		return *this;
	}
};

extern template class CharStringT<char>;
extern template class CharStringT<char16_t>;

// 8-bit text: UTF-8 from String::utf8, or ASCII/Latin-1 from String::ascii.
class CharString : public CharStringT<char> {
public:
	using CharStringT<char>::CharStringT;
	using CharStringT<char>::operator=;
	CharString() = default;
	CharString(const CharStringT<char> &p_other) :
			CharStringT<char>(p_other) {}
};

// UTF-16 in the platform's byte order, from String::utf16.
class Char16String : public CharStringT<char16_t> {
public:
	using CharStringT<char16_t>::CharStringT;
	using CharStringT<char16_t>::operator=;
	Char16String() = default;
	Char16String(const CharStringT<char16_t> &p_other) :
			CharStringT<char16_t>(p_other) {}
};

class String {
	CowData<char32_t> _cowdata;
	// What get_data() returns for an empty string, so it is never null.
	static constexpr char32_t _null = 0;

	// Resizes the buffer to hold p_length code points plus the terminator.
	Error _resize_text(int64_t p_length);

public:
	// Sizes and raw access.

	// Units in the buffer, terminator included; 0 without a buffer.
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	// Code points of text, terminator excluded.
	_FORCE_INLINE_ int64_t length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return size() <= 1; }
	// Resizes the buffer to p_size units (terminator included) and writes the
	// terminator into the last one; 0 drops the buffer.
	Error resize(int64_t p_size);

	// The text with its terminator; a shared 0 unit when empty, never null.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? _cowdata.ptr() : &_null; }
	_FORCE_INLINE_ const char32_t *ptr() const { return get_data(); }
	// Writable text; makes the buffer private first. Null without a buffer.
	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }

	// Index length() reads the terminator; any other index outside the text is fatal.
	_FORCE_INLINE_ const char32_t &operator[](int64_t p_index) const {
		if (unlikely(p_index == 0 && _cowdata.size() == 0)) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ char32_t get(int64_t p_index) const { return (*this)[p_index]; }
	// Stores the unit as it is (no validation); reports an index outside the buffer.
	_FORCE_INLINE_ void set(int64_t p_index, char32_t p_char) { _cowdata.set(p_index, p_char); }
	// Removes the code point at p_index in place (a shared buffer is copied
	// first). Index length() removes the last code point, so the text stays
	// terminated; an index outside 0..length() is reported and changes nothing.
	// A buffer holding only the terminator is dropped.
	void remove_at(int64_t p_index);

	// The code point at 0 <= p_idx < length(); otherwise reports and returns 0.
	char32_t unicode_at(int64_t p_idx) const;
	// No surrogates and nothing above U+10FFFF (true for an empty string).
	bool is_valid_scalar_text() const;

	// djb2 over the code points (h = 5381; h = h * 33 + c), stopping at the first 0.
	uint32_t hash() const;

	// Concatenation. 8-bit C strings are Latin-1; char32_t units and 32-bit C
	// strings are validated by append_utf32; 16-bit C strings are decoded as
	// UTF-16 with little-endian default.

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(const char16_t *p_str);
	String &operator+=(char32_t p_char);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(const char32_t *p_str) const;
	String operator+(const char16_t *p_str) const;
	String operator+(char32_t p_char) const;

	// Comparison by code point (Latin-1 bytes for 8-bit C strings). A null C string is empty.

	bool operator==(const String &p_str) const;
	bool operator==(const char *p_str) const;
	bool operator==(const char32_t *p_str) const;
	bool operator==(const char16_t *p_str) const;
	_FORCE_INLINE_ bool operator!=(const String &p_str) const { return !(*this == p_str); }
	_FORCE_INLINE_ bool operator!=(const char *p_str) const { return !(*this == p_str); }
	_FORCE_INLINE_ bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }
	_FORCE_INLINE_ bool operator!=(const char16_t *p_str) const { return !(*this == p_str); }
	bool operator<(const String &p_str) const;
	bool operator<(const char *p_str) const;
	bool operator<(const char32_t *p_str) const;
	bool operator<(const char16_t *p_str) const;
	_FORCE_INLINE_ bool operator>(const String &p_str) const { return p_str < *this; }
	_FORCE_INLINE_ bool operator<=(const String &p_str) const { return !(p_str < *this); }
	_FORCE_INLINE_ bool operator>=(const String &p_str) const { return !(*this < p_str); }

	// Appending decoders. Each grows the buffer once to the worst case and
	// appends after the current text; a count of 0 changes nothing.

	// Each byte is one code point; a 0 byte becomes U+FFFD with a report.
	void append_latin1(const char *p_cstr, int64_t p_count);
	// The same decoder under the name other parts of the engine call it by.
	_FORCE_INLINE_ void parse_latin1(const char *p_cstr, int64_t p_count) { append_latin1(p_cstr, p_count); }
	// 7-bit bytes; others become U+FFFD. OK, or ERR_INVALID_DATA for a byte above 127 or a null pointer.
	Error append_ascii(const char *p_cstr, int64_t p_count);
	// UTF-8, optionally after a byte-order mark, up to p_len bytes or the first
	// 0 byte (p_len < 0: up to the first 0). OK, or ERR_INVALID_DATA when
	// something was replaced or the pointer is null.
	Error append_utf8(const char *p_utf8, int64_t p_len = -1);
	// UTF-16 with optional byte-order mark, up to p_len units or the first 0
	// unit; without a mark the units are little-endian unless told otherwise.
	// Unpaired surrogates are kept as code points. OK, ERR_PARSE_ERROR after a
	// report, or ERR_INVALID_DATA for a null pointer.
	Error append_utf16(const char16_t *p_utf16, int64_t p_len = -1, bool p_default_little_endian = true);
	// Code points; 0, surrogates and values above U+10FFFF become U+FFFD.
	// OK, ERR_PARSE_ERROR after a report, or ERR_INVALID_DATA for a null pointer.
	Error append_utf32(const char32_t *p_cstr, int64_t p_count);
	// The same up to the terminating 0; a null pointer appends nothing (OK).
	Error append_utf32(const char32_t *p_cstr);
	// Units copied as they are, without any check.
	void append_unchecked(const char32_t *p_cstr, int64_t p_count);

	// Constructors from encoded text (the result code of the decoder is dropped;
	// use the append_* forms to see it). A negative length means up to the first 0.
	static String from_latin1(const char *p_cstr, int64_t p_len = -1);
	static String from_ascii(const char *p_cstr, int64_t p_len = -1);
	static String from_utf8(const char *p_utf8, int64_t p_len = -1);
	static String from_utf16(const char16_t *p_utf16, int64_t p_len = -1, bool p_default_little_endian = true);
	static String from_utf32(const char32_t *p_cstr, int64_t p_len = -1);

	// Encoders. Each measures first and allocates its result once.

	// UTF-8 bytes. When given, r_ch_length_map receives the byte count of each
	// code point (it is left alone for an empty string).
	CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	// UTF-16 units in platform order.
	Char16String utf16() const;
	// One byte per code point: 0..127, and 128..255 when p_allow_extended;
	// anything else becomes a blank with a report.
	CharString ascii(bool p_allow_extended = false) const;

	// The same encodings as byte arrays without terminator; empty for an empty string.
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_ascii_buffer() const;
	// UTF-16 units, 2 bytes each, little-endian.
	Vector<uint8_t> to_utf16_buffer() const;
	// Wide characters are UTF-16 on the target platform: same as to_utf16_buffer.
	Vector<uint8_t> to_wchar_buffer() const;
	// Raw units, 4 bytes each, little-endian, without any check.
	Vector<uint8_t> to_utf32_buffer() const;
	// The text in a system code page, as the OS layer converts it; empty
	// without an OS layer or for an empty string.
	Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding = String()) const;

	// Prints one "Unicode parsing error" line through print_error; with
	// p_critical the line says that characters were replaced with U+FFFD.
	static void report_unicode_error(const String &p_message, bool p_critical = false);

	// Integer to text in base 2..36 (lowercase digits unless capitalize_hex);
	// negative values get a leading "-". A bad base reports and returns "".
	static String num_int64(int64_t p_num, int base = 10, bool capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int base = 10, bool capitalize_hex = false);

	// ---- comparison, search and hashing ----
	// Positions are code-point indices; -1 means not found. Case-insensitive
	// forms compare upper-cased code points (orders, match) or lower-cased ones
	// (searches, counts, subsequences), through the simple case mappings.

	// Code points given by start and count; they need not end with a 0.
	struct CodeSpan {
		const char32_t *ptr = nullptr;
		int64_t length = 0;
	};
	// Equal when the span has this length and the same units.
	bool operator==(const CodeSpan &p_span) const;

	// Three-way comparisons: -1 when this string sorts first, 0, or 1. They
	// stop at a 0 code point, like the ordered operators.
	int8_t casecmp_to(const String &p_str) const;
	int8_t nocasecmp_to(const String &p_str) const;
	// Runs of digits compare by value ("a2" < "a10"); leading dots sort first.
	int8_t naturalcasecmp_to(const String &p_str) const;
	int8_t naturalnocasecmp_to(const String &p_str) const;
	// Natural order after leading "." and "_": ".a" < "_a" < "a".
	int8_t filecasecmp_to(const String &p_str) const;
	int8_t filenocasecmp_to(const String &p_str) const;

	// hash() in 64-bit arithmetic.
	uint64_t hash64() const;
	// hash() over a C string's units (bytes unsigned); the first forms stop at
	// a 0 unit, the counted ones read exactly p_len units (none when p_len <= 0).
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const char16_t *p_cstr);
	static uint32_t hash(const char16_t *p_cstr, int p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int p_len);

	// Searches. A negative p_from counts from the end (-1: the last position
	// where the needle fits); an empty needle is never found. 8-bit needles are
	// Latin-1. Linear time whatever the needle.
	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	// Last start <= p_from; a p_from past the last possible start gives -1.
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int rfindn(const char *p_str, int p_from = -1) const;
	// First position >= p_from where any key occurs (earlier keys win at one
	// position); its index goes to r_key when found and r_key is not null.
	int find_any_key(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
	// Non-overlapping occurrences in [p_from, p_to); p_to = 0 means the end.
	int count(const String &p_str, int p_from = 0, int p_to = 0) const;
	int count(const char *p_str, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_str, int p_from = 0, int p_to = 0) const;
	int countn(const char *p_str, int p_from = 0, int p_to = 0) const;

	// An empty text begins and ends every string; a null C string none.
	bool begins_with(const String &p_str) const;
	bool begins_with(const char *p_str) const;
	bool ends_with(const String &p_str) const;
	bool ends_with(const char *p_str) const;
	bool begins_and_ends_with(const String &p_str) const;
	// Whether this string's code points occur in p_str in order, gaps allowed.
	bool is_subsequence_of(const String &p_str) const;
	bool is_subsequence_ofn(const String &p_str) const;
	// 2 * (this string's adjacent pairs found in p_str) / (pairs of both); 1 when equal.
	float similarity(const String &p_str) const;
	// Wildcards: "*" any run, "?" one code point other than ".". An empty
	// string or pattern never matches.
	bool match(const String &p_expr) const;
	bool matchn(const String &p_expr) const;

	// ---- numbers ----
	// Only ASCII digits are digits; no locale is consulted anywhere.

	// An optional "-", then digits with at most one "." ("-", "." and "-." pass; "+1" fails).
	bool is_numeric() const;
	// One digit, or an optional "+" or "-" followed by one or more digits.
	bool is_valid_int() const;
	// Optional sign, digits with one optional ".", then an optional "e" with an
	// optional sign and digits; needs a mantissa digit ("1e" and ".5" pass, "e5" fails).
	bool is_valid_float() const;
	// Optional sign, then (only with p_with_prefix) "0x", then hexadecimal digits.
	bool is_valid_hex_number(bool p_with_prefix = false) const;

	// The digits of the text before the first ".", wherever they stand; a "-"
	// before the first non-zero digit flips the sign, anything else is skipped
	// ("12abc3" is 123). Overflow reports and gives the extreme of the sign.
	int64_t to_int() const;
	// The same over exactly p_len units (a "." is skipped like any other), or,
	// with a negative p_len, over the units before the first 0 or ".".
	static int64_t to_int(const char *p_str, int64_t p_len = -1);
	static int64_t to_int(const char16_t *p_str, int64_t p_len = -1);
	// Stricter: skips to the first sign or digit, then reads digits until the
	// first non-digit ("12-3" is 12). At most p_len units (negative: up to the
	// 0). With p_clamp, overflow gives the extreme of the sign silently.
	static int64_t to_int(const char32_t *p_str, int64_t p_len = -1, bool p_clamp = false);
	// built_in_strtod over the text; 0.0 when empty.
	double to_float() const;
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	// Optional "-", optional "0x"/"0X", hexadecimal digits. A bad character or
	// overflow reports; the results are 0 and the extreme of the sign.
	int64_t hex_to_int() const;
	// Optional "-", optional "0b"/"0B", binary digits. A bad character gives 0
	// silently; overflow reports and gives the extreme of the sign.
	int64_t bin_to_int() const;

	// Fixed-point text with trailing zeros removed down to one decimal ("5.0",
	// "0.3"); "nan", "inf", "-inf". p_decimals < 0 picks about fifteen
	// significant digits; at most 32 decimals.
	static String num(double p_num, int p_decimals = -1);
	// Whole numbers in the 64-bit range as integers (".0" added with
	// p_trailing_zero), anything else through num with about 15 (float: 7)
	// significant digits.
	static String num_compact(double p_num, bool p_trailing_zero = true);
	static String num_compact(float p_num, bool p_trailing_zero = true);
	// The name the math and value types use for num_compact.
	static String num_real(double p_num, bool p_trailing_zero = true) { return num_compact(p_num, p_trailing_zero); }
	static String num_real(float p_num, bool p_trailing_zero = true) { return num_compact(p_num, p_trailing_zero); }
	// The shortest digits that read back to the same value (Grisu2): plain up
	// to 15 integer places ("100000000000000", "12.5", "0.001"), otherwise with
	// an exponent ("1e+15", "1.5e-07"). Negative zero is "-0".
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	// Characters of the decimal text, sign included (20 for the most negative value).
	static int decimal_text_length(int64_t p_num);
	// Exactly p_digits decimals after the first ".", cut (not rounded) or
	// filled with "0"; p_digits < 1 drops the point and all after it.
	String pad_decimals(int p_digits) const;
	// Zeros in front of the first digit until the integral part has p_digits
	// digits ("-5.2" with 3 gives "-005.2").
	String pad_zeros(int p_digits) const;
	// "<n> B" up to 1024 bytes, then KiB ... EiB with 2, 1 or 0 decimals cut by size ("1.50 KiB").
	static String humanize_size(uint64_t p_size);

	// ---- splitting and joining ----
	// A piece is the text between neighbouring separator occurrences (found
	// left to right, without overlap) or between an end and the nearest one.
	// p_allow_empty keeps empty pieces; a positive p_maxsplit stops cutting once
	// that many pieces are collected, the rest of the text being the last piece.
	// 8-bit separators are Latin-1.

	// An empty separator cuts between every two code points.
	Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	// As split, cutting from the right: p_maxsplit keeps the leftmost rest whole.
	Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	// The runs of code points above 32.
	Vector<String> split_spaces(int p_maxsplit = 0) const;
	// One number per piece, an empty piece reading as 0. An empty separator
	// never matches; of several separators the earliest wins (the first listed
	// on a tie), and empty ones are ignored.
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<double> split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	Vector<int32_t> split_ints(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<int32_t> split_ints_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	// 1 + the occurrences of the separator; 0 for an empty string or separator.
	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	// The piece at p_slice, empty pieces counted, without splitting the rest;
	// the whole string when the separator never occurs, empty past the last piece.
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	// The piece at p_slice when cutting at one code point, reading up to the first 0.
	String get_slicec(char32_t p_splitter, int p_slice) const;
	// p_parts with this string between each two; a single part comes back shared.
	String join(const Vector<String> &p_parts) const;

	// ---- editing and case conversion ----
	// Each returns a new string, or this one (shared) when nothing changes.
	// Positions and counts are code-point indices; 8-bit texts are Latin-1.

	// Every non-overlapping occurrence of p_key, left to right; an empty key changes nothing.
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	// As replace, finding the key whatever its case.
	String replacen(const String &p_key, const String &p_with) const;
	String replacen(const char *p_key, const char *p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	// A key of 0 changes nothing; a p_with of 0 is reported and refused.
	String replace_char(char32_t p_key, char32_t p_with) const;
	// Every code point found in p_keys becomes p_with.
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String remove_char(char32_t p_what) const;
	// Without every code point found in p_chars.
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;

	// p_chars code points from p_from (-1: to the end); empty for a position
	// outside the text, a count of 0 or a count below -1.
	String substr(int p_from, int p_chars = -1) const;
	// The first (last) p_len code points; a negative p_len drops -p_len from the other end.
	String left(int p_len) const;
	String right(int p_len) const;
	// p_string placed before position p_at_pos (appended past the end); a negative position changes nothing.
	String insert(int p_at_pos, const String &p_string) const;
	// Without p_chars code points from p_pos; negative arguments are reported and give "".
	String erase(int p_pos, int p_chars = 1) const;
	// p_count copies; a negative count is reported and gives "".
	String repeat(int p_count) const;
	// Filled to p_min_length with whole copies of p_character after (before) the text.
	String rpad(int p_min_length, const String &p_character = " ") const;
	String lpad(int p_min_length, const String &p_character = " ") const;
	// Code points in reverse order.
	String reverse() const;
	// Every two neighbouring code points, in order.
	Vector<String> bigrams() const;

	// Without the code points 0..32 at the start and/or the end.
	String strip_edges(bool p_left = true, bool p_right = true) const;
	// Without the leading (trailing) code points that occur in p_chars.
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	// Without p_prefix (p_suffix) once, when the string begins (ends) with it.
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	// Without the code points below 32; invalid code points are replaced and reported.
	String strip_escapes() const;
	// p_quote + this + p_quote.
	String enclosed_in(const String &p_quote) const;
	// The text between two quote strings, a double quote by default.
	String quote(const String &p_quote = "\"") const { return enclosed_in(p_quote); }
	// Begins and ends with the same quote, double or single (a lone quote counts).
	bool is_enclosed_in_quotes() const;
	String without_enclosing_quotes() const;

	// p_prefix before every line that is not empty.
	String indent(const String &p_prefix) const;
	// Without the indentation of the first line holding a code point above 32,
	// wherever later lines share it; blank lines become empty.
	String dedent() const;
	// Every line as "%4d | line", numbered from 1.
	String with_line_numbers() const;

	// Every code point through the simple case mappings; the length stays.
	String to_upper() const;
	String to_lower() const;
	// No upper-case code point before the first 0.
	bool has_no_upper_case() const;
	// Lower-case words split at case and digit changes and at separators,
	// one space between words: "XMLParser2Go" -> "xml parser 2 go".
	String to_word_phrase() const;
	// "Hello World".
	String capitalize() const;
	// "helloWorld".
	String to_camel_case() const;
	// "HelloWorld".
	String to_pascal_case() const;
	// "hello_world".
	String to_snake_case() const;
	// "hello-world".
	String to_kebab_case() const;

	// ---- paths, file names and identifiers ----
	// None of these touches the file system. "/" and the backslash are both
	// separators, except in path_join, which knows only "/".

	// Starts with a separator, or holds ":/" or ":\" anywhere ("res://a", "C:/x").
	bool is_absolute_path() const;
	_FORCE_INLINE_ bool is_relative_path() const { return !is_absolute_path(); }
	// Begins with "res://" and holds no "::".
	bool is_resource_file() const;
	// Begins with "//" or with two backslashes.
	bool is_share_path() const;
	// The directory part, keeping the root ("res://", "C:/", "/", "//server/share/").
	String get_base_dir() const;
	// The text after the last separator; the whole text when there is none.
	String get_file() const;
	// Without the extension: the text before a last "." that follows the last separator.
	String get_basename() const;
	// The text after a last "." that follows the last separator; else empty.
	String get_extension() const;
	// This path and p_path with exactly one "/" between them, unless either side already supplies it.
	String path_join(const String &p_path) const;
	// Without "." and ".." parts and repeated separators; the scheme, drive or
	// leading separators stay as they are.
	String simplify_path() const;
	// Relative path from this directory to the directory p_path, ending in "/"
	// ("./" for the same one); p_path unchanged when the two share no root.
	String relative_path_to(const String &p_path) const;
	// As relative_path_to, but p_path names a file.
	String relative_path_to_file(const String &p_path) const;

	// Both ends stripped, then every character invalid in file names made "_".
	String validate_filename() const;
	bool is_valid_filename() const;
	// Every character invalid in node names made "_".
	String validate_node_name() const;
	// The characters invalid in node names, separated by spaces; "@" is
	// allowed (left out) for names of the engine's internal nodes.
	static String get_invalid_node_name_characters(bool p_allow_internal = false);

	// [A-Za-z_][A-Za-z0-9_]*
	bool is_valid_ascii_identifier() const;
	// A Unicode identifier-start character, then identifier characters.
	bool is_valid_unicode_identifier() const;
	// p_identifier made into a valid identifier: "_" in front of a bad first
	// character, "_" for every other bad character; "_" for empty text.
	static String validate_ascii_identifier(const String &p_identifier);
	static String validate_unicode_identifier(const String &p_identifier);

	// An IPv4 or IPv6 address in text form.
	bool is_valid_ip_address() const;
	// 3, 4, 6 or 8 hexadecimal digits, with or without a leading "#".
	bool is_valid_html_color() const;

	// ---- escaping, URI, hexadecimal and digests ----
	// The C, JSON and XML escapes are fixed sequences of whole-text
	// replacements; their order decides what a mixed text turns into.

	// Backslash, the control characters \a \b \f \n \r \t \v and both quotes
	// as C escapes; other control characters stay.
	String c_escape() const;
	// The C escapes above back to characters ("\\n" is read before "\\\\").
	String c_unescape() const;
	// Backslash doubled, then double quote escaped.
	String escape_backslash_and_quote() const;
	// As c_escape without \a and the single quote; no \u escapes.
	String json_escape() const;
	// "&", "<", ">" as entities; with p_escape_quotes also "'" and "\"".
	String xml_escape(bool p_escape_quotes = false) const;
	// The five named entities and decimal or hexadecimal character
	// references back to characters; anything malformed stays as it is.
	String xml_unescape() const;
	// The text as a key for text files: unchanged when made only of printable
	// ASCII other than "\"", ";", "=", "[" and "]", else quoted and escaped.
	String as_text_key() const;

	// Percent-encoding of the UTF-8 bytes; only A-Z a-z 0-9 - . _ ~ stay.
	String uri_encode() const;
	// Percent-decoding ("%41", upper-case digits only) with "+" read as a space.
	String uri_decode() const;
	// As uri_decode, but "+" stays.
	String uri_file_decode() const;
	// Splits "scheme://user@host:port/path#fragment" into its parts (scheme
	// with "://", lower-cased; host lower-cased; port 0 when absent). All
	// outputs are cleared first. ERR_INVALID_PARAMETER for a missing host, a
	// bad port or a malformed host part.
	Error decompose_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;

	// Two lower-case hexadecimal digits per byte, high nibble first.
	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	// The 32 hexadecimal digits of a 16-byte MD5 digest.
	static String md5_hex_of_digest(const uint8_t *p_md5);
	// Bytes from pairs of hexadecimal digits (either case); reports and gives
	// an empty vector for odd length or a bad digit.
	Vector<uint8_t> hex_decode() const;

	// Digests of the UTF-8 bytes, as lower-case hexadecimal text...
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	// ...and as 16, 20 and 32 bytes.
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;

	// ---- formatting with values (ustring_format.cpp) ----

	// printf-like formatting of p_count values read in place. Returns the
	// text, or on failure the description of the fault; *r_error (when
	// given) is true unless it succeeded.
	String sprintf(const Variant *p_values, int64_t p_count, bool *r_error) const;
	String sprintf(const Array &p_values, bool *r_error) const;
	// A copy with the placeholders filled from an Array (by index, by
	// key-value pairs, or in order when p_placeholder has no "_"), a
	// Dictionary (by key) or an object's properties (by name).
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;

	String() = default;
	String(const String &p_str) = default;
	String &operator=(const String &p_str) = default;
	String(String &&p_str) = default;
	String &operator=(String &&p_str) = default;
	// Latin-1 up to the terminating 0; null gives an empty string.
	String(const char *p_cstr);
	// Latin-1, at most p_clip_to_len bytes and never past a 0 byte.
	String(const char *p_cstr, int64_t p_clip_to_len);
	// Code points up to the terminating 0, through append_utf32; null gives empty.
	String(const char32_t *p_cstr);
	String(const char32_t *p_cstr, int64_t p_clip_to_len);
	// UTF-16 (little-endian default) up to the terminating 0; null gives empty.
	String(const char16_t *p_cstr);
	String &operator=(const char *p_cstr);
	String &operator=(const char32_t *p_cstr);
	String &operator=(const char16_t *p_cstr);
};

String operator+(const char *p_cstr, const String &p_str);
String operator+(const char32_t *p_cstr, const String &p_str);
String operator+(const char16_t *p_cstr, const String &p_str);
String operator+(char32_t p_char, const String &p_str);

bool operator==(const char *p_cstr, const String &p_str);
bool operator==(const char32_t *p_cstr, const String &p_str);
bool operator==(const char16_t *p_cstr, const String &p_str);
bool operator!=(const char *p_cstr, const String &p_str);
bool operator!=(const char32_t *p_cstr, const String &p_str);
bool operator!=(const char16_t *p_cstr, const String &p_str);

// All-zero bytes are the empty value of each text type (a handle without
// buffer), so containers may make new elements with one memset.
template <>
struct is_zero_constructible<String> : std::true_type {};
template <>
struct is_zero_constructible<CharString> : std::true_type {};
template <>
struct is_zero_constructible<Char16String> : std::true_type {};

// ---- comparison, search and hashing (free functions) ----

// ---- numbers (free functions) ----

// The engine's own decimal reader (not the C library's): skips tabs, line
// feeds and spaces, reads an optional sign, digits with one "." (only the
// first 18 digits, leading zeros included, are used; the others only scale)
// and an optional exponent clamped to -511..511 (with a warning). Fast, but
// not correctly rounded.
// Without any digit the result is a signed 0.0 and *r_end is p_string.
// Instances for char, char16_t and char32_t.
template <typename C>
double built_in_strtod(const C *p_string, const C **r_end = nullptr);
extern template double built_in_strtod<char>(const char *p_string, const char **r_end);
extern template double built_in_strtod<char16_t>(const char16_t *p_string, const char16_t **r_end);
extern template double built_in_strtod<char32_t>(const char32_t *p_string, const char32_t **r_end);

// String::num with automatic decimals.
String real_to_string(double p_num);
// String::num_int64 and String::num_uint64 in base 10.
String int_to_string(int64_t p_num);
String uint_to_string(uint64_t p_num);

// ---- splitting and joining (free functions) ----

// ---- editing and case conversion (free functions) ----

// ---- paths, file names and identifiers (free functions) ----

// Unicode identifier classes (Unicode 17.0): XID_Start plus "_", and XID_Continue.
bool is_unicode_identifier_start(char32_t p_char);
bool is_unicode_identifier_continue(char32_t p_char);

// ---- escaping, URI, hexadecimal and digests (free functions) ----
