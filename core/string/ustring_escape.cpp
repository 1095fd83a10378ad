// String: escaping for other syntaxes, URI percent-encoding, hexadecimal
// text of bytes and message digests.

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

static constexpr char hex_digits_lower[] = "0123456789abcdef";
static constexpr char hex_digits_upper[] = "0123456789ABCDEF";

// ---------------------------------------------------------------------------
// C, JSON and XML escapes.

String String::c_escape() const {
	// The backslash goes first so the escapes added afterwards keep theirs.
	String escaped = replace("\\", "\\\\");
	escaped = escaped.replace("\a", "\\a");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("'", "\\'");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_unescape() const {
	// The doubled backslash goes last, so "\\\\n" reads as a backslash and a line feed.
	String unescaped = replace("\\a", "\a");
	unescaped = unescaped.replace("\\b", "\b");
	unescaped = unescaped.replace("\\f", "\f");
	unescaped = unescaped.replace("\\n", "\n");
	unescaped = unescaped.replace("\\r", "\r");
	unescaped = unescaped.replace("\\t", "\t");
	unescaped = unescaped.replace("\\v", "\v");
	unescaped = unescaped.replace("\\'", "'");
	unescaped = unescaped.replace("\\\"", "\"");
	unescaped = unescaped.replace("\\\\", "\\");
	return unescaped;
}

String String::escape_backslash_and_quote() const {
	return replace("\\", "\\\\").replace("\"", "\\\"");
}

String String::json_escape() const {
	String escaped = replace("\\", "\\\\");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::xml_escape(bool p_escape_quotes) const {
	String escaped = replace("&", "&amp;");
	escaped = escaped.replace("<", "&lt;");
	escaped = escaped.replace(">", "&gt;");
	if (p_escape_quotes) {
		escaped = escaped.replace("'", "&apos;");
		escaped = escaped.replace("\"", "&quot;");
	}
	return escaped;
}

static _FORCE_INLINE_ bool _is_decimal_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

// Value of a hexadecimal digit of either case, or -1.
static _FORCE_INLINE_ int _hex_digit_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

// Whether the text at p_pos starts with the ASCII p_word, without reading past p_len.
static bool _has_word_at(const char32_t *p_text, int64_t p_len, int64_t p_pos, const char *p_word) {
	for (int64_t i = 0; p_word[i] != 0; i++) {
		if (p_pos + i >= p_len || p_text[p_pos + i] != char32_t(uint8_t(p_word[i]))) {
			return false;
		}
	}
	return true;
}

// Reads the entity or character reference that starts with the "&" at p_pos.
// On success stores the character and the number of code points it spans.
// p_report_overflow lets a decimal reference too long for 64 bits report
// through the integer reader, which the measuring pass does once.
static bool _read_xml_entity(const String &p_text, int64_t p_pos, bool p_report_overflow, char32_t &r_char, int64_t &r_span) {
	const char32_t *text = p_text.get_data();
	const int64_t len = p_text.length();
	if (len - p_pos - 1 < 3) {
		return false;
	}

	static constexpr struct {
		const char *name;
		char32_t value;
	} named[] = {
		{ "&lt;", '<' },
		{ "&gt;", '>' },
		{ "&amp;", '&' },
		{ "&apos;", '\'' },
		{ "&quot;", '"' },
	};
	for (const auto &entity : named) {
		if (_has_word_at(text, len, p_pos, entity.name)) {
			r_char = entity.value;
			r_span = int64_t(strlen(entity.name));
			return true;
		}
	}

	if (text[p_pos + 1] != '#') {
		return false;
	}

	if (text[p_pos + 2] == 'x') {
		// "&#x" hexadecimal digits ";", refused once the value would need more than 32 bits.
		uint32_t value = 0;
		int64_t i = p_pos + 3;
		for (; i < len; i++) {
			if (text[i] == ';') {
				break;
			}
			const int digit = _hex_digit_value(text[i]);
			if (digit < 0 || value > 0x0FFFFFFFu) {
				return false;
			}
			value = (value << 4) | uint32_t(digit);
		}
		if (i >= len || value == 0) {
			return false;
		}
		r_char = char32_t(value);
		r_span = i - p_pos + 1;
		return true;
	}

	// "&#" decimal digits ";", read as a 64-bit integer.
	const int64_t digits_start = p_pos + 2;
	int64_t i = digits_start;
	uint64_t value = 0;
	while (i < len && _is_decimal_digit(text[i])) {
		// Past 32 bits the exact value no longer matters: it is refused either way.
		if (value <= 0xFFFFFFFFull) {
			value = value * 10 + uint64_t(text[i] - '0');
		}
		i++;
	}
	if (i == digits_start || i >= len || text[i] != ';') {
		return false;
	}
	if (value > 0xFFFFFFFFull && p_report_overflow) {
		// The integer reader reports a value beyond 64 bits; the result is refused regardless.
		(void)p_text.substr(digits_start, i - digits_start).to_int();
	}
	if (value == 0 || value > 0xFFFFFFFFull) {
		return false;
	}
	r_char = char32_t(value);
	r_span = i - p_pos + 1;
	return true;
}

String String::xml_unescape() const {
	const int64_t len = length();
	const char32_t *text = get_data();

	// Measure first, so the result is allocated once.
	int64_t out_len = 0;
	for (int64_t i = 0; i < len;) {
		char32_t c = 0;
		int64_t span = 1;
		if (text[i] == '&' && _read_xml_entity(*this, i, true, c, span)) {
			i += span;
		} else {
			i++;
		}
		out_len++;
	}

	String result;
	if (out_len == 0) {
		return result;
	}
	result.resize(out_len + 1);
	char32_t *w = result.ptrw();
	for (int64_t i = 0; i < len;) {
		char32_t c = text[i];
		int64_t span = 1;
		if (c == '&' && !_read_xml_entity(*this, i, false, c, span)) {
			c = '&';
			span = 1;
		}
		*w++ = c;
		i += span;
	}
	return result;
}

String String::as_text_key() const {
	const char32_t *text = get_data();
	for (int64_t i = 0; i < length() && text[i] != 0; i++) {
		const char32_t c = text[i];
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + escape_backslash_and_quote() + "\"";
		}
	}
	return *this;
}

// ---------------------------------------------------------------------------
// URIs.

static _FORCE_INLINE_ bool _is_uri_unreserved(uint8_t p_byte) {
	return (p_byte >= '0' && p_byte <= '9') || (p_byte >= 'A' && p_byte <= 'Z') || (p_byte >= 'a' && p_byte <= 'z') ||
			p_byte == '-' || p_byte == '.' || p_byte == '_' || p_byte == '~';
}

String String::uri_encode() const {
	const CharString bytes = utf8();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(bytes.get_data());
	const int64_t count = bytes.length();

	int64_t out_len = 0;
	for (int64_t i = 0; i < count; i++) {
		out_len += _is_uri_unreserved(src[i]) ? 1 : 3;
	}

	String result;
	if (out_len == 0) {
		return result;
	}
	result.resize(out_len + 1);
	char32_t *w = result.ptrw();
	for (int64_t i = 0; i < count; i++) {
		const uint8_t byte = src[i];
		if (_is_uri_unreserved(byte)) {
			*w++ = byte;
		} else {
			*w++ = '%';
			*w++ = char32_t(hex_digits_upper[byte >> 4]);
			*w++ = char32_t(hex_digits_upper[byte & 0xF]);
		}
	}
	return result;
}

// Value of an upper-case hexadecimal digit, or -1: escapes such as "%2f" are
// left alone on purpose.
static _FORCE_INLINE_ int _upper_hex_digit_value(uint8_t p_byte) {
	if (p_byte >= '0' && p_byte <= '9') {
		return p_byte - '0';
	}
	if (p_byte >= 'A' && p_byte <= 'F') {
		return p_byte - 'A' + 10;
	}
	return -1;
}

static String _percent_decode(const String &p_text, bool p_plus_is_space) {
	const CharString bytes = p_text.utf8();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(bytes.get_data());
	const int64_t count = bytes.length();

	// Decoding only ever shrinks the text.
	Vector<uint8_t> decoded;
	if (count == 0 || decoded.resize(count) != OK) {
		return String();
	}
	uint8_t *w = decoded.ptrw();
	int64_t out = 0;
	for (int64_t i = 0; i < count; i++) {
		const uint8_t byte = src[i];
		if (byte == '%' && i + 2 < count) {
			const int high = _upper_hex_digit_value(src[i + 1]);
			const int low = _upper_hex_digit_value(src[i + 2]);
			if (high >= 0 && low >= 0) {
				w[out++] = uint8_t((high << 4) | low);
				i += 2;
				continue;
			}
		}
		w[out++] = (p_plus_is_space && byte == '+') ? uint8_t(' ') : byte;
	}

	// A decoded 0 byte ends the text.
	String result;
	result.append_utf8(reinterpret_cast<const char *>(w), out);
	return result;
}

String String::uri_decode() const {
	return _percent_decode(*this, true);
}

String String::uri_file_decode() const {
	return _percent_decode(*this, false);
}

Error String::decompose_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();

	String base = *this;
	const int64_t scheme_end = find("://");
	if (scheme_end != -1) {
		bool valid_scheme = true;
		for (int64_t i = 0; i < scheme_end; i++) {
			const char32_t c = get_data()[i];
			if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || _is_decimal_digit(c) || c == '+' || c == '-' || c == '.')) {
				valid_scheme = false;
				break;
			}
		}
		if (valid_scheme) {
			r_scheme = substr(0, scheme_end + 3).to_lower();
			base = substr(scheme_end + 3);
		}
	}

	int64_t pos = base.find_char('#');
	if (pos != -1) {
		r_fragment = base.substr(pos + 1);
		base = base.substr(0, pos);
	}
	pos = base.find_char('/');
	if (pos != -1) {
		r_path = base.substr(pos);
		base = base.substr(0, pos);
	}
	// User information is not part of the host.
	pos = base.find_char('@');
	if (pos != -1) {
		base = base.substr(pos + 1);
	}

	String port_text;
	bool has_port = false;
	if (base.begins_with("[")) {
		// An IPv6 literal, whose own colons are not port separators.
		pos = base.rfind_char(']');
		if (pos == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, pos - 1);
		const String after = base.substr(pos + 1);
		if (after.begins_with(":")) {
			has_port = true;
			port_text = after.substr(1);
		}
	} else {
		pos = base.find_char(':');
		if (pos != -1) {
			if (base.find_char(':', pos + 1) != -1) {
				return ERR_INVALID_PARAMETER;
			}
			r_host = base.substr(0, pos);
			has_port = true;
			port_text = base.substr(pos + 1);
		} else {
			r_host = base;
		}
	}

	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (has_port) {
		if (port_text.is_empty() || !port_text.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		const int64_t port = port_text.to_int();
		r_port = int(port);
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}
	return OK;
}

