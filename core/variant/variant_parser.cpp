// The reader of the text syntax: streams, tokens and values. The object,
// resource and typed container forms are in variant_parser_objects.cpp, tags
// and assignments in variant_parser_tags.cpp.

#include "core/variant/variant_parser.h"
#include "core/variant/variant_parser_token_text.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Streams.

char32_t VariantParser::Stream::get_char() {
	if (readahead_pointer < readahead_filled) {
		return readahead_buffer[readahead_pointer++];
	}

	// One virtual call per block; the characters are then handed out from the buffer.
	readahead_filled = _read_buffer(readahead_buffer, readahead_enabled ? uint32_t(READAHEAD_SIZE) : 1u);
	readahead_pointer = 1;
	if (readahead_filled) {
		return readahead_buffer[0];
	}
	eof = true;
	return 0;
}

bool VariantParser::Stream::is_eof() const {
	if (readahead_enabled) {
		return eof;
	}
	return _is_eof();
}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_COND_V(f.is_null(), 0);

	// Requests never exceed the read-ahead block; larger ones are served in
	// blocks of that size.
	constexpr uint32_t BLOCK = 2048;
	uint8_t temp[BLOCK];
	uint32_t total = 0;
	while (total < p_num_chars) {
		const uint32_t want = MIN(BLOCK, p_num_chars - total);
		const uint64_t num_read = f->get_buffer(temp, want);
		ERR_FAIL_COND_V(num_read == 0xffffffffffffffffULL, 0);
		for (uint64_t i = 0; i < num_read; i++) {
			p_buffer[total + i] = temp[i];
		}
		total += uint32_t(num_read);
		if (num_read < want) {
			break;
		}
	}
	return total;
}

bool VariantParser::StreamFile::_is_eof() const {
	return f.is_null() || f->eof_reached();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int64_t len = s.length();
	const int64_t available = MAX(int64_t(0), len - int64_t(pos));
	if (int64_t(p_num_chars) <= available) {
		memcpy(p_buffer, s.ptr() + pos, p_num_chars * sizeof(char32_t));
		pos += int32_t(p_num_chars);
		return p_num_chars;
	}

	if (available) {
		memcpy(p_buffer, s.ptr() + pos, size_t(available) * sizeof(char32_t));
		pos += int32_t(available);
	} else {
		// Nothing left: step past the end so that reading without read-ahead
		// also sees the end through _is_eof.
		pos = int32_t(len + 1);
	}
	p_buffer[available] = 0;
	return uint32_t(available);
}

bool VariantParser::StreamString::_is_eof() const {
	return pos > s.length();
}

// ---------------------------------------------------------------------------
// Token text.

namespace {

_FORCE_INLINE_ bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

_FORCE_INLINE_ bool is_hex_digit(char32_t p_char) {
	return is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

_FORCE_INLINE_ bool is_ascii_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

_FORCE_INLINE_ uint32_t hex_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	return p_char - 'A' + 10;
}

// Arrays and dictionaries nest through recursion; deeper input is refused
// before it can exhaust the stack (the writer stops expanding at 100 levels).
constexpr int MAX_PARSE_DEPTH = 512;
thread_local int parse_depth = 0;

struct ParseDepthScope {
	ParseDepthScope() { parse_depth++; }
	~ParseDepthScope() { parse_depth--; }
	bool too_deep() const { return parse_depth > MAX_PARSE_DEPTH; }
};

// The loop shared by arrays and dictionaries: items up to p_close, separated
// by commas; p_item reads one item from its first token.
template <typename F>
Error parse_separated_items(VariantParser::Stream *p_stream, int &r_line, String &r_err_str, VariantParser::TokenType p_close, const char *p_eof_message, const char *p_expected_comma, F p_item) {
	const ParseDepthScope depth;
	if (depth.too_deep()) {
		r_err_str = "Maximum nesting depth exceeded";
		return ERR_PARSE_ERROR;
	}
	VariantParser::Token token;
	bool need_comma = false;
	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = p_eof_message;
			return ERR_FILE_CORRUPT;
		}
		if (VariantParser::get_token(p_stream, token, r_line, r_err_str) != OK) {
			return ERR_PARSE_ERROR;
		}
		if (token.type == p_close) {
			return OK;
		}
		if (need_comma) {
			if (token.type != VariantParser::TOKEN_COMMA) {
				r_err_str = p_expected_comma;
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		const Error err = p_item(token);
		if (err) {
			return err;
		}
		need_comma = true;
	}
}

Error token_error(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.type = VariantParser::TOKEN_ERROR;
	return ERR_PARSE_ERROR;
}

} // namespace

