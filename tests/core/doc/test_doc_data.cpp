#include "core/doc/doc_data.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/doc/doc_data_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ArgumentDoc = DocData::ArgumentDoc;
using ClassDoc = DocData::ClassDoc;
using ConstantDoc = DocData::ConstantDoc;
using EnumDoc = DocData::EnumDoc;
using MethodDoc = DocData::MethodDoc;
using PropertyDoc = DocData::PropertyDoc;
using ThemeItemDoc = DocData::ThemeItemDoc;
using TutorialDoc = DocData::TutorialDoc;

class DocDataTest : public DocDataFixture {};

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const KeyValue<Variant, Variant> &E : p_dict) {
		keys.push_back(text(E.key.operator String()));
	}
	return keys;
}

ArgumentDoc make_argument(const char *p_name, const char *p_type) {
	ArgumentDoc argument;
	argument.name = p_name;
	argument.type = p_type;
	return argument;
}

ArgumentDoc full_argument() {
	ArgumentDoc argument = make_argument("flags", "int");
	argument.enumeration = "Node.ProcessMode";
	argument.is_bitfield = true;
	argument.default_value = "0";
	return argument;
}

MethodDoc full_method() {
	MethodDoc method;
	method.name = "get_flags";
	method.return_type = "int";
	method.return_enum = "Control.Flags";
	method.return_is_bitfield = true;
	method.qualifiers = "const";
	method.description = "Returns the flags.";
	method.is_deprecated = true;
	method.deprecated_message = "Use get_mask.";
	method.is_experimental = true;
	method.experimental_message = "May change.";
	method.arguments.push_back(full_argument());
	method.arguments.push_back(make_argument("other", "String"));
	method.errors_returned.push_back(7);
	method.errors_returned.push_back(31);
	method.keywords = "mask";
	return method;
}

ConstantDoc full_constant() {
	ConstantDoc constant;
	constant.name = "FLAG_A";
	constant.value = "1";
	constant.is_value_valid = true;
	constant.type = "int";
	constant.enumeration = "Flags";
	constant.is_bitfield = true;
	constant.description = "First flag.";
	constant.is_deprecated = true;
	constant.deprecated_message = "Old.";
	constant.is_experimental = true;
	constant.experimental_message = "New.";
	constant.keywords = "first";
	return constant;
}

PropertyDoc full_property() {
	PropertyDoc property;
	property.name = "size";
	property.type = "Vector2";
	property.enumeration = "SizeMode";
	property.is_bitfield = false;
	property.description = "The size.";
	property.setter = "set_size";
	property.getter = "get_size";
	property.default_value = "Vector2(0, 0)";
	property.overridden = true;
	property.overrides = "Control";
	property.is_deprecated = true;
	property.deprecated_message = "d";
	property.is_experimental = true;
	property.experimental_message = "e";
	property.keywords = "dimensions";
	return property;
}

ThemeItemDoc full_theme_item() {
	ThemeItemDoc item;
	item.name = "font_color";
	item.type = "Color";
	item.data_type = "color";
	item.description = "Text color.";
	item.is_deprecated = true;
	item.deprecated_message = "d";
	item.is_experimental = true;
	item.experimental_message = "e";
	item.default_value = "Color(1, 1, 1, 1)";
	item.keywords = "tint";
	return item;
}

EnumDoc full_enum(const char *p_description) {
	EnumDoc doc;
	doc.description = p_description;
	doc.is_deprecated = true;
	doc.deprecated_message = "d";
	doc.is_experimental = true;
	doc.experimental_message = "e";
	return doc;
}

