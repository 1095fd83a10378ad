#include "core/string/ustring.h"

#include "core/os/os.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/templates/vector.h"

#include <bit>
#include <cstring>
#include <type_traits>

static constexpr char32_t _replacement_char = 0xfffd;

// ---------------------------------------------------------------------------
// CharString and Char16String.

template <typename T>
static int64_t _units_to_zero(const T *p_cstr, int64_t p_max) {
	int64_t len = 0;
	while ((p_max < 0 || len < p_max) && p_cstr[len] != 0) {
		len++;
	}
	return len;
}

template <typename T>
void CharStringT<T>::_copy_from(const T *p_cstr, int64_t p_len) {
	if (p_cstr == nullptr || p_len == 0) {
		(void)_cowdata.resize(0);
		return;
	}
	if (p_len < 0) {
		p_len = _units_to_zero(p_cstr, -1);
		if (p_len == 0) {
			(void)_cowdata.resize(0);
			return;
		}
	}
	const Error err = _cowdata.template resize<false>(p_len + 1);
	ERR_FAIL_COND(err != OK);
	T *dst = _cowdata.ptrw();
	memcpy(dst, p_cstr, (size_t)p_len * sizeof(T));
	dst[p_len] = 0;
}

template <typename T>
bool CharStringT<T>::operator==(const CharStringT &p_other) const {
	const int64_t len = length();
	if (len != p_other.length()) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_other.ptr(), (size_t)len * sizeof(T)) == 0;
}

template <typename T>
bool CharStringT<T>::operator<(const CharStringT &p_other) const {
	using U = std::make_unsigned_t<T>;
	const T *a = get_data();
	const T *b = p_other.get_data();
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return (U)*a < (U)*b;
}

template <typename T>
CharStringT<T> &CharStringT<T>::operator+=(T p_char) {
	const int64_t len = length();
	const Error err = _cowdata.template resize<false>(len + 2);
	ERR_FAIL_COND_V(err != OK, *this);
	T *dst = _cowdata.ptrw();
	dst[len] = p_char;
	dst[len + 1] = 0;
	return *this;
}

template class CharStringT<char>;
template class CharStringT<char16_t>;

// ---------------------------------------------------------------------------
// Reports. Kept out of line: they run only on bad input.

static String _hex(uint64_t p_value) {
	return String::num_uint64(p_value, 16);
}

// "Byte %x is not a correct continuation byte after %x[ %x[ %x]]"
_NO_INLINE_ static void _report_bad_continuation(uint8_t p_byte, const uint8_t *p_lead, int p_lead_count) {
	String msg = "Byte " + _hex(p_byte) + " is not a correct continuation byte after " + _hex(p_lead[0]);
	for (int i = 1; i < p_lead_count; i++) {
		msg += " " + _hex(p_lead[i]);
	}
	String::report_unicode_error(msg, false);
}

// "Missing %x[ %x[ %x]] UTF-8 continuation byte"
_NO_INLINE_ static void _report_missing_continuation(const uint8_t *p_lead, int p_lead_count) {
	String msg = "Missing " + _hex(p_lead[0]);
	for (int i = 1; i < p_lead_count; i++) {
		msg += " " + _hex(p_lead[i]);
	}
	msg += " UTF-8 continuation byte";
	String::report_unicode_error(msg, true);
}

// A message of the form "<prefix>%x<suffix>".
_NO_INLINE_ static void _report_hex(const char *p_prefix, uint64_t p_value, const char *p_suffix, bool p_critical) {
	String::report_unicode_error(p_prefix + _hex(p_value) + p_suffix, p_critical);
}

_NO_INLINE_ static void _report_unexpected_nul() {
	String::report_unicode_error("Unexpected NUL character", true);
}

void String::report_unicode_error(const String &p_message, bool p_critical) {
	if (p_critical) {
		print_error(U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): " + p_message);
	} else {
		print_error("Unicode parsing error: " + p_message);
	}
}

// ---------------------------------------------------------------------------
// Storage and access.

Error String::_resize_text(int64_t p_length) {
	// Every caller writes all the new units and the terminator itself.
	return _cowdata.template resize<false>(p_length + 1);
}

Error String::resize(int64_t p_size) {
	const Error err = _cowdata.resize(p_size);
	if (err == OK && p_size > 0) {
		_cowdata.ptrw()[p_size - 1] = 0;
	}
	return err;
}

