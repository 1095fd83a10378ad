#include "core/doc/doc_data.h"

#include "core/object/method_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/doc/doc_data_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using ArgumentDoc = DocData::ArgumentDoc;
using MethodDoc = DocData::MethodDoc;

class DocDataClassDbTest : public DocDataFixture {};

PropertyInfo info(Variant::Type p_type, PropertyHint p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "", uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const char *p_class_name = "") {
	// Fields set directly: the constructors add their own conveniences.
	PropertyInfo result;
	result.type = p_type;
	result.name = "arg";
	result.hint = p_hint;
	result.hint_string = p_hint_string;
	result.usage = p_usage;
	result.class_name = StringName(p_class_name);
	return result;
}

// A property description and the type texts the class reference gives it.
struct TypeCase {
	const char *what;
	PropertyInfo info;
	const char *type;
	const char *enumeration;
	bool is_bitfield;
};

TEST_F(DocDataClassDbTest, ArgumentTypeTexts) {
	const TypeCase cases[] = {
		{ "pointer", info(Variant::INT, PROPERTY_HINT_INT_IS_POINTER, "AudioFrame"), "AudioFrame*", "", false },
		{ "untyped pointer", info(Variant::INT, PROPERTY_HINT_INT_IS_POINTER), "void*", "", false },
		{ "bit field", info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD, "_Proxy.Flags"), "int", "Proxy.Flags", true },
		{ "enum", info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Node.ProcessMode"), "int", "Node.ProcessMode", false },
		{ "one underscore dropped", info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "__Inner"), "int", "_Inner", false },
		{ "int with class name", info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Side"), "Side", "", false },
		{ "typed array", info(Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "Node"), "Node[]", "", false },
		{ "typed dictionary", info(Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "String;int"), "Dictionary[String, int]", "", false },
		{ "plain array", info(Variant::ARRAY), "Array", "", false },
		{ "object class wins over hint", info(Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Node"), "Node", "", false },
		{ "resource hint", info(Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "Texture2D", "", false },
		{ "nil argument", info(Variant::NIL), "Variant", "", false },
		{ "builtin", info(Variant::VECTOR2), "Vector2", "", false },
		{ "float", info(Variant::FLOAT), "float", "", false },
	};
	for (const TypeCase &c : cases) {
		ArgumentDoc argument;
		argument.default_value = "kept";
		DocData::argument_doc_from_arginfo(argument, c.info);
		EXPECT_EQ(text(argument.name), "arg") << c.what;
		EXPECT_EQ(text(argument.type), c.type) << c.what;
		EXPECT_EQ(text(argument.enumeration), c.enumeration) << c.what;
		EXPECT_EQ(argument.is_bitfield, c.is_bitfield) << c.what;
		EXPECT_EQ(text(argument.default_value), "kept") << c.what;
	}

	// Only the enum rule writes the enum fields.
	ArgumentDoc stale;
	stale.enumeration = "Old";
	stale.is_bitfield = true;
	DocData::argument_doc_from_arginfo(stale, info(Variant::STRING));
	EXPECT_EQ(text(stale.type), "String");
	EXPECT_EQ(text(stale.enumeration), "Old");
	EXPECT_TRUE(stale.is_bitfield);
}

TEST_F(DocDataClassDbTest, ReturnTypeTexts) {
	const TypeCase cases[] = {
		{ "void", info(Variant::NIL), "void", "", false },
		{ "variant", info(Variant::NIL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "Variant", "", false },
		{ "enum", info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "Error"), "int", "Error", false },
		{ "bit field", info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_BITFIELD | PROPERTY_USAGE_CLASS_IS_ENUM, "MethodFlags"), "int", "MethodFlags", true },
		{ "int", info(Variant::INT), "int", "", false },
	};
	for (const TypeCase &c : cases) {
		MethodDoc method;
		method.name = "untouched";
		method.qualifiers = "const";
		DocData::return_doc_from_retinfo(method, c.info);
		EXPECT_EQ(text(method.return_type), c.type) << c.what;
		EXPECT_EQ(text(method.return_enum), c.enumeration) << c.what;
		EXPECT_EQ(method.return_is_bitfield, c.is_bitfield) << c.what;
		EXPECT_EQ(text(method.name), "untouched") << c.what;
		EXPECT_EQ(text(method.qualifiers), "const") << c.what;
	}
}

TEST_F(DocDataClassDbTest, QualifiersFromFlags) {
	struct Case {
		uint32_t flags;
		const char *start;
		const char *qualifiers;
	};
	const Case cases[] = {
		{ METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_CONST, "", "virtual required const" },
		{ METHOD_FLAG_CONST | METHOD_FLAG_STATIC, "", "const static" },
		{ METHOD_FLAG_VARARG, "", "vararg" },
		{ METHOD_FLAG_NORMAL, "", "" },
		{ METHOD_FLAG_NORMAL | METHOD_FLAG_EDITOR | METHOD_FLAG_OBJECT_CORE, "", "" },
		{ METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_VARARG, "", "required vararg" },
		{ METHOD_FLAG_CONST, "abstract", "abstract const" },
		{ METHOD_FLAG_VIRTUAL | METHOD_FLAG_STATIC, "abstract", "virtual static" },
		{ METHOD_FLAG_NORMAL, "abstract", "abstract" },
	};
	for (const Case &c : cases) {
		MethodInfo method_info;
		method_info.name = "m";
		method_info.flags = c.flags;
		MethodDoc method;
		method.qualifiers = c.start;
		DocData::method_doc_from_methodinfo(method, method_info, "");
		EXPECT_EQ(text(method.qualifiers), c.qualifiers) << c.flags << " " << c.start;
	}
}

TEST_F(DocDataClassDbTest, MethodRecordFromInfo) {
	MethodInfo method_info;
	method_info.name = "move_to";
	method_info.flags = METHOD_FLAG_CONST;
	method_info.return_value = info(Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
	const char *const names[] = { "a", "b", "c" };
	for (const char *name : names) {
		PropertyInfo argument = info(Variant::INT);
		argument.name = name;
		method_info.arguments.push_back(argument);
	}
	method_info.default_args.push_back(Variant(int64_t(-3)));

	MethodDoc method;
	method.errors_returned.push_back(1);
	method.keywords = "kept";
	method.is_deprecated = true;
	DocData::method_doc_from_methodinfo(method, method_info, "Moves it.");
	EXPECT_EQ(text(method.name), "move_to");
	EXPECT_EQ(text(method.description), "Moves it.");
	EXPECT_EQ(text(method.qualifiers), "const");
	EXPECT_EQ(text(method.return_type), "int");
	EXPECT_EQ(text(method.return_enum), "Error");
	ASSERT_EQ(method.arguments.size(), 3);
	EXPECT_EQ(text(method.arguments[2].name), "c");
	EXPECT_EQ(text(method.arguments[0].default_value), "");
	EXPECT_EQ(text(method.arguments[1].default_value), "");
	EXPECT_EQ(text(method.arguments[2].default_value), "-3");
	// The caller's fields stay.
	EXPECT_EQ(method.errors_returned.size(), 1);
	EXPECT_EQ(text(method.keywords), "kept");
	EXPECT_TRUE(method.is_deprecated);

	// More defaults than arguments: the last ones are used. Arguments are
	// appended to what the record held.
	method_info.default_args.clear();
	for (int64_t i = 0; i < 5; i++) {
		method_info.default_args.push_back(Variant(i));
	}
	DocData::method_doc_from_methodinfo(method, method_info, "");
	ASSERT_EQ(method.arguments.size(), 6);
	EXPECT_EQ(text(method.arguments[3].default_value), "2");
	EXPECT_EQ(text(method.arguments[4].default_value), "3");
	EXPECT_EQ(text(method.arguments[5].default_value), "4");
}

TEST_F(DocDataClassDbTest, FloatDefaultsAlwaysReadAsFloats) {
	struct Case {
		double value;
		const char *expected;
	};
	const Case cases[] = {
		{ 5.0, "5.0" },
		{ 0.5, "0.5" },
		{ 1e20, "1e+20" },
		{ 1e14, "100000000000000.0" },
		{ 1e15, "1e+15" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ -0.0, "-0.0" },
		{ 1.0 / 3.0, "0.33333334" },
		{ 123456789.0, "123456790.0" },
		{ -2.5, "-2.5" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan" },
		{ std::numeric_limits<double>::infinity(), "inf" },
		{ -std::numeric_limits<double>::infinity(), "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(DocData::get_default_value_string(Variant(c.value))), c.expected) << c.value;
	}
}

TEST_F(DocDataClassDbTest, OtherDefaultValueTexts) {
	EXPECT_EQ(text(DocData::get_default_value_string(Variant(int64_t(-3)))), "-3");
	EXPECT_EQ(text(DocData::get_default_value_string(Variant(INT64_MIN))), "-9223372036854775808");
	EXPECT_EQ(text(DocData::get_default_value_string(Variant(true))), text(Variant(true).get_construct_string()));
	EXPECT_EQ(text(DocData::get_default_value_string(Variant(String("a\nb")))), text(Variant(String("a\nb")).get_construct_string().replace("\n", " ")));

	// Containers are shown untyped and on one line.
	Dictionary inner;
	inner["key"] = 1;
	inner["other"] = 2;
	Array plain;
	plain.push_back(inner);
	plain.push_back(3);
	const String plain_text = DocData::get_default_value_string(plain);
	EXPECT_EQ(plain_text.find("\n"), -1);
	EXPECT_EQ(plain_text, Variant(plain).get_construct_string().replace("\n", " "));
	const String dictionary_text = DocData::get_default_value_string(inner);
	EXPECT_EQ(dictionary_text.find("\n"), -1);
	EXPECT_EQ(dictionary_text, Variant(inner).get_construct_string().replace("\n", " "));

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	typed.push_back(2);
	Array untyped;
	untyped.push_back(1);
	untyped.push_back(2);
	EXPECT_EQ(DocData::get_default_value_string(typed), Variant(untyped).get_construct_string());

	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	typed_dict["x"] = 1;
	Dictionary untyped_dict;
	untyped_dict["x"] = 1;
	EXPECT_EQ(DocData::get_default_value_string(typed_dict), Variant(untyped_dict).get_construct_string().replace("\n", " "));
}

} // namespace
