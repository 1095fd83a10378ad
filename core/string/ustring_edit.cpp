// Operations that build a changed copy of a String: replacing, removing,
// pieces, padding, trimming, lines, case and naming styles. Each returns the
// source itself (sharing its buffer) when there is nothing to change.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/templates/vector.h"

#include <cstring>

namespace {

// Longest text these operations will build; longer results are refused.
constexpr int64_t MAX_TEXT_LENGTH = 2147483647;

// Gives r_text a fresh buffer of p_length code points plus terminator and
// returns it for writing, or null when the allocation failed (reported).
char32_t *_new_text(String &r_text, int64_t p_length) {
	if (r_text.resize(p_length + 1) != OK) {
		return nullptr;
	}
	return r_text.ptrw();
}

// Uniform access to the two kinds of text argument: String, and 8-bit C
// strings read as Latin-1 (a null pointer counts as empty).
int64_t _text_length(const String &p_text) {
	return p_text.length();
}

int64_t _text_length(const char *p_text) {
	return p_text == nullptr ? 0 : (int64_t)strlen(p_text);
}

char32_t _unit(const String &p_text, int64_t p_index) {
	return p_text.get_data()[p_index];
}

char32_t _unit(const char *p_text, int64_t p_index) {
	return (uint8_t)p_text[p_index];
}

void _copy_units(char32_t *p_dst, const String &p_text, int64_t p_count) {
	if (p_count > 0) {
		memcpy(p_dst, p_text.get_data(), (size_t)p_count * sizeof(char32_t));
	}
}

void _copy_units(char32_t *p_dst, const char *p_text, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		p_dst[i] = (uint8_t)p_text[i];
	}
}

void _copy_units(char32_t *p_dst, const char32_t *p_src, int64_t p_count) {
	if (p_count > 0) {
		memcpy(p_dst, p_src, (size_t)p_count * sizeof(char32_t));
	}
}

template <typename T>
bool _set_has(const T &p_set, int64_t p_set_length, char32_t p_char) {
	for (int64_t i = 0; i < p_set_length; i++) {
		if (_unit(p_set, i) == p_char) {
			return true;
		}
	}
	return false;
}

// Fills p_dst with p_count copies of the p_unit_length code points at p_unit:
// one copy, then the filled part doubled onto itself until complete.
void _fill_repeated(char32_t *p_dst, const char32_t *p_unit, int64_t p_unit_length, int64_t p_count) {
	const int64_t total = p_unit_length * p_count;
	if (total == 0) {
		return;
	}
	_copy_units(p_dst, p_unit, p_unit_length);
	int64_t filled = p_unit_length;
	while (filled < total) {
		const int64_t step = MIN(filled, total - filled);
		memcpy(p_dst + filled, p_dst, (size_t)step * sizeof(char32_t));
		filled += step;
	}
}

// Maps every code point through p_map. The source comes back shared when no
// code point changes; otherwise the unchanged prefix is copied and the rest mapped.
template <typename F>
String _map_code_points(const String &p_this, F &&p_map) {
	const int64_t len = p_this.length();
	const char32_t *src = p_this.get_data();
	int64_t first = 0;
	while (first < len && p_map(src[first]) == src[first]) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	String ret;
	char32_t *w = _new_text(ret, len);
	if (w == nullptr) {
		return p_this;
	}
	_copy_units(w, src, first);
	for (int64_t i = first; i < len; i++) {
		w[i] = p_map(src[i]);
	}
	return ret;
}

// Drops every code point for which p_drop holds; the source comes back
// shared when none does.
template <typename F>
String _remove_code_points(const String &p_this, F &&p_drop) {
	const int64_t len = p_this.length();
	const char32_t *src = p_this.get_data();
	int64_t first = 0;
	while (first < len && !p_drop(src[first])) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	String ret;
	char32_t *w = _new_text(ret, len);
	if (w == nullptr) {
		return p_this;
	}
	_copy_units(w, src, first);
	int64_t kept = first;
	for (int64_t i = first + 1; i < len; i++) {
		if (!p_drop(src[i])) {
			w[kept++] = src[i];
		}
	}
	if (kept == 0) {
		return String();
	}
	(void)ret.resize(kept + 1);
	return ret;
}

