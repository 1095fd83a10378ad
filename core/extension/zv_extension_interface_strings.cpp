// Interface functions that build String and StringName values from C text,
// copy a String out into C buffers, reach its code points directly, append
// to it and resize it. r_dest is always raw storage: the new value is built
// there without releasing anything.

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_interface.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <cstring>
#include <new>

// Wide text is UTF-16 where wchar_t has 16 bits (the Windows targets) and
// code points where it has 32.
static constexpr bool WIDE_IS_UTF16 = sizeof(wchar_t) == 2;

static _FORCE_INLINE_ String *_string(void *p_ptr) {
	return static_cast<String *>(p_ptr);
}

static _FORCE_INLINE_ const String *_string(const void *p_ptr) {
	return static_cast<const String *>(p_ptr);
}

// Units before the first 0, looking at no more than p_max of them (all of
// them up to the 0 when p_max is negative).
template <typename C>
static int64_t _bounded_length(const C *p_text, int64_t p_max) {
	int64_t length = 0;
	while ((p_max < 0 || length < p_max) && p_text[length] != 0) {
		length++;
	}
	return length;
}

static Error _append_wide(String *r_string, const wchar_t *p_text, int64_t p_count) {
	if constexpr (WIDE_IS_UTF16) {
		return r_string->append_utf16(reinterpret_cast<const char16_t *>(p_text), p_count);
	} else {
		if (p_text == nullptr) {
			return ERR_INVALID_DATA;
		}
		return r_string->append_utf32(reinterpret_cast<const char32_t *>(p_text), _bounded_length(p_text, p_count));
	}
}

// Copies the first min(n, p_max) units of an encoded copy of n units; the
// caller's buffer gets no terminator. Returns n, so a null buffer asks for
// the size.
template <typename C>
static ZVExtensionInt _copy_out(const C *p_text, int64_t p_length, C *r_text, ZVExtensionInt p_max_write_length) {
	if (r_text != nullptr && p_max_write_length > 0) {
		const int64_t count = p_length < p_max_write_length ? p_length : p_max_write_length;
		if (count > 0) {
			memcpy(r_text, p_text, size_t(count) * sizeof(C));
		}
	}
	return p_length;
}

// ---------------------------------------------------------------------------
// Construction

static void zvextension_string_new_with_latin1_chars(ZVExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	String *dest = ::new (r_dest) String();
	if (p_contents != nullptr) {
		dest->parse_latin1(p_contents, int64_t(strlen(p_contents)));
	}
}

static void zvextension_string_new_with_utf8_chars(ZVExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	String *dest = ::new (r_dest) String();
	(void)dest->append_utf8(p_contents);
}

static void zvextension_string_new_with_utf16_chars(ZVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents) {
	String *dest = ::new (r_dest) String();
	(void)dest->append_utf16(p_contents);
}

static void zvextension_string_new_with_utf32_chars(ZVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents) {
	String *dest = ::new (r_dest) String();
	(void)dest->append_utf32(p_contents);
}

static void zvextension_string_new_with_wide_chars(ZVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents) {
	String *dest = ::new (r_dest) String();
	(void)_append_wide(dest, p_contents, -1);
}

static void zvextension_string_new_with_latin1_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String *dest = ::new (r_dest) String();
	if (p_contents != nullptr) {
		dest->parse_latin1(p_contents, _bounded_length(p_contents, p_size));
	}
}

static void zvextension_string_new_with_utf8_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String *dest = ::new (r_dest) String();
	(void)dest->append_utf8(p_contents, p_size);
}

static ZVExtensionInt zvextension_string_new_with_utf8_chars_and_len2(ZVExtensionUninitializedStringPtr r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String *dest = ::new (r_dest) String();
	return ZVExtensionInt(dest->append_utf8(p_contents, p_size));
}

static void zvextension_string_new_with_utf16_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, ZVExtensionInt p_char_count) {
	String *dest = ::new (r_dest) String();
	(void)dest->append_utf16(p_contents, p_char_count);
}

static ZVExtensionInt zvextension_string_new_with_utf16_chars_and_len2(ZVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, ZVExtensionInt p_char_count, ZVExtensionBool p_default_little_endian) {
	String *dest = ::new (r_dest) String();
	return ZVExtensionInt(dest->append_utf16(p_contents, p_char_count, p_default_little_endian != 0));
}

static void zvextension_string_new_with_utf32_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, ZVExtensionInt p_char_count) {
	String *dest = ::new (r_dest) String();
	if (p_contents != nullptr) {
		(void)dest->append_utf32(p_contents, _bounded_length(p_contents, p_char_count));
	}
}

static void zvextension_string_new_with_wide_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, ZVExtensionInt p_char_count) {
	String *dest = ::new (r_dest) String();
	(void)_append_wide(dest, p_contents, p_char_count);
}