void String::remove_at(int64_t p_index) {
	const int64_t len = length();
	// Index length() is the terminator's slot. Removing the code point before
	// it instead gives the text a caller expects once it appends again, and
	// keeps the string terminated in between.
	if (p_index == len && len > 0) {
		p_index = len - 1;
	}
	_cowdata.remove_at(p_index);
}

char32_t String::unicode_at(int64_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return _cowdata.ptr()[p_idx];
}

bool String::is_valid_scalar_text() const {
	const char32_t *src = get_data();
	const int64_t len = length();
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) {
			return false;
		}
	}
	return true;
}

uint32_t String::hash() const {
	uint32_t hashv = 5381;
	for (const char32_t *c = get_data(); *c != 0; c++) {
		hashv = ((hashv << 5) + hashv) + (uint32_t)*c;
	}
	return hashv;
}

// ---------------------------------------------------------------------------
// Construction.

String::String(const char *p_cstr) {
	if (p_cstr != nullptr) {
		append_latin1(p_cstr, (int64_t)strlen(p_cstr));
	}
}

String::String(const char *p_cstr, int64_t p_clip_to_len) {
	if (p_cstr != nullptr && p_clip_to_len > 0) {
		append_latin1(p_cstr, _units_to_zero(p_cstr, p_clip_to_len));
	}
}

String::String(const char32_t *p_cstr) {
	if (p_cstr != nullptr) {
		append_utf32(p_cstr, _units_to_zero(p_cstr, -1));
	}
}

String::String(const char32_t *p_cstr, int64_t p_clip_to_len) {
	if (p_cstr != nullptr && p_clip_to_len > 0) {
		append_utf32(p_cstr, _units_to_zero(p_cstr, p_clip_to_len));
	}
}

String::String(const char16_t *p_cstr) {
	if (p_cstr != nullptr) {
		append_utf16(p_cstr, -1, true);
	}
}

String &String::operator=(const char *p_cstr) {
	// An 8-bit text never lies inside our own 32-bit buffer, so the old text
	// can go before the new one is read.
	_cowdata = CowData<char32_t>();
	if (p_cstr != nullptr) {
		append_latin1(p_cstr, (int64_t)strlen(p_cstr));
	}
	return *this;
}

String &String::operator=(const char32_t *p_cstr) {
	*this = String(p_cstr);
	return *this;
}

String &String::operator=(const char16_t *p_cstr) {
	*this = String(p_cstr);
	return *this;
}

String String::from_latin1(const char *p_cstr, int64_t p_len) {
	String s;
	if (p_cstr != nullptr) {
		s.append_latin1(p_cstr, p_len < 0 ? (int64_t)strlen(p_cstr) : p_len);
	}
	return s;
}

String String::from_ascii(const char *p_cstr, int64_t p_len) {
	String s;
	if (p_cstr != nullptr) {
		(void)s.append_ascii(p_cstr, p_len < 0 ? (int64_t)strlen(p_cstr) : p_len);
	}
	return s;
}

String String::from_utf8(const char *p_utf8, int64_t p_len) {
	String s;
	(void)s.append_utf8(p_utf8, p_len);
	return s;
}

String String::from_utf16(const char16_t *p_utf16, int64_t p_len, bool p_default_little_endian) {
	String s;
	(void)s.append_utf16(p_utf16, p_len, p_default_little_endian);
	return s;
}

String String::from_utf32(const char32_t *p_cstr, int64_t p_len) {
	String s;
	if (p_cstr != nullptr) {
		(void)s.append_utf32(p_cstr, p_len < 0 ? _units_to_zero(p_cstr, -1) : p_len);
	}
	return s;
}

// ---------------------------------------------------------------------------
// Concatenation.

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Share the other buffer instead of copying it.
		_cowdata = p_str._cowdata;
		return *this;
	}
	if (p_str.is_empty()) {
		return *this;
	}
	append_unchecked(p_str.get_data(), p_str.length());
	return *this;
}

String &String::operator+=(const char *p_str) {
	if (p_str != nullptr) {
		append_latin1(p_str, (int64_t)strlen(p_str));
	}
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	if (p_str != nullptr) {
		(void)append_utf32(p_str, _units_to_zero(p_str, -1));
	}
	return *this;
}

String &String::operator+=(const char16_t *p_str) {
	if (p_str != nullptr) {
		(void)append_utf16(p_str, -1, true);
	}
	return *this;
}

String &String::operator+=(char32_t p_char) {
	(void)append_utf32(&p_char, 1);
	return *this;
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char32_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char16_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const char *p_cstr, const String &p_str) {
	String res(p_cstr);
	res += p_str;
	return res;
}

