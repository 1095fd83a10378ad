#include "core/doc/doc_data.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// The key order of a written dictionary is part of the cache format, so the
// writers insert keys in a fixed order and only the keys a record needs.

namespace {

void write_text(Dictionary &r_dict, const char *p_key, const String &p_text) {
	if (!p_text.is_empty()) {
		r_dict[p_key] = p_text;
	}
}

void write_status(Dictionary &r_dict, bool p_is_deprecated, const String &p_deprecated_message, bool p_is_experimental, const String &p_experimental_message) {
	// The message alone stands for the flag; an empty message still marks it.
	if (p_is_deprecated) {
		r_dict["deprecated"] = p_deprecated_message;
	}
	if (p_is_experimental) {
		r_dict["experimental"] = p_experimental_message;
	}
}

// An enum name, and its bit-field mark only alongside it.
void write_enum(Dictionary &r_dict, const char *p_enum_key, const char *p_bitfield_key, const String &p_enum, bool p_is_bitfield) {
	if (!p_enum.is_empty()) {
		r_dict[p_enum_key] = p_enum;
		r_dict[p_bitfield_key] = p_is_bitfield;
	}
}

template <typename T>
void write_list(Dictionary &r_dict, const char *p_key, const Vector<T> &p_list) {
	if (p_list.is_empty()) {
		return;
	}
	Array array;
	array.reserve(int(p_list.size()));
	for (const T &element : p_list) {
		array.push_back(T::to_dict(element));
	}
	r_dict[p_key] = array;
}

void read_text(const Dictionary &p_dict, const char *p_key, String &r_text) {
	if (p_dict.has(p_key)) {
		r_text = p_dict[p_key].operator String();
	}
}

void read_flag(const Dictionary &p_dict, const char *p_key, bool &r_flag) {
	if (p_dict.has(p_key)) {
		r_flag = p_dict[p_key].booleanize();
	}
}

// An enum name, and its bit-field mark only alongside it.
void read_enum(const Dictionary &p_dict, const char *p_enum_key, const char *p_bitfield_key, String &r_enum, bool &r_is_bitfield) {
	if (p_dict.has(p_enum_key)) {
		r_enum = p_dict[p_enum_key].operator String();
		read_flag(p_dict, p_bitfield_key, r_is_bitfield);
	}
}

// The explicit flags first; a "deprecated" or "experimental" message then
// sets its flag whatever the flag key said.
void read_status_messages(const Dictionary &p_dict, bool &r_is_deprecated, String &r_deprecated_message, bool &r_is_experimental, String &r_experimental_message) {
	if (p_dict.has("deprecated")) {
		r_is_deprecated = true;
		r_deprecated_message = p_dict["deprecated"].operator String();
	}
	if (p_dict.has("experimental")) {
		r_is_experimental = true;
		r_experimental_message = p_dict["experimental"].operator String();
	}
}

void read_status(const Dictionary &p_dict, bool &r_is_deprecated, String &r_deprecated_message, bool &r_is_experimental, String &r_experimental_message) {
	read_flag(p_dict, "is_deprecated", r_is_deprecated);
	read_flag(p_dict, "is_experimental", r_is_experimental);
	read_status_messages(p_dict, r_is_deprecated, r_deprecated_message, r_is_experimental, r_experimental_message);
}

template <typename T>
void read_list(const Dictionary &p_dict, const char *p_key, Vector<T> &r_list) {
	if (!p_dict.has(p_key)) {
		return;
	}
	const Array array = p_dict[p_key].operator Array();
	for (const Variant &element : array) {
		r_list.push_back(T::from_dict(element.operator Dictionary()));
	}
}

} // namespace

// ---------------------------------------------------------------------------
// ArgumentDoc

bool DocData::ArgumentDoc::operator<(const ArgumentDoc &p_other) const {
	if (name == p_other.name) {
		return type < p_other.type;
	}
	return name < p_other.name;
}

