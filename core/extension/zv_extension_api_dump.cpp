#include "core/extension/zv_extension_api_dump.h"

#include "core/config/engine.h"
#include "core/config/engine_build_info.h"
#include "core/core_constants.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension_compat_hashes.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_info.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdint>

namespace {

// Build configurations, in document order.
constexpr int BUILD_CONFIGURATION_COUNT = 4;
const char *const build_configuration_names[BUILD_CONFIGURATION_COUNT] = { "float_32", "float_64", "double_32", "double_64" };

struct BuiltinSize {
	const char *name;
	int32_t sizes[BUILD_CONFIGURATION_COUNT];
};

// One row per Variant type in type order, then the Variant itself. These are
// the layouts of every build configuration, not only the running one, so
// they are stated rather than measured.
const BuiltinSize builtin_sizes[] = {
	{ "Nil", { 0, 0, 0, 0 } },
	{ "bool", { 1, 1, 1, 1 } },
	{ "int", { 8, 8, 8, 8 } },
	{ "float", { 8, 8, 8, 8 } },
	{ "String", { 4, 8, 4, 8 } },
	{ "Vector2", { 8, 8, 16, 16 } },
	{ "Vector2i", { 8, 8, 8, 8 } },
	{ "Rect2", { 16, 16, 32, 32 } },
	{ "Rect2i", { 16, 16, 16, 16 } },
	{ "Vector3", { 12, 12, 24, 24 } },
	{ "Vector3i", { 12, 12, 12, 12 } },
	{ "Transform2D", { 24, 24, 48, 48 } },
	{ "Vector4", { 16, 16, 32, 32 } },
	{ "Vector4i", { 16, 16, 16, 16 } },
	{ "Plane", { 16, 16, 32, 32 } },
	{ "Quaternion", { 16, 16, 32, 32 } },
	{ "AABB", { 24, 24, 48, 48 } },
	{ "Basis", { 36, 36, 72, 72 } },
	{ "Transform3D", { 48, 48, 96, 96 } },
	{ "Projection", { 64, 64, 128, 128 } },
	{ "Color", { 16, 16, 16, 16 } },
	{ "StringName", { 4, 8, 4, 8 } },
	{ "NodePath", { 4, 8, 4, 8 } },
	{ "RID", { 8, 8, 8, 8 } },
	{ "Object", { 4, 8, 4, 8 } },
	{ "Callable", { 16, 16, 16, 16 } },
	{ "Signal", { 16, 16, 16, 16 } },
	{ "Dictionary", { 4, 8, 4, 8 } },
	{ "Array", { 4, 8, 4, 8 } },
	{ "PackedByteArray", { 8, 16, 8, 16 } },
	{ "PackedInt32Array", { 8, 16, 8, 16 } },
	{ "PackedInt64Array", { 8, 16, 8, 16 } },
	{ "PackedFloat32Array", { 8, 16, 8, 16 } },
	{ "PackedFloat64Array", { 8, 16, 8, 16 } },
	{ "PackedStringArray", { 8, 16, 8, 16 } },
	{ "PackedVector2Array", { 8, 16, 8, 16 } },
	{ "PackedVector3Array", { 8, 16, 8, 16 } },
	{ "PackedColorArray", { 8, 16, 8, 16 } },
	{ "PackedVector4Array", { 8, 16, 8, 16 } },
	{ "Variant", { 24, 24, 40, 40 } },
};

// Members of the plain value types. The float and double configurations
// differ only in the width of real components; pointer width never matters
// here, so one pair of columns serves both of each.
struct BuiltinMember {
	const char *type;
	const char *member;
	const char *single_meta;
	int32_t single_size;
	const char *double_meta;
	int32_t double_size;
};

const BuiltinMember builtin_members[] = {
	{ "Vector2", "x", "float", 4, "double", 8 },
	{ "Vector2", "y", "float", 4, "double", 8 },
	{ "Vector2i", "x", "int32", 4, "int32", 4 },
	{ "Vector2i", "y", "int32", 4, "int32", 4 },
	{ "Rect2", "position", "Vector2", 8, "Vector2", 16 },
	{ "Rect2", "size", "Vector2", 8, "Vector2", 16 },
	{ "Rect2i", "position", "Vector2i", 8, "Vector2i", 8 },
	{ "Rect2i", "size", "Vector2i", 8, "Vector2i", 8 },
	{ "Vector3", "x", "float", 4, "double", 8 },
	{ "Vector3", "y", "float", 4, "double", 8 },
	{ "Vector3", "z", "float", 4, "double", 8 },
	{ "Vector3i", "x", "int32", 4, "int32", 4 },
	{ "Vector3i", "y", "int32", 4, "int32", 4 },
	{ "Vector3i", "z", "int32", 4, "int32", 4 },
	{ "Transform2D", "x", "Vector2", 8, "Vector2", 16 },
	{ "Transform2D", "y", "Vector2", 8, "Vector2", 16 },
	{ "Transform2D", "origin", "Vector2", 8, "Vector2", 16 },
	{ "Vector4", "x", "float", 4, "double", 8 },
	{ "Vector4", "y", "float", 4, "double", 8 },
	{ "Vector4", "z", "float", 4, "double", 8 },
	{ "Vector4", "w", "float", 4, "double", 8 },
	{ "Vector4i", "x", "int32", 4, "int32", 4 },
	{ "Vector4i", "y", "int32", 4, "int32", 4 },
	{ "Vector4i", "z", "int32", 4, "int32", 4 },
	{ "Vector4i", "w", "int32", 4, "int32", 4 },
	{ "Plane", "normal", "Vector3", 12, "Vector3", 24 },
	{ "Plane", "d", "float", 4, "double", 8 },
	{ "Quaternion", "x", "float", 4, "double", 8 },
	{ "Quaternion", "y", "float", 4, "double", 8 },
	{ "Quaternion", "z", "float", 4, "double", 8 },
	{ "Quaternion", "w", "float", 4, "double", 8 },
	{ "AABB", "position", "Vector3", 12, "Vector3", 24 },
	{ "AABB", "size", "Vector3", 12, "Vector3", 24 },
	{ "Basis", "x", "Vector3", 12, "Vector3", 24 },
	{ "Basis", "y", "Vector3", 12, "Vector3", 24 },
	{ "Basis", "z", "Vector3", 12, "Vector3", 24 },
	{ "Transform3D", "basis", "Basis", 36, "Basis", 72 },
	{ "Transform3D", "origin", "Vector3", 12, "Vector3", 24 },
	{ "Projection", "x", "Vector4", 16, "Vector4", 32 },
	{ "Projection", "y", "Vector4", 16, "Vector4", 32 },
	{ "Projection", "z", "Vector4", 16, "Vector4", 32 },
	{ "Projection", "w", "Vector4", 16, "Vector4", 32 },
	// Color stays single precision in every configuration.
	{ "Color", "r", "float", 4, "float", 4 },
	{ "Color", "g", "float", 4, "float", 4 },
	{ "Color", "b", "float", 4, "float", 4 },
	{ "Color", "a", "float", 4, "float", 4 },
};

const char *const metadata_names[] = { "none", "int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64", "float", "double", "char16", "char32", "required" };
constexpr int32_t METADATA_NAME_COUNT = int32_t(sizeof(metadata_names) / sizeof(metadata_names[0]));

const char *const api_type_names[] = { "core", "editor", "extension", "editor_extension" };

String variant_type_label(Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		return "Variant";
	}
	return Variant::get_type_name(p_type);
}