const char *VariantParser::tk_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

// ---------------------------------------------------------------------------
// Tokens.

static Error _read_string(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &r_line, String &r_err_str, bool p_string_name) {
	const bool utf8 = p_stream->is_utf8();
	TokenTextBuffer text;
	// Raw bytes of a UTF-8 stream wait here until an escape or the end
	// decodes them; escapes give code points that are appended directly.
	LocalVector<uint8_t> raw;
	auto flush_raw = [&]() {
		if (!raw.is_empty()) {
			String decoded;
			decoded.append_utf8(reinterpret_cast<const char *>(raw.ptr()), int64_t(raw.size()));
			text.append(decoded);
			raw.clear();
		}
	};

	char32_t prev = 0;
	while (true) {
		char32_t ch = p_stream->get_char();
		if (ch == 0) {
			return token_error(r_token, r_err_str, "Unterminated string");
		}
		if (ch == '"') {
			break;
		}
		if (ch == '\\') {
			char32_t next = p_stream->get_char();
			if (next == 0) {
				return token_error(r_token, r_err_str, "Unterminated string");
			}
			char32_t res = 0;
			switch (next) {
				case 'a':
					res = 7;
					break;
				case 'b':
					res = 8;
					break;
				case 't':
					res = 9;
					break;
				case 'n':
					res = 10;
					break;
				case 'v':
					res = 11;
					break;
				case 'f':
					res = 12;
					break;
				case 'r':
					res = 13;
					break;
				case 'u':
				case 'U': {
					const int digits = next == 'u' ? 4 : 6;
					for (int j = 0; j < digits; j++) {
						const char32_t c = p_stream->get_char();
						if (c == 0) {
							return token_error(r_token, r_err_str, "Unterminated string");
						}
						if (!is_hex_digit(c)) {
							return token_error(r_token, r_err_str, "Malformed hex constant in string");
						}
						res = (res << 4) | hex_value(c);
					}
				} break;
				default:
					res = next;
					break;
			}

			// Surrogates are checked whatever escape produced the value.
			if (res >= 0xD800 && res <= 0xDBFF) {
				if (prev != 0) {
					return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
				}
				prev = res;
				continue;
			}
			if (res >= 0xDC00 && res <= 0xDFFF) {
				if (prev == 0) {
					return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
				}
				res = (prev << 10UL) + res - ((0xD800 << 10UL) + 0xDC00 - 0x10000);
				prev = 0;
			}
			if (prev != 0) {
				return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			flush_raw();
			text.push_back(res);
			continue;
		}

		if (prev != 0) {
			return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
		}
		if (ch == '\n') {
			r_line++;
		}
		if (utf8) {
			raw.push_back(uint8_t(ch));
		} else {
			text.push_back(ch);
		}
	}

	if (prev != 0) {
		return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
	}
	flush_raw();

	if (p_string_name) {
		r_token.type = VariantParser::TOKEN_STRING_NAME;
		r_token.value = StringName(text.as_string());
	} else {
		r_token.type = VariantParser::TOKEN_STRING;
		r_token.value = text.as_string();
	}
	return OK;
}

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str) {
	while (true) {
		char32_t cchar;
		if (p_stream->saved) {
			cchar = p_stream->saved;
			p_stream->saved = 0;
		} else {
			cchar = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_token.type = TOKEN_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case 0:
				r_token.type = TOKEN_EOF;
				return OK;
			case '\n':
				r_line++;
				continue;
			case ';': {
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TOKEN_EOF;
						return OK;
					}
					if (ch == '\n') {
						r_line++;
						break;
					}
				}
				continue;
			}
			case '{':
				r_token.type = TOKEN_BRACE_OPEN;
				return OK;
			case '}':
				r_token.type = TOKEN_BRACE_CLOSE;
				return OK;
			case '[':
				r_token.type = TOKEN_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TOKEN_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TOKEN_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TOKEN_PARENTHESIS_CLOSE;
				return OK;
			case ':':
				r_token.type = TOKEN_COLON;
				return OK;
			case ',':
				r_token.type = TOKEN_COMMA;
				return OK;
			case '.':
				r_token.type = TOKEN_PERIOD;
				return OK;
			case '=':
				r_token.type = TOKEN_EQUAL;
				return OK;
			case '"':
				return _read_string(p_stream, r_token, r_line, r_err_str, false);
			case '&':
			case '@': {
				if (p_stream->get_char() != '"') {
					// One message for both prefixes.
					return token_error(r_token, r_err_str, "Expected '\"' after '&'");
				}
				return _read_string(p_stream, r_token, r_line, r_err_str, true);
			}
			case '#': {
				TokenTextBuffer color_text;
				color_text.push_back('#');
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TOKEN_EOF;
						return OK;
					}
					if (!is_hex_digit(ch)) {
						p_stream->saved = ch;
						break;
					}
					color_text.push_back(ch);
				}
				r_token.value = Color::html(color_text.as_string());
				r_token.type = TOKEN_COLOR;
				return OK;
			}
			default: {
				if (cchar <= 32) {
					continue;
				}

				TokenTextBuffer token_text;
				if (cchar == '-') {
					token_text.push_back('-');
					cchar = p_stream->get_char();
				}

				if (is_digit(cchar)) {
					enum {
						READING_INT,
						READING_DEC,
						READING_EXP,
						READING_DONE
					} reading = READING_INT;
					bool is_float = false;
					bool exp_sign = false;
					bool exp_digits = false;
					char32_t c = cchar;
					while (true) {
						switch (reading) {
							case READING_INT:
								if (is_digit(c)) {
									// Keep reading.
								} else if (c == '.') {
									reading = READING_DEC;
									is_float = true;
								} else if (c == 'e' || c == 'E') {
									reading = READING_EXP;
									is_float = true;
								} else {
									reading = READING_DONE;
								}
								break;
							case READING_DEC:
								if (is_digit(c)) {
									// Keep reading.
								} else if (c == 'e' || c == 'E') {
									reading = READING_EXP;
								} else {
									reading = READING_DONE;
								}
								break;
							case READING_EXP:
								if (is_digit(c)) {
									exp_digits = true;
								} else if ((c == '+' || c == '-') && !exp_sign && !exp_digits) {
									exp_sign = true;
								} else {
									reading = READING_DONE;
								}
								break;
							case READING_DONE:
								break;
						}
						if (reading == READING_DONE) {
							break;
						}
						token_text.push_back(c);
						c = p_stream->get_char();
					}
					p_stream->saved = c;

					r_token.type = TOKEN_NUMBER;
					// Converted in place: numbers need no String of their own.
					const int64_t length = token_text.length();
					const char32_t *number = token_text.terminated();
					if (is_float) {
						r_token.value = String::to_float(number);
					} else {
						r_token.value = String::to_int(number, length);
					}
					return OK;
				}

				if (is_ascii_letter(cchar) || cchar == '_') {
					char32_t c = cchar;
					while (is_ascii_letter(c) || is_digit(c) || c == '_') {
						token_text.push_back(c);
						c = p_stream->get_char();
					}
					p_stream->saved = c;
					r_token.type = TOKEN_IDENTIFIER;
					r_token.value = token_text.as_string();
					return OK;
				}

				return token_error(r_token, r_err_str, "Unexpected character");
			}
		}
	}
}