String operator+(const char32_t *p_cstr, const String &p_str) {
	String res(p_cstr);
	res += p_str;
	return res;
}

String operator+(const char16_t *p_cstr, const String &p_str) {
	String res(p_cstr);
	res += p_str;
	return res;
}

String operator+(char32_t p_char, const String &p_str) {
	String res;
	res += p_char;
	res += p_str;
	return res;
}

// ---------------------------------------------------------------------------
// Comparison.

bool String::operator==(const String &p_str) const {
	const int64_t len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0 || _cowdata.ptr() == p_str._cowdata.ptr()) {
		return true;
	}
	return memcmp(_cowdata.ptr(), p_str._cowdata.ptr(), (size_t)len * sizeof(char32_t)) == 0;
}

bool String::operator==(const char *p_str) const {
	const uint8_t *b = reinterpret_cast<const uint8_t *>(p_str != nullptr ? p_str : "");
	const char32_t *a = get_data();
	const int64_t len = length();
	for (int64_t i = 0; i < len; i++) {
		if (b[i] == 0 || a[i] != b[i]) {
			return false;
		}
	}
	return b[len] == 0;
}

bool String::operator==(const char32_t *p_str) const {
	const char32_t *b = p_str != nullptr ? p_str : &_null;
	const char32_t *a = get_data();
	const int64_t len = length();
	for (int64_t i = 0; i < len; i++) {
		if (b[i] == 0 || a[i] != b[i]) {
			return false;
		}
	}
	return b[len] == 0;
}

bool String::operator==(const char16_t *p_str) const {
	return *this == String(p_str);
}

bool String::operator<(const String &p_str) const {
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return *a < *b;
}

bool String::operator<(const char *p_str) const {
	const uint8_t *b = reinterpret_cast<const uint8_t *>(p_str != nullptr ? p_str : "");
	const char32_t *a = get_data();
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return *a < *b;
}

bool String::operator<(const char32_t *p_str) const {
	const char32_t *a = get_data();
	const char32_t *b = p_str != nullptr ? p_str : &_null;
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return *a < *b;
}

bool String::operator<(const char16_t *p_str) const {
	return *this < String(p_str);
}

bool operator==(const char *p_cstr, const String &p_str) {
	return p_str == p_cstr;
}

bool operator==(const char32_t *p_cstr, const String &p_str) {
	return p_str == p_cstr;
}

bool operator==(const char16_t *p_cstr, const String &p_str) {
	return p_str == p_cstr;
}

bool operator!=(const char *p_cstr, const String &p_str) {
	return !(p_str == p_cstr);
}

bool operator!=(const char32_t *p_cstr, const String &p_str) {
	return !(p_str == p_cstr);
}

bool operator!=(const char16_t *p_cstr, const String &p_str) {
	return !(p_str == p_cstr);
}

// ---------------------------------------------------------------------------
// Decoders.

// True when p_src points into the buffer of p_cow: growing that buffer could
// move or free the source while it is being read.
static bool _points_into(const CowData<char32_t> &p_cow, const char32_t *p_src) {
	const char32_t *begin = p_cow.ptr();
	if (begin == nullptr) {
		return false;
	}
	const uintptr_t addr = reinterpret_cast<uintptr_t>(p_src);
	return addr >= reinterpret_cast<uintptr_t>(begin) && addr < reinterpret_cast<uintptr_t>(begin + p_cow.size());
}

void String::append_latin1(const char *p_cstr, int64_t p_count) {
	ERR_FAIL_COND(p_count < 0);
	if (p_count == 0 || p_cstr == nullptr) {
		return;
	}
	const int64_t old_length = length();
	const Error err = _resize_text(old_length + p_count);
	ERR_FAIL_COND(err != OK);

	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr);
	char32_t *dst = _cowdata.ptrw() + old_length;
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t c = src[i];
		if (unlikely(c == 0)) {
			_report_unexpected_nul();
			dst[i] = _replacement_char;
		} else {
			dst[i] = c;
		}
	}
	dst[p_count] = 0;
}

