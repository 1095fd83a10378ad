// The value forms of the text syntax that reach beyond plain data: objects
// by class name, resource references and typed containers.

#include "core/variant/variant_parser.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"

// Reads the next token; when it is not of the expected type, the message
// replaces the error text and false is returned.
static bool _expect_token(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &r_line, String &r_err_str, VariantParser::TokenType p_type, const char *p_message) {
	VariantParser::get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.type != p_type) {
		r_err_str = p_message;
		return false;
	}
	return true;
}

Error VariantParser::_parse_object(Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type != TOKEN_PARENTHESIS_OPEN) {
		r_err_str = "Expected '('";
		return ERR_PARSE_ERROR;
	}
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type != TOKEN_IDENTIFIER) {
		r_err_str = "Expected identifier with type of object";
		return ERR_PARSE_ERROR;
	}
	const String type = token.value;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type != TOKEN_COMMA) {
		r_err_str = "Expected ',' after object type";
		return ERR_PARSE_ERROR;
	}

	Object *obj = ClassDB::instantiate(type);
	if (obj == nullptr) {
		r_err_str = vformat("Can't instantiate Object() of type '%s'", type);
		return ERR_PARSE_ERROR;
	}
	// A counted object is held from here on; the reference frees it on failure.
	Ref<RefCounted> counted;
	counted.reference_ptr(obj);
	auto discard = [&]() {
		if (counted.is_null()) {
			memdelete(obj);
		}
	};

	auto fail = [&](const char *p_message) -> Error {
		r_err_str = p_message;
		discard();
		return ERR_PARSE_ERROR;
	};

	// Each token read inside the form is a step; a stream already at its end
	// before one means the form was cut off.
	auto next_token = [&]() -> Error {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing Object()";
			discard();
			return ERR_FILE_CORRUPT;
		}
		if (get_token(p_stream, token, r_line, r_err_str) != OK) {
			discard();
			return ERR_PARSE_ERROR;
		}
		return OK;
	};

	while (true) {
		if (const Error step = next_token(); step != OK) {
			return step;
		}
		if (token.type == TOKEN_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.type != TOKEN_STRING) {
			return fail("Expected property name as string");
		}
		const String key = token.value;

		if (const Error step = next_token(); step != OK) {
			return step;
		}
		if (token.type != TOKEN_COLON) {
			return fail("Expected ':'");
		}

		if (const Error step = next_token(); step != OK) {
			return step;
		}
		Variant value;
		// The resource hooks of the caller do not reach this form.
		const Error err = parse_value(token, value, p_stream, r_line, r_err_str, p_res_parser);
		if (err != OK) {
			discard();
			return err;
		}
		// The object's own setter decides what an unknown name means.
		obj->set(key, value);

		if (const Error step = next_token(); step != OK) {
			return step;
		}
		if (token.type == TOKEN_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.type != TOKEN_COMMA) {
			return fail("Expected '}' or ','");
		}
	}

	r_value = Variant(static_cast<const Object *>(obj));
	return OK;
}

Error VariantParser::_parse_resource(const String &p_id, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_PARENTHESIS_OPEN, "Expected '('")) {
		return ERR_PARSE_ERROR;
	}

	ParseResourceFunc hook = nullptr;
	if (p_res_parser) {
		if (p_id == "Resource") {
			hook = p_res_parser->resource_func;
		} else if (p_id == "ExtResource") {
			hook = p_res_parser->ext_resource_func;
		} else {
			hook = p_res_parser->sub_resource_func;
		}
	}

	if (hook) {
		Ref<RefCounted> res;
		const Error err = hook(p_res_parser->userdata, p_stream, res, r_line, r_err_str);
		if (err == OK) {
			r_value = Variant(static_cast<const Object *>(res.ptr()));
			return OK;
		}
		// A missing external file still gives a value: the caller keeps
		// reading and reports the dependency itself.
		if (p_id == "ExtResource" && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN)) {
			r_value = Variant(static_cast<const Object *>(res.ptr()));
			return OK;
		}
		return err;
	}

	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_STRING, "Expected string as argument for Resource()")) {
		return ERR_PARSE_ERROR;
	}
	String uid_text;
	String path;
	auto take = [&](const String &p_text) -> bool {
		if (p_text.begins_with("uid://")) {
			if (!uid_text.is_empty()) {
				r_err_str = "Two uid:// paths in one Resource reference";
				return false;
			}
			uid_text = p_text;
		} else {
			if (!path.is_empty()) {
				r_err_str = "Two non-uid paths in one Resource reference";
				return false;
			}
			path = p_text;
		}
		return true;
	};
	if (!take(r_token.value)) {
		return ERR_PARSE_ERROR;
	}
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.type == TOKEN_COMMA) {
		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_STRING, "Expected string in Resource reference")) {
			return ERR_PARSE_ERROR;
		}
		if (!take(r_token.value)) {
			return ERR_PARSE_ERROR;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
	}

	// The identifier first: it survives moves of the file; the path is the
	// fallback when the identifier is unknown or its load fails.
	Ref<Resource> res;
	ResourceUID *uids = ResourceUID::get_singleton();
	if (!uid_text.is_empty() && uids != nullptr) {
		const ResourceUID::ID id = uids->text_to_id(uid_text);
		if (id != ResourceUID::INVALID_ID && uids->has_id(id)) {
			const String uid_path = uids->get_id_path(id);
			if (!uid_path.is_empty()) {
				res = ResourceLoader::load(uid_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
			}
		}
	}
	if (res.is_null() && !path.is_empty()) {
		res = ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	if (res.is_null()) {
		r_err_str = "Can't load resource at path: " + path + " with uid: " + uid_text;
		return ERR_PARSE_ERROR;
	}
	if (r_token.type != TOKEN_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	r_value = Variant(static_cast<const Object *>(res.ptr()));
	return OK;
}

// Built-in type names to type numbers for typed container headers, built
// once (thread-safe static initialisation) and only read afterwards.
static const HashMap<String, Variant::Type> &_builtin_type_names() {
	static const HashMap<String, Variant::Type> names = []() {
		HashMap<String, Variant::Type> table;
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			table[Variant::get_type_name(Variant::Type(i))] = Variant::Type(i);
		}
		return table;
	}();
	return names;
}

Error VariantParser::_parse_container_type(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, TokenType p_separator, uint32_t &r_type, StringName &r_class_name, Variant &r_script, bool &r_separator_read) {
	r_type = Variant::NIL;
	r_class_name = StringName();
	r_script = Variant();
	r_separator_read = false;

	const String id = r_token.value;
	const Variant::Type *builtin = _builtin_type_names().getptr(id);
	if (builtin) {
		r_type = *builtin;
		return OK;
	}

	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		Variant resource;
		const Error err = parse_value(r_token, resource, p_stream, r_line, r_err_str, p_res_parser);
		if (err == OK) {
			// A valid script types the side by the engine class its instances
			// extend; any other resource leaves it untyped.
			const Ref<Script> script = resource;
			if (script.is_valid() && script->is_valid()) {
				r_type = Variant::OBJECT;
				r_class_name = script->get_instance_base_type();
				r_script = resource;
			}
			return OK;
		}
		// A bare "Resource" names the class: the separator after it stopped
		// the reference form and counts as read.
		if (err == ERR_PARSE_ERROR && id == "Resource" && r_err_str == "Expected '('" && r_token.type == p_separator) {
			r_type = Variant::OBJECT;
			r_class_name = "Resource";
			r_err_str = String();
			r_separator_read = true;
			return OK;
		}
		return err;
	}

	if (ClassDB::class_exists(id)) {
		r_type = Variant::OBJECT;
		r_class_name = id;
	}
	// Anything else, "Variant" included, leaves the side untyped.
	return OK;
}

