#pragma once

// JSON: the engine's reader and writer of JSON text, and the tagged encoding
// that carries every engine value through JSON. A JSON object holds one
// value (parsed from text or set directly), optionally the text it was
// parsed from, and the line and message of the last failed parse. Reading
// never prints; the writer reports cycles, too deep nesting and NaN.

#include "core/io/resource.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstdint>

struct ContainerTypeInfo;

class JSON : public Resource {
	ZVCLASS(JSON, Resource);

public:
	// Deeper nesting than this is refused by the reader, the writer and the
	// native encoding alike; it bounds the recursion on the call stack.
	static constexpr int MAX_RECURSION_DEPTH = 1024;

	enum TokenKind {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_NUMBER,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_END,
		TOKEN_MAX
	};

	// The decoded text of a string, the number, or the run of letters of an identifier.
	struct Token {
		TokenKind type = TOKEN_END;
		Variant value;
	};

	// How messages name each token kind.
	static const char *token_name[TOKEN_MAX];

private:
	String parsed_text;
	Variant data;
	String error_message;
	int32_t error_line = 0;

	// Options and the containers on the path being written, per stringify call.
	struct WriterState;

	[[nodiscard]] static Error _read_token(const char32_t *p_text, int32_t &r_index, int32_t p_len, Token &r_token, int32_t &r_line, String &r_err_str);
	[[nodiscard]] static Error _read_value(Variant &r_value, Token &p_token, const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str);
	// Reads the items of an object or array up to p_close, separated by
	// commas; p_item reads one item from its first token.
	template <typename F>
	[[nodiscard]] static Error _read_items(const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, String &r_err_str, TokenKind p_close, const char *p_expected_close, const char *p_expected_comma, F p_item);
	[[nodiscard]] static Error _read_object(Dictionary &r_object, const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str);
	[[nodiscard]] static Error _read_array(Array &r_array, const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str);
	[[nodiscard]] static Error _read_document(const String &p_json, Variant &r_value, String &r_err_str, int32_t &r_err_line);

	static void _stringify(String &r_out, const Variant &p_var, int p_depth, WriterState &p_state);
	static void _stringify_array(String &r_out, const Array &p_array, int p_depth, WriterState &p_state);
	static void _stringify_dictionary(String &r_out, const Dictionary &p_dictionary, int p_depth, WriterState &p_state);

	static bool _encode_container_type(Dictionary &r_dictionary, const String &p_key, const ContainerTypeInfo &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dictionary, const String &p_key, ContainerTypeInfo &r_type, bool p_allow_objects);
	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);
	static Variant _to_native_dictionary(const Dictionary &p_dictionary, bool p_allow_objects, int p_depth);
	static Variant _to_native_object(const Dictionary &p_dictionary, const String &p_class, bool p_allow_objects, int p_depth);

protected:
	static void _bind_methods();

public:
	JSON();
	~JSON() override;

	// The JSON text of a value: compact with an empty indent, one item per
	// line otherwise. Failures are reported and leave placeholders in the text.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	// The value of a JSON text, or nil after reporting the parse error.
	static Variant parse_string(const String &p_json_string);

	// Reads the text into data; the line and message of a failure are kept.
	Error parse(const String &p_json_string, bool p_keep_text = false);

	Variant get_data() const { return data; }
	// Also forgets the kept text, which no longer describes the value.
	void set_data(const Variant &p_data);
	String get_parsed_text() const { return parsed_text; }
	int get_error_line() const { return error_line; }
	String get_error_message() const { return error_message; }

	// A value JSON can carry (nil, bool, strings, arrays, dictionaries) that
	// stands for any engine value; objects only with p_full_objects.
	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	// The engine value an encoded value stands for; objects only with p_allow_objects.
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);
};