// ---------------------------------------------------------------------------
// Copy-out

static ZVExtensionInt zvextension_string_to_latin1_chars(ZVExtensionConstStringPtr p_self, char *r_text, ZVExtensionInt p_max_write_length) {
	const CharString text = _string(p_self)->ascii(true);
	return _copy_out(text.get_data(), text.length(), r_text, p_max_write_length);
}

static ZVExtensionInt zvextension_string_to_utf8_chars(ZVExtensionConstStringPtr p_self, char *r_text, ZVExtensionInt p_max_write_length) {
	const CharString text = _string(p_self)->utf8();
	return _copy_out(text.get_data(), text.length(), r_text, p_max_write_length);
}

static ZVExtensionInt zvextension_string_to_utf16_chars(ZVExtensionConstStringPtr p_self, char16_t *r_text, ZVExtensionInt p_max_write_length) {
	const Char16String text = _string(p_self)->utf16();
	return _copy_out(text.get_data(), text.length(), r_text, p_max_write_length);
}

static ZVExtensionInt zvextension_string_to_utf32_chars(ZVExtensionConstStringPtr p_self, char32_t *r_text, ZVExtensionInt p_max_write_length) {
	const String *self = _string(p_self);
	return _copy_out(self->get_data(), self->length(), r_text, p_max_write_length);
}

static ZVExtensionInt zvextension_string_to_wide_chars(ZVExtensionConstStringPtr p_self, wchar_t *r_text, ZVExtensionInt p_max_write_length) {
	if constexpr (WIDE_IS_UTF16) {
		return zvextension_string_to_utf16_chars(p_self, reinterpret_cast<char16_t *>(r_text), p_max_write_length);
	} else {
		return zvextension_string_to_utf32_chars(p_self, reinterpret_cast<char32_t *>(r_text), p_max_write_length);
	}
}

// ---------------------------------------------------------------------------
// Code points, appending, resizing

// Index length() is the terminator; the empty string has no storage to point into.
static char32_t *zvextension_string_operator_index(ZVExtensionStringPtr p_self, ZVExtensionInt p_index) {
	String *self = _string(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	// Made private first, so writes never reach a String that shared the storage.
	return self->ptrw() + p_index;
}

static const char32_t *zvextension_string_operator_index_const(ZVExtensionConstStringPtr p_self, ZVExtensionInt p_index) {
	const String *self = _string(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->get_data() + p_index;
}

static void zvextension_string_operator_plus_eq_string(ZVExtensionStringPtr p_self, ZVExtensionConstStringPtr p_b) {
	*_string(p_self) += *_string(p_b);
}

static void zvextension_string_operator_plus_eq_char(ZVExtensionStringPtr p_self, char32_t p_b) {
	*_string(p_self) += p_b;
}

static void zvextension_string_operator_plus_eq_cstr(ZVExtensionStringPtr p_self, const char *p_b) {
	*_string(p_self) += p_b;
}

static void zvextension_string_operator_plus_eq_wcstr(ZVExtensionStringPtr p_self, const wchar_t *p_b) {
	String decoded;
	(void)_append_wide(&decoded, p_b, -1);
	*_string(p_self) += decoded;
}

static void zvextension_string_operator_plus_eq_c32str(ZVExtensionStringPtr p_self, const char32_t *p_b) {
	*_string(p_self) += p_b;
}

static ZVExtensionInt zvextension_string_resize(ZVExtensionStringPtr p_self, ZVExtensionInt p_resize) {
	return ZVExtensionInt(_string(p_self)->resize(p_resize));
}

// ---------------------------------------------------------------------------
// String names

static void zvextension_string_name_new_with_latin1_chars(ZVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, ZVExtensionBool p_is_static) {
	::new (r_dest) StringName(p_contents, p_is_static != 0);
}

static void zvextension_string_name_new_with_utf8_chars(ZVExtensionUninitializedStringNamePtr r_dest, const char *p_contents) {
	String text;
	(void)text.append_utf8(p_contents);
	::new (r_dest) StringName(text);
}

static void zvextension_string_name_new_with_utf8_chars_and_len(ZVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String text;
	(void)text.append_utf8(p_contents, p_size);
	::new (r_dest) StringName(text);
}

void zvextension_setup_interface_strings() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_latin1_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf8_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf16_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf32_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_wide_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_latin1_chars_and_len);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf8_chars_and_len);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf8_chars_and_len2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf16_chars_and_len);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf16_chars_and_len2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf32_chars_and_len);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_wide_chars_and_len);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_latin1_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_utf8_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_utf16_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_utf32_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_wide_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_string);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_char);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_cstr);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_wcstr);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_c32str);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_resize);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_name_new_with_latin1_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_name_new_with_utf8_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_name_new_with_utf8_chars_and_len);
}