String metadata_name(int32_t p_meta) {
	if (p_meta < 0 || p_meta >= METADATA_NAME_COUNT) {
		return String();
	}
	return metadata_names[p_meta];
}

String property_type_string(const PropertyInfo &p_info) {
	if (p_info.type == Variant::INT) {
		if (p_info.hint == PROPERTY_HINT_INT_IS_POINTER) {
			return p_info.hint_string.is_empty() ? String("void*") : p_info.hint_string + "*";
		}
		if (p_info.usage & PROPERTY_USAGE_CLASS_IS_ENUM) {
			return String("enum::") + String(p_info.class_name);
		}
		if (p_info.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD) {
			return String("bitfield::") + String(p_info.class_name);
		}
		if (p_info.usage & PROPERTY_USAGE_ARRAY) {
			return "int";
		}
	} else if (p_info.type == Variant::ARRAY && p_info.hint == PROPERTY_HINT_ARRAY_TYPE) {
		return String("typedarray::") + p_info.hint_string;
	} else if (p_info.type == Variant::DICTIONARY && p_info.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		return String("typeddictionary::") + p_info.hint_string;
	}
	if (p_info.class_name != StringName()) {
		return String(p_info.class_name);
	}
	if (p_info.hint == PROPERTY_HINT_RESOURCE_TYPE) {
		return p_info.hint_string;
	}
	if (p_info.type != Variant::NIL) {
		return Variant::get_type_name(p_info.type);
	}
	return (p_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT) ? "Variant" : "void";
}

// Hashes are unsigned 32-bit values; widening keeps them from turning negative.
Variant hash_value(uint32_t p_hash) {
	return Variant(int64_t(p_hash));
}

// Sorted by the code points of the names, not by their interned order.
Vector<String> sorted_texts(const List<StringName> &p_names) {
	Vector<String> sorted;
	for (const StringName &name : p_names) {
		sorted.push_back(String(name));
	}
	sorted.sort();
	return sorted;
}

Dictionary make_header() {
	Dictionary header;
	header["version_major"] = ZORVO_VERSION_MAJOR;
	header["version_minor"] = ZORVO_VERSION_MINOR;
	header["version_patch"] = ZORVO_VERSION_PATCH;
	header["version_status"] = ZORVO_VERSION_STATUS;
	header["version_build"] = ZORVO_VERSION_BUILD;
	header["version_full_name"] = String("Zorvo Engine v") + String::num_int64(ZORVO_VERSION_MAJOR) + "." + String::num_int64(ZORVO_VERSION_MINOR) + "." + String::num_int64(ZORVO_VERSION_PATCH) + "." + ZORVO_VERSION_STATUS + "." + ZORVO_VERSION_BUILD;
	header["precision"] = "single";
	return header;
}

Array make_builtin_class_sizes() {
	Array configurations;
	for (int c = 0; c < BUILD_CONFIGURATION_COUNT; c++) {
		Dictionary configuration;
		configuration["build_configuration"] = build_configuration_names[c];
		Array sizes;
		for (const BuiltinSize &row : builtin_sizes) {
			Dictionary size;
			size["name"] = row.name;
			size["size"] = row.sizes[c];
			sizes.push_back(size);
		}
		configuration["sizes"] = sizes;
		configurations.push_back(configuration);
	}
	return configurations;
}

Array make_builtin_class_member_offsets() {
	constexpr int member_count = int(sizeof(builtin_members) / sizeof(builtin_members[0]));
	Array configurations;
	for (int c = 0; c < BUILD_CONFIGURATION_COUNT; c++) {
		const bool is_double = c >= 2;
		Dictionary configuration;
		configuration["build_configuration"] = build_configuration_names[c];
		Array classes;
		int i = 0;
		while (i < member_count) {
			const char *type = builtin_members[i].type;
			Dictionary type_entry;
			type_entry["name"] = type;
			Array members;
			int32_t offset = 0;
			// Rows of one type are adjacent; offsets restart with each type.
			for (; i < member_count && String(builtin_members[i].type) == String(type); i++) {
				const BuiltinMember &row = builtin_members[i];
				Dictionary member;
				member["member"] = row.member;
				member["offset"] = offset;
				member["meta"] = is_double ? row.double_meta : row.single_meta;
				members.push_back(member);
				offset += is_double ? row.double_size : row.single_size;
			}
			type_entry["members"] = members;
			classes.push_back(type_entry);
		}
		configuration["classes"] = classes;
		configurations.push_back(configuration);
	}
	return configurations;
}

