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

	// Prints one "Unicode parsing error" line through print_error; with
	// p_critical the line says that characters were replaced with U+FFFD.
	static void report_unicode_error(const String &p_message, bool p_critical = false);

	// Integer to text in base 2..36 (lowercase digits unless capitalize_hex);
	// negative values get a leading "-". A bad base reports and returns "".
	static String num_int64(int64_t p_num, int base = 10, bool capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int base = 10, bool capitalize_hex = false);

	String() = default;
	String(const String &p_str) = default;
	String &operator=(const String &p_str) = default;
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
