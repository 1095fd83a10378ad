// The description of the scripting interface: document layout and key
// order, the fixed layout tables, built-in types, classes with their
// filtering rules and type strings, singletons, native structures, and the
// JSON file.

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/extension/zv_extension_api_dump.h"
#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/extension/test_zv_extension_api_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ApiDumpWidget : public RefCounted {
	ZVCLASS(ApiDumpWidget, RefCounted);

public:
	enum Mode {
		MODE_IDLE,
		MODE_BUSY,
	};
	enum Flags {
		FLAG_A = 1,
		FLAG_B = 2,
	};
	static constexpr int64_t LIMIT = 12;

	int64_t level = 0;
	int64_t scale(int64_t p_value, int64_t p_factor) const { return p_value * p_factor; }
	void poke() {}
	void _hidden() {}
	static int64_t twice(int64_t p_value) { return 2 * p_value; }
	int64_t get_level() const { return level; }
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_slot(int p_index) const { return p_index; }
	void set_slot(int, int64_t) {}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("scale", "value", "factor"), &ApiDumpWidget::scale, DEFVAL(3));
		ClassDB::bind_method(D_METHOD("poke"), &ApiDumpWidget::poke);
		ClassDB::bind_method(D_METHOD("_hidden"), &ApiDumpWidget::_hidden);
		ClassDB::bind_static_method(get_class_static(), D_METHOD("twice", "value"), &ApiDumpWidget::twice);
		ClassDB::bind_method(D_METHOD("get_level"), &ApiDumpWidget::get_level);
		ClassDB::bind_method(D_METHOD("set_level", "level"), &ApiDumpWidget::set_level);
		ClassDB::bind_method(D_METHOD("get_slot", "index"), &ApiDumpWidget::get_slot);
		ClassDB::bind_method(D_METHOD("set_slot", "index", "value"), &ApiDumpWidget::set_slot);

		ClassDB::add_virtual_method(get_class_static(), MethodInfo(Variant::INT, "_compute", PropertyInfo(Variant::INT, "x")), true, Vector<String>{ "x" });
		MethodInfo pick("_pick");
		pick.flags |= METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
		pick.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		ClassDB::add_virtual_method(get_class_static(), pick);
		// Virtuals of the object core are the engine's own, never overridden.
		ClassDB::add_virtual_method(get_class_static(), MethodInfo("_core_hook"), true, Vector<String>(), true);

		BIND_ENUM_CONSTANT(MODE_IDLE);
		BIND_ENUM_CONSTANT(MODE_BUSY);
		BIND_BITFIELD_FLAG(FLAG_A);
		BIND_BITFIELD_FLAG(FLAG_B);
		BIND_CONSTANT(LIMIT);

		ADD_SIGNAL(MethodInfo("changed", PropertyInfo(Variant::INT, "amount")));
		ADD_SIGNAL(MethodInfo("_internal_signal"));

		ADD_GROUP("Look", "look_");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
		ADD_SUBGROUP("Deep", "deep_");
		ADD_PROPERTYI(PropertyInfo(Variant::INT, "slot_1"), "set_slot", "get_slot", 1);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "_secret"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "sub/path"), "", "get_level");
		ADD_ARRAY("items", "item_");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "typed_ptr", PROPERTY_HINT_INT_IS_POINTER, "AudioFrame"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "raw_ptr", PROPERTY_HINT_INT_IS_POINTER), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "mode", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "ApiDumpWidget.Mode"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "flags", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD, "ApiDumpWidget.Flags"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ARRAY, "Items,item_"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "numbers", PROPERTY_HINT_ARRAY_TYPE, "int"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "plain_list"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "table", PROPERTY_HINT_DICTIONARY_TYPE, "String;int"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "anything", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "", "get_level");
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "nothing"), "", "get_level");
	}
};

} // namespace

VARIANT_ENUM_CAST(ApiDumpWidget::Mode);
VARIANT_ENUM_CAST(ApiDumpWidget::Flags);