// Every non-overlapping occurrence of p_key, searched left to right,
// replaced by p_with; behind replace and replacen.
template <typename T>
String _replace_common(const String &p_this, const T &p_key, const T &p_with, bool p_case_insensitive) {
	const int64_t key_length = _text_length(p_key);
	if (key_length == 0 || p_this.is_empty()) {
		return p_this;
	}

	Vector<int> found;
	int from = 0;
	while (true) {
		const int64_t result = p_case_insensitive ? p_this.findn(p_key, from) : p_this.find(p_key, from);
		if (result < 0) {
			break;
		}
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, p_this, "Key length too long");
		found.push_back((int)result);
		from = (int)(result + key_length);
	}
	if (found.is_empty()) {
		return p_this;
	}

	const int64_t len = p_this.length();
	const int64_t with_length = _text_length(p_with);
	const int64_t new_length = len + (with_length - key_length) * found.size();
	if (new_length == 0) {
		return String();
	}
	String ret;
	char32_t *w = _new_text(ret, new_length);
	if (w == nullptr) {
		return p_this;
	}
	const char32_t *src = p_this.get_data();
	int64_t read = 0;
	for (const int pos : found) {
		_copy_units(w, src + read, pos - read);
		w += pos - read;
		_copy_units(w, p_with, with_length);
		w += with_length;
		read = pos + key_length;
	}
	_copy_units(w, src + read, len - read);
	return ret;
}

template <typename T>
String _replace_first_common(const String &p_this, const T &p_key, const T &p_with) {
	const int64_t key_length = _text_length(p_key);
	if (key_length == 0 || p_this.is_empty()) {
		return p_this;
	}
	const int pos = p_this.find(p_key, 0);
	if (pos < 0) {
		return p_this;
	}
	const int64_t len = p_this.length();
	const int64_t with_length = _text_length(p_with);
	const int64_t new_length = len - key_length + with_length;
	if (new_length == 0) {
		return String();
	}
	String ret;
	char32_t *w = _new_text(ret, new_length);
	if (w == nullptr) {
		return p_this;
	}
	const char32_t *src = p_this.get_data();
	_copy_units(w, src, pos);
	_copy_units(w + pos, p_with, with_length);
	_copy_units(w + pos + with_length, src + pos + key_length, len - pos - key_length);
	return ret;
}

template <typename T>
String _replace_chars_common(const String &p_this, const T &p_keys, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_this, "`with` must not be the NUL character.");
	const int64_t keys_length = _text_length(p_keys);
	if (keys_length == 0 || p_this.is_empty()) {
		return p_this;
	}
	if (keys_length == 1) {
		return p_this.replace_char(_unit(p_keys, 0), p_with);
	}
	return _map_code_points(p_this, [&](char32_t p_char) {
		return _set_has(p_keys, keys_length, p_char) ? p_with : p_char;
	});
}

template <typename T>
String _remove_chars_common(const String &p_this, const T &p_chars) {
	const int64_t chars_length = _text_length(p_chars);
	if (chars_length == 0 || p_this.is_empty()) {
		return p_this;
	}
	if (chars_length == 1) {
		return p_this.remove_char(_unit(p_chars, 0));
	}
	return _remove_code_points(p_this, [&](char32_t p_char) {
		return _set_has(p_chars, chars_length, p_char);
	});
}

template <typename T>
String _trim_prefix_common(const String &p_this, const T &p_prefix) {
	if (!p_this.begins_with(p_prefix)) {
		return p_this;
	}
	return p_this.substr((int)_text_length(p_prefix));
}

template <typename T>
String _trim_suffix_common(const String &p_this, const T &p_suffix) {
	if (!p_this.ends_with(p_suffix)) {
		return p_this;
	}
	return p_this.left((int)(p_this.length() - _text_length(p_suffix)));
}

// Whether a word starts at p_index (1 <= p_index < length) of the word phrase.
bool _is_word_boundary(const char32_t *p_src, int64_t p_len, int64_t p_index) {
	const char32_t prev = p_src[p_index - 1];
	const char32_t cur = p_src[p_index];
	const bool has_next = p_index + 1 < p_len;
	const bool next_lower = has_next && unicode_is_lower_case(p_src[p_index + 1]);

	const bool prev_upper = unicode_is_upper_case(prev);
	const bool prev_lower = unicode_is_lower_case(prev);
	const bool cur_upper = unicode_is_upper_case(cur);
	if (prev_lower && cur_upper) {
		return true; // aB
	}
	if ((prev_upper || is_digit(prev)) && cur_upper && next_lower) {
		return true; // ABc, 2Bc
	}
	if (is_digit(prev) && unicode_is_lower_case(cur) && next_lower) {
		return true; // 2bc
	}
	return (prev_upper || prev_lower) && is_digit(cur); // a2, A2
}