Error String::append_ascii(const char *p_cstr, int64_t p_count) {
	ERR_FAIL_COND_V(p_count < 0, ERR_INVALID_PARAMETER);
	if (p_cstr == nullptr) {
		return ERR_INVALID_DATA;
	}
	if (p_count == 0) {
		return OK;
	}
	const int64_t old_length = length();
	const Error err = _resize_text(old_length + p_count);
	ERR_FAIL_COND_V(err != OK, err);

	Error result = OK;
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr);
	char32_t *dst = _cowdata.ptrw() + old_length;
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t c = src[i];
		if (likely(c != 0 && c < 0x80)) {
			dst[i] = c;
		} else if (c == 0) {
			_report_unexpected_nul();
			dst[i] = _replacement_char;
		} else {
			_report_hex("Invalid ASCII codepoint (", c, ")", true);
			dst[i] = _replacement_char;
			result = ERR_INVALID_DATA;
		}
	}
	dst[p_count] = 0;
	return result;
}

Error String::append_utf32(const char32_t *p_cstr, int64_t p_count) {
	ERR_FAIL_COND_V(p_count < 0, ERR_INVALID_PARAMETER);
	if (p_cstr == nullptr) {
		return ERR_INVALID_DATA;
	}
	if (p_count == 0) {
		return OK;
	}
	// Holding a reference keeps our own text alive when it is the source.
	CowData<char32_t> source_keeper;
	if (_points_into(_cowdata, p_cstr)) {
		source_keeper = _cowdata;
	}
	const int64_t old_length = length();
	const Error err = _resize_text(old_length + p_count);
	ERR_FAIL_COND_V(err != OK, err);

	Error result = OK;
	char32_t *dst = _cowdata.ptrw() + old_length;
	for (int64_t i = 0; i < p_count; i++) {
		const char32_t c = p_cstr[i];
		if (likely(c != 0 && (c < 0xd800 || (c > 0xdfff && c <= 0x10ffff)))) {
			dst[i] = c;
			continue;
		}
		if (c == 0) {
			_report_unexpected_nul();
		} else if (c >= 0xd800 && c <= 0xdfff) {
			_report_hex("Unpaired surrogate (", c, ")", true);
		} else {
			_report_hex("Invalid unicode codepoint (", c, ")", true);
		}
		dst[i] = _replacement_char;
		result = ERR_PARSE_ERROR;
	}
	dst[p_count] = 0;
	return result;
}

Error String::append_utf32(const char32_t *p_cstr) {
	if (p_cstr == nullptr) {
		return OK;
	}
	return append_utf32(p_cstr, _units_to_zero(p_cstr, -1));
}

void String::append_unchecked(const char32_t *p_cstr, int64_t p_count) {
	ERR_FAIL_COND(p_count < 0);
	if (p_count == 0 || p_cstr == nullptr) {
		return;
	}
	CowData<char32_t> source_keeper;
	if (_points_into(_cowdata, p_cstr)) {
		source_keeper = _cowdata;
	}
	const int64_t old_length = length();
	const Error err = _resize_text(old_length + p_count);
	ERR_FAIL_COND(err != OK);

	char32_t *dst = _cowdata.ptrw() + old_length;
	memcpy(dst, p_cstr, (size_t)p_count * sizeof(char32_t));
	dst[p_count] = 0;
}

// Whether all 8 bytes of a word are ASCII and none is 0.
static _FORCE_INLINE_ bool _is_ascii_word(uint64_t p_word) {
	constexpr uint64_t ones = 0x0101010101010101ULL;
	constexpr uint64_t highs = 0x8080808080808080ULL;
	// With no high bit set, a byte wraps below 0 in (word - ones) only when it is 0.
	return ((p_word | (p_word - ones)) & highs) == 0;
}