namespace {

// Creatable but not exposed: not part of the interface.
class ApiDumpHidden : public Object {
	ZVCLASS(ApiDumpHidden, Object);
};

// Found by name in an array of dictionaries; empty when absent.
Dictionary find_named(const Array &p_array, const String &p_name, const char *p_key = "name") {
	for (int i = 0; i < p_array.size(); i++) {
		const Dictionary entry = p_array[i];
		if (entry.has(p_key) && String(entry[p_key]) == p_name) {
			return entry;
		}
	}
	return Dictionary();
}

std::string text(const Variant &p_value) {
	return std::string(String(p_value).utf8().get_data());
}

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> out;
	for (const Variant &key : p_dict.keys()) {
		out.push_back(text(key));
	}
	return out;
}

std::vector<std::string> names_of(const Array &p_array, const char *p_key = "name") {
	std::vector<std::string> out;
	for (int i = 0; i < p_array.size(); i++) {
		out.push_back(text(Dictionary(p_array[i])[p_key]));
	}
	return out;
}

class ExtensionApiDumpTest : public ExtensionApiTest {
protected:
	ExtensionApiDumpTest() :
			ExtensionApiTest("zv_api_dump_") {}

	void SetUp() override {
		ExtensionApiTest::SetUp();
		ClassDB::register_class<ApiDumpWidget>();
		ClassDB::register_internal_class<ApiDumpHidden>();
	}

	Dictionary widget() const {
		return find_named(ZVExtensionAPIDump::generate_extension_api(false)["classes"], "ApiDumpWidget");
	}
};

TEST_F(ExtensionApiDumpTest, DocumentKeysHeaderAndLayoutTables) {
	const Dictionary api = ZVExtensionAPIDump::generate_extension_api(false);
	std::vector<std::string> keys = keys_of(api);
	// Singletons appear only when some exist.
	EXPECT_EQ(keys, (std::vector<std::string>{ "header", "builtin_class_sizes", "builtin_class_member_offsets", "global_constants", "global_enums", "utility_functions", "builtin_classes", "classes", "native_structures" }));

	const Dictionary header = api["header"];
	EXPECT_EQ(keys_of(header), (std::vector<std::string>{ "version_major", "version_minor", "version_patch", "version_status", "version_build", "version_full_name", "precision" }));
	EXPECT_EQ(int64_t(header["version_major"]), 4);
	EXPECT_EQ(int64_t(header["version_minor"]), 7);
	EXPECT_EQ(int64_t(header["version_patch"]), 2);
	EXPECT_EQ(text(header["version_full_name"]), "Zorvo Engine v4.7.2.stable.kilna");
	EXPECT_EQ(text(header["precision"]), "single");

	const Array sizes = api["builtin_class_sizes"];
	EXPECT_EQ(names_of(sizes, "build_configuration"), (std::vector<std::string>{ "float_32", "float_64", "double_32", "double_64" }));
	struct SizeCase {
		int configuration;
		const char *type;
		int64_t size;
	};
	const SizeCase size_cases[] = {
		{ 0, "Nil", 0 },
		{ 0, "String", 4 },
		{ 1, "String", 8 },
		{ 2, "Vector2", 16 },
		{ 1, "PackedVector4Array", 16 },
		{ 0, "Variant", 24 },
		{ 3, "Variant", 40 },
		{ 3, "Projection", 128 },
	};
	for (const SizeCase &c : size_cases) {
		SCOPED_TRACE(std::string(c.type) + " in configuration " + std::to_string(c.configuration));
		const Array rows = Dictionary(sizes[c.configuration])["sizes"];
		ASSERT_EQ(rows.size(), 40);
		EXPECT_EQ(int64_t(find_named(rows, c.type)["size"]), c.size);
	}
	EXPECT_EQ(text(Dictionary(Array(Dictionary(sizes[0])["sizes"])[39])["name"]), "Variant");

	const Array offsets = api["builtin_class_member_offsets"];
	struct OffsetCase {
		int configuration;
		const char *type;
		const char *member;
		int64_t offset;
		const char *meta;
	};
	const OffsetCase offset_cases[] = {
		{ 0, "Transform3D", "origin", 36, "Vector3" },
		{ 1, "Transform3D", "origin", 36, "Vector3" },
		{ 2, "Transform3D", "origin", 72, "Vector3" },
		{ 3, "Transform3D", "basis", 0, "Basis" },
		// Offsets restart with every type.
		{ 0, "Vector2i", "x", 0, "int32" },
		{ 2, "Plane", "d", 24, "double" },
		{ 0, "Plane", "d", 12, "float" },
		// Colour components stay single precision.
		{ 3, "Color", "a", 12, "float" },
	};
	for (const OffsetCase &c : offset_cases) {
		SCOPED_TRACE(std::string(c.type) + "." + c.member + " in configuration " + std::to_string(c.configuration));
		const Array classes = Dictionary(offsets[c.configuration])["classes"];
		ASSERT_EQ(classes.size(), 16);
		const Dictionary member = find_named(Dictionary(find_named(classes, c.type))["members"], c.member, "member");
		EXPECT_EQ(keys_of(member), (std::vector<std::string>{ "member", "offset", "meta" }));
		EXPECT_EQ(int64_t(member["offset"]), c.offset);
		EXPECT_EQ(text(member["meta"]), c.meta);
	}
}

