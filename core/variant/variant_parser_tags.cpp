// Tags and assignments of the text syntax: the structure of settings files,
// text scenes and resources around the values.

#include "core/variant/variant_parser.h"
#include "core/variant/variant_parser_token_text.h"

#include "core/templates/local_vector.h"

Error VariantParser::parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.type != TOKEN_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}
	return parse_tag_body(token, p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
}

Error VariantParser::parse_tag_body(const Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_tag.fields.clear();
	if (p_token.type != TOKEN_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	if (p_simple_tag) {
		r_tag.name = "";
		const bool utf8 = p_stream->is_utf8();
		LocalVector<uint8_t> bytes;
		TokenTextBuffer text;
		char32_t prev = 0;
		while (true) {
			const char32_t c = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_err_str = "Unexpected EOF while parsing simple tag";
				return ERR_PARSE_ERROR;
			}
			if (c == ']' && prev != '\\') {
				break;
			}
			if (utf8) {
				bytes.push_back(uint8_t(c));
			} else {
				text.push_back(c);
			}
			prev = c;
		}
		if (utf8) {
			String name;
			name.append_utf8(reinterpret_cast<const char *>(bytes.ptr()), int64_t(bytes.size()));
			r_tag.name = name.strip_edges();
		} else {
			r_tag.name = text.as_string().strip_edges();
		}
		return OK;
	}

	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type != TOKEN_IDENTIFIER) {
		r_err_str = "Expected identifier (tag name)";
		return ERR_PARSE_ERROR;
	}
	r_tag.name = token.value;
	bool parsing_fields = false;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			return ERR_FILE_CORRUPT;
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type == TOKEN_BRACKET_CLOSE) {
			return OK;
		}

		if (!parsing_fields && (token.type == TOKEN_PERIOD || token.type == TOKEN_COLON)) {
			r_tag.name += token.type == TOKEN_PERIOD ? "." : ":";
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type != TOKEN_IDENTIFIER) {
				r_err_str = "Expected identifier";
				return ERR_PARSE_ERROR;
			}
			r_tag.name += String(token.value);
			continue;
		}

		if (token.type != TOKEN_IDENTIFIER) {
			r_err_str = "Expected identifier";
			return ERR_PARSE_ERROR;
		}
		const String id = token.value;
		parsing_fields = true;

		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TOKEN_EQUAL) {
			r_err_str = "Expected '=' after identifier";
			return ERR_PARSE_ERROR;
		}

		get_token(p_stream, token, r_line, r_err_str);
		Variant value;
		const Error err = parse_value(token, value, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			return err;
		}
		r_tag.fields[id] = value;
	}
}

Error VariantParser::parse_tag_or_assign(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_assign = "";
	TokenTextBuffer what;

	while (true) {
		char32_t c;
		if (p_stream->saved) {
			c = p_stream->saved;
			p_stream->saved = 0;
		} else {
			c = p_stream->get_char();
		}
		if (p_stream->is_eof()) {
			return ERR_FILE_EOF;
		}

		if (c == ';') {
			while (true) {
				c = p_stream->get_char();
				if (p_stream->is_eof()) {
					return ERR_FILE_EOF;
				}
				if (c == '\n') {
					r_line++;
					break;
				}
			}
			continue;
		}

		if (c == '[' && what.length() == 0) {
			p_stream->saved = '[';
			return parse_tag(p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
		}

		if (c <= 32) {
			if (c == '\n') {
				r_line++;
			}
			continue;
		}

		if (c == '"') {
			p_stream->saved = '"';
			Token tk;
			if (get_token(p_stream, tk, r_line, r_err_str) != OK) {
				return ERR_PARSE_ERROR;
			}
			if (tk.type != TOKEN_STRING) {
				r_err_str = "Error reading quoted string";
				return ERR_INVALID_DATA;
			}
			// The quoted text replaces everything collected so far.
			what.clear();
			what.append(tk.value);
			continue;
		}

		if (c == '=') {
			r_assign = what.as_string();
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			return parse_value(token, r_value, p_stream, r_line, r_err_str, p_res_parser);
		}

		what.push_back(c);
	}
}