// Plain constants go to "global_constants"; enum members are gathered per
// enum, in the order the enums are first met, into "global_enums".
void make_global_constants(Dictionary &r_api) {
	Array constants;
	HashMap<StringName, Array> enum_values;
	HashMap<StringName, bool> enum_is_bitfield;
	LocalVector<StringName> enum_order;
	const int32_t count = CoreConstants::get_global_constant_count();
	for (int32_t i = 0; i < count; i++) {
		const String name = CoreConstants::get_global_constant_name(i);
		const int64_t value = CoreConstants::get_global_constant_value(i);
		const StringName enum_name = CoreConstants::get_global_constant_enum(i);
		const bool is_bitfield = CoreConstants::is_global_constant_bitfield(i);
		if (enum_name == StringName()) {
			Dictionary constant;
			constant["name"] = name;
			constant["value"] = value;
			constant["is_bitfield"] = is_bitfield;
			constants.push_back(constant);
			continue;
		}
		if (!enum_values.has(enum_name)) {
			enum_values[enum_name] = Array();
			enum_order.push_back(enum_name);
		}
		Dictionary pair;
		pair["name"] = name;
		pair["value"] = value;
		enum_values[enum_name].push_back(pair);
		// The last member of an enum decides its flag.
		enum_is_bitfield[enum_name] = is_bitfield;
	}
	r_api["global_constants"] = constants;

	Array enums;
	for (const StringName &enum_name : enum_order) {
		Dictionary entry;
		entry["name"] = String(enum_name);
		entry["is_bitfield"] = enum_is_bitfield[enum_name];
		entry["values"] = enum_values[enum_name];
		enums.push_back(entry);
	}
	r_api["global_enums"] = enums;
}

Array make_utility_functions() {
	Array functions;
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	for (const StringName &name : names) {
		Dictionary func;
		func["name"] = String(name);
		if (Variant::has_utility_function_return_value(name)) {
			func["return_type"] = variant_type_label(Variant::get_utility_function_return_type(name));
		}
		switch (Variant::get_utility_function_category(name)) {
			case Variant::UTILITY_CATEGORY_MATH:
				func["category"] = "math";
				break;
			case Variant::UTILITY_CATEGORY_RANDOM:
				func["category"] = "random";
				break;
			case Variant::UTILITY_CATEGORY_GENERAL:
				func["category"] = "general";
				break;
			default:
				break;
		}
		const bool vararg = Variant::is_utility_function_vararg(name);
		func["is_vararg"] = vararg;
		func["hash"] = hash_value(Variant::get_utility_function_hash(name));
		const int argument_count = Variant::get_utility_function_argument_count(name);
		if (argument_count > 0) {
			Array arguments;
			for (int i = 1; i <= argument_count; i++) {
				Dictionary argument;
				// Variadic functions have no meaningful names for their arguments.
				argument["name"] = vararg ? String("arg") + String::num_int64(i) : Variant::get_utility_function_argument_name(name, i - 1);
				argument["type"] = variant_type_label(Variant::get_utility_function_argument_type(name, i - 1));
				arguments.push_back(argument);
			}
			func["arguments"] = arguments;
		}
		functions.push_back(func);
	}
	return functions;
}