// Whitespace and the word separators that become a single space in a word phrase.
bool _is_phrase_separator(char32_t p_char) {
	switch (p_char) {
		case 0x0009:
		case 0x000A:
		case 0x000B:
		case 0x000C:
		case 0x000D:
		case 0x0020:
		case 0x0085:
		case 0x00A0:
		case 0x1680:
		case 0x2028:
		case 0x2029:
		case 0x202F:
		case 0x205F:
		case 0x3000:
		case '-':
		case '_':
		case 0x2010:
		case 0x2011:
			return true;
		default:
			return p_char >= 0x2000 && p_char <= 0x200B;
	}
}

char32_t _phrase_unit(char32_t p_char) {
	return _is_phrase_separator(p_char) ? U' ' : unicode_lower_of(p_char);
}

enum class WordStyle {
	CAPITALIZED, // "Hello World"
	CAMEL, // "helloWorld"
	PASCAL, // "HelloWorld"
};

// The words of the stripped word phrase, each with its first code point
// re-cased, joined by one space or by nothing.
String _join_words(const String &p_this, WordStyle p_style) {
	const String phrase = p_this.to_word_phrase().strip_edges(true, true);
	const int64_t len = phrase.length();
	if (len == 0) {
		return phrase;
	}
	String ret;
	char32_t *w = _new_text(ret, len);
	if (w == nullptr) {
		return String();
	}
	const char32_t *src = phrase.get_data();
	int64_t written = 0;
	int64_t slice = 0;
	int64_t start = 0;
	// Slices by space, up to the first 0 code point.
	for (int64_t i = 0;; i++) {
		const char32_t c = src[i];
		if (c != ' ' && c != 0) {
			continue;
		}
		if (i > start) {
			if (p_style == WordStyle::CAPITALIZED && slice != 0) {
				w[written++] = ' ';
			}
			const bool lower_first = p_style == WordStyle::CAMEL && slice == 0;
			w[written++] = lower_first ? unicode_lower_of(src[start]) : unicode_upper_of(src[start]);
			_copy_units(w + written, src + start + 1, i - start - 1);
			written += i - start - 1;
		}
		if (c == 0) {
			break;
		}
		slice++;
		start = i + 1;
	}
	if (written != len) {
		(void)ret.resize(written + 1);
	}
	return ret;
}

} // namespace

// ---------------------------------------------------------------------------
// Replacing and removing.

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_with, false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(*this, p_key, p_with, false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_with, true);
}

String String::replacen(const char *p_key, const char *p_with) const {
	return _replace_common(*this, p_key, p_with, true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	return _replace_first_common(*this, p_key, p_with);
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return _replace_first_common(*this, p_key, p_with);
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0 || is_empty()) {
		return *this;
	}
	return _map_code_points(*this, [&](char32_t p_char) {
		return p_char == p_key ? p_with : p_char;
	});
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys, p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys, p_with);
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0 || is_empty()) {
		return *this;
	}
	return _remove_code_points(*this, [&](char32_t p_char) {
		return p_char == p_what;
	});
}

String String::remove_chars(const String &p_chars) const {
	return _remove_chars_common(*this, p_chars);
}

String String::remove_chars(const char *p_chars) const {
	return _remove_chars_common(*this, p_chars);
}

// ---------------------------------------------------------------------------
// Positions and pieces.

String String::substr(int p_from, int p_chars) const {
	const int64_t len = length();
	if (p_from < 0 || p_from >= len || p_chars == 0 || p_chars < -1) {
		return String();
	}
	int64_t count = len - p_from;
	if (p_chars != -1 && p_chars < count) {
		count = p_chars;
	}
	if (p_from == 0 && count == len) {
		return *this;
	}
	String ret;
	ret.append_unchecked(get_data() + p_from, count);
	return ret;
}

String String::left(int p_len) const {
	const int64_t len = length();
	const int64_t count = p_len < 0 ? len + p_len : p_len;
	if (count <= 0) {
		return String();
	}
	if (count >= len) {
		return *this;
	}
	return substr(0, (int)count);
}

String String::right(int p_len) const {
	const int64_t len = length();
	const int64_t count = p_len < 0 ? len + p_len : p_len;
	if (count <= 0) {
		return String();
	}
	if (count >= len) {
		return *this;
	}
	return substr((int)(len - count));
}