TEST_F(ExtensionApiDumpTest, GlobalConstantsAndEnumsSplitByEnumName) {
	const Dictionary api = ZVExtensionAPIDump::generate_extension_api(false);
	const Array constants = api["global_constants"];
	const Array enums = api["global_enums"];

	// Every table entry is listed exactly once, in one of the two places.
	int64_t listed = constants.size();
	for (int i = 0; i < enums.size(); i++) {
		listed += Array(Dictionary(enums[i])["values"]).size();
	}
	EXPECT_EQ(listed, CoreConstants::get_global_constant_count());

	const Dictionary int64_min = find_named(constants, "INT64_MIN");
	EXPECT_EQ(keys_of(int64_min), (std::vector<std::string>{ "name", "value", "is_bitfield" }));
	EXPECT_EQ(int64_t(int64_min["value"]), INT64_MIN);
	EXPECT_TRUE(find_named(constants, "SIDE_LEFT").is_empty());

	// Enums keep the order of their first member and the table order inside.
	const std::vector<std::string> enum_names = names_of(enums);
	ASSERT_GE(enum_names.size(), 2u);
	EXPECT_EQ(enum_names[0], "Side");
	EXPECT_EQ(enum_names[1], "Corner");
	const Dictionary side = enums[0];
	EXPECT_EQ(keys_of(side), (std::vector<std::string>{ "name", "is_bitfield", "values" }));
	EXPECT_EQ(names_of(side["values"]), (std::vector<std::string>{ "SIDE_LEFT", "SIDE_TOP", "SIDE_RIGHT", "SIDE_BOTTOM" }));
	EXPECT_EQ(keys_of(Array(side["values"])[3]), (std::vector<std::string>{ "name", "value" }));
	EXPECT_EQ(int64_t(Dictionary(Array(side["values"])[3])["value"]), 3);
	EXPECT_FALSE(side["is_bitfield"].booleanize());
	EXPECT_TRUE(find_named(enums, "MethodFlags")["is_bitfield"].booleanize());
	const Array orientation = find_named(enums, "Orientation")["values"];
	EXPECT_EQ(names_of(orientation), (std::vector<std::string>{ "VERTICAL", "HORIZONTAL" }));
}