Dictionary make_builtin_class(Variant::Type p_type) {
	Dictionary d;
	d["name"] = Variant::get_type_name(p_type);
	if (Variant::has_indexing(p_type)) {
		d["indexing_return_type"] = variant_type_label(Variant::get_indexed_element_type(p_type));
	}
	d["is_keyed"] = Variant::is_keyed(p_type);

	{
		List<StringName> member_names;
		Variant::get_member_list(p_type, &member_names);
		Array members;
		for (const StringName &member_name : member_names) {
			Dictionary member;
			member["name"] = String(member_name);
			member["type"] = variant_type_label(Variant::get_member_type(p_type, member_name));
			members.push_back(member);
		}
		if (!members.is_empty()) {
			d["members"] = members;
		}
	}
	{
		List<StringName> constant_names;
		Variant::get_constants_for_type(p_type, &constant_names);
		Array constants;
		for (const StringName &constant_name : constant_names) {
			const Variant value = Variant::get_constant_value(p_type, constant_name);
			Dictionary constant;
			constant["name"] = String(constant_name);
			constant["type"] = variant_type_label(value.get_type());
			constant["value"] = value.get_construct_string();
			constants.push_back(constant);
		}
		if (!constants.is_empty()) {
			d["constants"] = constants;
		}
	}
	{
		List<StringName> enum_names;
		Variant::get_enums_for_type(p_type, &enum_names);
		Array enums;
		for (const StringName &enum_name : enum_names) {
			Dictionary enum_entry;
			enum_entry["name"] = String(enum_name);
			List<StringName> value_names;
			Variant::get_enumerations_for_enum(p_type, enum_name, &value_names);
			Array values;
			for (const StringName &value_name : value_names) {
				Dictionary value;
				value["name"] = String(value_name);
				value["value"] = Variant::get_enum_value(p_type, enum_name, value_name);
				values.push_back(value);
			}
			if (!values.is_empty()) {
				enum_entry["values"] = values;
			}
			enums.push_back(enum_entry);
		}
		if (!enums.is_empty()) {
			d["enums"] = enums;
		}
	}
	{
		Array operators;
		for (int right = 0; right < Variant::VARIANT_MAX; right++) {
			for (int op = 0; op < Variant::OP_MAX; op++) {
				const Variant::Operator oper = Variant::Operator(op);
				const Variant::Type result = Variant::get_operator_return_type(oper, p_type, Variant::Type(right));
				if (result == Variant::NIL) {
					continue;
				}
				Dictionary entry;
				entry["name"] = Variant::get_operator_name(oper);
				const bool unary = oper == Variant::OP_NEGATE || oper == Variant::OP_POSITIVE || oper == Variant::OP_BIT_NEGATE || oper == Variant::OP_NOT;
				if (!unary) {
					entry["right_type"] = variant_type_label(Variant::Type(right));
				}
				entry["return_type"] = variant_type_label(result);
				operators.push_back(entry);
			}
		}
		if (!operators.is_empty()) {
			d["operators"] = operators;
		}
	}
	{
		List<StringName> method_names;
		Variant::get_builtin_method_list(p_type, &method_names);
		Array methods;
		for (const StringName &method_name : method_names) {
			Dictionary method;
			method["name"] = String(method_name);
			if (Variant::has_builtin_method_return_value(p_type, method_name)) {
				method["return_type"] = variant_type_label(Variant::get_builtin_method_return_type(p_type, method_name));
			}
			method["is_vararg"] = Variant::is_builtin_method_vararg(p_type, method_name);
			method["is_const"] = Variant::is_builtin_method_const(p_type, method_name);
			method["is_static"] = Variant::is_builtin_method_static(p_type, method_name);
			method["hash"] = hash_value(Variant::get_builtin_method_hash(p_type, method_name));
			const Vector<uint32_t> compatibility = Variant::get_builtin_method_compatibility_hashes(p_type, method_name);
			if (!compatibility.is_empty()) {
				Array hashes;
				for (const uint32_t hash : compatibility) {
					hashes.push_back(hash_value(hash));
				}
				method["hash_compatibility"] = hashes;
			}
			const int argument_count = Variant::get_builtin_method_argument_count(p_type, method_name);
			if (argument_count > 0) {
				const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(p_type, method_name);
				Array arguments;
				for (int i = 0; i < argument_count; i++) {
					Dictionary argument;
					argument["name"] = Variant::get_builtin_method_argument_name(p_type, method_name, i);
					argument["type"] = variant_type_label(Variant::get_builtin_method_argument_type(p_type, method_name, i));
					const int default_index = i - (argument_count - defaults.size());
					if (default_index >= 0 && default_index < defaults.size()) {
						argument["default_value"] = defaults[default_index].get_construct_string();
					}
					arguments.push_back(argument);
				}
				method["arguments"] = arguments;
			}
			methods.push_back(method);
		}
		if (!methods.is_empty()) {
			d["methods"] = methods;
		}
	}
	{
		Array constructors;
		const int constructor_count = Variant::get_constructor_count(p_type);
		for (int c = 0; c < constructor_count; c++) {
			Dictionary constructor;
			constructor["index"] = c;
			const int argument_count = Variant::get_constructor_argument_count(p_type, c);
			if (argument_count > 0) {
				Array arguments;
				for (int i = 0; i < argument_count; i++) {
					Dictionary argument;
					argument["name"] = Variant::get_constructor_argument_name(p_type, c, i);
					argument["type"] = variant_type_label(Variant::get_constructor_argument_type(p_type, c, i));
					arguments.push_back(argument);
				}
				constructor["arguments"] = arguments;
			}
			constructors.push_back(constructor);
		}
		if (!constructors.is_empty()) {
			d["constructors"] = constructors;
		}
	}
	d["has_destructor"] = Variant::has_destructor(p_type);
	return d;
}

// "return_value" or one argument of a class method or signal.
Dictionary make_typed_value(const PropertyInfo &p_info, int32_t p_meta) {
	Dictionary d;
	d["type"] = property_type_string(p_info);
	if (p_meta > 0) {
		d["meta"] = metadata_name(p_meta);
	}
	return d;
}

// The "arguments" of a virtual method or signal, from its description alone;
// nothing when it takes none.
void write_info_arguments(Dictionary &r_entry, const MethodInfo &p_method) {
	if (p_method.arguments.is_empty()) {
		return;
	}
	Array arguments;
	for (int i = 0; i < p_method.arguments.size(); i++) {
		Dictionary argument;
		argument["name"] = p_method.arguments[i].name;
		argument["type"] = property_type_string(p_method.arguments[i]);
		const int32_t meta = p_method.get_argument_meta(i);
		if (meta > 0) {
			argument["meta"] = metadata_name(meta);
		}
		arguments.push_back(argument);
	}
	r_entry["arguments"] = arguments;
}

