// Documentation records from what the class database knows about methods,
// arguments and default values. The texts are what every reader of the
// class reference sees, so their wording is fixed here.

#include "core/doc/doc_data.h"

#include "core/object/method_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

namespace {

// Enum-typed values are described as "int" plus the enum's name.
struct TypeText {
	String type;
	bool is_enum = false;
	String enumeration;
	bool is_bitfield = false;
};

TypeText type_text_of(const PropertyInfo &p_info, bool p_is_return) {
	TypeText text;
	if (p_info.type == Variant::INT && p_info.hint == PROPERTY_HINT_INT_IS_POINTER) {
		text.type = p_info.hint_string.is_empty() ? String("void*") : p_info.hint_string + "*";
	} else if (p_info.type == Variant::INT && (p_info.usage & (PROPERTY_USAGE_CLASS_IS_ENUM | PROPERTY_USAGE_CLASS_IS_BITFIELD))) {
		// Internal enum classes carry a leading underscore that readers never see.
		String enumeration = String(p_info.class_name);
		if (enumeration.begins_with("_")) {
			enumeration = enumeration.substr(1);
		}
		text.is_enum = true;
		text.enumeration = enumeration;
		text.is_bitfield = (p_info.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD) != 0;
		text.type = "int";
	} else if (!p_info.class_name.is_empty()) {
		text.type = String(p_info.class_name);
	} else if (p_info.type == Variant::ARRAY && p_info.hint == PROPERTY_HINT_ARRAY_TYPE) {
		text.type = p_info.hint_string + "[]";
	} else if (p_info.type == Variant::DICTIONARY && p_info.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		text.type = String("Dictionary[") + p_info.hint_string.replace(";", ", ") + "]";
	} else if (p_info.hint == PROPERTY_HINT_RESOURCE_TYPE) {
		text.type = p_info.hint_string;
	} else if (p_info.type == Variant::NIL) {
		if (!p_is_return || (p_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
			text.type = "Variant";
		} else {
			text.type = "void";
		}
	} else {
		text.type = Variant::get_type_name(p_info.type);
	}
	return text;
}

String one_line_construct_string(const Variant &p_value) {
	return p_value.get_construct_string().replace("\n", " ");
}

} // namespace

String DocData::get_default_value_string(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::ARRAY: {
			// Shown without the element type: the declared type says it already.
			const Array untyped(p_value.operator Array(), Variant::NIL, StringName(), Variant());
			return one_line_construct_string(untyped);
		}
		case Variant::DICTIONARY: {
			const Dictionary untyped(p_value.operator Dictionary(), Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant());
			return one_line_construct_string(untyped);
		}
		case Variant::INT:
			return int_to_string(p_value.operator int64_t());
		case Variant::FLOAT: {
			String text = String::num_scientific(p_value.operator float());
			// A float default must read back as a float, not an integer.
			if (text != "inf" && text != "-inf" && text != "nan" && text.find(".") == -1 && text.find("e") == -1) {
				text += ".0";
			}
			return text;
		}
		default:
			return one_line_construct_string(p_value);
	}
}

void DocData::argument_doc_from_arginfo(ArgumentDoc &p_argument, const PropertyInfo &p_arginfo) {
	p_argument.name = p_arginfo.name;
	const TypeText text = type_text_of(p_arginfo, false);
	p_argument.type = text.type;
	if (text.is_enum) {
		p_argument.enumeration = text.enumeration;
		p_argument.is_bitfield = text.is_bitfield;
	}
}

void DocData::return_doc_from_retinfo(MethodDoc &p_method, const PropertyInfo &p_retinfo) {
	const TypeText text = type_text_of(p_retinfo, true);
	p_method.return_type = text.type;
	if (text.is_enum) {
		p_method.return_enum = text.enumeration;
		p_method.return_is_bitfield = text.is_bitfield;
	}
}

void DocData::method_doc_from_methodinfo(MethodDoc &p_method, const MethodInfo &p_methodinfo, const String &p_desc) {
	p_method.name = p_methodinfo.name;
	p_method.description = p_desc;

	if (p_methodinfo.flags & METHOD_FLAG_VIRTUAL) {
		p_method.qualifiers = "virtual";
	}
	struct FlagWord {
		uint32_t flag;
		const char *word;
	};
	static const FlagWord flag_words[] = {
		{ METHOD_FLAG_VIRTUAL_REQUIRED, "required" },
		{ METHOD_FLAG_CONST, "const" },
		{ METHOD_FLAG_VARARG, "vararg" },
		{ METHOD_FLAG_STATIC, "static" },
	};
	for (const FlagWord &flag_word : flag_words) {
		if (p_methodinfo.flags & flag_word.flag) {
			if (!p_method.qualifiers.is_empty()) {
				p_method.qualifiers += " ";
			}
			p_method.qualifiers += flag_word.word;
		}
	}

	return_doc_from_retinfo(p_method, p_methodinfo.return_value);

	// The defaults belong to the last arguments.
	const int64_t argument_count = p_methodinfo.arguments.size();
	const int64_t default_count = p_methodinfo.default_args.size();
	for (int64_t i = 0; i < argument_count; i++) {
		ArgumentDoc argument;
		argument_doc_from_arginfo(argument, p_methodinfo.arguments[i]);
		const int64_t default_index = i - (argument_count - default_count);
		if (default_index >= 0) {
			argument.default_value = get_default_value_string(p_methodinfo.default_args[default_index]);
		}
		p_method.arguments.push_back(argument);
	}
}
