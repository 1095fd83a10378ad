#include "core/object/method_info.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class MethodInfoTest : public ObjectModelTest {};

TEST_F(MethodInfoTest, PropertyInfoResourceHintNamesTheClass) {
	// The hint alone decides, whatever the type and the class name passed.
	const PropertyInfo res(Variant::INT, "tex", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, StringName("Other"));
	EXPECT_EQ(res.class_name, StringName("Texture2D"));
	EXPECT_EQ(text_of(res.hint_string), "Texture2D");

	const PropertyInfo range(Variant::FLOAT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_STORAGE, StringName("Kept"));
	EXPECT_EQ(range.class_name, StringName("Kept"));
	EXPECT_EQ(text_of(range.hint_string), "0,10");
	EXPECT_EQ(range.usage, uint32_t(PROPERTY_USAGE_STORAGE));

	const PropertyInfo def;
	EXPECT_EQ(def.type, Variant::NIL);
	EXPECT_TRUE(def.name.is_empty());
	EXPECT_EQ(def.class_name, StringName());
	EXPECT_EQ(def.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(def.usage, 6u);
}

TEST_F(MethodInfoTest, MethodInfoConstructorsAndCopies) {
	const MethodInfo plain("ready");
	EXPECT_EQ(text_of(plain.name), "ready");
	EXPECT_EQ(plain.return_value.type, Variant::NIL);
	EXPECT_EQ(plain.flags, 1u);
	EXPECT_EQ(plain.id, 0);
	EXPECT_EQ(plain.arguments.size(), 0);

	const MethodInfo typed(Variant::INT, "sum", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::FLOAT, "b"));
	EXPECT_EQ(typed.return_value.type, Variant::INT);
	EXPECT_TRUE(typed.return_value.name.is_empty());
	EXPECT_EQ(typed.return_value.usage, 6u);
	ASSERT_EQ(typed.arguments.size(), 2);
	EXPECT_EQ(text_of(typed.arguments[0].name), "a");
	EXPECT_EQ(typed.arguments[1].type, Variant::FLOAT);

	// A copy that gains a default leaves the original alone, and destroying it
	// leaves the original usable.
	MethodInfo original = typed;
	{
		MethodInfo copy = original;
		copy.default_args.push_back(Variant(int64_t(3)));
		copy.arguments.write[0].name = "changed";
	}
	EXPECT_EQ(original.default_args.size(), 0);
	EXPECT_EQ(text_of(original.arguments[0].name), "a");
}

TEST_F(MethodInfoTest, DMethodCollectsNamesInOrder) {
	const MethodDefinition none = D_METHOD("get_size");
	EXPECT_EQ(none.name, StringName("get_size"));
	EXPECT_EQ(none.args.size(), 0);

	const MethodDefinition two = D_METHOD("set_pair", "first", "second");
	ASSERT_EQ(two.args.size(), 2);
	EXPECT_EQ(two.args[0], StringName("first"));
	EXPECT_EQ(two.args[1], StringName("second"));
}

TEST_F(MethodInfoTest, CompatibilityHashKnownValues) {
	MethodInfo empty;
	empty.name = "anything";
	empty.flags = METHOD_FLAG_STATIC | METHOD_FLAG_EDITOR; // Neither enters the hash.
	EXPECT_EQ(empty.get_compatibility_hash(), 0xBFDD6D64u);

	MethodInfo const_int;
	const_int.return_value.type = Variant::INT;
	const_int.flags = METHOD_FLAG_CONST;
	EXPECT_EQ(const_int.get_compatibility_hash(), 0xE8C5525Au);
}