Error VariantParser::_parse_typed_container(const String &p_id, Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['")) {
		return ERR_PARSE_ERROR;
	}

	if (p_id == "Dictionary") {
		uint32_t key_type = 0;
		uint32_t value_type = 0;
		StringName key_class;
		StringName value_class;
		Variant key_script;
		Variant value_script;
		bool separator_read = false;

		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier for key")) {
			return ERR_PARSE_ERROR;
		}
		Error err = _parse_container_type(r_token, p_stream, r_line, r_err_str, p_res_parser, TOKEN_COMMA, key_type, key_class, key_script, separator_read);
		if (err) {
			return err;
		}
		if (!separator_read) {
			if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_COMMA, "Expected ',' after key type")) {
				return ERR_PARSE_ERROR;
			}
		}

		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier for value")) {
			return ERR_PARSE_ERROR;
		}
		err = _parse_container_type(r_token, p_stream, r_line, r_err_str, p_res_parser, TOKEN_BRACKET_CLOSE, value_type, value_class, value_script, separator_read);
		if (err) {
			return err;
		}
		if (!separator_read) {
			if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'")) {
				return ERR_PARSE_ERROR;
			}
		}

		Dictionary dict;
		if (key_type != Variant::NIL || value_type != Variant::NIL) {
			dict.set_typed(key_type, key_class, key_script, value_type, value_class, value_script);
		}

		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_PARENTHESIS_OPEN, "Expected '('")) {
			return ERR_PARSE_ERROR;
		}
		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_BRACE_OPEN, "Expected '{'")) {
			return ERR_PARSE_ERROR;
		}
		Dictionary values;
		err = _parse_dictionary_items(values, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			return err;
		}
		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_PARENTHESIS_CLOSE, "Expected ')'")) {
			return ERR_PARSE_ERROR;
		}
		dict.assign(values);
		r_value = dict;
		return OK;
	}

	uint32_t element_type = 0;
	StringName element_class;
	Variant element_script;
	bool separator_read = false;
	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier")) {
		return ERR_PARSE_ERROR;
	}
	Error err = _parse_container_type(r_token, p_stream, r_line, r_err_str, p_res_parser, TOKEN_BRACKET_CLOSE, element_type, element_class, element_script, separator_read);
	if (err) {
		return err;
	}
	if (!separator_read) {
		if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'")) {
			return ERR_PARSE_ERROR;
		}
	}

	Array array;
	if (element_type != Variant::NIL) {
		array.set_typed(element_type, element_class, element_script);
	}

	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_PARENTHESIS_OPEN, "Expected '('")) {
		return ERR_PARSE_ERROR;
	}
	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['")) {
		return ERR_PARSE_ERROR;
	}
	Array values;
	err = _parse_array_items(values, p_stream, r_line, r_err_str, p_res_parser);
	if (err) {
		return err;
	}
	if (!_expect_token(p_stream, r_token, r_line, r_err_str, TOKEN_PARENTHESIS_CLOSE, "Expected ')'")) {
		return ERR_PARSE_ERROR;
	}
	array.assign(values);
	r_value = array;
	return OK;
}