// ---------------------------------------------------------------------------
// Values.

double VariantParser::_parse_special_float(const String &p_text) {
	if (p_text == "inf") {
		return std::numeric_limits<double>::infinity();
	}
	if (p_text == "-inf" || p_text == "inf_neg") {
		return -std::numeric_limits<double>::infinity();
	}
	if (p_text == "nan") {
		return std::numeric_limits<double>::quiet_NaN();
	}
	return -1.0;
}

template <typename T>
static T _number_to(const Variant &p_number) {
	if constexpr (std::is_same_v<T, uint8_t>) {
		// The low 8 bits of the integer; a float is truncated first.
		return uint8_t(uint64_t(int64_t(p_number)));
	} else {
		return T(p_number);
	}
}

template <typename T>
Error VariantParser::_parse_constructor_numbers(Stream *p_stream, Token &r_token, bool p_open_read, Vector<T> &r_construct, int &r_line, String &r_err_str, const char *p_missing_message) {
	if (!p_open_read) {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TOKEN_PARENTHESIS_OPEN) {
			r_err_str = "Expected '(' in constructor";
			return ERR_PARSE_ERROR;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
	}

	LocalVector<T> numbers;
	bool first = true;
	while (true) {
		if (!first) {
			get_token(p_stream, r_token, r_line, r_err_str);
		}
		if (first && r_token.type == TOKEN_PARENTHESIS_CLOSE) {
			break;
		}
		first = false;

		if (r_token.type == TOKEN_NUMBER) {
			numbers.push_back(_number_to<T>(r_token.value));
		} else if (r_token.type == TOKEN_IDENTIFIER) {
			const double special = _parse_special_float(r_token.value);
			if (special == -1.0) {
				r_err_str = p_missing_message;
				return ERR_PARSE_ERROR;
			}
			numbers.push_back(_number_to<T>(Variant(special)));
		} else {
			r_err_str = p_missing_message;
			return ERR_PARSE_ERROR;
		}

		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type == TOKEN_PARENTHESIS_CLOSE) {
			break;
		}
		if (r_token.type != TOKEN_COMMA) {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
	}

	r_construct.resize(int64_t(numbers.size()));
	if (numbers.size()) {
		T *w = r_construct.ptrw();
		for (uint32_t i = 0; i < numbers.size(); i++) {
			w[i] = numbers[i];
		}
	}
	return OK;
}