Error String::append_utf8(const char *p_utf8, int64_t p_len) {
	if (p_utf8 == nullptr) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);

	// Skip a byte-order mark. A negative length stops the test at the first 0 byte.
	if ((p_len < 0 || p_len >= 3) && src[0] == 0xef && src[1] == 0xbb && src[2] == 0xbf) {
		src += 3;
		if (p_len > 0) {
			p_len -= 3;
		}
	}
	if (p_len < 0) {
		p_len = (int64_t)strlen(reinterpret_cast<const char *>(src));
	}
	if (p_len == 0) {
		return OK;
	}

	const int64_t old_length = length();
	// One code point per byte at most: grow once now, cut once at the end.
	Error err = _resize_text(old_length + p_len);
	ERR_FAIL_COND_V(err != OK, err);

	Error result = OK;
	char32_t *const dst_begin = _cowdata.ptrw() + old_length;
	char32_t *dst = dst_begin;
	const uint8_t *const end = src + p_len;

	while (src < end) {
		// Runs of plain ASCII are copied a word at a time.
		while (end - src >= 8) {
			uint64_t word;
			memcpy(&word, src, 8);
			if (!_is_ascii_word(word)) {
				break;
			}
			for (int i = 0; i < 8; i++) {
				dst[i] = src[i];
			}
			src += 8;
			dst += 8;
		}
		if (src == end) {
			break;
		}

		const uint8_t c = src[0];
		if (c < 0x80) {
			if (c == 0) {
				break;
			}
			*dst++ = c;
			src++;
			continue;
		}

		const int64_t avail = end - src;
		if (c < 0xc0 || c >= 0xf8) {
			_report_hex("Invalid UTF-8 leading byte (", c, ")", true);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 1;
			continue;
		}

		if (c < 0xe0) {
			// Two bytes. A 0 second byte counts as a bad continuation here.
			if (avail < 2) {
				_report_missing_continuation(src, 1);
				*dst++ = _replacement_char;
				result = ERR_INVALID_DATA;
				break;
			}
			const uint8_t b2 = src[1];
			if ((b2 & 0xc0) != 0x80) {
				_report_bad_continuation(b2, src, 1);
				*dst++ = _replacement_char;
				result = ERR_INVALID_DATA;
				src += 1;
				continue;
			}
			const char32_t value = (char32_t(c & 0x1f) << 6) | (b2 & 0x3f);
			if (value < 0x80) {
				String::report_unicode_error("Overlong encoding (" + _hex(c) + " " + _hex(b2) + ")", false);
				*dst++ = _replacement_char;
				result = ERR_INVALID_DATA;
				src += 1;
				continue;
			}
			*dst++ = value;
			src += 2;
			continue;
		}

		// Three or four bytes. The allowed range of the second byte rules out
		// overlong forms, surrogates and values above U+10FFFF.
		uint8_t low = 0x80;
		uint8_t high = 0xbf;
		if (c == 0xe0) {
			low = 0xa0;
		} else if (c == 0xed) {
			high = 0x9f;
		} else if (c == 0xf0) {
			low = 0x90;
		} else if (c == 0xf4) {
			high = 0x8f;
		}
		const bool four = c >= 0xf0;

		if (avail < 2 || src[1] == 0) {
			_report_missing_continuation(src, 1);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 1;
			continue;
		}
		const uint8_t b2 = src[1];
		if (b2 < low || b2 > high) {
			_report_bad_continuation(b2, src, 1);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 1;
			continue;
		}
		if (avail < 3 || src[2] == 0) {
			_report_missing_continuation(src, 2);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 1;
			continue;
		}
		const uint8_t b3 = src[2];
		if ((b3 & 0xc0) != 0x80) {
			_report_bad_continuation(b3, src, 2);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 2;
			continue;
		}
		if (!four) {
			*dst++ = (char32_t(c & 0x0f) << 12) | (char32_t(b2 & 0x3f) << 6) | (b3 & 0x3f);
			src += 3;
			continue;
		}
		if (avail < 4 || src[3] == 0) {
			_report_missing_continuation(src, 3);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 1;
			continue;
		}
		const uint8_t b4 = src[3];
		if ((b4 & 0xc0) != 0x80) {
			_report_bad_continuation(b4, src, 3);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 3;
			continue;
		}
		const char32_t value = (char32_t(c & 0x07) << 18) | (char32_t(b2 & 0x3f) << 12) | (char32_t(b3 & 0x3f) << 6) | (b4 & 0x3f);
		if (value > 0x10ffff) {
			String::report_unicode_error("Invalid unicode codepoint (" + String::num_int64(value) + ")", true);
			*dst++ = _replacement_char;
			result = ERR_INVALID_DATA;
			src += 1;
			continue;
		}
		*dst++ = value;
		src += 4;
	}

	*dst = 0;
	err = _resize_text(old_length + (dst - dst_begin));
	ERR_FAIL_COND_V(err != OK, err);
	return result;
}

static _FORCE_INLINE_ char16_t _swap_unit(char16_t p_unit) {
	return char16_t((p_unit << 8) | (p_unit >> 8));
}

static _FORCE_INLINE_ bool _is_lead_surrogate(char32_t p_unit) {
	return (p_unit & 0xfffffc00) == 0xd800;
}

static _FORCE_INLINE_ bool _is_trail_surrogate(char32_t p_unit) {
	return (p_unit & 0xfffffc00) == 0xdc00;
}