String String::insert(int p_at_pos, const String &p_string) const {
	if (p_string.is_empty() || p_at_pos < 0) {
		return *this;
	}
	const int64_t len = length();
	if (len == 0) {
		return p_string;
	}
	const int64_t at = MIN((int64_t)p_at_pos, len);
	const int64_t what_length = p_string.length();
	String ret;
	char32_t *w = _new_text(ret, len + what_length);
	if (w == nullptr) {
		return *this;
	}
	const char32_t *src = get_data();
	_copy_units(w, src, at);
	_copy_units(w + at, p_string.get_data(), what_length);
	_copy_units(w + at + what_length, src + at, len - at);
	return ret;
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", "Invalid starting position for `String.erase()`: " + num_int64(p_pos) + ". Starting position must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", "Invalid character count for `String.erase()`: " + num_int64(p_chars) + ". Character count must be positive or zero.");
	// left(position) followed by substr(position + chars).
	const int64_t len = length();
	const int64_t head = MIN((int64_t)p_pos, len);
	const int64_t tail_from = MIN((int64_t)p_pos + p_chars, len);
	if (tail_from == head) {
		return *this; // Nothing erased.
	}
	const int64_t new_length = head + (len - tail_from);
	if (new_length == 0) {
		return String();
	}
	String ret;
	char32_t *w = _new_text(ret, new_length);
	if (w == nullptr) {
		return String();
	}
	const char32_t *src = get_data();
	_copy_units(w, src, head);
	_copy_units(w + head, src + tail_from, len - tail_from);
	return ret;
}

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
	if (p_count == 0) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const int64_t len = length();
	const int64_t total = len * p_count;
	if (total == 0) {
		return String();
	}
	ERR_FAIL_COND_V_MSG(total > MAX_TEXT_LENGTH, "", "Resulting string would be too long.");
	String ret;
	char32_t *w = _new_text(ret, total);
	if (w == nullptr) {
		return String();
	}
	_fill_repeated(w, get_data(), len, p_count);
	return ret;
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int64_t len = length();
	const int64_t pad_length = p_character.length();
	if (len >= p_min_length || pad_length == 0) {
		return *this;
	}
	const int64_t copies = p_min_length - len;
	const int64_t total = len + copies * pad_length;
	ERR_FAIL_COND_V_MSG(total > MAX_TEXT_LENGTH, "", "Resulting string would be too long.");
	String ret;
	char32_t *w = _new_text(ret, total);
	if (w == nullptr) {
		return String();
	}
	_copy_units(w, get_data(), len);
	_fill_repeated(w + len, p_character.get_data(), pad_length, copies);
	return ret;
}

String String::lpad(int p_min_length, const String &p_character) const {
	const int64_t len = length();
	const int64_t pad_length = p_character.length();
	if (len >= p_min_length || pad_length == 0) {
		return *this;
	}
	const int64_t copies = p_min_length - len;
	const int64_t total = len + copies * pad_length;
	ERR_FAIL_COND_V_MSG(total > MAX_TEXT_LENGTH, "", "Resulting string would be too long.");
	String ret;
	char32_t *w = _new_text(ret, total);
	if (w == nullptr) {
		return String();
	}
	_fill_repeated(w, p_character.get_data(), pad_length, copies);
	_copy_units(w + copies * pad_length, get_data(), len);
	return ret;
}

String String::reverse() const {
	const int64_t len = length();
	if (len < 2) {
		return *this;
	}
	String ret;
	char32_t *w = _new_text(ret, len);
	if (w == nullptr) {
		return *this;
	}
	const char32_t *src = get_data();
	for (int64_t i = 0; i < len; i++) {
		w[i] = src[len - 1 - i];
	}
	return ret;
}

Vector<String> String::bigrams() const {
	Vector<String> ret;
	const int64_t len = length();
	if (len < 2 || ret.resize(len - 1) != OK) {
		return ret;
	}
	String *w = ret.ptrw();
	for (int64_t i = 0; i < len - 1; i++) {
		w[i] = substr((int)i, 2);
	}
	return ret;
}

// ---------------------------------------------------------------------------
// Trimming and quoting.

String String::strip_edges(bool p_left, bool p_right) const {
	const int64_t len = length();
	const char32_t *src = get_data();
	int64_t begin = 0;
	int64_t end = len;
	if (p_left) {
		while (begin < len && src[begin] <= 32) {
			begin++;
		}
	}
	if (p_right) {
		while (end > begin && src[end - 1] <= 32) {
			end--;
		}
	}
	if (begin == 0 && end == len) {
		return *this;
	}
	return substr((int)begin, (int)(end - begin));
}