Dictionary make_class_method(const StringName &p_class, const MethodInfo &p_method, bool &r_written) {
	Dictionary d;
	r_written = false;
	if ((p_method.flags & METHOD_FLAG_VIRTUAL) && !(p_method.flags & METHOD_FLAG_OBJECT_CORE)) {
		d["name"] = p_method.name;
		d["is_const"] = (p_method.flags & METHOD_FLAG_CONST) != 0;
		d["is_static"] = (p_method.flags & METHOD_FLAG_STATIC) != 0;
		d["is_required"] = (p_method.flags & METHOD_FLAG_VIRTUAL_REQUIRED) != 0;
		d["is_vararg"] = false;
		d["is_virtual"] = true;
		d["hash"] = hash_value(p_method.get_compatibility_hash());
		const Vector<uint32_t> compatibility = ClassDB::get_virtual_method_compatibility_hashes(p_class, StringName(p_method.name));
		if (!compatibility.is_empty()) {
			Array hashes;
			for (const uint32_t hash : compatibility) {
				hashes.push_back(hash_value(hash));
			}
			d["hash_compatibility"] = hashes;
		}
		if (p_method.return_value.type != Variant::NIL || (p_method.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
			d["return_value"] = make_typed_value(p_method.return_value, p_method.get_argument_meta(-1));
		}
		write_info_arguments(d, p_method);
		r_written = true;
		return d;
	}
	// Methods starting with an underscore are the engine's own plumbing.
	if (p_method.name.begins_with("_")) {
		return d;
	}
	const StringName method_name(p_method.name);
	MethodBind *bind = ClassDB::get_method(p_class, method_name);
	if (!bind) {
		return d;
	}
	d["name"] = String(method_name);
	d["is_const"] = bind->is_const();
	d["is_vararg"] = bind->is_vararg();
	d["is_static"] = bind->is_static();
	d["is_virtual"] = false;
	d["hash"] = hash_value(bind->get_hash());

	Array hashes;
	for (const uint32_t hash : ClassDB::get_method_compatibility_hashes(p_class, method_name)) {
		hashes.push_back(hash_value(hash));
	}
	VEDorodivazIpecialCompatHashes::get_legacy_hashes(p_class, method_name, hashes, true);
	if (!hashes.is_empty()) {
		d["hash_compatibility"] = hashes;
	}
	if (bind->has_return()) {
		d["return_value"] = make_typed_value(bind->get_return_info(), bind->get_argument_meta(-1));
	}
	const int argument_count = bind->get_argument_count();
	if (argument_count > 0) {
		const int default_count = bind->get_default_argument_count();
		Array arguments;
		for (int i = 0; i < argument_count; i++) {
			const PropertyInfo info = bind->get_argument_info(i);
			Dictionary argument;
			argument["name"] = info.name;
			argument["type"] = property_type_string(info);
			const int32_t meta = bind->get_argument_meta(i);
			if (meta > 0) {
				argument["meta"] = metadata_name(meta);
			}
			const int default_index = i - (argument_count - default_count);
			if (default_index >= 0) {
				argument["default_value"] = bind->get_default_argument(i).get_construct_string();
			}
			arguments.push_back(argument);
		}
		d["arguments"] = arguments;
	}
	r_written = true;
	return d;
}

Dictionary make_class(const StringName &p_class) {
	Dictionary d;
	d["name"] = String(p_class);
	d["is_refcounted"] = ClassDB::is_parent_class(p_class, "RefCounted");
	d["is_instantiable"] = ClassDB::can_instantiate(p_class);
	const StringName parent = ClassDB::get_parent_class(p_class);
	if (parent != StringName()) {
		d["inherits"] = String(parent);
	}
	const uint32_t api = uint32_t(ClassDB::get_api_type(p_class));
	d["api_type"] = api < 4 ? api_type_names[api] : "";

	{
		List<String> constant_names;
		ClassDB::get_integer_constant_list(p_class, &constant_names, true);
		Array constants;
		for (const String &constant_name : constant_names) {
			const StringName name(constant_name);
			if (ClassDB::get_integer_constant_enum(p_class, name, true) != StringName()) {
				continue; // Listed with its enum.
			}
			Dictionary constant;
			constant["name"] = constant_name;
			constant["value"] = ClassDB::get_integer_constant(p_class, name);
			constants.push_back(constant);
		}
		if (!constants.is_empty()) {
			d["constants"] = constants;
		}
	}
	{
		List<StringName> enum_names;
		ClassDB::get_enum_list(p_class, &enum_names, true);
		Array enums;
		for (const StringName &enum_name : enum_names) {
			Dictionary enum_entry;
			enum_entry["name"] = String(enum_name);
			enum_entry["is_bitfield"] = ClassDB::is_enum_bitfield(p_class, enum_name, true);
			List<StringName> value_names;
			ClassDB::get_enum_constants(p_class, enum_name, &value_names, true);
			Array values;
			for (const StringName &value_name : value_names) {
				Dictionary value;
				value["name"] = String(value_name);
				value["value"] = ClassDB::get_integer_constant(p_class, value_name);
				values.push_back(value);
			}
			enum_entry["values"] = values;
			enums.push_back(enum_entry);
		}
		if (!enums.is_empty()) {
			d["enums"] = enums;
		}
	}
	{
		List<MethodInfo> method_list;
		ClassDB::get_method_list(p_class, &method_list, true);
		Array methods;
		for (const MethodInfo &method : method_list) {
			bool written = false;
			Dictionary entry = make_class_method(p_class, method, written);
			if (written) {
				methods.push_back(entry);
			}
		}
		if (!methods.is_empty()) {
			d["methods"] = methods;
		}
	}
	{
		List<MethodInfo> signal_list;
		ClassDB::get_signal_list(p_class, &signal_list, true);
		Array signals;
		for (const MethodInfo &signal : signal_list) {
			if (signal.name.begins_with("_")) {
				continue;
			}
			Dictionary entry;
			entry["name"] = signal.name;
			write_info_arguments(entry, signal);
			signals.push_back(entry);
		}
		if (!signals.is_empty()) {
			d["signals"] = signals;
		}
	}
	{
		List<PropertyInfo> property_list;
		ClassDB::get_property_list(p_class, &property_list, true);
		Array properties;
		for (const PropertyInfo &property : property_list) {
			if (property.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
				continue;
			}
			if (property.type == Variant::NIL && (property.usage & PROPERTY_USAGE_ARRAY)) {
				continue;
			}
			if (property.name.begins_with("_") || property.name.find("/") != -1) {
				continue;
			}
			const StringName name(property.name);
			Dictionary entry;
			entry["type"] = property_type_string(property);
			entry["name"] = property.name;
			const StringName setter = ClassDB::get_property_setter(p_class, name);
			if (setter != StringName()) {
				entry["setter"] = String(setter);
			}
			const StringName getter = ClassDB::get_property_getter(p_class, name);
			if (getter != StringName()) {
				entry["getter"] = String(getter);
			}
			const int index = ClassDB::get_property_index(p_class, name);
			if (index != -1) {
				entry["index"] = index;
			}
			properties.push_back(entry);
		}
		if (!properties.is_empty()) {
			d["properties"] = properties;
		}
	}
	return d;
}

// Messages of the validator that state a difference: plain error lines.
void print_difference(const String &p_text) {
	print_error(String("Validate extension JSON: ") + p_text);
}

// Messages of the validator that come with a condition text.
void report_condition(const char *p_function, int p_line, const char *p_condition, const String &p_message) {
	_err_print_error_msg(p_function, __FILE__, p_line, p_condition, p_message);
}

String hex8(uint32_t p_value) {
	return String::num_uint64(p_value, 16, true).pad_zeros(8);
}

// The text that identifies one entry of an array: numeric keys lose a
// trailing ".0" so that a float read back from JSON meets the integer it was.
String entry_key(const Dictionary &p_entry, const String &p_name_field, bool p_compare_operators) {
	String key = String(p_entry[p_name_field]);
	if (key.is_valid_float() && key.ends_with(".0")) {
		key = key.substr(0, key.length() - 2);
	}
	if (p_compare_operators && p_entry.has("right_type")) {
		key += String(" ") + String(p_entry["right_type"]);
	}
	return key;
}

} // namespace