// Standard base64 (RFC 4648) with "=" padding. False on a character outside
// the alphabet or a malformed end.
static bool _base64_decode(const String &p_text, Vector<uint8_t> &r_bytes) {
	static const auto decode_table = []() {
		struct Table {
			int8_t value[128];
		} table;
		memset(table.value, -1, sizeof(table.value));
		const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
		for (int i = 0; i < 64; i++) {
			table.value[int(alphabet[i])] = int8_t(i);
		}
		return table;
	}();

	const int64_t len = p_text.length();
	const char32_t *src = p_text.ptr();
	r_bytes.resize(len / 4 * 3 + 1);
	uint8_t *w = r_bytes.ptrw();
	int64_t out = 0;
	uint32_t accum = 0;
	int bits = 0;
	int64_t padding = 0;
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '=') {
			padding++;
			continue;
		}
		// Data after the padding is malformed.
		if (padding || c >= 128 || decode_table.value[c] < 0) {
			return false;
		}
		accum = (accum << 6) | uint32_t(decode_table.value[c]);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			if (out >= r_bytes.size()) {
				return false;
			}
			w[out++] = uint8_t(accum >> bits);
		}
	}
	// A single character left over cannot encode a byte; padding makes a
	// group of four at most.
	if (bits >= 6 || padding > 2 || (padding && (len % 4) != 0)) {
		return false;
	}
	r_bytes.resize(out);
	return true;
}

Error VariantParser::_parse_byte_array_arguments(Stream *p_stream, Vector<uint8_t> &r_bytes, int &r_line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type != TOKEN_PARENTHESIS_OPEN) {
		r_err_str = "Expected '(' in constructor";
		return ERR_PARSE_ERROR;
	}

	get_token(p_stream, token, r_line, r_err_str);
	if (token.type == TOKEN_STRING) {
		// The text goes through 8-bit characters first, as the decoder expects.
		const String text = token.value;
		const CharString ascii = text.ascii();
		Vector<uint8_t> bytes;
		if (!_base64_decode(String(ascii.get_data()), bytes)) {
			r_err_str = "Invalid base64-encoded string";
			return ERR_PARSE_ERROR;
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TOKEN_PARENTHESIS_CLOSE) {
			r_err_str = "Expected ')' in constructor";
			return ERR_PARSE_ERROR;
		}
		r_bytes = bytes;
		return OK;
	}
	if (token.type == TOKEN_NUMBER || token.type == TOKEN_IDENTIFIER) {
		return _parse_constructor_numbers<uint8_t>(p_stream, token, true, r_bytes, r_line, r_err_str, "Expected number in constructor");
	}
	if (token.type == TOKEN_PARENTHESIS_CLOSE) {
		r_bytes.clear();
		return OK;
	}
	r_err_str = "Expected base64 string, or list of numbers in constructor";
	return ERR_PARSE_ERROR;
}