ClassDoc full_class() {
	ClassDoc doc;
	doc.name = "Widget";
	doc.inherits = "Control";
	doc.api_type = "core";
	doc.brief_description = "A widget.";
	doc.description = "A longer text.";
	doc.keywords = "gadget";
	TutorialDoc tutorial;
	tutorial.link = "https://example.com/widgets";
	tutorial.title = "Widgets";
	doc.tutorials.push_back(tutorial);
	MethodDoc constructor;
	constructor.name = "Widget";
	constructor.return_type = "Widget";
	doc.constructors.push_back(constructor);
	doc.methods.push_back(full_method());
	MethodDoc op;
	op.name = "operator ==";
	op.return_type = "bool";
	op.arguments.push_back(make_argument("right", "Widget"));
	doc.operators.push_back(op);
	MethodDoc signal;
	signal.name = "changed";
	doc.signals.push_back(signal);
	doc.constants.push_back(full_constant());
	doc.enums.insert("Flags", full_enum("Bit flags."));
	doc.enums.insert("Mode", EnumDoc());
	doc.properties.push_back(full_property());
	MethodDoc annotation;
	annotation.name = "@tool";
	doc.annotations.push_back(annotation);
	doc.theme_properties.push_back(full_theme_item());
	doc.is_deprecated = true;
	doc.deprecated_message = "Use Gadget.";
	doc.is_experimental = true;
	doc.experimental_message = "";
	doc.is_script_doc = true;
	doc.script_path = "res://widget.zvs";
	return doc;
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(DocDataTest, DefaultRecordsWriteOnlyTheirAlwaysKeys) {
	struct Case {
		const char *record;
		Dictionary written;
		std::vector<std::string> keys;
	};
	const Case cases[] = {
		{ "ArgumentDoc", ArgumentDoc::to_dict(ArgumentDoc()), {} },
		{ "MethodDoc", MethodDoc::to_dict(MethodDoc()), {} },
		{ "ConstantDoc", ConstantDoc::to_dict(ConstantDoc()), { "is_value_valid", "type" } },
		{ "PropertyDoc", PropertyDoc::to_dict(PropertyDoc()), { "overridden" } },
		{ "ThemeItemDoc", ThemeItemDoc::to_dict(ThemeItemDoc()), {} },
		{ "EnumDoc", EnumDoc::to_dict(EnumDoc()), {} },
		{ "ClassDoc", ClassDoc::to_dict(ClassDoc()), { "is_script_doc" } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(keys_of(c.written), c.keys) << c.record;
	}
	const Dictionary constant = ConstantDoc::to_dict(ConstantDoc());
	EXPECT_EQ(constant["is_value_valid"].get_type(), Variant::BOOL);
	EXPECT_FALSE(constant["is_value_valid"].booleanize());
	EXPECT_EQ(constant["type"].get_type(), Variant::STRING);
	EXPECT_EQ(constant["type"].operator String(), String());
	EXPECT_EQ(PropertyDoc::to_dict(PropertyDoc())["overridden"].get_type(), Variant::BOOL);
	EXPECT_EQ(ClassDoc::to_dict(ClassDoc())["is_script_doc"].get_type(), Variant::BOOL);
}

TEST_F(DocDataTest, FilledRecordsWriteKeysInFormatOrder) {
	EXPECT_EQ(keys_of(ArgumentDoc::to_dict(full_argument())),
			(std::vector<std::string>{ "name", "type", "enumeration", "is_bitfield", "default_value" }));
	EXPECT_EQ(keys_of(MethodDoc::to_dict(full_method())),
			(std::vector<std::string>{ "name", "return_type", "return_enum", "return_is_bitfield", "qualifiers", "description", "deprecated", "experimental", "keywords", "arguments", "errors_returned" }));
	EXPECT_EQ(keys_of(ConstantDoc::to_dict(full_constant())),
			(std::vector<std::string>{ "name", "value", "is_value_valid", "type", "enumeration", "is_bitfield", "description", "deprecated", "experimental", "keywords" }));
	EXPECT_EQ(keys_of(PropertyDoc::to_dict(full_property())),
			(std::vector<std::string>{ "name", "type", "enumeration", "is_bitfield", "description", "setter", "getter", "default_value", "overridden", "overrides", "deprecated", "experimental", "keywords" }));
	EXPECT_EQ(keys_of(ThemeItemDoc::to_dict(full_theme_item())),
			(std::vector<std::string>{ "name", "type", "data_type", "description", "deprecated", "experimental", "default_value", "keywords" }));
	EXPECT_EQ(keys_of(EnumDoc::to_dict(full_enum("x"))),
			(std::vector<std::string>{ "description", "deprecated", "experimental" }));

	const Dictionary written = ClassDoc::to_dict(full_class());
	EXPECT_EQ(keys_of(written),
			(std::vector<std::string>{ "name", "inherits", "api_type", "brief_description", "description", "tutorials", "constructors", "methods", "operators", "signals", "constants", "enums", "properties", "annotations", "theme_properties", "deprecated", "experimental", "is_script_doc", "script_path", "keywords" }));

	// Nested values: untyped arrays of dictionaries, integers for errors, a
	// dictionary of enums in the map's order, empty tutorial fields left out.
	const Array methods = written["methods"];
	ASSERT_EQ(methods.size(), 1);
	EXPECT_FALSE(methods.is_typed());
	const Dictionary method = methods[0];
	EXPECT_EQ(method["return_is_bitfield"].get_type(), Variant::BOOL);
	const Array errors = method["errors_returned"];
	ASSERT_EQ(errors.size(), 2);
	EXPECT_EQ(errors[0].get_type(), Variant::INT);
	EXPECT_EQ(errors[1].operator int64_t(), 31);
	const Array arguments = method["arguments"];
	ASSERT_EQ(arguments.size(), 2);
	EXPECT_EQ(keys_of(arguments[1]), (std::vector<std::string>{ "name", "type" }));
	EXPECT_EQ(keys_of(written["enums"]), (std::vector<std::string>{ "Flags", "Mode" }));
	EXPECT_EQ(keys_of(written["enums"].operator Dictionary()["Mode"]), std::vector<std::string>{});
	EXPECT_EQ(written["experimental"].operator String(), String());

	ClassDoc half_tutorial;
	TutorialDoc tutorial;
	tutorial.title = "Only a title";
	half_tutorial.tutorials.push_back(tutorial);
	const Array tutorials = ClassDoc::to_dict(half_tutorial)["tutorials"];
	ASSERT_EQ(tutorials.size(), 1);
	EXPECT_EQ(keys_of(tutorials[0]), std::vector<std::string>{ "title" });
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(DocDataTest, RoundTripKeepsEveryFieldButTheRestArgument) {
	ClassDoc source = full_class();
	source.methods.write[0].rest_argument = make_argument("args", "Array");
	const Dictionary written = ClassDoc::to_dict(source);
	const ClassDoc back = ClassDoc::from_dict(written);

	EXPECT_EQ(ClassDoc::to_dict(back), written);
	EXPECT_EQ(keys_of(ClassDoc::to_dict(back)), keys_of(written));

	ASSERT_EQ(back.methods.size(), 1);
	const MethodDoc &method = back.methods[0];
	EXPECT_EQ(method.rest_argument.name, String());
	EXPECT_EQ(method.rest_argument.type, String());
	EXPECT_TRUE(method.return_is_bitfield);
	EXPECT_EQ(method.return_enum, String("Control.Flags"));
	ASSERT_EQ(method.arguments.size(), 2);
	EXPECT_TRUE(method.arguments[0].is_bitfield);
	EXPECT_EQ(method.arguments[0].default_value, String("0"));
	ASSERT_EQ(method.errors_returned.size(), 2);
	EXPECT_EQ(method.errors_returned[1], 31);
	EXPECT_TRUE(back.is_script_doc);
	EXPECT_TRUE(back.is_experimental);
	EXPECT_EQ(back.experimental_message, String());
	EXPECT_EQ(back.keywords, String("gadget"));
	ASSERT_EQ(back.tutorials.size(), 1);
	EXPECT_EQ(back.tutorials[0].link, String("https://example.com/widgets"));
	ASSERT_EQ(back.enums.size(), 2u);
	EXPECT_EQ(back.enums.begin()->key, String("Flags"));
	EXPECT_EQ(back.enums.begin()->value.deprecated_message, String("d"));
	EXPECT_TRUE(back.properties[0].overridden);
	EXPECT_EQ(back.properties[0].overrides, String("Control"));
	EXPECT_TRUE(back.theme_properties[0].is_deprecated);
	EXPECT_TRUE(back.constants[0].is_value_valid);
}

TEST_F(DocDataTest, EmptyDictionaryGivesDefaultRecords) {
	const Dictionary empty;
	const ClassDoc doc = ClassDoc::from_dict(empty);
	EXPECT_EQ(doc.name, String());
	EXPECT_FALSE(doc.is_script_doc);
	EXPECT_FALSE(doc.is_deprecated);
	EXPECT_TRUE(doc.methods.is_empty());
	EXPECT_TRUE(doc.enums.is_empty());
	EXPECT_EQ(keys_of(ClassDoc::to_dict(doc)), std::vector<std::string>{ "is_script_doc" });
	EXPECT_FALSE(ConstantDoc::from_dict(empty).is_value_valid);
	EXPECT_FALSE(PropertyDoc::from_dict(empty).overridden);
	EXPECT_TRUE(MethodDoc::from_dict(empty).arguments.is_empty());
	EXPECT_EQ(ArgumentDoc::from_dict(empty).name, String());
	EXPECT_EQ(ThemeItemDoc::from_dict(empty).data_type, String());
	EXPECT_FALSE(EnumDoc::from_dict(empty).is_experimental);
	EXPECT_EQ(TutorialDoc::from_dict(empty).link, String());
}

TEST_F(DocDataTest, DeprecationPairWritesAndReads) {
	// Flag with an empty message survives; a message without the flag is lost.
	MethodDoc flagged;
	flagged.is_deprecated = true;
	const Dictionary flagged_dict = MethodDoc::to_dict(flagged);
	ASSERT_TRUE(flagged_dict.has("deprecated"));
	EXPECT_EQ(flagged_dict["deprecated"].operator String(), String());
	EXPECT_FALSE(flagged_dict.has("is_deprecated"));
	const MethodDoc flagged_back = MethodDoc::from_dict(flagged_dict);
	EXPECT_TRUE(flagged_back.is_deprecated);
	EXPECT_EQ(flagged_back.deprecated_message, String());

	MethodDoc message_only;
	message_only.deprecated_message = "lost";
	message_only.experimental_message = "lost too";
	EXPECT_TRUE(MethodDoc::to_dict(message_only).is_empty());

	// Only the flag key: every record but the theme item becomes deprecated.
	Dictionary flag_only;
	flag_only["is_deprecated"] = true;
	flag_only["is_experimental"] = 1;
	EXPECT_TRUE(MethodDoc::from_dict(flag_only).is_deprecated);
	EXPECT_TRUE(ConstantDoc::from_dict(flag_only).is_deprecated);
	EXPECT_TRUE(PropertyDoc::from_dict(flag_only).is_deprecated);
	EXPECT_TRUE(EnumDoc::from_dict(flag_only).is_deprecated);
	EXPECT_TRUE(ClassDoc::from_dict(flag_only).is_deprecated);
	EXPECT_TRUE(ClassDoc::from_dict(flag_only).is_experimental);
	EXPECT_EQ(ClassDoc::from_dict(flag_only).deprecated_message, String());
	EXPECT_FALSE(ThemeItemDoc::from_dict(flag_only).is_deprecated);
	EXPECT_FALSE(ThemeItemDoc::from_dict(flag_only).is_experimental);

	// The message key wins over a false flag.
	Dictionary message_wins;
	message_wins["is_deprecated"] = false;
	message_wins["deprecated"] = "Use other.";
	message_wins["is_experimental"] = false;
	message_wins["experimental"] = 5;
	const PropertyDoc property = PropertyDoc::from_dict(message_wins);
	EXPECT_TRUE(property.is_deprecated);
	EXPECT_EQ(property.deprecated_message, String("Use other."));
	EXPECT_TRUE(property.is_experimental);
	EXPECT_EQ(property.experimental_message, String("5"));
	EXPECT_TRUE(ThemeItemDoc::from_dict(message_wins).is_deprecated);
}

TEST_F(DocDataTest, BitfieldMarksNeedTheirEnum) {
	Dictionary mark_only;
	mark_only["is_bitfield"] = true;
	mark_only["return_is_bitfield"] = true;
	EXPECT_FALSE(ArgumentDoc::from_dict(mark_only).is_bitfield);
	EXPECT_FALSE(ConstantDoc::from_dict(mark_only).is_bitfield);
	EXPECT_FALSE(PropertyDoc::from_dict(mark_only).is_bitfield);
	EXPECT_FALSE(MethodDoc::from_dict(mark_only).return_is_bitfield);

	Dictionary enum_only;
	enum_only["enumeration"] = "Flags";
	enum_only["return_enum"] = "Flags";
	const ArgumentDoc argument = ArgumentDoc::from_dict(enum_only);
	EXPECT_EQ(argument.enumeration, String("Flags"));
	EXPECT_FALSE(argument.is_bitfield);
	EXPECT_FALSE(MethodDoc::from_dict(enum_only).return_is_bitfield);

	// Any value is taken by its truth.
	enum_only["is_bitfield"] = "yes";
	EXPECT_TRUE(PropertyDoc::from_dict(enum_only).is_bitfield);
}

TEST_F(DocDataTest, ValuesOfOtherTypesAreConverted) {
	Dictionary dict;
	dict["name"] = 42;
	dict["methods"] = "not a list";
	Array numbers;
	numbers.push_back(1);
	numbers.push_back(2);
	numbers.push_back(3);
	dict["signals"] = numbers;
	PackedStringArray packed;
	packed.push_back("x");
	dict["constants"] = packed;
	const ClassDoc doc = ClassDoc::from_dict(dict);
	EXPECT_EQ(doc.name, String("42"));
	EXPECT_TRUE(doc.methods.is_empty());
	ASSERT_EQ(doc.signals.size(), 3);
	EXPECT_EQ(doc.signals[2].name, String());
	// A packed array gives its elements, each a default record.
	EXPECT_EQ(doc.constants.size(), 1);

	Dictionary method;
	Array errors;
	errors.push_back(1);
	errors.push_back("7");
	errors.push_back(2.9);
	errors.push_back(-2.9);
	method["errors_returned"] = errors;
	const MethodDoc read = MethodDoc::from_dict(method);
	ASSERT_EQ(read.errors_returned.size(), 4);
	EXPECT_EQ(read.errors_returned[0], 1);
	EXPECT_EQ(read.errors_returned[1], 7);
	EXPECT_EQ(read.errors_returned[2], 2);
	EXPECT_EQ(read.errors_returned[3], -2);
}

TEST_F(DocDataTest, EnumKeysConvertAndRepeatedNamesKeepTheirPlace) {
	Dictionary first;
	first["description"] = "first";
	Dictionary second;
	second["description"] = "second";
	second["deprecated"] = "gone";
	Dictionary third;
	third["description"] = "third";

	Dictionary enums;
	enums["A"] = first;
	enums[3] = second;
	enums["B"] = "not a dictionary";
	enums["3"] = third;
	Dictionary dict;
	dict["enums"] = enums;

	const ClassDoc doc = ClassDoc::from_dict(dict);
	ASSERT_EQ(doc.enums.size(), 3u);
	std::vector<std::string> names;
	for (const KeyValue<String, EnumDoc> &E : doc.enums) {
		names.push_back(text(E.key));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "A", "3", "B" }));
	// The later entry's fields replace the earlier ones entirely.
	EXPECT_EQ(doc.enums.get("3").description, String("third"));
	EXPECT_FALSE(doc.enums.get("3").is_deprecated);
	EXPECT_EQ(doc.enums.get("B").description, String());
}

TEST_F(DocDataTest, CopiesShareContentAndKeepEnumOrder) {
	ClassDoc source;
	const char *const names[] = { "Zeta", "Alpha", "Mid", "Beta", "Omega", "Gamma", "Delta", "Eta", "Theta" };
	for (const char *name : names) {
		source.enums.insert(name, full_enum(name));
	}
	source.methods.push_back(full_method());
	ClassDoc copy = source;
	EXPECT_EQ(copy.enums.get_capacity(), source.enums.get_capacity());
	std::vector<std::string> order;
	for (const KeyValue<String, EnumDoc> &E : copy.enums) {
		order.push_back(text(E.key));
	}
	EXPECT_EQ(order, (std::vector<std::string>(std::begin(names), std::end(names))));

	// Changing the copy leaves the source alone.
	copy.methods.write[0].name = "changed";
	copy.enums.erase("Zeta");
	EXPECT_EQ(source.methods[0].name, String("get_flags"));
	EXPECT_TRUE(source.enums.has("Zeta"));
	EXPECT_EQ(ClassDoc::to_dict(source), ClassDoc::to_dict(ClassDoc(source)));
}

// ---------------------------------------------------------------------------
// Ordering

template <typename T>
std::vector<std::string> sorted_names(Vector<T> p_list) {
	p_list.sort();
	std::vector<std::string> names;
	for (const T &element : p_list) {
		names.push_back(text(element.name));
	}
	return names;
}

TEST_F(DocDataTest, MethodsSortByNaturalName) {
	Vector<MethodDoc> methods;
	const char *const names[] = { "get_10", "get_2", "Get", "set_a", "get_1" };
	for (const char *name : names) {
		MethodDoc method;
		method.name = name;
		methods.push_back(method);
	}
	EXPECT_EQ(sorted_names(methods), (std::vector<std::string>{ "Get", "get_1", "get_2", "get_10", "set_a" }));
}

TEST_F(DocDataTest, ConstructorsSortDefaultThenCopyThenByFirstArgument) {
	auto constructor = [](const char *p_first_name, const char *p_first_type) {
		MethodDoc method;
		method.name = "Foo";
		method.return_type = "Foo";
		if (p_first_name != nullptr) {
			method.arguments.push_back(make_argument(p_first_name, p_first_type));
		}
		return method;
	};
	Vector<MethodDoc> constructors;
	constructors.push_back(constructor("b", "int"));
	constructors.push_back(constructor("a", "String"));
	constructors.push_back(constructor("from", "Foo"));
	constructors.push_back(constructor("a", "float"));
	constructors.push_back(constructor(nullptr, nullptr));
	constructors.sort();
	std::vector<std::string> order;
	for (const MethodDoc &method : constructors) {
		order.push_back(method.arguments.is_empty() ? "()" : text(method.arguments[0].name + ":" + method.arguments[0].type));
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "()", "from:Foo", "a:String", "a:float", "b:int" }));
}