Dictionary ZVExtensionAPIDump::generate_extension_api(bool p_include_docs) {
	// The class reference lives with the editor's help, which this build does
	// not carry; the document is then the same as without descriptions.
	(void)p_include_docs;

	Dictionary api;
	api["header"] = make_header();
	api["builtin_class_sizes"] = make_builtin_class_sizes();
	api["builtin_class_member_offsets"] = make_builtin_class_member_offsets();

	make_global_constants(api);

	api["utility_functions"] = make_utility_functions();

	{
		Array builtins;
		for (int t = 0; t < Variant::VARIANT_MAX; t++) {
			if (t == Variant::OBJECT) {
				continue; // Objects are described by the classes.
			}
			builtins.push_back(make_builtin_class(Variant::Type(t)));
		}
		api["builtin_classes"] = builtins;
	}
	{
		LocalVector<StringName> class_list;
		ClassDB::get_class_list(class_list);
		Array classes;
		for (const StringName &class_name : class_list) {
			if (!ClassDB::is_class_exposed(class_name)) {
				continue;
			}
			classes.push_back(make_class(class_name));
		}
		api["classes"] = classes;
	}
	if (Engine::get_singleton()) {
		List<Engine::Singleton> singleton_list;
		Engine::get_singleton()->get_singletons(&singleton_list);
		Array singletons;
		for (const Engine::Singleton &singleton : singleton_list) {
			Dictionary entry;
			entry["name"] = String(singleton.name);
			if (singleton.class_name != StringName()) {
				entry["type"] = String(singleton.class_name);
			} else {
				entry["type"] = singleton.ptr ? singleton.ptr->get_class() : String();
			}
			singletons.push_back(entry);
		}
		if (!singletons.is_empty()) {
			api["singletons"] = singletons;
		}
	}
	{
		List<StringName> struct_names;
		ClassDB::get_native_struct_list(&struct_names);
		Array structures;
		for (const String &name : sorted_texts(struct_names)) {
			Dictionary entry;
			entry["name"] = name;
			entry["format"] = ClassDB::get_native_struct_code(StringName(name));
			structures.push_back(entry);
		}
		api["native_structures"] = structures;
	}
	return api;
}

void ZVExtensionAPIDump::generate_extension_json_file(const String &p_path, bool p_include_docs) {
	const Dictionary api = generate_extension_api(p_include_docs);
	const String text = JSON::stringify(api, "\t", false, false) + "\n";
	Ref<FileAccess> fa = FileAccess::open(p_path, FileAccess::WRITE);
	if (fa.is_null()) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"fa.is_null()\" is true.", vformat("Cannot open file '%s' for writing.", p_path));
		return;
	}
	fa->store_string(text);
}

bool ZVExtensionAPIDump::compare_field_values(const String &p_path, const String &p_field, const Variant &p_old_value, const Variant &p_new_value, bool p_skip_name) {
	const String path = p_path + "/" + p_field;
	if (p_old_value.get_type() == Variant::ARRAY && p_new_value.get_type() == Variant::ARRAY) {
		const Array old_array = p_old_value;
		const Array new_array = p_new_value;
		bool ok = compare_field_values(path, "size", old_array.size(), new_array.size(), p_skip_name);
		for (int i = 0; i < old_array.size() && i < new_array.size(); i++) {
			ok = compare_field_values(path, String::num_int64(i), old_array[i], new_array[i], p_skip_name) && ok;
		}
		return ok;
	}
	if (p_old_value.get_type() == Variant::DICTIONARY && p_new_value.get_type() == Variant::DICTIONARY) {
		const Dictionary old_dict = p_old_value;
		const Dictionary new_dict = p_new_value;
		bool ok = true;
		for (const Variant &key : old_dict.keys()) {
			if (new_dict.has(key)) {
				if (p_skip_name && String(key) == "name") {
					continue;
				}
				ok = compare_field_values(path, String(key), old_dict[key], new_dict[key], p_skip_name) && ok;
			} else {
				// The path named is the one of the dictionary that held the key.
				print_difference(vformat("Error: Field '%s': %s was removed.", p_path, key));
				ok = false;
			}
		}
		for (const Variant &key : new_dict.keys()) {
			if (!old_dict.has(key)) {
				print_difference(vformat("Error: Field '%s': %s was added with value %s.", p_path, key, new_dict[key]));
				ok = false;
			}
		}
		return ok;
	}
	// The operator's equality, not the strict one of hashing: a float read
	// back from JSON equals the integer it was written from.
	Variant equal;
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, p_old_value, p_new_value, equal, valid);
	if (!valid || !equal.booleanize()) {
		print_difference(vformat("Error: Field '%s': %s changed value in new API, from %s to %s.", p_path, p_field, p_old_value.get_construct_string(), p_new_value.get_construct_string()));
		return false;
	}
	return true;
}