Error VariantParser::parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	switch (r_token.type) {
		case TOKEN_BRACE_OPEN: {
			Dictionary d;
			const Error err = _parse_dictionary_items(d, p_stream, r_line, r_err_str, p_res_parser);
			if (err) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TOKEN_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array_items(a, p_stream, r_line, r_err_str, p_res_parser);
			if (err) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_STRING_NAME:
		case TOKEN_NUMBER:
		case TOKEN_COLOR:
			r_value = r_token.value;
			return OK;
		case TOKEN_IDENTIFIER: {
			const String id = r_token.value;
			return _parse_identifier(id, r_token, r_value, p_stream, r_line, r_err_str, p_res_parser);
		}
		default:
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[r_token.type < TOKEN_MAX ? r_token.type : TOKEN_ERROR]));
			return ERR_PARSE_ERROR;
	}
}

namespace {

// The math constructors: name, number count and whether the numbers are integers.
struct MathConstructor {
	const char *name;
	Variant::Type type;
	int count;
	bool integer;
};

const MathConstructor math_constructors[] = {
	{ "Vector2", Variant::VECTOR2, 2, false },
	{ "Vector2i", Variant::VECTOR2I, 2, true },
	{ "Rect2", Variant::RECT2, 4, false },
	{ "Rect2i", Variant::RECT2I, 4, true },
	{ "Vector3", Variant::VECTOR3, 3, false },
	{ "Vector3i", Variant::VECTOR3I, 3, true },
	{ "Vector4", Variant::VECTOR4, 4, false },
	{ "Vector4i", Variant::VECTOR4I, 4, true },
	{ "Transform2D", Variant::TRANSFORM2D, 6, false },
	{ "Matrix32", Variant::TRANSFORM2D, 6, false },
	{ "Plane", Variant::PLANE, 4, false },
	{ "Quaternion", Variant::QUATERNION, 4, false },
	{ "Quat", Variant::QUATERNION, 4, false },
	{ "AABB", Variant::AABB, 6, false },
	{ "Rect3", Variant::AABB, 6, false },
	{ "Basis", Variant::BASIS, 9, false },
	{ "Matrix3", Variant::BASIS, 9, false },
	{ "Transform3D", Variant::TRANSFORM3D, 12, false },
	{ "Transform", Variant::TRANSFORM3D, 12, false },
	{ "Projection", Variant::PROJECTION, 16, false },
	{ "Color", Variant::COLOR, 4, false },
};

struct PackedNumberArray {
	const char *name;
	Variant::Type type;
};

const PackedNumberArray packed_number_arrays[] = {
	{ "PackedInt32Array", Variant::PACKED_INT32_ARRAY },
	{ "PackedIntArray", Variant::PACKED_INT32_ARRAY },
	{ "PoolIntArray", Variant::PACKED_INT32_ARRAY },
	{ "IntArray", Variant::PACKED_INT32_ARRAY },
	{ "PackedInt64Array", Variant::PACKED_INT64_ARRAY },
	{ "PackedFloat32Array", Variant::PACKED_FLOAT32_ARRAY },
	{ "PackedRealArray", Variant::PACKED_FLOAT32_ARRAY },
	{ "PoolRealArray", Variant::PACKED_FLOAT32_ARRAY },
	{ "FloatArray", Variant::PACKED_FLOAT32_ARRAY },
	{ "PackedFloat64Array", Variant::PACKED_FLOAT64_ARRAY },
	{ "PackedVector2Array", Variant::PACKED_VECTOR2_ARRAY },
	{ "PoolVector2Array", Variant::PACKED_VECTOR2_ARRAY },
	{ "Vector2Array", Variant::PACKED_VECTOR2_ARRAY },
	{ "PackedVector3Array", Variant::PACKED_VECTOR3_ARRAY },
	{ "PoolVector3Array", Variant::PACKED_VECTOR3_ARRAY },
	{ "Vector3Array", Variant::PACKED_VECTOR3_ARRAY },
	{ "PackedVector4Array", Variant::PACKED_VECTOR4_ARRAY },
	{ "PoolVector4Array", Variant::PACKED_VECTOR4_ARRAY },
	{ "Vector4Array", Variant::PACKED_VECTOR4_ARRAY },
	{ "PackedColorArray", Variant::PACKED_COLOR_ARRAY },
	{ "PoolColorArray", Variant::PACKED_COLOR_ARRAY },
	{ "ColorArray", Variant::PACKED_COLOR_ARRAY },
};

Variant make_math_value(Variant::Type p_type, const float *f, const int32_t *i) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(f[0], f[1]);
		case Variant::VECTOR2I:
			return Vector2i(i[0], i[1]);
		case Variant::RECT2:
			return Rect2(f[0], f[1], f[2], f[3]);
		case Variant::RECT2I:
			return Rect2i(i[0], i[1], i[2], i[3]);
		case Variant::VECTOR3:
			return Vector3(f[0], f[1], f[2]);
		case Variant::VECTOR3I:
			return Vector3i(i[0], i[1], i[2]);
		case Variant::VECTOR4:
			return Vector4(f[0], f[1], f[2], f[3]);
		case Variant::VECTOR4I:
			return Vector4i(i[0], i[1], i[2], i[3]);
		case Variant::TRANSFORM2D: {
			Transform2D m;
			m.columns[0] = Vector2(f[0], f[1]);
			m.columns[1] = Vector2(f[2], f[3]);
			m.columns[2] = Vector2(f[4], f[5]);
			return m;
		}
		case Variant::PLANE:
			return Plane(f[0], f[1], f[2], f[3]);
		case Variant::QUATERNION: {
			Quaternion q;
			q.x = f[0];
			q.y = f[1];
			q.z = f[2];
			q.w = f[3];
			return q;
		}
		case Variant::AABB:
			return ::AABB(Vector3(f[0], f[1], f[2]), Vector3(f[3], f[4], f[5]));
		case Variant::BASIS: {
			Basis b;
			for (int r = 0; r < 3; r++) {
				b.rows[r] = Vector3(f[r * 3 + 0], f[r * 3 + 1], f[r * 3 + 2]);
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			Transform3D t;
			for (int r = 0; r < 3; r++) {
				t.basis.rows[r] = Vector3(f[r * 3 + 0], f[r * 3 + 1], f[r * 3 + 2]);
			}
			t.origin = Vector3(f[9], f[10], f[11]);
			return t;
		}
		case Variant::PROJECTION: {
			Projection p;
			for (int c = 0; c < 4; c++) {
				p.columns[c] = Vector4(f[c * 4 + 0], f[c * 4 + 1], f[c * 4 + 2], f[c * 4 + 3]);
			}
			return p;
		}
		case Variant::COLOR:
			return Color(f[0], f[1], f[2], f[3]);
		default:
			return Variant();
	}
}

