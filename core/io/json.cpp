#include "core/io/json.h"

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <cstring>

const char *JSON::token_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

// Set just before the NaN warning prints, so it prints once per process. Two
// threads racing here print it twice at worst, which is harmless.
static bool nan_warning_printed = false;

struct JSON::WriterState {
	String indent;
	// ":" or ": " after keys, and nothing or a line feed between items.
	const char *colon = ":";
	const char *end_of_line = "";
	bool sort_keys = true;
	bool full_precision = false;
	// Identities of the arrays and dictionaries on the path being written:
	// only a container inside itself is found here, shared ones are not.
	HashSet<uint64_t> markers;
};

JSON::JSON() {
}

JSON::~JSON() {
}

// ---------------------------------------------------------------------------
// Reading.

static _FORCE_INLINE_ bool _is_ascii_letter(char32_t p_c) {
	return (p_c >= 'A' && p_c <= 'Z') || (p_c >= 'a' && p_c <= 'z');
}

// The value of a hexadecimal digit, or -1.
static _FORCE_INLINE_ int _hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return int(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return int(p_c - 'a') + 10;
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return int(p_c - 'A') + 10;
	}
	return -1;
}

// Four hex digits at p_text[r_index]; r_index ends past them. The caller has
// checked nothing: a terminator among them is an unterminated string.
static Error _read_hex4(const char32_t *p_text, int32_t &r_index, uint32_t &r_value, String &r_err_str) {
	uint32_t value = 0;
	for (int i = 0; i < 4; i++) {
		const char32_t c = p_text[r_index];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		const int digit = _hex_value(c);
		if (digit < 0) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		value = (value << 4) | uint32_t(digit);
		r_index++;
	}
	r_value = value;
	return OK;
}