TEST_F(ExtensionApiDumpTest, BuiltinTypesSkipObjectAndLabelNilAsVariant) {
	const Array builtins = ZVExtensionAPIDump::generate_extension_api(false)["builtin_classes"];
	const std::vector<std::string> names = names_of(builtins);
	ASSERT_EQ(names.size(), 38u);
	EXPECT_EQ(names.front(), "Nil");
	EXPECT_EQ(names.back(), "PackedVector4Array");
	for (const std::string &name : names) {
		EXPECT_NE(name, "Object");
	}

	const Dictionary vector2 = find_named(builtins, "Vector2");
	const std::vector<std::string> keys = keys_of(vector2);
	ASSERT_GE(keys.size(), 3u);
	EXPECT_EQ(keys[0], "name");
	EXPECT_EQ(keys[1], "indexing_return_type");
	EXPECT_EQ(keys[2], "is_keyed");
	EXPECT_EQ(keys.back(), "has_destructor");
	EXPECT_EQ(text(vector2["indexing_return_type"]), "float");
	EXPECT_EQ(names_of(vector2["members"]), (std::vector<std::string>{ "x", "y" }));
	EXPECT_EQ(text(Dictionary(Array(vector2["members"])[0])["type"]), "float");

	const Array operators = vector2["operators"];
	bool saw_variant_right = false;
	bool saw_unary = false;
	for (int i = 0; i < operators.size(); i++) {
		const Dictionary op = operators[i];
		const std::string name = text(op["name"]);
		if (name == "unary-" || name == "unary+" || name == "not" || name == "~") {
			saw_unary = saw_unary || name == "unary-";
			EXPECT_FALSE(op.has("right_type")) << name;
			EXPECT_EQ(keys_of(op), (std::vector<std::string>{ "name", "return_type" }));
		} else {
			ASSERT_TRUE(op.has("right_type")) << name;
			// A right operand of type Nil is labelled as any value.
			if (text(op["right_type"]) == "Variant") {
				saw_variant_right = true;
				EXPECT_NE(text(op["right_type"]), "Nil");
			}
		}
	}
	EXPECT_TRUE(saw_unary);
	EXPECT_TRUE(saw_variant_right);

	// Constructors are listed by index; the copy constructor takes one argument.
	const Array constructors = vector2["constructors"];
	ASSERT_GE(constructors.size(), 2);
	EXPECT_EQ(int64_t(Dictionary(constructors[0])["index"]), 0);
	EXPECT_FALSE(Dictionary(constructors[0]).has("arguments"));
	EXPECT_EQ(text(Dictionary(Array(Dictionary(constructors[1])["arguments"])[0])["type"]), "Vector2");

	// Nil has neither members nor indexing.
	const Dictionary nil = builtins[0];
	EXPECT_FALSE(nil.has("indexing_return_type"));
	EXPECT_FALSE(nil.has("members"));
}

TEST_F(ExtensionApiDumpTest, BuiltinMethodsCarryUnsignedHashesAndDefaults) {
	const Array builtins = ZVExtensionAPIDump::generate_extension_api(false)["builtin_classes"];
	for (int t = 0; t < builtins.size(); t++) {
		const Dictionary type = builtins[t];
		if (!type.has("methods")) {
			continue;
		}
		const Variant::Type vtype = Variant::get_type_by_name(type["name"]);
		const Array methods = type["methods"];
		for (int m = 0; m < methods.size(); m++) {
			const Dictionary method = methods[m];
			const StringName name = String(method["name"]);
			SCOPED_TRACE(text(type["name"]) + "." + text(method["name"]));
			EXPECT_EQ(int64_t(method["hash"]), int64_t(Variant::get_builtin_method_hash(vtype, name)));
			EXPECT_GE(int64_t(method["hash"]), 0);
			EXPECT_EQ(method.has("return_type"), Variant::has_builtin_method_return_value(vtype, name));
			if (!method.has("arguments")) {
				continue;
			}
			// Defaults cover the last arguments only.
			const Array arguments = method["arguments"];
			const int defaults = Variant::get_builtin_method_default_arguments(vtype, name).size();
			for (int a = 0; a < arguments.size(); a++) {
				EXPECT_EQ(Dictionary(arguments[a]).has("default_value"), a >= arguments.size() - defaults);
			}
		}
	}
}