template <typename E, int N>
Vector<E> group_numbers(const Vector<float> &p_numbers) {
	Vector<E> out;
	const int64_t count = p_numbers.size() / N;
	out.resize(count);
	E *w = out.ptrw();
	const float *r = p_numbers.ptr();
	for (int64_t i = 0; i < count; i++) {
		if constexpr (std::is_same_v<E, Vector2>) {
			w[i] = Vector2(r[i * 2], r[i * 2 + 1]);
		} else if constexpr (std::is_same_v<E, Vector3>) {
			w[i] = Vector3(r[i * 3], r[i * 3 + 1], r[i * 3 + 2]);
		} else if constexpr (std::is_same_v<E, Vector4>) {
			w[i] = Vector4(r[i * 4], r[i * 4 + 1], r[i * 4 + 2], r[i * 4 + 3]);
		} else {
			w[i] = Color(r[i * 4], r[i * 4 + 1], r[i * 4 + 2], r[i * 4 + 3]);
		}
	}
	return out;
}

} // namespace

Error VariantParser::_parse_identifier(const String &p_id, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	if (p_id == "true") {
		r_value = true;
		return OK;
	}
	if (p_id == "false") {
		r_value = false;
		return OK;
	}
	if (p_id == "null" || p_id == "nil") {
		r_value = Variant();
		return OK;
	}
	if (p_id == "inf" || p_id == "-inf" || p_id == "inf_neg" || p_id == "nan") {
		r_value = _parse_special_float(p_id);
		return OK;
	}

	for (const MathConstructor &mc : math_constructors) {
		if (p_id != mc.name) {
			continue;
		}
		float floats[16] = {};
		int32_t ints[16] = {};
		if (mc.integer) {
			Vector<int32_t> args;
			if (_parse_constructor_numbers<int32_t>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor") != OK) {
				return ERR_PARSE_ERROR;
			}
			if (args.size() != mc.count) {
				r_err_str = vformat("Expected %d arguments for constructor", mc.count);
				return ERR_PARSE_ERROR;
			}
			memcpy(ints, args.ptr(), sizeof(int32_t) * size_t(mc.count));
		} else {
			Vector<float> args;
			if (_parse_constructor_numbers<float>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor") != OK) {
				return ERR_PARSE_ERROR;
			}
			if (args.size() != mc.count) {
				r_err_str = vformat("Expected %d arguments for constructor", mc.count);
				return ERR_PARSE_ERROR;
			}
			memcpy(floats, args.ptr(), sizeof(float) * size_t(mc.count));
		}
		r_value = make_math_value(mc.type, floats, ints);
		return OK;
	}

	for (const PackedNumberArray &pa : packed_number_arrays) {
		if (p_id != pa.name) {
			continue;
		}
		switch (pa.type) {
			case Variant::PACKED_INT32_ARRAY: {
				Vector<int32_t> args;
				Error err = _parse_constructor_numbers<int32_t>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor");
				if (err) {
					return err;
				}
				r_value = args;
			} break;
			case Variant::PACKED_INT64_ARRAY: {
				Vector<int64_t> args;
				Error err = _parse_constructor_numbers<int64_t>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor");
				if (err) {
					return err;
				}
				r_value = args;
			} break;
			case Variant::PACKED_FLOAT32_ARRAY: {
				Vector<float> args;
				Error err = _parse_constructor_numbers<float>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor");
				if (err) {
					return err;
				}
				r_value = args;
			} break;
			case Variant::PACKED_FLOAT64_ARRAY: {
				Vector<double> args;
				Error err = _parse_constructor_numbers<double>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor");
				if (err) {
					return err;
				}
				r_value = args;
			} break;
			default: {
				Vector<float> args;
				Error err = _parse_constructor_numbers<float>(p_stream, r_token, false, args, r_line, r_err_str, "Expected float in constructor");
				if (err) {
					return err;
				}
				if (pa.type == Variant::PACKED_VECTOR2_ARRAY) {
					r_value = group_numbers<Vector2, 2>(args);
				} else if (pa.type == Variant::PACKED_VECTOR3_ARRAY) {
					r_value = group_numbers<Vector3, 3>(args);
				} else if (pa.type == Variant::PACKED_VECTOR4_ARRAY) {
					r_value = group_numbers<Vector4, 4>(args);
				} else {
					r_value = group_numbers<Color, 4>(args);
				}
			} break;
		}
		return OK;
	}

	if (p_id == "PackedByteArray" || p_id == "PoolByteArray" || p_id == "ByteArray") {
		Vector<uint8_t> bytes;
		if (_parse_byte_array_arguments(p_stream, bytes, r_line, r_err_str) != OK) {
			return ERR_PARSE_ERROR;
		}
		r_value = bytes;
		return OK;
	}

	if (p_id == "PackedStringArray" || p_id == "PoolStringArray" || p_id == "StringArray") {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TOKEN_PARENTHESIS_OPEN) {
			r_err_str = "Expected '('";
			return ERR_PARSE_ERROR;
		}
		Vector<String> strings;
		while (true) {
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.type == TOKEN_PARENTHESIS_CLOSE) {
				break;
			}
			if (r_token.type != TOKEN_STRING) {
				r_err_str = "Expected string";
				return ERR_PARSE_ERROR;
			}
			strings.push_back(r_token.value);
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.type == TOKEN_PARENTHESIS_CLOSE) {
				break;
			}
			if (r_token.type != TOKEN_COMMA) {
				r_err_str = "Expected ',' or ')'";
				return ERR_PARSE_ERROR;
			}
		}
		r_value = strings;
		return OK;
	}

	if (p_id == "NodePath" || p_id == "RID" || p_id == "Signal" || p_id == "Callable") {
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TOKEN_PARENTHESIS_OPEN) {
			r_err_str = "Expected '('";
			return ERR_PARSE_ERROR;
		}
		if (p_id == "NodePath") {
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.type != TOKEN_STRING) {
				r_err_str = "Expected string as argument for NodePath()";
				return ERR_PARSE_ERROR;
			}
			// Stored at once: a missing ")" leaves the path in the value.
			r_value = NodePath(String(r_token.value));
		} else if (p_id == "RID") {
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.type == TOKEN_PARENTHESIS_CLOSE) {
				r_value = ::RID();
				return OK;
			}
			if (r_token.type != TOKEN_NUMBER) {
				r_err_str = "Expected number as argument or ')'";
				return ERR_PARSE_ERROR;
			}
			const ::RID rid = ::RID::from_uint64(uint64_t(r_token.value));
			get_token(p_stream, r_token, r_line, r_err_str);
			if (r_token.type != TOKEN_PARENTHESIS_CLOSE) {
				r_err_str = "Expected ')'";
				return ERR_PARSE_ERROR;
			}
			r_value = rid;
			return OK;
		} else if (p_id == "Signal") {
			r_value = Signal();
		} else {
			r_value = Callable();
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TOKEN_PARENTHESIS_CLOSE) {
			r_err_str = "Expected ')'";
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	if (p_id == "Object") {
		return _parse_object(r_value, p_stream, r_line, r_err_str, p_res_parser);
	}
	if (p_id == "Resource" || p_id == "SubResource" || p_id == "ExtResource") {
		return _parse_resource(p_id, r_token, r_value, p_stream, r_line, r_err_str, p_res_parser);
	}
	if (p_id == "Dictionary" || p_id == "Array") {
		return _parse_typed_container(p_id, r_token, r_value, p_stream, r_line, r_err_str, p_res_parser);
	}

	r_err_str = vformat("Unexpected identifier '%s'", p_id);
	return ERR_PARSE_ERROR;
}