Error String::append_utf16(const char16_t *p_utf16, int64_t p_len, bool p_default_little_endian) {
	if (p_utf16 == nullptr) {
		return ERR_INVALID_DATA;
	}
	if (p_len == 0) {
		return OK;
	}

	const char16_t *src = p_utf16;
	constexpr bool native_little = std::endian::native == std::endian::little;
	bool swap = p_default_little_endian != native_little;
	if (src[0] == 0xfeff || src[0] == 0xfffe) {
		swap = src[0] == 0xfffe;
		src++;
		if (p_len > 0) {
			p_len--;
		}
	}

	// First pass: count code points and report unpaired surrogates. The test
	// for the end is made on the raw unit.
	int64_t units = 0;
	int64_t count = 0;
	bool reported = false;
	bool lead_pending = false;
	char16_t lead = 0;
	char16_t prev = 0;
	while ((p_len < 0 || units < p_len) && src[units] != 0) {
		const char16_t c = swap ? _swap_unit(src[units]) : src[units];
		if (_is_lead_surrogate(c)) {
			if (lead_pending) {
				report_unicode_error("Unpaired lead surrogate (" + _hex(lead) + " [trail?] " + _hex(c) + ")", false);
				reported = true;
			}
			count++;
			lead_pending = true;
			lead = c;
		} else if (_is_trail_surrogate(c)) {
			if (lead_pending) {
				lead_pending = false; // Completes the pair counted with its lead.
			} else {
				count++;
				report_unicode_error("Unpaired trail surrogate (" + _hex(prev) + " [lead?] " + _hex(c) + ")", false);
				reported = true;
			}
		} else {
			count++;
			if (lead_pending) {
				report_unicode_error("Unpaired lead surrogate (" + _hex(lead) + " [trail?] " + _hex(c) + ")", false);
				reported = true;
				lead_pending = false;
			}
		}
		prev = c;
		units++;
	}
	if (lead_pending) {
		report_unicode_error("Unpaired lead surrogate (" + _hex(lead) + " [eol])", false);
		reported = true;
	}
	if (count == 0) {
		return OK;
	}

	const int64_t old_length = length();
	const Error err = _resize_text(old_length + count);
	ERR_FAIL_COND_V(err != OK, err);

	// Second pass: pairs become one code point, everything else its own unit.
	char32_t *dst = _cowdata.ptrw() + old_length;
	for (int64_t i = 0; i < units; i++) {
		const char16_t c = swap ? _swap_unit(src[i]) : src[i];
		if (_is_lead_surrogate(c) && i + 1 < units) {
			const char16_t next = swap ? _swap_unit(src[i + 1]) : src[i + 1];
			if (_is_trail_surrogate(next)) {
				*dst++ = (char32_t(c - 0xd800) << 10) + char32_t(next - 0xdc00) + 0x10000;
				i++;
				continue;
			}
		}
		*dst++ = c;
	}
	*dst = 0;
	return reported ? ERR_PARSE_ERROR : OK;
}

// ---------------------------------------------------------------------------
// Encoders.

// Bytes of each code point as UTF-8, reported as the encoder meets them.
// Fills p_length_map (one entry per code point) when given.
static int64_t _utf8_measure(const char32_t *p_src, int64_t p_len, uint8_t *p_length_map) {
	if (p_length_map == nullptr) {
		// Branch-free count for the usual text, where nothing needs a report;
		// the loop below runs only when something does.
		int64_t total = 0;
		uint32_t needs_report = 0;
		for (int64_t i = 0; i < p_len; i++) {
			const char32_t c = p_src[i];
			total += 1 + (c >= 0x80) + (c >= 0x800) + (c >= 0x10000);
			needs_report |= (c >= 0x200000);
		}
		if (likely(!needs_report)) {
			return total;
		}
	}

	int64_t total = 0;
	for (int64_t i = 0; i < p_len; i++) {
		const char32_t c = p_src[i];
		int bytes;
		if (likely(c < 0x200000)) {
			bytes = 1 + (c >= 0x80) + (c >= 0x800) + (c >= 0x10000);
		} else if (c < 0x80000000) {
			bytes = c < 0x4000000 ? 5 : 6;
			_report_hex("Invalid unicode codepoint (", c, ")", false);
		} else {
			bytes = 3;
			_report_hex("Invalid unicode codepoint (", c, "), cannot represent as UTF-8", true);
		}
		if (p_length_map != nullptr) {
			p_length_map[i] = (uint8_t)bytes;
		}
		total += bytes;
	}
	return total;
}