bool ZVExtensionAPIDump::compare_dict_array(const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, const String &p_outer_path, bool p_compare_operators, bool p_compare_enum_value) {
	const String base_array = p_outer_path + p_base_array;
	if (!p_old_api.has(p_base_array)) {
		return true; // Nothing to compare.
	}
	if (!p_new_api.has(p_base_array)) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"!p_new_api.has(p_base_array)\" is true. Returning: false", vformat("New API lacks base array: %s", p_base_array));
		return false;
	}

	HashMap<String, Dictionary> new_entries;
	const Array new_array = p_new_api[p_base_array];
	for (int i = 0; i < new_array.size(); i++) {
		const Dictionary elem = new_array[i];
		if (!elem.has(p_name_field)) {
			report_condition(FUNCTION_STR, __LINE__, "Condition \"!elem.has(p_name_field)\" is true. Returning: false", vformat("Validate extension JSON: Element of base_array '%s' is missing field '%s'. This is a bug.", base_array, p_name_field));
			return false;
		}
		new_entries[entry_key(elem, p_name_field, p_compare_operators)] = elem;
	}

	bool failed = false;
	const Array old_array = p_old_api[p_base_array];
	for (int i = 0; i < old_array.size(); i++) {
		const Dictionary old_elem = old_array[i];
		if (!old_elem.has(p_name_field)) {
			print_difference(vformat("JSON file: element of base array '%s' is missing the field: '%s'.", base_array, p_name_field));
			failed = true;
			continue;
		}
		const String name = entry_key(old_elem, p_name_field, p_compare_operators);
		const Dictionary *found = new_entries.getptr(name);
		if (!found) {
			print_difference(vformat("API was removed: %s/%s", base_array, name));
			failed = true;
			continue;
		}
		const Dictionary &new_elem = *found;

		for (String field : p_fields_to_compare) {
			bool optional = false;
			bool added = false;
			bool enum_values = false;
			bool skip_names = false;
			// Markers come in this order, each at most once.
			if (field.begins_with("*")) {
				optional = true;
				field = field.substr(1);
			}
			if (field.begins_with("+")) {
				added = true;
				field = field.substr(1);
			}
			if (field.begins_with("$")) {
				enum_values = true;
				field = field.substr(1);
			}
			if (field.begins_with("@")) {
				skip_names = true;
				field = field.substr(1);
			}

			if (old_elem.has(field)) {
				if (!new_elem.has(field)) {
					ERR_PRINT(vformat("Validate extension JSON: Missing field in current API '%s/%s': %s. This is a bug.", base_array, name, field));
					failed = true;
					continue;
				}
				// An enum's _MAX value follows the enum and may grow.
				if (p_compare_enum_value && name.ends_with("_MAX") && int64_t(old_elem[field]) < int64_t(new_elem[field])) {
					continue;
				}
				bool equal;
				if (enum_values) {
					Vector<String> value_fields;
					value_fields.push_back("value");
					equal = compare_dict_array(old_elem, new_elem, field, "name", value_fields, false, base_array + "/" + name + "/", false, true);
				} else {
					equal = compare_field_values(base_array + "/" + name, field, old_elem[field], new_elem[field], skip_names);
				}
				if (!equal) {
					failed = true;
				}
			} else if (optional) {
				if (new_elem.has(field)) {
					print_difference(vformat("JSON file: Field was added in a way that breaks compatibility '%s/%s': %s", base_array, name, field));
					failed = true;
				}
			} else if (!(added && new_elem.has(field))) {
				print_difference(vformat("JSON file: Missing field in '%s/%s': %s", base_array, name, field));
				failed = true;
			}
		}

		if (!p_compare_hashes) {
			continue;
		}
		if (old_elem.has("hash")) {
			if (!new_elem.has("hash")) {
				print_difference(vformat("Error: Field '%s' is missing the field: 'hash'.", base_array));
				failed = true;
				continue;
			}
			const uint32_t old_hash = uint32_t(uint64_t(old_elem["hash"]));
			const uint32_t new_hash = uint32_t(uint64_t(new_elem["hash"]));
			bool hash_found = old_hash == new_hash;
			if (!hash_found && new_elem.has("hash_compatibility")) {
				const Array compatibility = new_elem["hash_compatibility"];
				for (int j = 0; j < compatibility.size(); j++) {
					if (uint32_t(uint64_t(compatibility[j])) == old_hash) {
						hash_found = true;
						break;
					}
				}
			}
			if (!hash_found) {
				print_difference(vformat("Error: Hash changed for '%s/%s', from %s to %s. This means that the function has changed and no compatibility function was provided.", base_array, name, hex8(old_hash), hex8(new_hash)));
				failed = true;
			}
		} else if (!(old_elem.has("is_virtual") && old_elem["is_virtual"].booleanize())) {
			// Older descriptions carry no hash for virtual methods only.
			print_difference(vformat("JSON file: element of base array '%s' is missing the field: 'hash'.", base_array));
			failed = true;
		}
	}
	return !failed;
}