Error VariantParser::_parse_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	return parse_separated_items(p_stream, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Unexpected EOF while parsing array", "Expected ','", [&](Token &r_token) -> Error {
		Variant v;
		const Error err = parse_value(r_token, v, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			return err;
		}
		r_array.push_back(v);
		return OK;
	});
}

Error VariantParser::_parse_dictionary_items(Dictionary &r_object, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	static const char *const eof_message = "Unexpected EOF while parsing dictionary";
	// The stream's end is checked before every token the loop reads; the
	// value after the colon is the one read here.
	return parse_separated_items(p_stream, r_line, r_err_str, TOKEN_BRACE_CLOSE, eof_message, "Expected '}' or ','", [&](Token &r_token) -> Error {
		Variant key;
		Error err = parse_value(r_token, key, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			return err;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TOKEN_COLON) {
			r_err_str = "Expected ':'";
			return ERR_PARSE_ERROR;
		}
		if (p_stream->is_eof()) {
			r_err_str = eof_message;
			return ERR_FILE_CORRUPT;
		}

		get_token(p_stream, r_token, r_line, r_err_str);
		Variant value;
		err = parse_value(r_token, value, p_stream, r_line, r_err_str, p_res_parser);
		// A missing dependency still leaves an entry behind.
		if (err && err != ERR_FILE_MISSING_DEPENDENCIES) {
			return err;
		}
		r_object[key] = value;
		return OK;
	});
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceParser *p_res_parser) {
	Token token;
	if (get_token(p_stream, token, r_err_line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}
	if (token.type == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	return parse_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser);
}