static void _utf8_write(const char32_t *p_src, int64_t p_len, uint8_t *p_dst) {
	uint8_t *dst = p_dst;
	for (int64_t i = 0; i < p_len; i++) {
		const char32_t c = p_src[i];
		if (c < 0x80) {
			*dst++ = (uint8_t)c;
		} else if (c < 0x800) {
			*dst++ = (uint8_t)(0xc0 | (c >> 6));
			*dst++ = (uint8_t)(0x80 | (c & 0x3f));
		} else if (c < 0x10000) {
			*dst++ = (uint8_t)(0xe0 | (c >> 12));
			*dst++ = (uint8_t)(0x80 | ((c >> 6) & 0x3f));
			*dst++ = (uint8_t)(0x80 | (c & 0x3f));
		} else if (c < 0x200000) {
			*dst++ = (uint8_t)(0xf0 | (c >> 18));
			*dst++ = (uint8_t)(0x80 | ((c >> 12) & 0x3f));
			*dst++ = (uint8_t)(0x80 | ((c >> 6) & 0x3f));
			*dst++ = (uint8_t)(0x80 | (c & 0x3f));
		} else if (c < 0x4000000) {
			*dst++ = (uint8_t)(0xf8 | (c >> 24));
			*dst++ = (uint8_t)(0x80 | ((c >> 18) & 0x3f));
			*dst++ = (uint8_t)(0x80 | ((c >> 12) & 0x3f));
			*dst++ = (uint8_t)(0x80 | ((c >> 6) & 0x3f));
			*dst++ = (uint8_t)(0x80 | (c & 0x3f));
		} else if (c < 0x80000000) {
			*dst++ = (uint8_t)(0xfc | (c >> 30));
			*dst++ = (uint8_t)(0x80 | ((c >> 24) & 0x3f));
			*dst++ = (uint8_t)(0x80 | ((c >> 18) & 0x3f));
			*dst++ = (uint8_t)(0x80 | ((c >> 12) & 0x3f));
			*dst++ = (uint8_t)(0x80 | ((c >> 6) & 0x3f));
			*dst++ = (uint8_t)(0x80 | (c & 0x3f));
		} else {
			_report_hex("Non scalar value (", c, ")", true);
			*dst++ = 0xef;
			*dst++ = 0xbf;
			*dst++ = 0xbd;
		}
	}
}

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int64_t len = length();
	if (len == 0) {
		return CharString();
	}
	uint8_t *length_map = nullptr;
	if (r_ch_length_map != nullptr) {
		r_ch_length_map->resize_uninitialized(len);
		length_map = r_ch_length_map->ptrw();
	}
	const char32_t *src = get_data();
	const int64_t total = _utf8_measure(src, len, length_map);

	CharString utf8s;
	const Error err = utf8s.resize_uninitialized(total + 1);
	ERR_FAIL_COND_V(err != OK, CharString());
	uint8_t *dst = reinterpret_cast<uint8_t *>(utf8s.ptrw());
	_utf8_write(src, len, dst);
	dst[total] = 0;
	return utf8s;
}

Vector<uint8_t> String::to_utf8_buffer() const {
	Vector<uint8_t> bytes;
	const int64_t len = length();
	if (len == 0) {
		return bytes;
	}
	const char32_t *src = get_data();
	const int64_t total = _utf8_measure(src, len, nullptr);
	const Error err = bytes.resize_uninitialized(total);
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	_utf8_write(src, len, bytes.ptrw());
	return bytes;
}

Char16String String::utf16() const {
	const int64_t len = length();
	if (len == 0) {
		return Char16String();
	}
	const char32_t *src = get_data();
	int64_t total = 0;
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c < 0x10000) {
			if (unlikely(c >= 0xd800 && c <= 0xdfff)) {
				_report_hex("Unpaired surrogate (", c, ")", false);
			}
			total += 1;
		} else if (c <= 0x10ffff) {
			total += 2;
		} else {
			_report_hex("Invalid unicode codepoint (", c, "), cannot represent as UTF-16", true);
			total += 1;
		}
	}

	Char16String utf16s;
	const Error err = utf16s.resize_uninitialized(total + 1);
	ERR_FAIL_COND_V(err != OK, Char16String());
	char16_t *dst = utf16s.ptrw();
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c < 0x10000) {
			*dst++ = (char16_t)c;
		} else if (c <= 0x10ffff) {
			*dst++ = (char16_t)((c >> 10) + 0xd7c0);
			*dst++ = (char16_t)(0xdc00 | (c & 0x3ff));
		} else {
			*dst++ = (char16_t)_replacement_char;
		}
	}
	*dst = 0;
	return utf16s;
}