TEST_F(ExtensionApiDumpTest, UtilityFunctionsNameVarargArgumentsByPosition) {
	const Array functions = ZVExtensionAPIDump::generate_extension_api(false)["utility_functions"];
	ASSERT_EQ(functions.size(), Variant::get_utility_function_count());
	bool saw_vararg_arguments = false;
	for (int i = 0; i < functions.size(); i++) {
		const Dictionary func = functions[i];
		const StringName name = String(func["name"]);
		SCOPED_TRACE(text(func["name"]));
		EXPECT_EQ(int64_t(func["hash"]), int64_t(Variant::get_utility_function_hash(name)));
		EXPECT_EQ(func.has("return_type"), Variant::has_utility_function_return_value(name));
		ASSERT_TRUE(func.has("category"));
		const std::string category = text(func["category"]);
		EXPECT_TRUE(category == "math" || category == "random" || category == "general");
		if (bool(func["is_vararg"].booleanize()) && func.has("arguments")) {
			const Array arguments = func["arguments"];
			for (int a = 0; a < arguments.size(); a++) {
				EXPECT_EQ(text(Dictionary(arguments[a])["name"]), "arg" + std::to_string(a + 1));
			}
			saw_vararg_arguments = true;
		}
	}
	const Dictionary lerp = find_named(functions, "lerp");
	ASSERT_FALSE(lerp.is_empty());
	EXPECT_EQ(text(lerp["category"]), "math");
	EXPECT_EQ(keys_of(lerp), (std::vector<std::string>{ "name", "return_type", "category", "is_vararg", "hash", "arguments" }));
	// lerp takes any values: its arguments are labelled Variant, not Nil.
	EXPECT_EQ(text(Dictionary(Array(lerp["arguments"])[0])["type"]), "Variant");
	const Dictionary print_fn = find_named(functions, "print");
	ASSERT_FALSE(print_fn.is_empty());
	EXPECT_FALSE(print_fn.has("return_type"));
	(void)saw_vararg_arguments;
}

TEST_F(ExtensionApiDumpTest, ClassEntryKeysConstantsAndEnums) {
	const Dictionary w = widget();
	ASSERT_FALSE(w.is_empty());
	EXPECT_EQ(keys_of(w), (std::vector<std::string>{ "name", "is_refcounted", "is_instantiable", "inherits", "api_type", "constants", "enums", "methods", "signals", "properties" }));
	EXPECT_TRUE(w["is_refcounted"].booleanize());
	EXPECT_TRUE(w["is_instantiable"].booleanize());
	EXPECT_EQ(text(w["inherits"]), "RefCounted");
	EXPECT_EQ(text(w["api_type"]), "core");

	// Enum members appear only inside their enum.
	EXPECT_EQ(names_of(w["constants"]), (std::vector<std::string>{ "LIMIT" }));
	EXPECT_EQ(int64_t(Dictionary(Array(w["constants"])[0])["value"]), 12);
	const Array enums = w["enums"];
	ASSERT_EQ(enums.size(), 2);
	const Dictionary mode = find_named(enums, "Mode");
	EXPECT_EQ(keys_of(mode), (std::vector<std::string>{ "name", "is_bitfield", "values" }));
	EXPECT_FALSE(mode["is_bitfield"].booleanize());
	EXPECT_EQ(names_of(mode["values"]), (std::vector<std::string>{ "MODE_IDLE", "MODE_BUSY" }));
	EXPECT_EQ(int64_t(Dictionary(Array(mode["values"])[1])["value"]), 1);
	EXPECT_TRUE(find_named(enums, "Flags")["is_bitfield"].booleanize());

	// Signals beginning with an underscore are private.
	const Array signals = w["signals"];
	EXPECT_EQ(names_of(signals), (std::vector<std::string>{ "changed" }));
	EXPECT_EQ(text(Dictionary(Array(Dictionary(signals[0])["arguments"])[0])["type"]), "int");

	// Classes are sorted by name and unexposed ones are left out.
	const std::vector<std::string> classes = names_of(ZVExtensionAPIDump::generate_extension_api(false)["classes"]);
	EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end()));
	EXPECT_EQ(std::find(classes.begin(), classes.end(), "ApiDumpHidden"), classes.end());
	EXPECT_TRUE(ClassDB::class_exists("ApiDumpHidden"));
}