// A string token; r_index is on the opening quote.
static Error _read_string_token(const char32_t *p_text, int32_t &r_index, String &r_string, int32_t &r_line, String &r_err_str) {
	int32_t index = r_index + 1;
	String text;
	// Plain runs are copied in one piece; escapes end a run.
	int32_t run_start = index;
	while (true) {
		const char32_t c = p_text[index];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (c == '"') {
			text.append_unchecked(p_text + run_start, index - run_start);
			index++;
			break;
		}
		if (c != '\\') {
			if (c == '\n') {
				r_line++;
			}
			index++;
			continue;
		}

		text.append_unchecked(p_text + run_start, index - run_start);
		index++; // Past the backslash.
		const char32_t escape = p_text[index];
		char32_t decoded = 0;
		switch (escape) {
			case 0:
				r_err_str = "Unterminated string";
				return ERR_PARSE_ERROR;
			case '"':
			case '/':
			case '\\':
				decoded = escape;
				break;
			case 'b':
				decoded = 8;
				break;
			case 'f':
				decoded = 12;
				break;
			case 'n':
				decoded = 10;
				break;
			case 'r':
				decoded = 13;
				break;
			case 't':
				decoded = 9;
				break;
			case 'u': {
				index++;
				uint32_t unit = 0;
				Error err = _read_hex4(p_text, index, unit, r_err_str);
				if (err != OK) {
					return err;
				}
				if (unit >= 0xD800 && unit <= 0xDBFF) {
					// A lead surrogate needs an escaped trail surrogate right after it.
					if (p_text[index] != '\\' || p_text[index + 1] != 'u') {
						r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					index += 2;
					uint32_t trail = 0;
					err = _read_hex4(p_text, index, trail, r_err_str);
					if (err != OK) {
						return err;
					}
					if (trail < 0xDC00 || trail > 0xDFFF) {
						r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					decoded = char32_t((unit - 0xD800) * 0x400 + (trail - 0xDC00) + 0x10000);
				} else if (unit >= 0xDC00 && unit <= 0xDFFF) {
					r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
					return ERR_PARSE_ERROR;
				} else {
					decoded = char32_t(unit);
				}
				// Already past the digits.
				index--;
			} break;
			default:
				r_err_str = "Invalid escape sequence";
				return ERR_PARSE_ERROR;
		}
		text.append_unchecked(&decoded, 1);
		index++;
		run_start = index;
	}
	r_string = text;
	r_index = index;
	return OK;
}

Error JSON::_read_token(const char32_t *p_text, int32_t &r_index, int32_t p_len, Token &r_token, int32_t &r_line, String &r_err_str) {
	if (p_len < 1) {
		r_err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}

	// A token of one character, past which reading goes on.
	auto single = [&](TokenKind p_kind) -> Error {
		r_token.type = p_kind;
		r_token.value = Variant();
		r_index++;
		return OK;
	};

	while (true) {
		const char32_t c = p_text[r_index];
		switch (c) {
			case 0:
				r_token.type = TOKEN_END;
				r_token.value = Variant();
				return OK;
			case '\n':
				r_line++;
				r_index++;
				continue;
			case '{':
				return single(TOKEN_BRACE_OPEN);
			case '}':
				return single(TOKEN_BRACE_CLOSE);
			case '[':
				return single(TOKEN_BRACKET_OPEN);
			case ']':
				return single(TOKEN_BRACKET_CLOSE);
			case ':':
				return single(TOKEN_COLON);
			case ',':
				return single(TOKEN_COMMA);
			case '"': {
				String text;
				const Error err = _read_string_token(p_text, r_index, text, r_line, r_err_str);
				if (err != OK) {
					return err;
				}
				r_token.type = TOKEN_STRING;
				r_token.value = text;
				return OK;
			}
			default:
				break;
		}

		if (c <= 32) {
			// Every control character and the space separate tokens.
			r_index++;
			continue;
		}
		if (c == '-' || (c >= '0' && c <= '9')) {
			// A lone "-" consumes nothing: it is read again as the next token,
			// so the text fails where the grammar needs something else.
			const char32_t *start = p_text + r_index;
			const char32_t *end = start;
			const double number = String::to_float(start, &end);
			r_index += int32_t(end - start);
			r_token.type = TOKEN_NUMBER;
			r_token.value = number;
			return OK;
		}
		if (_is_ascii_letter(c)) {
			const int32_t start = r_index;
			while (_is_ascii_letter(p_text[r_index])) {
				r_index++;
			}
			r_token.type = TOKEN_IDENTIFIER;
			r_token.value = String(p_text + start, r_index - start);
			return OK;
		}
		r_err_str = "Unexpected character";
		return ERR_PARSE_ERROR;
	}
}

Error JSON::_read_value(Variant &r_value, Token &p_token, const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str) {
	if (p_depth > MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (p_token.type) {
		case TOKEN_BRACE_OPEN: {
			Dictionary object;
			const Error err = _read_object(object, p_text, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = object;
			return OK;
		}
		case TOKEN_BRACKET_OPEN: {
			Array array;
			const Error err = _read_array(array, p_text, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = array;
			return OK;
		}
		case TOKEN_IDENTIFIER: {
			const String id = p_token.value;
			if (id == "true") {
				r_value = true;
			} else if (id == "false") {
				r_value = false;
			} else if (id == "null") {
				r_value = Variant();
			} else {
				r_err_str = "Expected 'true', 'false', or 'null', got '" + id + "'";
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_NUMBER:
			r_value = p_token.value;
			return OK;
		default:
			r_err_str = String("Expected value, got '") + token_name[p_token.type] + "'";
			return ERR_PARSE_ERROR;
	}
}

template <typename F>
Error JSON::_read_items(const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, String &r_err_str, TokenKind p_close, const char *p_expected_close, const char *p_expected_comma, F p_item) {
	Token token;
	bool need_comma = false;
	while (true) {
		if (r_index >= p_len) {
			r_err_str = p_expected_close;
			return ERR_PARSE_ERROR;
		}
		const Error err = _read_token(p_text, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == p_close) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				r_err_str = p_expected_comma;
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		const Error item_err = p_item(token);
		if (item_err != OK) {
			return item_err;
		}
		need_comma = true;
	}
}

Error JSON::_read_object(Dictionary &r_object, const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str) {
	return _read_items(p_text, r_index, p_len, r_line, r_err_str, TOKEN_BRACE_CLOSE, "Expected '}'", "Expected '}' or ','", [&](Token &r_token) -> Error {
		if (r_token.type != TOKEN_STRING) {
			r_err_str = "Expected key";
			return ERR_PARSE_ERROR;
		}
		const Variant key = r_token.value;

		Error err = _read_token(p_text, r_index, p_len, r_token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (r_token.type != TOKEN_COLON) {
			r_err_str = "Expected ':'";
			return ERR_PARSE_ERROR;
		}
		if (r_index >= p_len) {
			r_err_str = "Expected '}'";
			return ERR_PARSE_ERROR;
		}
		err = _read_token(p_text, r_index, p_len, r_token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		Variant value;
		err = _read_value(value, r_token, p_text, r_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		// A repeated key keeps its first position and takes the last value.
		r_object[key] = value;
		return OK;
	});
}

Error JSON::_read_array(Array &r_array, const char32_t *p_text, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str) {
	return _read_items(p_text, r_index, p_len, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'", "Expected ','", [&](Token &r_token) -> Error {
		Variant value;
		const Error err = _read_value(value, r_token, p_text, r_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		r_array.push_back(value);
		return OK;
	});
}

Error JSON::_read_document(const String &p_json, Variant &r_value, String &r_err_str, int32_t &r_err_line) {
	const char32_t *text = p_json.get_data();
	const int32_t len = int32_t(p_json.length());
	int32_t index = 0;
	r_err_line = 0;

	Token token;
	Error err = _read_token(text, index, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	err = _read_value(r_value, token, text, index, len, r_err_line, 0, r_err_str);

	if (err == OK && index < len) {
		// Only whitespace may follow the value.
		err = _read_token(text, index, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TOKEN_END) {
			r_err_str = "Expected 'EOF'";
			r_value = Variant();
			return ERR_PARSE_ERROR;
		}
	}
	return err;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	const Error err = _read_document(p_json_string, data, error_message, error_line);
	if (err == OK) {
		error_line = 0;
	}
	if (p_keep_text) {
		parsed_text = p_json_string;
	}
	return err;
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(p_json_string);
	if (err != OK) {
		ERR_PRINT("Parse JSON failed. Error at line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message());
		return Variant();
	}
	return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	parsed_text = String();
}

// ---------------------------------------------------------------------------
// Writing.

// Appends the text between double quotes with the five control characters,
// the backslash and the quote escaped; everything else goes in unchanged.
static void _append_json_string(String &r_out, const String &p_text) {
	const char32_t *src = p_text.get_data();
	const int64_t len = p_text.length();
	r_out += U'"';
	int64_t run_start = 0;
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		const char *escape = nullptr;
		switch (c) {
			case '\\':
				escape = "\\\\";
				break;
			case '"':
				escape = "\\\"";
				break;
			case 8:
				escape = "\\b";
				break;
			case 12:
				escape = "\\f";
				break;
			case '\n':
				escape = "\\n";
				break;
			case '\r':
				escape = "\\r";
				break;
			case '\t':
				escape = "\\t";
				break;
			default:
				continue;
		}
		r_out.append_unchecked(src + run_start, i - run_start);
		r_out += escape;
		run_start = i + 1;
	}
	r_out.append_unchecked(src + run_start, len - run_start);
	r_out += U'"';
}

static void _append_number(String &r_out, double p_number, bool p_full_precision) {
	if (p_number == 0.0) {
		// Negative zero too: JSON readers disagree about "-0".
		r_out += "0.0";
		return;
	}
	if (std::isinf(p_number)) {
		// Out of range for every reader, which gives the infinity back.
		r_out += p_number > 0 ? "1e99999" : "-1e99999";
		return;
	}
	if (std::isnan(p_number)) {
		if (!nan_warning_printed) {
			nan_warning_printed = true;
			WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
		}
		r_out += "null";
		return;
	}
	if (p_full_precision) {
		const String text = String::num_scientific(p_number);
		r_out += text;
		if (text.find_char('.') < 0 && text.find_char('e') < 0) {
			r_out += ".0";
		}
		return;
	}
	// Fifteen significant digits; from 1e14 up still one decimal.
	int decimals = 14 - int(std::floor(std::log10(std::fabs(p_number))));
	if (decimals < 1) {
		decimals = 1;
	}
	const String text = String::num(p_number, decimals);
	// A magnitude too small for the decimals rounds to zero, which has no sign here.
	r_out += text == "-0.0" ? String("0.0") : text;
}

void JSON::_stringify(String &r_out, const Variant &p_var, int p_depth, WriterState &p_state) {
	if (p_depth > MAX_RECURSION_DEPTH) {
		r_out += "...";
		ERR_PRINT("JSON structure is too deep. Bailing.");
		return;
	}

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_out += "null";
			return;
		case Variant::BOOL:
			r_out += p_var.booleanize() ? "true" : "false";
			return;
		case Variant::INT:
			r_out += String::num_int64(int64_t(p_var));
			return;
		case Variant::FLOAT:
			_append_number(r_out, double(p_var), p_state.full_precision);
			return;
		case Variant::DICTIONARY:
			_stringify_dictionary(r_out, p_var.operator Dictionary(), p_depth, p_state);
			return;
		case Variant::ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
			_stringify_array(r_out, p_var.operator Array(), p_depth, p_state);
			return;
		default:
			_append_json_string(r_out, p_var.operator String());
			return;
	}
}

void JSON::_stringify_array(String &r_out, const Array &p_array, int p_depth, WriterState &p_state) {
	const uint64_t identity = p_array.record_id();
	if (p_state.markers.has(identity)) {
		r_out += "\"[...]\"";
		ERR_PRINT("Converting circular structure to JSON.");
		return;
	}
	const int size = p_array.size();
	if (size == 0) {
		r_out += "[]";
		return;
	}

	r_out += "[";
	r_out += p_state.end_of_line;
	p_state.markers.insert(identity);
	for (int i = 0; i < size; i++) {
		if (i > 0) {
			r_out += ",";
			r_out += p_state.end_of_line;
		}
		for (int level = 0; level <= p_depth; level++) {
			r_out += p_state.indent;
		}
		_stringify(r_out, p_array[i], p_depth + 1, p_state);
	}
	r_out += p_state.end_of_line;
	for (int level = 0; level < p_depth; level++) {
		r_out += p_state.indent;
	}
	r_out += "]";
	p_state.markers.erase(identity);
}

namespace {
// Orders dictionary entries by their keys without copying them.
struct EntryKeyOrder {
	_FORCE_INLINE_ bool operator()(const KeyValue<Variant, Variant> *p_a, const KeyValue<Variant, Variant> *p_b) const {
		return StringLikeVariantOrder::compare(p_a->key, p_b->key);
	}
};
} // namespace

void JSON::_stringify_dictionary(String &r_out, const Dictionary &p_dictionary, int p_depth, WriterState &p_state) {
	const uint64_t identity = p_dictionary.record_id();
	if (p_state.markers.has(identity)) {
		r_out += "\"{...}\"";
		ERR_PRINT("Converting circular structure to JSON.");
		return;
	}
	if (p_dictionary.is_empty()) {
		r_out += "{}";
		return;
	}

	r_out += "{";
	r_out += p_state.end_of_line;
	p_state.markers.insert(identity);

	// The entries themselves, so writing needs no lookup by key.
	LocalVector<const KeyValue<Variant, Variant> *> entries;
	entries.reserve(uint32_t(p_dictionary.size()));
	for (const KeyValue<Variant, Variant> &entry : p_dictionary) {
		entries.push_back(&entry);
	}
	if (p_state.sort_keys) {
		entries.sort_custom(EntryKeyOrder());
	}
	bool first = true;
	for (const KeyValue<Variant, Variant> *entry : entries) {
		if (!first) {
			r_out += ",";
			r_out += p_state.end_of_line;
		}
		first = false;
		for (int level = 0; level <= p_depth; level++) {
			r_out += p_state.indent;
		}
		// The key is written as a string value one level down.
		if (p_depth + 1 > MAX_RECURSION_DEPTH) {
			r_out += "...";
			ERR_PRINT("JSON structure is too deep. Bailing.");
		} else {
			_append_json_string(r_out, entry->key.operator String());
		}
		r_out += p_state.colon;
		_stringify(r_out, entry->value, p_depth + 1, p_state);
	}

	r_out += p_state.end_of_line;
	for (int level = 0; level < p_depth; level++) {
		r_out += p_state.indent;
	}
	r_out += "}";
	p_state.markers.erase(identity);
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	WriterState state;
	state.indent = p_indent;
	if (!p_indent.is_empty()) {
		state.colon = ": ";
		state.end_of_line = "\n";
	}
	state.sort_keys = p_sort_keys;
	state.full_precision = p_full_precision;
	String out;
	_stringify(out, p_var, 0, state);
	return out;
}

// ---------------------------------------------------------------------------
// Script interface.

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", D_METHOD("stringify", "data", "indent", "sort_keys", "full_precision"), &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("parse_string", "json_string"), &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("parse", "json_text", "keep_text"), &JSON::parse, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);

	ClassDB::bind_static_method("JSON", D_METHOD("from_native", "variant", "full_objects"), &JSON::from_native, DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("to_native", "json", "allow_objects"), &JSON::to_native, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

// ---------------------------------------------------------------------------
// Native value encoding.

static const char *DEPTH_MESSAGE = "Variant is too deep. Bailing.";

// The resource path of a script object, empty when it has none.
static String _script_path(const Ref<RefCounted> &p_script) {
	const Resource *resource = Object::cast_to<Resource>(p_script.ptr());
	return resource != nullptr ? resource->get_path() : String();
}

static bool _is_resource_path(const String &p_path) {
	return !p_path.is_empty() && p_path.begins_with("res://");
}

// The script a decoded value names, loaded through the resource loader
// (reusing a cached one); null after reporting a path that names no script.
static Ref<Resource> _load_script(const String &p_path) {
	if (!_is_resource_path(p_path) || !ResourceLoader::exists(p_path, "Script")) {
		ERR_PRINT(vformat("Invalid script path \"%s\".", p_path));
		return Ref<Resource>();
	}
	const Ref<Resource> script = ResourceLoader::load(p_path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (script.is_null() || !script->has_class_tags(CLASS_TAG_SCRIPT)) {
		ERR_PRINT(vformat("Can't load script at path \"%s\".", p_path));
		return Ref<Resource>();
	}
	return script;
}

static Array _float_args(std::initializer_list<float> p_components) {
	Array args;
	args.resize(int(p_components.size()));
	int i = 0;
	for (float component : p_components) {
		args[i++] = double(component);
	}
	return args;
}

static Array _int_args(std::initializer_list<int32_t> p_components) {
	Array args;
	args.resize(int(p_components.size()));
	int i = 0;
	for (int32_t component : p_components) {
		args[i++] = int64_t(component);
	}
	return args;
}

static Dictionary _typed_args(Variant::Type p_type, const Array &p_args) {
	Dictionary ret;
	ret["type"] = Variant::get_type_name(p_type);
	ret["args"] = p_args;
	return ret;
}

template <typename T, typename F>
static Array _packed_args(const Vector<T> &p_array, int p_group, F p_write) {
	Array args;
	args.resize(int(p_array.size()) * p_group);
	const T *src = p_array.ptr();
	for (int64_t i = 0; i < p_array.size(); i++) {
		p_write(args, int(i) * p_group, src[i]);
	}
	return args;
}

bool JSON::_encode_container_type(Dictionary &r_dictionary, const String &p_key, const ContainerTypeInfo &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return true;
	}
	if (p_type.script.is_valid()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = _script_path(p_type.script);
		ERR_FAIL_COND_V_MSG(!_is_resource_path(path), false, "Failed to encode a path to a custom script for a container type.");
		r_dictionary[p_key] = path;
		return true;
	}
	if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dictionary[p_key] = String(p_type.class_name);
		return true;
	}
	r_dictionary[p_key] = Variant::get_type_name(p_type.type);
	return true;
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;
		case Variant::INT:
			return "i:" + String::num_int64(int64_t(p_variant));
		case Variant::FLOAT:
			return "f:" + p_variant.operator String();
		case Variant::STRING:
			return "s:" + p_variant.operator String();
		case Variant::STRING_NAME:
			return "sn:" + p_variant.operator String();
		case Variant::NODE_PATH:
			return "np:" + p_variant.operator String();

		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			return _typed_args(type, _float_args({ v.x, v.y }));
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			return _typed_args(type, _int_args({ v.x, v.y }));
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			return _typed_args(type, _float_args({ r.position.x, r.position.y, r.size.x, r.size.y }));
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			return _typed_args(type, _int_args({ r.position.x, r.position.y, r.size.x, r.size.y }));
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			return _typed_args(type, _float_args({ v.x, v.y, v.z }));
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			return _typed_args(type, _int_args({ v.x, v.y, v.z }));
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			return _typed_args(type, _float_args({ t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y }));
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			return _typed_args(type, _float_args({ v.x, v.y, v.z, v.w }));
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			return _typed_args(type, _int_args({ v.x, v.y, v.z, v.w }));
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			return _typed_args(type, _float_args({ p.normal.x, p.normal.y, p.normal.z, p.d }));
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			return _typed_args(type, _float_args({ q.x, q.y, q.z, q.w }));
		}
		case Variant::AABB: {
			const ::AABB b = p_variant;
			return _typed_args(type, _float_args({ b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z }));
		}
		case Variant::BASIS: {
			// Column by column: element (row r, column c) lands at 3c + r.
			const Basis b = p_variant;
			return _typed_args(type, _float_args({ b.rows[0][0], b.rows[1][0], b.rows[2][0], b.rows[0][1], b.rows[1][1], b.rows[2][1], b.rows[0][2], b.rows[1][2], b.rows[2][2] }));
		}
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			const Basis &b = t.basis;
			return _typed_args(type, _float_args({ b.rows[0][0], b.rows[1][0], b.rows[2][0], b.rows[0][1], b.rows[1][1], b.rows[2][1], b.rows[0][2], b.rows[1][2], b.rows[2][2], t.origin.x, t.origin.y, t.origin.z }));
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			Array args;
			args.resize(16);
			for (int c = 0; c < 4; c++) {
				for (int r = 0; r < 4; r++) {
					args[c * 4 + r] = double(p.columns[c][r]);
				}
			}
			return _typed_args(type, args);
		}
		case Variant::COLOR: {
			const Color c = p_variant;
			return _typed_args(type, _float_args({ c.r, c.g, c.b, c.a }));
		}

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL: {
			// What they refer to lives only in this process.
			Dictionary ret;
			ret["type"] = Variant::get_type_name(type);
			return ret;
		}

		case Variant::OBJECT: {
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, Variant(), DEPTH_MESSAGE);
			Object *object = p_variant.get_validated_object();
			if (object == nullptr) {
				return Variant();
			}
			ERR_FAIL_COND_V(!ClassDB::can_instantiate(object->get_class_name()), Variant());

			List<PropertyInfo> property_list;
			object->get_property_list(&property_list);
			Array props;
			for (const PropertyInfo &info : property_list) {
				if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				Variant value;
				if (info.name == StringName("script")) {
					// The script travels as its path, nil when there is none.
					const Ref<RefCounted> script = object->get_script();
					if (script.is_valid()) {
						const String path = _script_path(script);
						ERR_FAIL_COND_V_MSG(!_is_resource_path(path), Variant(), "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = object->get(info.name);
				}
				props.push_back(String(info.name));
				props.push_back(_from_native(value, true, p_depth + 1));
			}
			Dictionary ret;
			ret["type"] = String(object->get_class_name());
			ret["props"] = props;
			return ret;
		}

		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_variant;
			Dictionary ret;
			ret["type"] = Variant::get_type_name(type);
			if (!_encode_container_type(ret, "key_type", dictionary.get_key_type_info(), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(ret, "value_type", dictionary.get_value_type_info(), p_full_objects)) {
				return Variant();
			}
			Array args;
			ret["args"] = args;
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, DEPTH_MESSAGE);
			for (const KeyValue<Variant, Variant> &entry : dictionary) {
				args.push_back(_from_native(entry.key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(entry.value, p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::ARRAY: {
			const Array array = p_variant;
			Variant ret;
			Array args;
			if (array.is_typed()) {
				Dictionary typed;
				typed["type"] = Variant::get_type_name(type);
				if (!_encode_container_type(typed, "elem_type", array.get_element_type_info(), p_full_objects)) {
					return Variant();
				}
				typed["args"] = args;
				ret = typed;
			} else {
				ret = args;
			}
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, DEPTH_MESSAGE);
			args.resize(array.size());
			for (int i = 0; i < array.size(); i++) {
				args[i] = _from_native(array[i], p_full_objects, p_depth + 1);
			}
			return ret;
		}

		case Variant::PACKED_BYTE_ARRAY:
			return _typed_args(type, _packed_args(PackedByteArray(p_variant), 1, [](Array &r_args, int p_at, uint8_t p_v) { r_args[p_at] = int64_t(p_v); }));
		case Variant::PACKED_INT32_ARRAY:
			return _typed_args(type, _packed_args(PackedInt32Array(p_variant), 1, [](Array &r_args, int p_at, int32_t p_v) { r_args[p_at] = int64_t(p_v); }));
		case Variant::PACKED_INT64_ARRAY:
			return _typed_args(type, _packed_args(PackedInt64Array(p_variant), 1, [](Array &r_args, int p_at, int64_t p_v) { r_args[p_at] = p_v; }));
		case Variant::PACKED_FLOAT32_ARRAY:
			return _typed_args(type, _packed_args(PackedFloat32Array(p_variant), 1, [](Array &r_args, int p_at, float p_v) { r_args[p_at] = double(p_v); }));
		case Variant::PACKED_FLOAT64_ARRAY:
			return _typed_args(type, _packed_args(PackedFloat64Array(p_variant), 1, [](Array &r_args, int p_at, double p_v) { r_args[p_at] = p_v; }));
		case Variant::PACKED_STRING_ARRAY:
			return _typed_args(type, _packed_args(PackedStringArray(p_variant), 1, [](Array &r_args, int p_at, const String &p_v) { r_args[p_at] = p_v; }));
		case Variant::PACKED_VECTOR2_ARRAY:
			return _typed_args(type, _packed_args(PackedVector2Array(p_variant), 2, [](Array &r_args, int p_at, const Vector2 &p_v) {
				r_args[p_at] = double(p_v.x);
				r_args[p_at + 1] = double(p_v.y);
			}));
		case Variant::PACKED_VECTOR3_ARRAY:
			return _typed_args(type, _packed_args(PackedVector3Array(p_variant), 3, [](Array &r_args, int p_at, const Vector3 &p_v) {
				r_args[p_at] = double(p_v.x);
				r_args[p_at + 1] = double(p_v.y);
				r_args[p_at + 2] = double(p_v.z);
			}));
		case Variant::PACKED_COLOR_ARRAY:
			return _typed_args(type, _packed_args(PackedColorArray(p_variant), 4, [](Array &r_args, int p_at, const Color &p_v) {
				r_args[p_at] = double(p_v.r);
				r_args[p_at + 1] = double(p_v.g);
				r_args[p_at + 2] = double(p_v.b);
				r_args[p_at + 3] = double(p_v.a);
			}));
		case Variant::PACKED_VECTOR4_ARRAY:
			return _typed_args(type, _packed_args(PackedVector4Array(p_variant), 4, [](Array &r_args, int p_at, const Vector4 &p_v) {
				r_args[p_at] = double(p_v.x);
				r_args[p_at + 1] = double(p_v.y);
				r_args[p_at + 2] = double(p_v.z);
				r_args[p_at + 3] = double(p_v.w);
			}));

		default:
			ERR_PRINT(vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
			return Variant();
	}
}

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

bool JSON::_decode_container_type(const Dictionary &p_dictionary, const String &p_key, ContainerTypeInfo &r_type, bool p_allow_objects) {
	r_type = ContainerTypeInfo();
	if (!p_dictionary.has(p_key)) {
		return true;
	}
	const String type_name = p_dictionary[p_key];
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin != Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
		r_type.type = builtin;
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}
	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		const Ref<Resource> script = _load_script(type_name);
		if (script.is_null()) {
			return false;
		}
		const Ref<Script> as_script = script;
		r_type.type = Variant::OBJECT;
		r_type.class_name = as_script.is_valid() ? as_script->get_instance_base_type() : StringName();
		r_type.script = script;
		return true;
	}
	ERR_PRINT(vformat("Invalid type \"%s\".", type_name));
	return false;
}

// The "args" array with exactly p_count entries, or nil after a report.
#define JSON_ARGS_OF_COUNT(m_count)                                    \
	ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());             \
	const Array args = p_dictionary["args"];                           \
	ERR_FAIL_COND_V(args.size() != (m_count), Variant());

template <typename T, typename F>
static Variant _packed_from_args(const Array &p_args, int p_group, F p_read) {
	Vector<T> packed;
	packed.resize(p_args.size() / p_group);
	T *dst = packed.ptrw();
	for (int64_t i = 0; i < packed.size(); i++) {
		dst[i] = p_read(p_args, int(i) * p_group);
	}
	return packed;
}

Variant JSON::_to_native_dictionary(const Dictionary &p_dictionary, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V(!p_dictionary.has("type"), Variant());
	const String type_name = p_dictionary["type"];
	const Variant::Type type = Variant::get_type_by_name(type_name);

	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			ERR_PRINT(vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
			return Variant();
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			ERR_PRINT(vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_name));
			return Variant();
		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();

		case Variant::VECTOR2: {
			JSON_ARGS_OF_COUNT(2);
			return Vector2(args[0], args[1]);
		}
		case Variant::VECTOR2I: {
			JSON_ARGS_OF_COUNT(2);
			return Vector2i(int32_t(args[0]), int32_t(args[1]));
		}
		case Variant::RECT2: {
			JSON_ARGS_OF_COUNT(4);
			return Rect2(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}
		case Variant::RECT2I: {
			JSON_ARGS_OF_COUNT(4);
			return Rect2i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]), int32_t(args[3]));
		}
		case Variant::VECTOR3: {
			JSON_ARGS_OF_COUNT(3);
			return Vector3(float(args[0]), float(args[1]), float(args[2]));
		}
		case Variant::VECTOR3I: {
			JSON_ARGS_OF_COUNT(3);
			return Vector3i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]));
		}
		case Variant::TRANSFORM2D: {
			JSON_ARGS_OF_COUNT(6);
			Transform2D t;
			t.columns[0] = Vector2(float(args[0]), float(args[1]));
			t.columns[1] = Vector2(float(args[2]), float(args[3]));
			t.columns[2] = Vector2(float(args[4]), float(args[5]));
			return t;
		}
		case Variant::VECTOR4: {
			JSON_ARGS_OF_COUNT(4);
			return Vector4(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}
		case Variant::VECTOR4I: {
			JSON_ARGS_OF_COUNT(4);
			return Vector4i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]), int32_t(args[3]));
		}
		case Variant::PLANE: {
			JSON_ARGS_OF_COUNT(4);
			return Plane(Vector3(float(args[0]), float(args[1]), float(args[2])), float(args[3]));
		}
		case Variant::QUATERNION: {
			JSON_ARGS_OF_COUNT(4);
			Quaternion q;
			q.x = float(args[0]);
			q.y = float(args[1]);
			q.z = float(args[2]);
			q.w = float(args[3]);
			return q;
		}
		case Variant::AABB: {
			JSON_ARGS_OF_COUNT(6);
			return ::AABB(Vector3(float(args[0]), float(args[1]), float(args[2])), Vector3(float(args[3]), float(args[4]), float(args[5])));
		}
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			JSON_ARGS_OF_COUNT(type == Variant::BASIS ? 9 : 12);
			Basis b;
			for (int c = 0; c < 3; c++) {
				for (int r = 0; r < 3; r++) {
					b.rows[r][c] = float(args[c * 3 + r]);
				}
			}
			if (type == Variant::BASIS) {
				return b;
			}
			return Transform3D(b, Vector3(float(args[9]), float(args[10]), float(args[11])));
		}
		case Variant::PROJECTION: {
			JSON_ARGS_OF_COUNT(16);
			Projection p;
			for (int c = 0; c < 4; c++) {
				for (int r = 0; r < 4; r++) {
					p.columns[c][r] = float(args[c * 4 + r]);
				}
			}
			return p;
		}
		case Variant::COLOR: {
			JSON_ARGS_OF_COUNT(4);
			return Color(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}

		case Variant::DICTIONARY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			const Array args = p_dictionary["args"];
			ERR_FAIL_COND_V(args.size() % 2 != 0, Variant());
			ContainerTypeInfo key_type;
			ContainerTypeInfo value_type;
			if (!_decode_container_type(p_dictionary, "key_type", key_type, p_allow_objects)) {
				return Variant();
			}
			if (!_decode_container_type(p_dictionary, "value_type", value_type, p_allow_objects)) {
				return Variant();
			}
			Dictionary ret;
			if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
				ret.set_typed(key_type, value_type);
			}
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, DEPTH_MESSAGE);
			for (int i = 0; i < args.size() / 2; i++) {
				const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
				const Variant key = _to_native(args[i * 2], p_allow_objects, p_depth + 1);
				ret[key] = value;
			}
			return ret;
		}

		case Variant::ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			const Array args = p_dictionary["args"];
			ContainerTypeInfo elem_type;
			if (!_decode_container_type(p_dictionary, "elem_type", elem_type, p_allow_objects)) {
				return Variant();
			}
			Array ret;
			if (elem_type.type != Variant::NIL) {
				ret.set_typed(elem_type);
			}
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, DEPTH_MESSAGE);
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, _to_native(args[i], p_allow_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			return _packed_from_args<uint8_t>(p_dictionary["args"], 1, [](const Array &p_args, int p_at) { return uint8_t(p_args[p_at]); });
		}
		case Variant::PACKED_INT32_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			return _packed_from_args<int32_t>(p_dictionary["args"], 1, [](const Array &p_args, int p_at) { return int32_t(p_args[p_at]); });
		}
		case Variant::PACKED_INT64_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			return _packed_from_args<int64_t>(p_dictionary["args"], 1, [](const Array &p_args, int p_at) { return int64_t(p_args[p_at]); });
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			return _packed_from_args<float>(p_dictionary["args"], 1, [](const Array &p_args, int p_at) { return float(p_args[p_at]); });
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			return _packed_from_args<double>(p_dictionary["args"], 1, [](const Array &p_args, int p_at) { return double(p_args[p_at]); });
		}
		case Variant::PACKED_STRING_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			return _packed_from_args<String>(p_dictionary["args"], 1, [](const Array &p_args, int p_at) { return p_args[p_at].operator String(); });
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			const Array args = p_dictionary["args"];
			ERR_FAIL_COND_V(args.size() % 2 != 0, Variant());
			return _packed_from_args<Vector2>(args, 2, [](const Array &p_args, int p_at) { return Vector2(float(p_args[p_at]), float(p_args[p_at + 1])); });
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			const Array args = p_dictionary["args"];
			ERR_FAIL_COND_V(args.size() % 3 != 0, Variant());
			return _packed_from_args<Vector3>(args, 3, [](const Array &p_args, int p_at) { return Vector3(float(p_args[p_at]), float(p_args[p_at + 1]), float(p_args[p_at + 2])); });
		}
		case Variant::PACKED_COLOR_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			const Array args = p_dictionary["args"];
			ERR_FAIL_COND_V(args.size() % 4 != 0, Variant());
			return _packed_from_args<Color>(args, 4, [](const Array &p_args, int p_at) { return Color(float(p_args[p_at]), float(p_args[p_at + 1]), float(p_args[p_at + 2]), float(p_args[p_at + 3])); });
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			ERR_FAIL_COND_V(!p_dictionary.has("args"), Variant());
			const Array args = p_dictionary["args"];
			ERR_FAIL_COND_V(args.size() % 4 != 0, Variant());
			return _packed_from_args<Vector4>(args, 4, [](const Array &p_args, int p_at) { return Vector4(float(p_args[p_at]), float(p_args[p_at + 1]), float(p_args[p_at + 2]), float(p_args[p_at + 3])); });
		}

		default:
			// "Object" and every text that names no built-in type.
			return _to_native_object(p_dictionary, type_name, p_allow_objects, p_depth);
	}
}