CharString String::ascii(bool p_allow_extended) const {
	const int64_t len = length();
	if (len == 0) {
		return CharString();
	}
	CharString cs;
	const Error err = cs.resize_uninitialized(len + 1);
	ERR_FAIL_COND_V(err != OK, CharString());
	const char32_t *src = get_data();
	char *dst = cs.ptrw();
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c > 127 && (c > 255 || !p_allow_extended)) {
			_report_hex("Invalid unicode codepoint (", c, "), cannot represent as ASCII/Latin-1", false);
			dst[i] = ' ';
		} else {
			dst[i] = (char)(uint8_t)c;
		}
	}
	dst[len] = 0;
	return cs;
}

Vector<uint8_t> String::to_ascii_buffer() const {
	Vector<uint8_t> bytes;
	const CharString cs = ascii(false);
	const int64_t len = cs.length();
	if (len == 0) {
		return bytes;
	}
	const Error err = bytes.resize_uninitialized(len);
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	memcpy(bytes.ptrw(), cs.ptr(), (size_t)len);
	return bytes;
}

Vector<uint8_t> String::to_utf16_buffer() const {
	Vector<uint8_t> bytes;
	const Char16String u16 = utf16();
	const int64_t len = u16.length();
	if (len == 0) {
		return bytes;
	}
	const Error err = bytes.resize_uninitialized(len * 2);
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	const char16_t *src = u16.ptr();
	uint8_t *dst = bytes.ptrw();
	for (int64_t i = 0; i < len; i++) {
		dst[i * 2 + 0] = (uint8_t)(src[i] & 0xff);
		dst[i * 2 + 1] = (uint8_t)(src[i] >> 8);
	}
	return bytes;
}

Vector<uint8_t> String::to_wchar_buffer() const {
	return to_utf16_buffer();
}

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
	const OS *os = OS::get_singleton();
	if (os == nullptr) {
		return Vector<uint8_t>();
	}
	return os->string_to_multibyte(p_encoding, *this);
}

Vector<uint8_t> String::to_utf32_buffer() const {
	Vector<uint8_t> bytes;
	const int64_t len = length();
	if (len == 0) {
		return bytes;
	}
	const Error err = bytes.resize_uninitialized(len * 4);
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	const char32_t *src = get_data();
	uint8_t *dst = bytes.ptrw();
	for (int64_t i = 0; i < len; i++) {
		const uint32_t c = src[i];
		dst[i * 4 + 0] = (uint8_t)(c & 0xff);
		dst[i * 4 + 1] = (uint8_t)((c >> 8) & 0xff);
		dst[i * 4 + 2] = (uint8_t)((c >> 16) & 0xff);
		dst[i * 4 + 3] = (uint8_t)(c >> 24);
	}
	return bytes;
}

// ---------------------------------------------------------------------------
// Integers.

// Digits from the least significant end into the tail of p_buf; returns the first digit's position.
template <typename T>
static int _write_digits(T p_num, int p_base, bool p_capitalize_hex, char32_t *p_buf, int p_end) {
	const char32_t letter = p_capitalize_hex ? U'A' : U'a';
	int pos = p_end;
	do {
		// The magnitude of each remainder, so the most negative value needs no negation.
		int digit = (int)(p_num % (T)p_base);
		if constexpr (std::is_signed_v<T>) {
			digit = digit < 0 ? -digit : digit;
		}
		p_buf[--pos] = digit < 10 ? char32_t(U'0' + digit) : char32_t(letter + digit - 10);
		p_num /= (T)p_base;
	} while (p_num != 0);
	return pos;
}

String String::num_int64(int64_t p_num, int base, bool capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));
	char32_t buf[66];
	int pos = _write_digits(p_num, base, capitalize_hex, buf, 65);
	if (p_num < 0) {
		buf[--pos] = U'-';
	}
	String s;
	s.append_unchecked(buf + pos, 65 - pos);
	return s;
}

String String::num_uint64(uint64_t p_num, int base, bool capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));
	char32_t buf[65];
	const int pos = _write_digits(p_num, base, capitalize_hex, buf, 65);
	String s;
	s.append_unchecked(buf + pos, 65 - pos);
	return s;
}