// ---------------------------------------------------------------------------
// Hexadecimal text.

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	String result;
	if (p_len <= 0) {
		return result;
	}
	ERR_FAIL_NULL_V(p_buffer, result);
	result.resize(int64_t(p_len) * 2 + 1);
	char32_t *w = result.ptrw();
	for (int i = 0; i < p_len; i++) {
		*w++ = char32_t(hex_digits_lower[p_buffer[i] >> 4]);
		*w++ = char32_t(hex_digits_lower[p_buffer[i] & 0xF]);
	}
	return result;
}

String String::md5_hex_of_digest(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, 16);
}

Vector<uint8_t> String::hex_decode() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");

	const int64_t count = length() / 2;
	const char32_t *text = get_data();
	Vector<uint8_t> bytes;
	if (bytes.resize(count) != OK) {
		return Vector<uint8_t>();
	}
	uint8_t *w = bytes.ptrw();
	for (int64_t i = 0; i < count; i++) {
		const int64_t at = i * 2;
		const int high = _hex_digit_value(text[at]);
		const int low = _hex_digit_value(text[at + 1]);
		if (high < 0 || low < 0) {
			const char32_t bad = high < 0 ? text[at] : text[at + 1];
			ERR_FAIL_V_MSG(Vector<uint8_t>(), String("Invalid hexadecimal character \"") + bad + "\" at index " + String::num_int64(at) + ".");
		}
		w[i] = uint8_t((high << 4) | low);
	}
	return bytes;
}

