#include "core/object/method_info.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// ---------------------------------------------------------------------------
// PropertyInfo

PropertyInfo::PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string, uint32_t p_usage, const StringName &p_class_name) :
		type(p_type),
		name(p_name),
		hint(p_hint),
		hint_string(p_hint_string),
		usage(p_usage) {
	// The test looks at the hint alone, whatever the type.
	if (hint == PROPERTY_HINT_RESOURCE_TYPE) {
		class_name = StringName(hint_string);
	} else {
		class_name = p_class_name;
	}
}

PropertyInfo::PropertyInfo(const StringName &p_class_name) :
		type(Variant::OBJECT),
		class_name(p_class_name) {}

Dictionary PropertyInfo::to_dictionary() const {
	Dictionary dict;
	dict["name"] = name;
	dict["class_name"] = class_name;
	dict["type"] = int64_t(type);
	dict["hint"] = int64_t(hint);
	dict["hint_string"] = hint_string;
	dict["usage"] = int64_t(usage);
	return dict;
}

PropertyInfo PropertyInfo::from_dictionary(const Dictionary &p_dict) {
	PropertyInfo pi;
	if (p_dict.has("type")) {
		pi.type = Variant::Type(int32_t(p_dict["type"]));
	}
	if (p_dict.has("name")) {
		pi.name = p_dict["name"];
	}
	if (p_dict.has("class_name")) {
		pi.class_name = p_dict["class_name"];
	}
	if (p_dict.has("hint")) {
		pi.hint = PropertyHint(int32_t(p_dict["hint"]));
	}
	if (p_dict.has("hint_string")) {
		pi.hint_string = p_dict["hint_string"];
	}
	if (p_dict.has("usage")) {
		pi.usage = uint32_t(p_dict["usage"]);
	}
	return pi;
}

// ---------------------------------------------------------------------------
// MethodInfo

int32_t MethodInfo::get_argument_meta(int p_arg) const {
	if (p_arg == -1) {
		return return_value_metadata;
	}
	if (p_arg < 0 || p_arg >= argument_metadata.size()) {
		return 0;
	}
	return argument_metadata[p_arg];
}

Dictionary MethodInfo::to_dictionary() const {
	Dictionary dict;
	dict["name"] = name;

	Array args;
	for (const PropertyInfo &argument : arguments) {
		args.push_back(argument.to_dictionary());
	}
	dict["args"] = args;

	Array defaults;
	for (const Variant &value : default_args) {
		defaults.push_back(value);
	}
	dict["default_args"] = defaults;
	dict["flags"] = int64_t(flags);
	dict["id"] = int64_t(id);
	dict["return"] = return_value.to_dictionary();
	return dict;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo mi;
	if (p_dict.has("name")) {
		mi.name = p_dict["name"];
	}
	if (p_dict.has("args")) {
		const Array args = p_dict["args"];
		for (int i = 0; i < args.size(); i++) {
			const Dictionary arg = args[i];
			mi.arguments.push_back(PropertyInfo::from_dictionary(arg));
		}
	}
	if (p_dict.has("default_args")) {
		const Array defaults = p_dict["default_args"];
		for (int i = 0; i < defaults.size(); i++) {
			mi.default_args.push_back(defaults[i]);
		}
	}
	if (p_dict.has("return")) {
		mi.return_value = PropertyInfo::from_dictionary(p_dict["return"]);
	}
	if (p_dict.has("flags")) {
		mi.flags = uint32_t(p_dict["flags"]);
	}
	return mi;
}

uint32_t MethodInfo::get_compatibility_hash() const {
	const bool has_return = return_value.type != Variant::NIL || (return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	uint32_t hash = hash_murmur3_one_32(has_return ? 1 : 0);
	hash = hash_murmur3_one_32(uint32_t(arguments.size()), hash);

	if (has_return) {
		hash = hash_murmur3_one_32(uint32_t(return_value.type), hash);
		if (return_value.class_name != StringName()) {
			hash = hash_murmur3_one_32(return_value.class_name.hash(), hash);
		}
	}

	for (const PropertyInfo &argument : arguments) {
		hash = hash_murmur3_one_32(uint32_t(argument.type), hash);
		if (argument.class_name != StringName()) {
			hash = hash_murmur3_one_32(argument.class_name.hash(), hash);
		}
	}

	hash = hash_murmur3_one_32(uint32_t(default_args.size()), hash);
	for (const Variant &value : default_args) {
		hash = hash_murmur3_one_32(value.hash(), hash);
	}

	hash = hash_murmur3_one_32((flags & METHOD_FLAG_CONST) ? 1 : 0, hash);
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_VARARG) ? 1 : 0, hash);

	return hash_fmix32(hash);
}

// ---------------------------------------------------------------------------
// MethodDefinition

MethodDefinition D_METHODP(const char *p_name, const char *const **p_args, uint32_t p_argcount) {
	MethodDefinition md;
	md.name = StringName(p_name);
	md.args.resize(p_argcount);
	for (uint32_t i = 0; i < p_argcount; i++) {
		md.args.write[i] = StringName(*p_args[i]);
	}
	return md;
}