bool ZVExtensionAPIDump::compare_sub_dict_array(HashSet<String> &r_removed_classes_registered, const String &p_outer, const String &p_outer_name, const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, bool p_compare_operators) {
	if (!p_old_api.has(p_outer)) {
		return true;
	}
	if (!p_new_api.has(p_outer)) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"!p_new_api.has(p_outer)\" is true. Returning: false", vformat("New API lacks base array: %s", p_outer));
		return false;
	}

	HashMap<String, Dictionary> new_entries;
	const Array new_array = p_new_api[p_outer];
	for (int i = 0; i < new_array.size(); i++) {
		const Dictionary elem = new_array[i];
		if (!elem.has(p_outer_name)) {
			report_condition(FUNCTION_STR, __LINE__, "Condition \"!elem.has(p_outer_name)\" is true. Returning: false", vformat("Validate extension JSON: Element of base_array '%s' is missing field '%s'. This is a bug.", p_outer, p_outer_name));
			return false;
		}
		new_entries[String(elem[p_outer_name])] = elem;
	}

	bool failed = false;
	const Array old_array = p_old_api[p_outer];
	for (int i = 0; i < old_array.size(); i++) {
		const Dictionary old_elem = old_array[i];
		if (!old_elem.has(p_outer_name)) {
			print_difference(vformat("JSON file: element of base array '%s' is missing the field: '%s'.", p_outer, p_outer_name));
			failed = true;
			continue;
		}
		const String name = old_elem[p_outer_name];
		const Dictionary *found = new_entries.getptr(name);
		if (!found) {
			// Every per-class pass meets a removed class; say so only once.
			if (!r_removed_classes_registered.has(name)) {
				print_difference(vformat("API was removed: %s/%s", p_outer, name));
				r_removed_classes_registered.insert(name);
			}
			failed = true;
			continue;
		}
		if (!compare_dict_array(old_elem, *found, p_base_array, p_name_field, p_fields_to_compare, p_compare_hashes, p_outer + "/" + name + "/", p_compare_operators, false)) {
			failed = true;
		}
	}
	return !failed;
}

Error ZVExtensionAPIDump::validate_extension_json_file(const String &p_path) {
	Error error = OK;
	const String text = FileAccess::get_file_as_string(p_path, &error);
	if (error != OK) {
		ERR_PRINT(vformat("Validate extension JSON: Could not open file '%s'.", p_path));
		return error;
	}

	Ref<JSON> json;
	json.instantiate();
	error = json->parse(text);
	if (error != OK) {
		ERR_PRINT(vformat("Validate extension JSON: Error parsing '%s' at line %d: %s", p_path, json->get_error_line(), json->get_error_message()));
		return error;
	}

	Dictionary old_api;
	if (json->get_data().get_type() == Variant::DICTIONARY) {
		old_api = json->get_data();
	}
	const Dictionary new_api = generate_extension_api(false);

	const Dictionary header = old_api.get("header", Dictionary());
	if (!header.has("version_major")) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"!header.has(\"version_major\")\" is true. Returning: ERR_INVALID_DATA", "");
		return ERR_INVALID_DATA;
	}
	if (!header.has("version_minor")) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"!header.has(\"version_minor\")\" is true. Returning: ERR_INVALID_DATA", "");
		return ERR_INVALID_DATA;
	}
	const int64_t major = header["version_major"];
	const int64_t minor = header["version_minor"];
	if (major != ZORVO_VERSION_MAJOR) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"major != " _MKSTR(ZORVO_VERSION_MAJOR) "\" is true. Returning: ERR_INVALID_DATA", vformat("JSON API dump is for a different engine version (%d) than this one (%d)", major, ZORVO_VERSION_MAJOR));
		return ERR_INVALID_DATA;
	}
	if (minor > ZORVO_VERSION_MINOR) {
		report_condition(FUNCTION_STR, __LINE__, "Condition \"minor > " _MKSTR(ZORVO_VERSION_MINOR) "\" is true. Returning: ERR_INVALID_DATA", vformat("JSON API dump is for a newer version of the engine: %d.%d", ZORVO_VERSION_MAJOR, minor));
		return ERR_INVALID_DATA;
	}

	struct Pass {
		const char *outer; // Null for a pass over a top-level array.
		const char *array;
		const char *name_field;
		Vector<String> fields;
		bool hashes;
		bool operators;
	};
	const Pass passes[] = {
		{ nullptr, "global_constants", "name", { "value", "is_bitfield" }, false, false },
		{ nullptr, "global_enums", "name", { "$values", "is_bitfield" }, false, false },
		{ nullptr, "utility_functions", "name", { "category", "is_vararg", "*return_type", "*@arguments" }, true, false },
		{ "builtin_classes", "members", "name", { "type" }, false, false },
		{ "builtin_classes", "constants", "name", { "type", "value" }, false, false },
		{ "builtin_classes", "operators", "name", { "return_type" }, false, true },
		{ "builtin_classes", "methods", "name", { "is_vararg", "is_static", "is_const", "*return_type", "*@arguments" }, true, false },
		{ "builtin_classes", "constructors", "index", { "*@arguments" }, false, false },
		{ "classes", "constants", "name", { "value" }, false, false },
		{ "classes", "enums", "name", { "is_bitfield", "$values" }, false, false },
		{ "classes", "methods", "name", { "is_virtual", "is_vararg", "is_static", "is_const", "*return_value", "*@arguments" }, true, false },
		{ "classes", "signals", "name", { "*@arguments" }, false, false },
		{ "classes", "properties", "name", { "type", "*setter", "*getter", "*index" }, false, false },
		{ nullptr, "singletons", "name", { "type" }, false, false },
		{ nullptr, "native_structures", "name", { "format" }, false, false },
	};

	HashSet<String> removed_classes_reported;
	bool failed = false;
	// Every pass runs so that one validation lists all differences.
	for (const Pass &pass : passes) {
		bool ok;
		if (pass.outer) {
			ok = compare_sub_dict_array(removed_classes_reported, pass.outer, "name", old_api, new_api, pass.array, pass.name_field, pass.fields, pass.hashes, pass.operators);
		} else {
			ok = compare_dict_array(old_api, new_api, pass.array, pass.name_field, pass.fields, pass.hashes, String(), pass.operators, false);
		}
		if (!ok) {
			failed = true;
		}
	}
	return failed ? ERR_INVALID_DATA : OK;
}