Dictionary DocData::ArgumentDoc::to_dict(const ArgumentDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "name", p_doc.name);
	write_text(dict, "type", p_doc.type);
	write_enum(dict, "enumeration", "is_bitfield", p_doc.enumeration, p_doc.is_bitfield);
	write_text(dict, "default_value", p_doc.default_value);
	return dict;
}

DocData::ArgumentDoc DocData::ArgumentDoc::from_dict(const Dictionary &p_dict) {
	ArgumentDoc doc;
	read_text(p_dict, "name", doc.name);
	read_text(p_dict, "type", doc.type);
	read_enum(p_dict, "enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	read_text(p_dict, "default_value", doc.default_value);
	return doc;
}

// ---------------------------------------------------------------------------
// MethodDoc

bool DocData::MethodDoc::operator<(const MethodDoc &p_other) const {
	if (name != p_other.name) {
		return name.naturalcasecmp_to(p_other.name) < 0;
	}

	const int64_t count = arguments.size();
	const int64_t other_count = p_other.arguments.size();

	if (name.left(8) == "operator") {
		if (count != other_count) {
			return count < other_count;
		}
		if (count == 0) {
			return false;
		}
		return arguments[0].type < p_other.arguments[0].type;
	}

	// Constructors: the default one, then the copy constructor (first
	// argument of the class's own type), then the rest by first argument.
	if (count == 0 || other_count == 0) {
		return count < other_count;
	}
	const bool is_copy = arguments[0].type == return_type;
	const bool other_is_copy = p_other.arguments[0].type == p_other.return_type;
	if (is_copy || other_is_copy) {
		return is_copy;
	}
	return arguments[0] < p_other.arguments[0];
}

Dictionary DocData::MethodDoc::to_dict(const MethodDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "name", p_doc.name);
	write_text(dict, "return_type", p_doc.return_type);
	write_enum(dict, "return_enum", "return_is_bitfield", p_doc.return_enum, p_doc.return_is_bitfield);
	write_text(dict, "qualifiers", p_doc.qualifiers);
	write_text(dict, "description", p_doc.description);
	write_status(dict, p_doc.is_deprecated, p_doc.deprecated_message, p_doc.is_experimental, p_doc.experimental_message);
	write_text(dict, "keywords", p_doc.keywords);
	write_list(dict, "arguments", p_doc.arguments);
	if (!p_doc.errors_returned.is_empty()) {
		Array errors;
		errors.reserve(int(p_doc.errors_returned.size()));
		for (const int32_t error : p_doc.errors_returned) {
			errors.push_back(error);
		}
		dict["errors_returned"] = errors;
	}
	return dict;
}