#undef JSON_ARGS_OF_COUNT

Variant JSON::_to_native_object(const Dictionary &p_dictionary, const String &p_class, bool p_allow_objects, int p_depth) {
	if (!ClassDB::class_exists(p_class)) {
		ERR_PRINT(vformat("Invalid type \"%s\".", p_class));
		return Variant();
	}
	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, Variant(), DEPTH_MESSAGE);
	ERR_FAIL_COND_V(!p_dictionary.has("props"), Variant());
	const Array props = p_dictionary["props"];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(p_class), Variant());

	Object *obj = ClassDB::instantiate(p_class);
	ERR_FAIL_NULL_V(obj, Variant());
	// Held before any setter runs: a setter or script that takes and drops a
	// reference must not free a counted object half built.
	const Variant result = obj;
	const bool counted = obj->is_ref_counted();

	static const StringName script_name("script");
	for (int i = 0; i < props.size() / 2; i++) {
		const StringName name = props[i * 2].operator String();
		const Variant value = _to_native(props[i * 2 + 1], true, p_depth + 1);
		if (name == script_name && value.get_type() != Variant::NIL) {
			const Ref<Resource> script = _load_script(value);
			if (script.is_null()) {
				if (!counted) {
					memdelete(obj);
				}
				return Variant();
			}
			obj->set_script(Variant(script.ptr()));
			continue;
		}
		obj->set(name, value);
	}
	return result;
}

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;
		case Variant::STRING: {
			const String text = p_json;
			if (text.begins_with("i:")) {
				return text.substr(2).to_int();
			}
			if (text.begins_with("f:")) {
				const String number = text.substr(2);
				if (number == "inf") {
					return INFINITY;
				}
				if (number == "-inf") {
					return -INFINITY;
				}
				if (number == "nan") {
					return NAN;
				}
				return number.to_float();
			}
			if (text.begins_with("s:")) {
				return text.substr(2);
			}
			if (text.begins_with("sn:")) {
				return StringName(text.substr(3));
			}
			if (text.begins_with("np:")) {
				return NodePath(text.substr(3));
			}
			ERR_PRINT("Invalid string, the type prefix is not recognized.");
			return Variant();
		}
		case Variant::ARRAY: {
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, Array(), DEPTH_MESSAGE);
			const Array array = p_json;
			Array ret;
			ret.resize(array.size());
			for (int i = 0; i < array.size(); i++) {
				ret[i] = _to_native(array[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}
		case Variant::DICTIONARY:
			return _to_native_dictionary(p_json, p_allow_objects, p_depth);
		default:
			ERR_PRINT(vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
			return Variant();
	}
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}
