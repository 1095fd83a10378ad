#include "core/io/config_file.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/variant/variant_parser.h"

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	// A null value removes the key, and the section with its last key.
	if (p_value.get_type() == Variant::NIL) {
		erase_section_key(p_section, p_key);
		return;
	}
	values[p_section][p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	const Variant *value = section != nullptr ? section->getptr(p_key) : nullptr;
	if (value == nullptr) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(),
				vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
		return p_default;
	}
	return *value;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section != nullptr && section->has(p_key);
}

Vector<String> ConfigFile::get_sections() const {
	Vector<String> sections;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		sections.push_back(E.key);
	}
	return sections;
}

Vector<String> ConfigFile::get_section_keys(const String &p_section) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	ERR_FAIL_NULL_V_MSG(section, Vector<String>(), vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	Vector<String> keys;
	for (const KeyValue<String, Variant> &E : *section) {
		keys.push_back(E.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	HashMap<String, Variant> *section = values.getptr(p_section);
	if (section == nullptr) {
		return;
	}
	section->erase(p_key);
	if (section->is_empty()) {
		values.erase(p_section);
	}
}

void ConfigFile::clear() {
	values.clear();
}

// Reads header and key lines until the end of the text. p_source names the
// text in the parse report.
static Error _parse_config_stream(ConfigFile &p_config, VariantParser::Stream &p_stream, const String &p_source) {
	String section;
	int line = 1;
	while (true) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		String error_text;
		const Error err = VariantParser::parse_tag_or_assign(&p_stream, line, error_text, tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_source, line, error_text));
			return err;
		}
		if (!assign.is_empty()) {
			p_config.set_value(section, assign, value);
		} else if (!tag.name.is_empty()) {
			section = tag.name.replace("\\]", "]");
		}
	}
}

Error ConfigFile::load(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null()) {
		return err;
	}
	clear();
	VariantParser::StreamFile stream(file);
	return _parse_config_stream(*this, stream, p_path);
}

Error ConfigFile::parse(const String &p_data) {
	clear();
	VariantParser::StreamString stream;
	stream.s = p_data;
	return _parse_config_stream(*this, stream, "<string>");
}

String ConfigFile::encode_to_text() const {
	String text;
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		if (!first) {
			text += "\n";
		}
		first = false;
		if (!E.key.is_empty()) {
			text += "[" + E.key.replace("]", "\\]") + "]\n\n";
		}
		for (const KeyValue<String, Variant> &F : E.value) {
			String value_text;
			VariantTextWriter::write_to_string(F.value, value_text);
			text += F.key + "=" + value_text + "\n";
		}
	}
	return text;
}

Error ConfigFile::save(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (file.is_null()) {
		return err;
	}
	file->store_string(encode_to_text());
	return OK;
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "section", "key", "value"), &ConfigFile::set_value);
	ClassDB::bind_method(D_METHOD("get_value", "section", "key", "default"), &ConfigFile::get_value, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key", "section", "key"), &ConfigFile::has_section_key);
	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys", "section"), &ConfigFile::get_section_keys);
	ClassDB::bind_method(D_METHOD("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);
	ClassDB::bind_method(D_METHOD("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save", "path"), &ConfigFile::save);
	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);
	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}