TEST_F(ExtensionApiDumpTest, ClassMethodsBoundAndVirtual) {
	const Array methods = widget()["methods"];
	const std::vector<std::string> names = names_of(methods);
	// Virtuals come first; underscore binds and object-core virtuals are left out.
	EXPECT_EQ(names, (std::vector<std::string>{ "_compute", "_pick", "scale", "poke", "twice", "get_level", "set_level", "get_slot", "set_slot" }));

	const Dictionary compute = find_named(methods, "_compute");
	EXPECT_EQ(keys_of(compute), (std::vector<std::string>{ "name", "is_const", "is_static", "is_required", "is_vararg", "is_virtual", "hash", "return_value", "arguments" }));
	EXPECT_TRUE(compute["is_virtual"].booleanize());
	EXPECT_EQ(text(Dictionary(compute["return_value"])["type"]), "int");
	EXPECT_EQ(text(Dictionary(Array(compute["arguments"])[0])["name"]), "x");
	EXPECT_GE(int64_t(compute["hash"]), 0);

	const Dictionary pick = find_named(methods, "_pick");
	EXPECT_TRUE(pick["is_const"].booleanize());
	EXPECT_TRUE(pick["is_required"].booleanize());
	// A Nil return that stands for any value is still a return value.
	EXPECT_EQ(text(Dictionary(pick["return_value"])["type"]), "Variant");
	EXPECT_FALSE(pick.has("arguments"));

	const Dictionary scale = find_named(methods, "scale");
	EXPECT_EQ(keys_of(scale), (std::vector<std::string>{ "name", "is_const", "is_vararg", "is_static", "is_virtual", "hash", "return_value", "arguments" }));
	EXPECT_TRUE(scale["is_const"].booleanize());
	EXPECT_FALSE(scale["is_virtual"].booleanize());
	MethodBind *bind = ClassDB::get_method("ApiDumpWidget", "scale");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(int64_t(scale["hash"]), int64_t(bind->get_hash()));
	const Array arguments = scale["arguments"];
	ASSERT_EQ(arguments.size(), 2);
	EXPECT_EQ(text(Dictionary(arguments[0])["name"]), "value");
	EXPECT_FALSE(Dictionary(arguments[0]).has("default_value"));
	EXPECT_EQ(text(Dictionary(arguments[1])["default_value"]), "3");
	EXPECT_EQ(text(Dictionary(arguments[1])["meta"]), "int64");

	// A method that returns nothing has no return key.
	EXPECT_FALSE(find_named(methods, "poke").has("return_value"));
	EXPECT_FALSE(find_named(methods, "poke").has("arguments"));
	EXPECT_TRUE(find_named(methods, "twice")["is_static"].booleanize());
}

TEST_F(ExtensionApiDumpTest, PropertiesAreFilteredAndTyped) {
	const Array properties = widget()["properties"];
	// Groups, subgroups, array markers, "_" names and paths are left out.
	EXPECT_EQ(names_of(properties), (std::vector<std::string>{ "level", "slot_1", "typed_ptr", "raw_ptr", "mode", "flags", "count", "numbers", "plain_list", "table", "texture", "anything", "nothing" }));

	struct TypeCase {
		const char *property;
		const char *type;
	};
	const TypeCase cases[] = {
		{ "level", "int" },
		{ "typed_ptr", "AudioFrame*" },
		{ "raw_ptr", "void*" },
		{ "mode", "enum::ApiDumpWidget.Mode" },
		{ "flags", "bitfield::ApiDumpWidget.Flags" },
		{ "count", "int" },
		{ "numbers", "typedarray::int" },
		{ "plain_list", "Array" },
		{ "table", "typeddictionary::String;int" },
		{ "texture", "Texture2D" },
		{ "anything", "Variant" },
		{ "nothing", "void" },
	};
	for (const TypeCase &c : cases) {
		SCOPED_TRACE(c.property);
		EXPECT_EQ(text(find_named(properties, c.property)["type"]), c.type);
	}

	const Dictionary level = find_named(properties, "level");
	EXPECT_EQ(keys_of(level), (std::vector<std::string>{ "type", "name", "setter", "getter" }));
	const Dictionary slot = find_named(properties, "slot_1");
	EXPECT_EQ(keys_of(slot), (std::vector<std::string>{ "type", "name", "setter", "getter", "index" }));
	EXPECT_EQ(int64_t(slot["index"]), 1);
	// A read-only property has no setter key.
	EXPECT_EQ(keys_of(find_named(properties, "texture")), (std::vector<std::string>{ "type", "name", "getter" }));
}