String String::lstrip(const String &p_chars) const {
	const int64_t len = length();
	const int64_t chars_length = p_chars.length();
	if (len == 0 || chars_length == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	int64_t begin = 0;
	while (begin < len && _set_has(p_chars, chars_length, src[begin])) {
		begin++;
	}
	return begin == 0 ? *this : substr((int)begin);
}

String String::rstrip(const String &p_chars) const {
	const int64_t len = length();
	const int64_t chars_length = p_chars.length();
	if (len == 0 || chars_length == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	int64_t end = len;
	while (end > 0 && _set_has(p_chars, chars_length, src[end - 1])) {
		end--;
	}
	return end == len ? *this : left((int)end);
}

String String::trim_prefix(const String &p_prefix) const {
	return _trim_prefix_common(*this, p_prefix);
}

String String::trim_prefix(const char *p_prefix) const {
	return _trim_prefix_common(*this, p_prefix);
}

String String::trim_suffix(const String &p_suffix) const {
	return _trim_suffix_common(*this, p_suffix);
}

String String::trim_suffix(const char *p_suffix) const {
	return _trim_suffix_common(*this, p_suffix);
}

String String::strip_escapes() const {
	const int64_t len = length();
	const char32_t *src = get_data();
	bool has_escape = false;
	for (int64_t i = 0; i < len && !has_escape; i++) {
		has_escape = src[i] < 32;
	}
	if (!has_escape && is_valid_scalar_text()) {
		return *this;
	}
	// The kept code points go through the checking decoder, so surrogates and
	// values above U+10FFFF come out replaced and reported. Runs between
	// escapes are appended whole; the decoder treats each unit on its own.
	String ret;
	int64_t run_start = 0;
	for (int64_t i = 0; i <= len; i++) {
		if (i == len || src[i] < 32) {
			if (i > run_start) {
				(void)ret.append_utf32(src + run_start, i - run_start);
			}
			run_start = i + 1;
		}
	}
	return ret;
}

String String::enclosed_in(const String &p_quote) const {
	const int64_t len = length();
	const int64_t quote_length = p_quote.length();
	if (quote_length == 0) {
		return *this;
	}
	String ret;
	char32_t *w = _new_text(ret, len + 2 * quote_length);
	if (w == nullptr) {
		return *this;
	}
	_copy_units(w, p_quote.get_data(), quote_length);
	_copy_units(w + quote_length, get_data(), len);
	_copy_units(w + quote_length + len, p_quote.get_data(), quote_length);
	return ret;
}

bool String::is_enclosed_in_quotes() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	const char32_t first = src[0];
	return (first == '"' || first == '\'') && src[len - 1] == first;
}

String String::without_enclosing_quotes() const {
	if (!is_enclosed_in_quotes()) {
		return *this;
	}
	return substr(1, (int)length() - 2);
}

// ---------------------------------------------------------------------------
// Lines.

String String::indent(const String &p_prefix) const {
	const int64_t len = length();
	const int64_t prefix_length = p_prefix.length();
	if (len == 0 || prefix_length == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	// A line gets the prefix when its first code point is not its line feed.
	int64_t lines_with_text = 0;
	for (int64_t i = 0; i < len; i++) {
		if (src[i] != '\n' && (i == 0 || src[i - 1] == '\n')) {
			lines_with_text++;
		}
	}
	if (lines_with_text == 0) {
		return *this;
	}
	String ret;
	char32_t *w = _new_text(ret, len + lines_with_text * prefix_length);
	if (w == nullptr) {
		return *this;
	}
	const char32_t *prefix = p_prefix.get_data();
	for (int64_t i = 0; i < len; i++) {
		if (src[i] != '\n' && (i == 0 || src[i - 1] == '\n')) {
			_copy_units(w, prefix, prefix_length);
			w += prefix_length;
		}
		*w++ = src[i];
	}
	return ret;
}

String String::dedent() const {
	const int64_t len = length();
	if (len == 0) {
		return *this;
	}
	const char32_t *src = get_data();

	// Runs once to measure (p_dst null) and once to write; the result is a
	// selection of the source's code points, so equal length means no change.
	const auto run = [&](char32_t *p_dst) {
		int64_t written = 0;
		bool have_indent = false;
		int64_t indent_from = 0;
		int64_t indent_length = 0;
		int64_t line_from = 0;
		while (line_from <= len) {
			int64_t line_end = line_from;
			while (line_end < len && src[line_end] != '\n') {
				line_end++;
			}
			int64_t text_from = line_from;
			while (text_from < line_end && src[text_from] <= 32) {
				text_from++;
			}
			if (text_from < line_end) {
				int64_t content_from;
				if (!have_indent) {
					have_indent = true;
					indent_from = line_from;
					indent_length = text_from - line_from;
					content_from = text_from;
				} else {
					content_from = line_from;
					int64_t matched = 0;
					while (matched < indent_length && content_from < line_end && src[content_from] == src[indent_from + matched]) {
						content_from++;
						matched++;
					}
				}
				if (p_dst != nullptr) {
					_copy_units(p_dst + written, src + content_from, line_end - content_from);
				}
				written += line_end - content_from;
			}
			if (line_end < len) {
				if (p_dst != nullptr) {
					p_dst[written] = '\n';
				}
				written++;
			}
			line_from = line_end + 1;
		}
		return written;
	};

	const int64_t new_length = run(nullptr);
	if (new_length == len) {
		return *this;
	}
	if (new_length == 0) {
		return String();
	}
	String ret;
	char32_t *w = _new_text(ret, new_length);
	if (w == nullptr) {
		return *this;
	}
	run(w);
	return ret;
}

String String::with_line_numbers() const {
	// Each line becomes "%4d | %s": its number right-aligned in at least four
	// columns, then " | " and the line; lines are joined with a line feed.
	const int64_t len = length();
	const char32_t *src = get_data();
	int64_t line_count = 1;
	for (int64_t i = 0; i < len; i++) {
		if (src[i] == '\n') {
			line_count++;
		}
	}
	const auto number_width = [](int64_t p_number) {
		int64_t digits = 1;
		while (p_number >= 10) {
			p_number /= 10;
			digits++;
		}
		return MAX<int64_t>(digits, 4);
	};
	int64_t total = len; // Every code point of the source, line feeds included.
	for (int64_t n = 1; n <= line_count; n++) {
		total += number_width(n) + 3;
	}
	String ret;
	char32_t *w = _new_text(ret, total);
	if (w == nullptr) {
		return String();
	}
	int64_t line_from = 0;
	for (int64_t n = 1; n <= line_count; n++) {
		const int64_t width = number_width(n);
		int64_t value = n;
		for (int64_t k = width - 1; k >= 0; k--) {
			w[k] = (value > 0 || k == width - 1) ? char32_t('0' + value % 10) : U' ';
			value /= 10;
		}
		w += width;
		*w++ = ' ';
		*w++ = '|';
		*w++ = ' ';
		int64_t line_end = line_from;
		while (line_end < len && src[line_end] != '\n') {
			line_end++;
		}
		_copy_units(w, src + line_from, line_end - line_from);
		w += line_end - line_from;
		if (line_end < len) {
			*w++ = '\n';
		}
		line_from = line_end + 1;
	}
	return ret;
}

// ---------------------------------------------------------------------------
// Case and naming styles.

String String::to_upper() const {
	return _map_code_points(*this, [](char32_t p_char) { return unicode_upper_of(p_char); });
}

String String::to_lower() const {
	return _map_code_points(*this, [](char32_t p_char) { return unicode_lower_of(p_char); });
}

bool String::has_no_upper_case() const {
	for (const char32_t *c = get_data(); *c != 0; c++) {
		if (unicode_is_upper_case(*c)) {
			return false;
		}
	}
	return true;
}

String String::to_word_phrase() const {
	const int64_t len = length();
	if (len == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	int64_t boundaries = 0;
	for (int64_t i = 1; i < len; i++) {
		if (_is_word_boundary(src, len, i)) {
			boundaries++;
		}
	}
	if (boundaries == 0) {
		return _map_code_points(*this, _phrase_unit);
	}
	String ret;
	char32_t *w = _new_text(ret, len + boundaries);
	if (w == nullptr) {
		return *this;
	}
	*w++ = _phrase_unit(src[0]);
	for (int64_t i = 1; i < len; i++) {
		if (_is_word_boundary(src, len, i)) {
			*w++ = ' ';
		}
		*w++ = _phrase_unit(src[i]);
	}
	return ret;
}

String String::capitalize() const {
	return _join_words(*this, WordStyle::CAPITALIZED);
}

String String::to_camel_case() const {
	return _join_words(*this, WordStyle::CAMEL);
}

String String::to_pascal_case() const {
	return _join_words(*this, WordStyle::PASCAL);
}

String String::to_snake_case() const {
	return to_word_phrase().replace_char(' ', '_');
}

String String::to_kebab_case() const {
	return to_word_phrase().replace_char(' ', '-');
}
