#include "core/math/expression_tokenizer.h"

#include "core/string/char_utils.h"

#include <limits>

const char *const ExpressionTokenizer::token_name[TK_MAX] = {
	"CURLY BRACKET OPEN",
	"CURLY BRACKET CLOSE",
	"BRACKET OPEN",
	"BRACKET CLOSE",
	"PARENTHESIS OPEN",
	"PARENTHESIS CLOSE",
	"IDENTIFIER",
	"BUILTIN FUNC",
	"SELF",
	"CONSTANT",
	"BASIC TYPE",
	"COLON",
	"COMMA",
	"PERIOD",
	"OP IN",
	"OP EQUAL",
	"OP NOT EQUAL",
	"OP LESS",
	"OP LESS EQUAL",
	"OP GREATER",
	"OP GREATER EQUAL",
	"OP AND",
	"OP OR",
	"OP NOT",
	"OP ADD",
	"OP SUB",
	"OP MUL",
	"OP DIV",
	"OP MOD",
	"OP POW",
	"OP SHIFT LEFT",
	"OP SHIFT RIGHT",
	"OP BIT AND",
	"OP BIT OR",
	"OP BIT XOR",
	"OP BIT INVERT",
	"OP INPUT",
	"EOF",
	"ERROR",
};

ExpressionTokenizer::Value ExpressionTokenizer::Value::make_bool(bool p_value) {
	Value v;
	v.kind = BOOL;
	v.boolean = p_value;
	return v;
}

ExpressionTokenizer::Value ExpressionTokenizer::Value::make_int(int64_t p_value) {
	Value v;
	v.kind = INT;
	v.integer = p_value;
	return v;
}

ExpressionTokenizer::Value ExpressionTokenizer::Value::make_float(double p_value) {
	Value v;
	v.kind = FLOAT;
	v.real = p_value;
	return v;
}

ExpressionTokenizer::Value ExpressionTokenizer::Value::make_string(const String &p_value) {
	Value v;
	v.kind = STRING;
	v.string = p_value;
	return v;
}

static constexpr bool _is_hex_digit(char32_t p_char) {
	return is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

static constexpr uint32_t _hex_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return uint32_t(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return uint32_t(p_char - 'a' + 10);
	}
	return uint32_t(p_char - 'A' + 10);
}

void ExpressionTokenizer::set_error(const String &p_text) {
	if (error_set) {
		return;
	}
	error_text = p_text;
	error_set = true;
}

Error ExpressionTokenizer::_fail(Token &r_token, const char *p_message) {
	r_token.type = TK_ERROR;
	r_token.value = Value();
	set_error(p_message);
	return ERR_PARSE_ERROR;
}

Error ExpressionTokenizer::read_token(Token &r_token) {
	r_token.value = Value();
	const int64_t len = text.length();
	const char32_t *src = text.get_data();
	// Out-of-range positions read as the end marker, so a position restored
	// by the caller can never read outside the text.
	auto peek = [&]() -> char32_t {
		return (read_pos >= 0 && read_pos < len) ? src[read_pos] : 0;
	};

	while (true) {
		if (read_pos >= len) {
			r_token.type = TK_EOF;
			return OK;
		}
		const char32_t c = peek();
		read_pos++;

		switch (c) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case '+':
				r_token.type = TK_OP_ADD;
				return OK;
			case '-':
				r_token.type = TK_OP_SUB;
				return OK;
			case '/':
				r_token.type = TK_OP_DIV;
				return OK;
			case '%':
				r_token.type = TK_OP_MOD;
				return OK;
			case '^':
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			case '~':
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			case '!':
				if (peek() == '=') {
					read_pos++;
					r_token.type = TK_OP_NOT_EQUAL;
				} else {
					r_token.type = TK_OP_NOT;
				}
				return OK;
			case '&':
				if (peek() == '&') {
					read_pos++;
					r_token.type = TK_OP_AND;
				} else {
					r_token.type = TK_OP_BIT_AND;
				}
				return OK;
			case '|':
				if (peek() == '|') {
					read_pos++;
					r_token.type = TK_OP_OR;
				} else {
					r_token.type = TK_OP_BIT_OR;
				}
				return OK;
			case '*':
				if (peek() == '*') {
					read_pos++;
					r_token.type = TK_OP_POW;
				} else {
					r_token.type = TK_OP_MUL;
				}
				return OK;
			case '<':
				if (peek() == '=') {
					read_pos++;
					r_token.type = TK_OP_LESS_EQUAL;
				} else if (peek() == '<') {
					read_pos++;
					r_token.type = TK_OP_SHIFT_LEFT;
				} else {
					r_token.type = TK_OP_LESS;
				}
				return OK;
			case '>':
				if (peek() == '=') {
					read_pos++;
					r_token.type = TK_OP_GREATER_EQUAL;
				} else if (peek() == '>') {
					read_pos++;
					r_token.type = TK_OP_SHIFT_RIGHT;
				} else {
					r_token.type = TK_OP_GREATER;
				}
				return OK;
			case '=':
				if (peek() != '=') {
					return _fail(r_token, "Expected '='");
				}
				read_pos++;
				r_token.type = TK_OP_EQUAL;
				return OK;
			case '$': {
				if (!is_digit(peek())) {
					return _fail(r_token, "Expected number after '$'");
				}
				// Unsigned arithmetic wraps like the 32-bit index it becomes,
				// without the undefined behaviour of a signed overflow.
				uint32_t index = 0;
				while (is_digit(peek())) {
					index = index * 10u + uint32_t(peek() - '0');
					read_pos++;
				}
				r_token.type = TK_INPUT;
				r_token.value = Value::make_int(int32_t(index));
				return OK;
			}
			case '"':
			case '\'':
				return _read_string(c, r_token);
			default:
				break;
		}

		if (c <= 32) {
			continue; // Blanks and control codes separate tokens.
		}
		if (is_digit(c) || (c == '.' && is_digit(peek()))) {
			_read_number(c, r_token);
			return OK;
		}
		if (is_unicode_identifier_start(c)) {
			_read_name(r_token);
			return OK;
		}
		if (c == '.') {
			r_token.type = TK_PERIOD;
			return OK;
		}
		return _fail(r_token, "Unexpected character.");
	}
}