DocData::MethodDoc DocData::MethodDoc::from_dict(const Dictionary &p_dict) {
	MethodDoc doc;
	read_text(p_dict, "name", doc.name);
	read_text(p_dict, "return_type", doc.return_type);
	read_enum(p_dict, "return_enum", "return_is_bitfield", doc.return_enum, doc.return_is_bitfield);
	read_text(p_dict, "qualifiers", doc.qualifiers);
	read_text(p_dict, "description", doc.description);
	read_status(p_dict, doc.is_deprecated, doc.deprecated_message, doc.is_experimental, doc.experimental_message);
	read_list(p_dict, "arguments", doc.arguments);
	if (p_dict.has("errors_returned")) {
		const Array errors = p_dict["errors_returned"].operator Array();
		for (const Variant &error : errors) {
			doc.errors_returned.push_back(error.operator int32_t());
		}
	}
	read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

// ---------------------------------------------------------------------------
// ConstantDoc

bool DocData::ConstantDoc::operator<(const ConstantDoc &p_other) const {
	return name < p_other.name;
}

Dictionary DocData::ConstantDoc::to_dict(const ConstantDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "name", p_doc.name);
	write_text(dict, "value", p_doc.value);
	dict["is_value_valid"] = p_doc.is_value_valid;
	dict["type"] = p_doc.type;
	write_enum(dict, "enumeration", "is_bitfield", p_doc.enumeration, p_doc.is_bitfield);
	write_text(dict, "description", p_doc.description);
	write_status(dict, p_doc.is_deprecated, p_doc.deprecated_message, p_doc.is_experimental, p_doc.experimental_message);
	write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

DocData::ConstantDoc DocData::ConstantDoc::from_dict(const Dictionary &p_dict) {
	ConstantDoc doc;
	read_text(p_dict, "name", doc.name);
	read_text(p_dict, "value", doc.value);
	read_flag(p_dict, "is_value_valid", doc.is_value_valid);
	read_text(p_dict, "type", doc.type);
	read_enum(p_dict, "enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	read_text(p_dict, "description", doc.description);
	read_status(p_dict, doc.is_deprecated, doc.deprecated_message, doc.is_experimental, doc.experimental_message);
	read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

// ---------------------------------------------------------------------------
// PropertyDoc

bool DocData::PropertyDoc::operator<(const PropertyDoc &p_other) const {
	if (overridden != p_other.overridden) {
		return overridden;
	}
	return name.naturalcasecmp_to(p_other.name) < 0;
}

Dictionary DocData::PropertyDoc::to_dict(const PropertyDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "name", p_doc.name);
	write_text(dict, "type", p_doc.type);
	write_enum(dict, "enumeration", "is_bitfield", p_doc.enumeration, p_doc.is_bitfield);
	write_text(dict, "description", p_doc.description);
	write_text(dict, "setter", p_doc.setter);
	write_text(dict, "getter", p_doc.getter);
	write_text(dict, "default_value", p_doc.default_value);
	dict["overridden"] = p_doc.overridden;
	write_text(dict, "overrides", p_doc.overrides);
	write_status(dict, p_doc.is_deprecated, p_doc.deprecated_message, p_doc.is_experimental, p_doc.experimental_message);
	write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

DocData::PropertyDoc DocData::PropertyDoc::from_dict(const Dictionary &p_dict) {
	PropertyDoc doc;
	read_text(p_dict, "name", doc.name);
	read_text(p_dict, "type", doc.type);
	read_enum(p_dict, "enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	read_text(p_dict, "description", doc.description);
	read_text(p_dict, "setter", doc.setter);
	read_text(p_dict, "getter", doc.getter);
	read_text(p_dict, "default_value", doc.default_value);
	read_flag(p_dict, "overridden", doc.overridden);
	read_text(p_dict, "overrides", doc.overrides);
	read_status(p_dict, doc.is_deprecated, doc.deprecated_message, doc.is_experimental, doc.experimental_message);
	read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

// ---------------------------------------------------------------------------
// ThemeItemDoc

bool DocData::ThemeItemDoc::operator<(const ThemeItemDoc &p_other) const {
	if (data_type == p_other.data_type) {
		return name.naturalcasecmp_to(p_other.name) < 0;
	}
	return data_type < p_other.data_type;
}

Dictionary DocData::ThemeItemDoc::to_dict(const ThemeItemDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "name", p_doc.name);
	write_text(dict, "type", p_doc.type);
	write_text(dict, "data_type", p_doc.data_type);
	write_text(dict, "description", p_doc.description);
	write_status(dict, p_doc.is_deprecated, p_doc.deprecated_message, p_doc.is_experimental, p_doc.experimental_message);
	write_text(dict, "default_value", p_doc.default_value);
	write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

DocData::ThemeItemDoc DocData::ThemeItemDoc::from_dict(const Dictionary &p_dict) {
	ThemeItemDoc doc;
	read_text(p_dict, "name", doc.name);
	read_text(p_dict, "type", doc.type);
	read_text(p_dict, "data_type", doc.data_type);
	read_text(p_dict, "description", doc.description);
	// Theme items never had the separate flag keys.
	read_status_messages(p_dict, doc.is_deprecated, doc.deprecated_message, doc.is_experimental, doc.experimental_message);
	read_text(p_dict, "default_value", doc.default_value);
	read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

// ---------------------------------------------------------------------------
// EnumDoc and TutorialDoc

Dictionary DocData::EnumDoc::to_dict(const EnumDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "description", p_doc.description);
	write_status(dict, p_doc.is_deprecated, p_doc.deprecated_message, p_doc.is_experimental, p_doc.experimental_message);
	return dict;
}

DocData::EnumDoc DocData::EnumDoc::from_dict(const Dictionary &p_dict) {
	EnumDoc doc;
	read_text(p_dict, "description", doc.description);
	read_status(p_dict, doc.is_deprecated, doc.deprecated_message, doc.is_experimental, doc.experimental_message);
	return doc;
}

DocData::TutorialDoc DocData::TutorialDoc::from_dict(const Dictionary &p_dict) {
	TutorialDoc doc;
	read_text(p_dict, "link", doc.link);
	read_text(p_dict, "title", doc.title);
	return doc;
}

// ---------------------------------------------------------------------------
// ClassDoc

Dictionary DocData::ClassDoc::to_dict(const ClassDoc &p_doc) {
	Dictionary dict;
	write_text(dict, "name", p_doc.name);
	write_text(dict, "inherits", p_doc.inherits);
	write_text(dict, "api_type", p_doc.api_type);
	write_text(dict, "brief_description", p_doc.brief_description);
	write_text(dict, "description", p_doc.description);

	if (!p_doc.tutorials.is_empty()) {
		Array tutorials;
		tutorials.reserve(int(p_doc.tutorials.size()));
		for (const TutorialDoc &tutorial : p_doc.tutorials) {
			Dictionary entry;
			write_text(entry, "link", tutorial.link);
			write_text(entry, "title", tutorial.title);
			tutorials.push_back(entry);
		}
		dict["tutorials"] = tutorials;
	}

	write_list(dict, "constructors", p_doc.constructors);
	write_list(dict, "methods", p_doc.methods);
	write_list(dict, "operators", p_doc.operators);
	write_list(dict, "signals", p_doc.signals);
	write_list(dict, "constants", p_doc.constants);

	if (!p_doc.enums.is_empty()) {
		Dictionary enums;
		for (const KeyValue<String, EnumDoc> &E : p_doc.enums) {
			enums[E.key] = EnumDoc::to_dict(E.value);
		}
		dict["enums"] = enums;
	}

	write_list(dict, "properties", p_doc.properties);
	write_list(dict, "annotations", p_doc.annotations);
	write_list(dict, "theme_properties", p_doc.theme_properties);
	write_status(dict, p_doc.is_deprecated, p_doc.deprecated_message, p_doc.is_experimental, p_doc.experimental_message);
	dict["is_script_doc"] = p_doc.is_script_doc;
	write_text(dict, "script_path", p_doc.script_path);
	// Last, as the caches have always had it.
	write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

DocData::ClassDoc DocData::ClassDoc::from_dict(const Dictionary &p_dict) {
	ClassDoc doc;
	read_text(p_dict, "name", doc.name);
	read_text(p_dict, "inherits", doc.inherits);
	read_text(p_dict, "api_type", doc.api_type);
	read_text(p_dict, "brief_description", doc.brief_description);
	read_text(p_dict, "description", doc.description);
	read_text(p_dict, "keywords", doc.keywords);
	read_list(p_dict, "tutorials", doc.tutorials);
	read_list(p_dict, "constructors", doc.constructors);
	read_list(p_dict, "methods", doc.methods);
	read_list(p_dict, "operators", doc.operators);
	read_list(p_dict, "signals", doc.signals);
	read_list(p_dict, "constants", doc.constants);

	if (p_dict.has("enums")) {
		const Dictionary enums = p_dict["enums"].operator Dictionary();
		for (const KeyValue<Variant, Variant> &E : enums) {
			// A name seen again keeps its place and takes the later fields.
			doc.enums[E.key.operator String()] = EnumDoc::from_dict(E.value.operator Dictionary());
		}
	}

	read_list(p_dict, "properties", doc.properties);
	read_list(p_dict, "annotations", doc.annotations);
	read_list(p_dict, "theme_properties", doc.theme_properties);
	read_status(p_dict, doc.is_deprecated, doc.deprecated_message, doc.is_experimental, doc.experimental_message);
	read_flag(p_dict, "is_script_doc", doc.is_script_doc);
	read_text(p_dict, "script_path", doc.script_path);
	return doc;
}
