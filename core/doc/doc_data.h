#pragma once

// The documentation records of the class reference: plain values describing
// one class and its members, with a dictionary form that the editor's
// documentation caches and script languages (through the extension
// interface) exchange, and the ordering their users sort lists by. Texts and
// lists share storage copy-on-write, so records are cheap to copy.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

#include <cstdint>

class Dictionary;
class Variant;
struct MethodInfo;
struct PropertyInfo;

class DocData {
public:
	// One argument of a method, or a script function's rest argument.
	struct ArgumentDoc {
		String name;
		// A built-in type name, a class name, "int" for enum values, "Variant",
		// or a typed-array, typed-dictionary or pointer form.
		String type;
		// The enum of an enum-typed or bit-field-typed argument.
		String enumeration;
		bool is_bitfield = false;
		String default_value;

		// By name, then by type, in code-point order.
		bool operator<(const ArgumentDoc &p_other) const;

		static Dictionary to_dict(const ArgumentDoc &p_doc);
		static ArgumentDoc from_dict(const Dictionary &p_dict);
	};

	// A method; also a constructor, operator ("operator" prefix), signal or annotation.
	struct MethodDoc {
		String name;
		String return_type;
		String return_enum;
		bool return_is_bitfield = false;
		// Words separated by one blank.
		String qualifiers;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		Vector<ArgumentDoc> arguments;
		// Filled by script languages for variadic functions; the dictionary
		// form does not carry it.
		ArgumentDoc rest_argument;
		// Values of the engine's error enum.
		Vector<int32_t> errors_returned;
		String keywords;

		// Names in natural order; operators of one name by argument count, then
		// first argument type; constructors default first, then the copy
		// constructor, then by first argument.
		bool operator<(const MethodDoc &p_other) const;

		static Dictionary to_dict(const MethodDoc &p_doc);
		static MethodDoc from_dict(const Dictionary &p_dict);
	};

	// A constant or enum member.
	struct ConstantDoc {
		String name;
		String value;
		// Clear when the value depends on the platform.
		bool is_value_valid = false;
		String type;
		String enumeration;
		bool is_bitfield = false;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String keywords;

		// By name in code-point order.
		bool operator<(const ConstantDoc &p_other) const;

		static Dictionary to_dict(const ConstantDoc &p_doc);
		static ConstantDoc from_dict(const Dictionary &p_dict);
	};

	struct PropertyDoc {
		String name;
		String type;
		String enumeration;
		bool is_bitfield = false;
		String description;
		String setter;
		String getter;
		String default_value;
		// Documents a property that the ancestor named in overrides declares.
		bool overridden = false;
		String overrides;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String keywords;

		// Overridden entries first, then by name in natural order.
		bool operator<(const PropertyDoc &p_other) const;

		static Dictionary to_dict(const PropertyDoc &p_doc);
		static PropertyDoc from_dict(const Dictionary &p_dict);
	};

	// A theme item of a control class.
	struct ThemeItemDoc {
		String name;
		String type;
		// "color", "constant", "font", "font_size", "icon" or "style".
		String data_type;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String default_value;
		String keywords;

		// By data type in code-point order, then by name in natural order.
		bool operator<(const ThemeItemDoc &p_other) const;

		static Dictionary to_dict(const ThemeItemDoc &p_doc);
		// Reads only the "deprecated" and "experimental" keys of the status.
		static ThemeItemDoc from_dict(const Dictionary &p_dict);
	};

	// An enum of a class; its name is its key in ClassDoc::enums.
	struct EnumDoc {
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;

		static Dictionary to_dict(const EnumDoc &p_doc);
		static EnumDoc from_dict(const Dictionary &p_dict);
	};

	struct TutorialDoc {
		String link;
		String title;

		// Written as part of ClassDoc::to_dict.
		static TutorialDoc from_dict(const Dictionary &p_dict);
	};

	struct ClassDoc {
		String name;
		String inherits;
		// "core", "editor", "extension", "editor_extension" or empty.
		String api_type;
		String brief_description;
		String description;
		String keywords;
		Vector<TutorialDoc> tutorials;
		Vector<MethodDoc> constructors;
		Vector<MethodDoc> methods;
		Vector<MethodDoc> operators;
		Vector<MethodDoc> signals;
		Vector<ConstantDoc> constants;
		// Keeps insertion order; a copy keeps the source's capacity and order.
		HashMap<String, EnumDoc> enums;
		Vector<PropertyDoc> properties;
		Vector<MethodDoc> annotations;
		Vector<ThemeItemDoc> theme_properties;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		// Built from a script's own documentation comments.
		bool is_script_doc = false;
		String script_path;

		static Dictionary to_dict(const ClassDoc &p_doc);
		static ClassDoc from_dict(const Dictionary &p_dict);
	};

	// Records from what the class database knows (doc_data_class_db.cpp).

	// The text the class reference shows for a default value.
	static String get_default_value_string(const Variant &p_value);
	// Sets name and type, and for enum-typed arguments enumeration and
	// is_bitfield; default_value is left alone.
	static void argument_doc_from_arginfo(ArgumentDoc &p_argument, const PropertyInfo &p_arginfo);
	// Sets return_type, and for enum-typed values return_enum and return_is_bitfield.
	static void return_doc_from_retinfo(MethodDoc &p_method, const PropertyInfo &p_retinfo);
	// Fills a fresh record: arguments are appended, and qualifiers are only
	// replaced when the method is virtual.
	static void method_doc_from_methodinfo(MethodDoc &p_method, const MethodInfo &p_methodinfo, const String &p_desc);
};