// ---------------------------------------------------------------------------
// Digests of the UTF-8 bytes. The result codes are not looked at: the
// one-shot routines cannot fail on memory input.

static void _md5_digest(const CharString &p_bytes, uint8_t *r_digest) {
	(void)CryptoCore::md5(reinterpret_cast<const uint8_t *>(p_bytes.get_data()), size_t(p_bytes.length()), r_digest);
}

static void _sha1_digest(const CharString &p_bytes, uint8_t *r_digest) {
	(void)CryptoCore::sha1(reinterpret_cast<const uint8_t *>(p_bytes.get_data()), size_t(p_bytes.length()), r_digest);
}

static void _sha256_digest(const CharString &p_bytes, uint8_t *r_digest) {
	(void)CryptoCore::sha256(reinterpret_cast<const uint8_t *>(p_bytes.get_data()), size_t(p_bytes.length()), r_digest);
}

String String::md5_text() const {
	uint8_t digest[16];
	_md5_digest(utf8(), digest);
	return hex_encode_buffer(digest, 16);
}

String String::sha1_text() const {
	uint8_t digest[20];
	_sha1_digest(utf8(), digest);
	return hex_encode_buffer(digest, 20);
}

String String::sha256_text() const {
	uint8_t digest[32];
	_sha256_digest(utf8(), digest);
	return hex_encode_buffer(digest, 32);
}

Vector<uint8_t> String::md5_buffer() const {
	Vector<uint8_t> digest;
	if (digest.resize(16) == OK) {
		_md5_digest(utf8(), digest.ptrw());
	}
	return digest;
}

Vector<uint8_t> String::sha1_buffer() const {
	Vector<uint8_t> digest;
	if (digest.resize(20) == OK) {
		_sha1_digest(utf8(), digest.ptrw());
	}
	return digest;
}

Vector<uint8_t> String::sha256_buffer() const {
	Vector<uint8_t> digest;
	if (digest.resize(32) == OK) {
		_sha256_digest(utf8(), digest.ptrw());
	}
	return digest;
}