void ExpressionTokenizer::_read_number(char32_t p_first, Token &r_token) {
	enum State {
		STATE_INTEGER,
		STATE_HEX,
		STATE_BINARY,
		STATE_FRACTION,
		STATE_EXPONENT,
	};
	const int64_t len = text.length();
	const char32_t *src = text.get_data();

	// The literal is a contiguous run of the text: find its end first, then
	// copy it once.
	const int64_t begin = read_pos - 1;
	State state = STATE_INTEGER;
	bool is_float = false;
	bool hex_prefix_seen = false;
	bool binary_prefix_seen = false;
	bool exponent_sign_seen = false;
	bool exponent_digit_seen = false;

	char32_t c = p_first;
	bool first = true;
	while (true) {
		bool take = false;
		switch (state) {
			case STATE_INTEGER:
				if (is_digit(c)) {
					take = true;
					if (first && c == '0') {
						const char32_t next = read_pos < len ? src[read_pos] : 0;
						if (next == 'x' || next == 'X') {
							state = STATE_HEX;
						} else if (next == 'b' || next == 'B') {
							state = STATE_BINARY;
						}
					}
				} else if (c == '.') {
					take = true;
					state = STATE_FRACTION;
					is_float = true;
				} else if (c == 'e' || c == 'E') {
					take = true;
					state = STATE_EXPONENT;
					is_float = true;
				}
				break;
			case STATE_HEX:
				if (!hex_prefix_seen) {
					take = true; // The "x" that switched the state.
					hex_prefix_seen = true;
				} else {
					take = _is_hex_digit(c);
				}
				break;
			case STATE_BINARY:
				if (!binary_prefix_seen) {
					take = true;
					binary_prefix_seen = true;
				} else {
					take = c == '0' || c == '1';
				}
				break;
			case STATE_FRACTION:
				if (is_digit(c)) {
					take = true;
				} else if (c == 'e' || c == 'E') {
					take = true;
					state = STATE_EXPONENT;
				}
				break;
			case STATE_EXPONENT:
				if (is_digit(c)) {
					take = true;
					exponent_digit_seen = true;
				} else if ((c == '+' || c == '-') && !exponent_sign_seen && !exponent_digit_seen) {
					take = true;
					exponent_sign_seen = true;
				}
				break;
		}
		if (!take) {
			break; // This code point belongs to the next token.
		}
		if (!first) {
			read_pos++;
		}
		first = false;
		if (read_pos >= len) {
			break;
		}
		c = src[read_pos];
	}

	const String literal(src + begin, int64_t(read_pos) - begin);
	r_token.type = TK_CONSTANT;
	if (is_float) {
		r_token.value = Value::make_float(literal.to_float());
	} else if (binary_prefix_seen) {
		r_token.value = Value::make_int(literal.bin_to_int());
	} else if (hex_prefix_seen) {
		r_token.value = Value::make_int(literal.hex_to_int());
	} else {
		r_token.value = Value::make_int(literal.to_int());
	}
}