TEST_F(DocDataTest, OperatorsSortByArgumentCountThenFirstType) {
	auto op = [](std::vector<const char *> p_types) {
		MethodDoc method;
		method.name = "operator +";
		method.return_type = "int";
		for (const char *type : p_types) {
			method.arguments.push_back(make_argument("right", type));
		}
		return method;
	};
	const MethodDoc unary = op({});
	const MethodDoc with_int = op({ "int" });
	const MethodDoc with_float = op({ "float" });
	const MethodDoc binary = op({ "int", "int" });
	EXPECT_TRUE(unary < with_int);
	EXPECT_FALSE(unary < op({}));
	EXPECT_TRUE(with_float < with_int);
	EXPECT_FALSE(with_int < with_float);
	EXPECT_TRUE(with_int < binary);
	EXPECT_FALSE(binary < with_float);
	// Same first type: neither is less.
	EXPECT_FALSE(with_int < op({ "int" }));
}

TEST_F(DocDataTest, OtherRecordsSortByTheirKeys) {
	Vector<PropertyDoc> properties;
	const struct {
		const char *name;
		bool overridden;
	} property_cases[] = { { "a", false }, { "z", true }, { "item_10", false }, { "item_9", false }, { "b", true } };
	for (const auto &c : property_cases) {
		PropertyDoc property;
		property.name = c.name;
		property.overridden = c.overridden;
		properties.push_back(property);
	}
	EXPECT_EQ(sorted_names(properties), (std::vector<std::string>{ "b", "z", "a", "item_9", "item_10" }));

	Vector<ThemeItemDoc> items;
	const struct {
		const char *name;
		const char *data_type;
	} item_cases[] = { { "font_2", "font" }, { "a", "icon" }, { "font_10", "font" }, { "z", "color" } };
	for (const auto &c : item_cases) {
		ThemeItemDoc item;
		item.name = c.name;
		item.data_type = c.data_type;
		items.push_back(item);
	}
	EXPECT_EQ(sorted_names(items), (std::vector<std::string>{ "z", "font_2", "font_10", "a" }));

	// Code-point order, not natural order.
	Vector<ConstantDoc> constants;
	const char *const constant_names[] = { "K_2", "K_10", "A" };
	for (const char *name : constant_names) {
		ConstantDoc constant;
		constant.name = name;
		constants.push_back(constant);
	}
	EXPECT_EQ(sorted_names(constants), (std::vector<std::string>{ "A", "K_10", "K_2" }));

	Vector<ArgumentDoc> arguments;
	arguments.push_back(make_argument("b", "int"));
	arguments.push_back(make_argument("a", "int"));
	arguments.push_back(make_argument("a", "String"));
	arguments.sort();
	EXPECT_EQ(arguments[0].type, String("String"));
	EXPECT_EQ(arguments[1].type, String("int"));
	EXPECT_EQ(arguments[2].name, String("b"));
}

} // namespace
