#pragma once

// The text syntax of values: a character stream over a text, the token
// reader, the value, tag and assignment readers (VariantParser) and the
// writer that emits what they read back (VariantTextWriter). Nothing here
// keeps state between calls; several threads may read and write at once.

#include "core/error/error_list.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <cstdint>

class VariantParser {
public:
	// A character source with a read-ahead buffer. Characters are UTF-8
	// bytes (is_utf8) or code points.
	struct Stream {
	private:
		enum : uint32_t {
			READAHEAD_SIZE = 2048
		};

		char32_t readahead_buffer[READAHEAD_SIZE];
		uint32_t readahead_pointer = 0;
		uint32_t readahead_filled = 0;
		bool eof = false;

	protected:
		// Fills up to p_num_chars characters; 0 means the source is exhausted.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _is_eof() const = 0;

	public:
		// Set before the first read to take one character per refill.
		bool readahead_enabled = true;
		// One character pushed back by a reader; 0 when none.
		char32_t saved = 0;

		virtual bool is_utf8() const = 0;

		// The next character, 0 at the end of the source.
		char32_t get_char();
		bool is_eof() const;

		virtual ~Stream() {}
	};

	// Bytes of an open file, each widened to one character; the reader
	// decodes quoted text as UTF-8. The stream owns the reference.
	struct StreamFile : public Stream {
		Ref<FileAccess> f;

	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		virtual bool is_utf8() const override { return true; }

		StreamFile() {}
		explicit StreamFile(const Ref<FileAccess> &p_file) :
				f(p_file) {}
	};

	// Code points of a String.
	struct StreamString : public Stream {
		String s;
		int32_t pos = 0;

	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		virtual bool is_utf8() const override { return false; }
	};

	enum TokenType {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_PARENTHESIS_OPEN,
		TOKEN_PARENTHESIS_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_STRING_NAME,
		TOKEN_NUMBER,
		TOKEN_COLOR,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_PERIOD,
		TOKEN_EQUAL,
		TOKEN_EOF,
		TOKEN_ERROR,
		TOKEN_MAX
	};

	// Punctuation, end and error tokens leave value as the previous token
	// left it: the typed container headers read the last identifier there.
	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

	// A bracketed header; a simple tag has a name and no fields.
	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	// Resources are reference-counted objects; the hooks hand them over as
	// such until the resource type exists to narrow the reference to.
	typedef Error (*ParseResourceFunc)(void *p_self, Stream *p_stream, Ref<RefCounted> &r_res, int &r_line, String &r_err_str);

	// The caller's hooks for resource references; called after the form's
	// name and "(", they read the arguments and the ")" themselves.
	struct ResourceParser {
		void *userdata = nullptr;
		ParseResourceFunc resource_func = nullptr;
		ParseResourceFunc ext_resource_func = nullptr;
		ParseResourceFunc sub_resource_func = nullptr;
	};

	// Display names of the token kinds, for messages.
	static const char *tk_name[TOKEN_MAX];

	static Error get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str);
	// Reads the value that starts with r_token (read by the caller).
	static Error parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser = nullptr);
	// ERR_FILE_EOF on an empty source.
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceParser *p_res_parser = nullptr);

	static Error parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);
	// Reads the rest of a tag opened by p_token.
	static Error parse_tag_body(const Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);
	// A tag (r_assign empty) or an assignment (r_assign and r_value set).
	static Error parse_tag_or_assign(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);

private:
	static Error _parse_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	static Error _parse_dictionary_items(Dictionary &r_object, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	// A number list "(a, b, ...)". With p_open_read the "(" and the first
	// item's token (in r_token) have been read already.
	template <typename T>
	static Error _parse_constructor_numbers(Stream *p_stream, Token &r_token, bool p_open_read, Vector<T> &r_construct, int &r_line, String &r_err_str, const char *p_missing_message);
	static Error _parse_byte_array_arguments(Stream *p_stream, Vector<uint8_t> &r_bytes, int &r_line, String &r_err_str);
	// -1.0 when the text names no special float.
	static double _parse_special_float(const String &p_text);

	static Error _parse_identifier(const String &p_id, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	static Error _parse_object(Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	static Error _parse_resource(const String &p_id, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	static Error _parse_typed_container(const String &p_id, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	// Resolves a type identifier of a typed container header. r_separator_read
	// is set when the separator after the type was consumed on the way.
	static Error _parse_container_type(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, TokenType p_separator, uint32_t &r_type, StringName &r_class_name, Variant &r_script, bool &r_separator_read);
};

class VariantTextWriter {
public:
	// Receives the text in pieces, in order; its result is ignored.
	typedef Error (*TextSinkFunc)(void *p_ud, const String &p_string);
	// A non-empty result is written verbatim in place of the resource.
	typedef String (*ResourceTextFunc)(void *p_ud, const Ref<RefCounted> &p_resource);

	// compat writes negative infinity as "inf_neg" and byte arrays as numbers.
	static Error write(const Variant &p_variant, TextSinkFunc p_store_string_func, void *p_store_string_ud, ResourceTextFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
	static Error write_to_string(const Variant &p_variant, String &r_string, ResourceTextFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);
	static Error append_to_string(void *p_ud, const String &p_string);

	// Shortest digits that read back to the same value (32-bit digits when
	// the value is exactly a 32-bit float); "0" for either zero.
	static String real_text(double p_value, bool p_compat);
	static String resource_reference_text(const String &p_path);
};