Error ExpressionTokenizer::_read_string(char32_t p_quote, Token &r_token) {
	const int64_t len = text.length();
	const char32_t *src = text.get_data();
	static constexpr char32_t no_lead = 0;
	static const char *const unterminated = "Unterminated String";
	static const char *const unpaired_lead = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
	static const char *const unpaired_trail = "Invalid UTF-16 sequence in string, unpaired trail surrogate";

	String str;
	char32_t lead = no_lead;
	while (true) {
		if (read_pos >= len) {
			return _fail(r_token, unterminated);
		}
		const char32_t ch = src[read_pos++];
		if (ch == 0) {
			return _fail(r_token, unterminated);
		}
		if (ch == p_quote) {
			if (lead != no_lead) {
				return _fail(r_token, unpaired_lead);
			}
			break;
		}
		if (ch != '\\') {
			if (lead != no_lead) {
				return _fail(r_token, unpaired_lead);
			}
			str += ch;
			continue;
		}

		if (read_pos >= len) {
			return _fail(r_token, unterminated);
		}
		const char32_t esc = src[read_pos++];
		char32_t res;
		switch (esc) {
			case 0:
				return _fail(r_token, unterminated);
			case 'b':
				res = 8;
				break;
			case 'f':
				res = 12;
				break;
			case 'n':
				res = 10;
				break;
			case 'r':
				res = 13;
				break;
			case 't':
				res = 9;
				break;
			case 'u':
			case 'U': {
				const int digits = esc == 'u' ? 4 : 6;
				res = 0;
				for (int i = 0; i < digits; i++) {
					if (read_pos >= len) {
						return _fail(r_token, unterminated);
					}
					const char32_t h = src[read_pos++];
					if (h == 0) {
						return _fail(r_token, unterminated);
					}
					if (!_is_hex_digit(h)) {
						return _fail(r_token, "Malformed hex constant in string");
					}
					res = (res << 4) | _hex_value(h);
				}
			} break;
			default:
				res = esc;
				break;
		}

		if (res >= 0xd800 && res <= 0xdbff) {
			if (lead != no_lead) {
				return _fail(r_token, unpaired_lead);
			}
			lead = res;
			continue;
		}
		if (res >= 0xdc00 && res <= 0xdfff) {
			if (lead == no_lead) {
				return _fail(r_token, unpaired_trail);
			}
			str += char32_t(((lead - 0xd800) << 10) + (res - 0xdc00) + 0x10000);
			lead = no_lead;
			continue;
		}
		if (lead != no_lead) {
			return _fail(r_token, unpaired_lead);
		}
		str += res;
	}

	r_token.type = TK_CONSTANT;
	r_token.value = Value::make_string(str);
	return OK;
}

void ExpressionTokenizer::_read_name(Token &r_token) {
	const int64_t len = text.length();
	const char32_t *src = text.get_data();
	const int64_t begin = read_pos - 1;
	while (read_pos < len && is_unicode_identifier_continue(src[read_pos])) {
		read_pos++;
	}
	const String name(src + begin, int64_t(read_pos) - begin);

	r_token.type = TK_CONSTANT;
	if (name == "in") {
		r_token.type = TK_OP_IN;
	} else if (name == "null") {
		r_token.value = Value();
	} else if (name == "true") {
		r_token.value = Value::make_bool(true);
	} else if (name == "false") {
		r_token.value = Value::make_bool(false);
	} else if (name == "PI") {
		r_token.value = Value::make_float(3.141592653589793);
	} else if (name == "TAU") {
		r_token.value = Value::make_float(6.283185307179586);
	} else if (name == "INF") {
		r_token.value = Value::make_float(std::numeric_limits<double>::infinity());
	} else if (name == "NAN") {
		r_token.value = Value::make_float(std::numeric_limits<double>::quiet_NaN());
	} else if (name == "not") {
		r_token.type = TK_OP_NOT;
	} else if (name == "or") {
		r_token.type = TK_OP_OR;
	} else if (name == "and") {
		r_token.type = TK_OP_AND;
	} else if (name == "self") {
		r_token.type = TK_SELF;
	} else {
		const int64_t type = names.get_type_by_name ? names.get_type_by_name(name) : type_not_found;
		if (type != type_not_found) {
			r_token.type = TK_BASIC_TYPE;
			r_token.value = Value::make_int(type);
		} else if (names.has_utility_function && names.has_utility_function(name)) {
			r_token.type = TK_BUILTIN_FUNC;
			r_token.value = Value::make_string(name);
		} else {
			r_token.type = TK_IDENTIFIER;
			r_token.value = Value::make_string(name);
		}
	}
}