TEST_F(MethodInfoTest, CompatibilityHashFollowsTheSignatureOnly) {
	MethodInfo base(Variant::INT, "f", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, StringName("Node")));
	base.default_args.push_back(Variant(int64_t(1)));
	const uint32_t h = base.get_compatibility_hash();

	MethodInfo renamed = base;
	renamed.arguments.write[0].name = "other";
	renamed.name = "g";
	renamed.id = 99;
	EXPECT_EQ(renamed.get_compatibility_hash(), h);

	struct Change {
		const char *what;
		void (*apply)(MethodInfo &);
	};
	const Change changes[] = {
		{ "argument type", [](MethodInfo &m) { m.arguments.write[0].type = Variant::INT; } },
		{ "argument class", [](MethodInfo &m) { m.arguments.write[0].class_name = StringName("Node2D"); } },
		{ "default value", [](MethodInfo &m) { m.default_args.write[0] = Variant(int64_t(2)); } },
		{ "default count", [](MethodInfo &m) { m.default_args.push_back(Variant()); } },
		{ "const", [](MethodInfo &m) { m.flags |= METHOD_FLAG_CONST; } },
		{ "vararg", [](MethodInfo &m) { m.flags |= METHOD_FLAG_VARARG; } },
		{ "return type", [](MethodInfo &m) { m.return_value.type = Variant::FLOAT; } },
	};
	for (const Change &change : changes) {
		MethodInfo changed = base;
		change.apply(changed);
		EXPECT_NE(changed.get_compatibility_hash(), h) << change.what;
	}

	// A NIL return marked nil-is-variant counts as returning a value.
	MethodInfo nil_return;
	MethodInfo variant_return;
	variant_return.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_NE(nil_return.get_compatibility_hash(), variant_return.get_compatibility_hash());
}

TEST_F(MethodInfoTest, PropertyInfoDictionaryForm) {
	const PropertyInfo info(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node", PROPERTY_USAGE_EDITOR, StringName("Node"));
	const Dictionary dict = info.to_dictionary();
	const std::vector<std::string> expected_keys = { "name", "class_name", "type", "hint", "hint_string", "usage" };
	ASSERT_EQ(dict.size(), int(expected_keys.size()));
	for (int i = 0; i < dict.size(); i++) {
		EXPECT_EQ(text_of(String(dict.get_key_at_position(i))), expected_keys[i]);
	}
	EXPECT_EQ(PropertyInfo::from_dictionary(dict), info);

	const PropertyInfo empty = PropertyInfo::from_dictionary(Dictionary());
	EXPECT_EQ(empty, PropertyInfo());

	// The resource-hint rule of the constructor is not applied when reading.
	Dictionary hinted;
	hinted["hint"] = int64_t(PROPERTY_HINT_RESOURCE_TYPE);
	hinted["hint_string"] = "Texture2D";
	EXPECT_EQ(PropertyInfo::from_dictionary(hinted).class_name, StringName());
}

TEST_F(MethodInfoTest, MethodInfoDictionaryRoundTrip) {
	MethodInfo mi(Variant::STRING, "format", PropertyInfo(Variant::INT, "count"), PropertyInfo(Variant::BOOL, "loud"));
	mi.default_args.push_back(Variant(true));
	mi.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	mi.id = 12;

	const Dictionary dict = mi.to_dictionary();
	EXPECT_EQ(int64_t(dict["id"]), 12);
	const MethodInfo back = MethodInfo::from_dict(dict);
	EXPECT_EQ(text_of(back.name), "format");
	EXPECT_EQ(back.id, 0); // Not read back.
	EXPECT_EQ(back.flags, mi.flags);
	EXPECT_EQ(back.return_value, mi.return_value);
	ASSERT_EQ(back.arguments.size(), 2);
	EXPECT_EQ(back.arguments[1], mi.arguments[1]);
	ASSERT_EQ(back.default_args.size(), 1);
	EXPECT_EQ(back.default_args[0].get_type(), Variant::BOOL);
	EXPECT_TRUE(back.default_args[0].booleanize());

	const MethodInfo empty = MethodInfo::from_dict(Dictionary());
	EXPECT_EQ(empty.flags, 1u);
	EXPECT_EQ(empty.return_value.usage, 6u);
	EXPECT_EQ(empty.arguments.size(), 0);

	// An argument entry that is no dictionary gets the default description and keeps its place.
	Dictionary odd;
	Array args;
	args.push_back(Variant(int64_t(5)));
	args.push_back(PropertyInfo(Variant::INT, "second").to_dictionary());
	odd["args"] = args;
	const MethodInfo read = MethodInfo::from_dict(odd);
	ASSERT_EQ(read.arguments.size(), 2);
	EXPECT_EQ(read.arguments[0], PropertyInfo());
	EXPECT_EQ(text_of(read.arguments[1].name), "second");
}

} // namespace