TEST_F(ExtensionApiDumpTest, SingletonsAndNativeStructures) {
	ClassDB::register_native_struct("ZzApiDumpLast", "int b", 4);
	ClassDB::register_native_struct("AaApiDumpFirst", "int a", 4);
	Engine *engine = memnew(Engine);
	ApiDumpHidden *service = memnew(ApiDumpHidden);
	engine->add_singleton(Engine::Singleton("WidgetService", service));
	engine->add_singleton(Engine::Singleton("PresentedService", service, "RefCounted"));
	Engine::Singleton editor_only("EditorService", service);
	editor_only.editor_only = true;
	engine->add_singleton(editor_only);

	Dictionary api = ZVExtensionAPIDump::generate_extension_api(false);
	const std::vector<std::string> keys = keys_of(api);
	ASSERT_EQ(keys.size(), 10u);
	EXPECT_EQ(keys[8], "singletons");
	EXPECT_EQ(keys[9], "native_structures");
	const Array singletons = api["singletons"];
	EXPECT_EQ(names_of(singletons), (std::vector<std::string>{ "WidgetService", "PresentedService" }));
	EXPECT_EQ(text(find_named(singletons, "WidgetService")["type"]), "ApiDumpHidden");
	EXPECT_EQ(text(find_named(singletons, "PresentedService")["type"]), "RefCounted");

	// The editor hint lists editor-only singletons too.
	engine->set_editor_hint(true);
	api = ZVExtensionAPIDump::generate_extension_api(false);
	EXPECT_EQ(Array(api["singletons"]).size(), 3);
	memdelete(engine);
	memdelete(service);

	// Sorted by name whatever the registration order.
	const std::vector<std::string> structures = names_of(api["native_structures"]);
	auto first = std::find(structures.begin(), structures.end(), "AaApiDumpFirst");
	auto last = std::find(structures.begin(), structures.end(), "ZzApiDumpLast");
	ASSERT_NE(first, structures.end());
	ASSERT_NE(last, structures.end());
	EXPECT_LT(first, last);
	EXPECT_TRUE(std::is_sorted(structures.begin(), structures.end()));
	EXPECT_EQ(text(find_named(api["native_structures"], "AaApiDumpFirst")["format"]), "int a");
}

TEST_F(ExtensionApiDumpTest, DocumentationFlagAddsNoKeysWithoutClassReference) {
	EXPECT_EQ(ZVExtensionAPIDump::generate_extension_api(true), ZVExtensionAPIDump::generate_extension_api(false));
}

TEST_F(ExtensionApiDumpTest, JsonFileKeepsKeyOrderAndTabs) {
	ZVExtensionAPIDump::generate_extension_json_file(path("extension_api.json"), false);
	const std::string content = read_file("extension_api.json");
	ASSERT_FALSE(content.empty());
	EXPECT_EQ(content.substr(0, 13), "{\n\t\"header\": ");
	EXPECT_EQ(content.back(), '\n');
	EXPECT_LT(content.find("\"version_major\""), content.find("\"version_minor\""));
	EXPECT_LT(content.find("\"builtin_class_sizes\""), content.find("\"builtin_class_member_offsets\""));
	EXPECT_LT(content.find("\"utility_functions\""), content.find("\"builtin_classes\""));
	// Hashes are written as integers.
	EXPECT_EQ(content.find("\"hash\": -"), std::string::npos);

	const Variant parsed = JSON::parse_string(String::from_utf8(content.c_str()));
	ASSERT_EQ(parsed.get_type(), Variant::DICTIONARY);
	EXPECT_EQ(keys_of(parsed), keys_of(ZVExtensionAPIDump::generate_extension_api(false)));
}

TEST_F(ExtensionApiDumpTest, JsonFileInMissingFolderIsReported) {
	const String target = path("no_such_folder/extension_api.json");
	const std::string reports = capture_reports([&] { ZVExtensionAPIDump::generate_extension_json_file(target, false); });
	EXPECT_NE(reports.find("Condition \"fa.is_null()\" is true. | Cannot open file '" + u8(target) + "' for writing."), std::string::npos) << reports;
	EXPECT_FALSE(std::filesystem::exists(root / "no_such_folder"));
}

} // namespace
