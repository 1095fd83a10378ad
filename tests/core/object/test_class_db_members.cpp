#include "core/object/class_db.h"

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::string capture_error(const std::function<void()> &p_action) {
	testing::internal::CaptureStderr();
	p_action();
	return testing::internal::GetCapturedStderr();
}

// CmBase <- CmDerived: properties of every accessor shape, groups, links,
// constants, enums and signals.
class CmBase : public Object {
	ZVCLASS(CmBase, Object);

public:
	enum Mode {
		MODE_A,
		MODE_B,
	};
	enum Flags {
		FLAG_X = 1,
		FLAG_Y = 2,
	};
	static constexpr int64_t LIMIT = 9;

	int64_t value = 0;
	int64_t slots[2] = { 0, 0 };
	int64_t hidden = 0;
	int setter_calls = 0;

	void set_value(int64_t p_value) {
		value = p_value;
		setter_calls++;
	}
	int64_t get_value() const { return value; }
	void set_slot(int p_index, int64_t p_value) { slots[p_index] = p_value; }
	int64_t get_slot(int p_index) const { return slots[p_index]; }
	void set_hidden(int64_t p_value) { hidden = p_value; }
	int64_t get_hidden() const { return hidden; }
	void ping() {}
	int64_t get_shadow() const { return 77; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &CmBase::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &CmBase::get_value);
		ClassDB::bind_method(D_METHOD("set_slot", "index", "value"), &CmBase::set_slot);
		ClassDB::bind_method(D_METHOD("get_slot", "index"), &CmBase::get_slot);
		ClassDB::bind_method(D_METHOD("set_hidden", "value"), &CmBase::set_hidden);
		ClassDB::bind_method(D_METHOD("get_hidden"), &CmBase::get_hidden);
		ClassDB::bind_method(D_METHOD("ping"), &CmBase::ping);
		ClassDB::bind_method(D_METHOD("get_shadow"), &CmBase::get_shadow);

		ADD_GROUP("Look", "look_");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "readonly"), "", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "writeonly"), "set_value", "");
		ADD_SUBGROUP_INDENT("Deep", "deep_", 1);
		ADD_PROPERTYI(PropertyInfo(Variant::INT, "slot_0"), "set_slot", "get_slot", 0);
		ADD_PROPERTYI(PropertyInfo(Variant::INT, "slot_1"), "set_slot", "get_slot", 1);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "hidden", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_INTERNAL), "set_hidden", "get_hidden");
		ADD_ARRAY("items", "item_");
		ADD_ARRAY_COUNT("Items", "item_count", "set_value", "get_value", "item_");
		ADD_LINKED_PROPERTY("value", "readonly");
		ADD_LINKED_PROPERTY("value", "slot_0");

		// A property wins over a constant, method and signal of its name.
		ClassDB::bind_integer_constant(get_class_static(), StringName(), "shadow", 5);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "shadow"), "", "get_shadow");

		BIND_ENUM_CONSTANT(MODE_A);
		BIND_ENUM_CONSTANT(MODE_B);
		BIND_BITFIELD_FLAG(FLAG_X);
		BIND_BITFIELD_FLAG(FLAG_Y);
		BIND_CONSTANT(LIMIT);
		ADD_SIGNAL(MethodInfo("changed", PropertyInfo(Variant::INT, "amount")));
	}
};

class CmDerived : public CmBase {
	ZVCLASS(CmDerived, CmBase);

public:
	int64_t own = 3;
	void set_own(int64_t p_value) { own = p_value; }
	int64_t get_own() const { return own; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_own", "value"), &CmDerived::set_own);
		ClassDB::bind_method(D_METHOD("get_own"), &CmDerived::get_own);
		// Redeclaring an ancestor's property is allowed; it now reads "own".
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_own", "get_own");
		ADD_PROPERTY_DEFAULT("own", 42);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "own"), "set_own", "get_own");
		ClassDB::bind_integer_constant(get_class_static(), StringName(), "DERIVED_ONLY", 4);
		ADD_SIGNAL(MethodInfo("derived_signal"));
	}
};

// Never instantiable: its defaults are only the preset ones.
class CmAbstract : public Object {
	ZVCLASS(CmAbstract, Object);
};

} // namespace

VARIANT_ENUM_CAST(CmBase::Mode);
VARIANT_ENUM_CAST(CmBase::Flags);

namespace {

class ClassDbMembersTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		static bool operators_registered = false;
		if (!operators_registered) {
			Variant::register_operator_table();
			operators_registered = true;
		}
		CmDerived::initialize_class();
		CmAbstract::initialize_class();
	}
};

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> out;
	for (const PropertyInfo &pi : p_list) {
		out.push_back(text_of(pi.name));
	}
	return out;
}

template <typename T>
std::vector<std::string> texts_of(const List<T> &p_list) {
	std::vector<std::string> out;
	for (const T &item : p_list) {
		out.push_back(text_of(String(item)));
	}
	return out;
}

const PropertyInfo *find_entry(const List<PropertyInfo> &p_list, const char *p_name) {
	for (const PropertyInfo &pi : p_list) {
		if (pi.name == p_name) {
			return &pi;
		}
	}
	return nullptr;
}

TEST_F(ClassDbMembersTest, PropertyListKeepsDeclarationOrderAndEntryForms) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("CmBase", &list, true);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "Look", "value", "readonly", "writeonly", "Deep", "slot_0", "slot_1", "hidden", "items", "item_count", "shadow" }));

	const PropertyInfo *group = find_entry(list, "Look");
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->type, Variant::NIL);
	EXPECT_EQ(text_of(group->hint_string), "look_");
	EXPECT_EQ(group->usage, uint32_t(PROPERTY_USAGE_GROUP));

	const PropertyInfo *subgroup = find_entry(list, "Deep");
	ASSERT_NE(subgroup, nullptr);
	EXPECT_EQ(text_of(subgroup->hint_string), "deep_,1");
	EXPECT_EQ(subgroup->usage, uint32_t(PROPERTY_USAGE_SUBGROUP));

	const PropertyInfo *array = find_entry(list, "items");
	ASSERT_NE(array, nullptr);
	EXPECT_EQ(array->usage, uint32_t(PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(array->class_name, StringName("item_"));
	EXPECT_TRUE(array->hint_string.is_empty());

	const PropertyInfo *count = find_entry(list, "item_count");
	ASSERT_NE(count, nullptr);
	EXPECT_EQ(count->type, Variant::INT);
	EXPECT_EQ(count->usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(count->class_name, StringName("Items,item_"));

	// Groups and arrays are list entries only, never properties.
	EXPECT_FALSE(ClassDB::has_property("CmBase", "Look"));
	EXPECT_FALSE(ClassDB::has_property("CmBase", "items"));
	EXPECT_TRUE(ClassDB::has_property("CmBase", "item_count"));
	EXPECT_FALSE(ClassDB::find_property_info("CmBase", "Deep"));

	// With inheritance the derived class's own entries come first.
	List<PropertyInfo> inherited;
	ClassDB::get_property_list("CmDerived", &inherited);
	const std::vector<std::string> names = names_of(inherited);
	ASSERT_GE(names.size(), size_t(3));
	EXPECT_EQ(names[0], "value");
	EXPECT_EQ(names[1], "own");
	EXPECT_EQ(names[2], "Look");
}

TEST_F(ClassDbMembersTest, AccessorQueriesWalkTheHierarchy) {
	EXPECT_EQ(ClassDB::get_property_setter("CmBase", "value"), StringName("set_value"));
	EXPECT_EQ(ClassDB::get_property_getter("CmDerived", "value"), StringName("get_own"));
	EXPECT_EQ(ClassDB::get_property_getter("CmDerived", "readonly"), StringName("get_value"));
	EXPECT_EQ(ClassDB::get_property_setter("CmDerived", "readonly"), StringName());
	EXPECT_EQ(ClassDB::get_property_setter("CmDerived", "missing"), StringName());

	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_index("CmDerived", "slot_1", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_index("CmDerived", "value", &valid), -1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_index("CmDerived", "missing", &valid), -1);
	EXPECT_FALSE(valid);

	EXPECT_EQ(ClassDB::get_property_type("CmDerived", "value", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_type("CmDerived", "missing", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	EXPECT_TRUE(ClassDB::has_property("CmDerived", "slot_0"));
	EXPECT_FALSE(ClassDB::has_property("CmDerived", "slot_0", true));

	PropertyInfo info;
	EXPECT_TRUE(ClassDB::find_property_info("CmDerived", "hidden", &info));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_INTERNAL));
	EXPECT_FALSE(ClassDB::find_property_info("CmDerived", "hidden", nullptr, true));
}

TEST_F(ClassDbMembersTest, OnlyPlainVisiblePropertiesMarkTheirAccessors) {
	const ClassDB::ClassRecord *record = ClassDB::_get_class_record("CmBase");
	ASSERT_NE(record, nullptr);
	EXPECT_TRUE(record->accessor_methods.has("set_value"));
	EXPECT_TRUE(record->accessor_methods.has("get_value"));
	// Indexed and internal properties keep theirs out.
	EXPECT_FALSE(record->accessor_methods.has("set_slot"));
	EXPECT_FALSE(record->accessor_methods.has("get_slot"));
	EXPECT_FALSE(record->accessor_methods.has("set_hidden"));
	EXPECT_FALSE(record->accessor_methods.has("get_hidden"));
}

TEST_F(ClassDbMembersTest, SetAndGetPropertyCallTheAccessors) {
	CmDerived *object = memnew(CmDerived);

	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(object, "slot_1", 12, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->slots[1], 12);
	Variant out;
	EXPECT_TRUE(ClassDB::get_property(object, "slot_1", out));
	EXPECT_EQ(int64_t(out), 12);

	// The derived declaration wins over the base's of the same name.
	EXPECT_TRUE(ClassDB::set_property(object, "value", 8, &valid));
	EXPECT_EQ(object->own, 8);
	EXPECT_EQ(object->value, 0);

	// No setter: answered, but invalid, and nothing is called.
	valid = true;
	EXPECT_TRUE(ClassDB::set_property(object, "readonly", 1, &valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->setter_calls, 0);

	// No getter: answered, the result left as it was.
	out = "untouched";
	EXPECT_TRUE(ClassDB::get_property(object, "writeonly", out));
	EXPECT_EQ(text_of(out), "untouched");

	// A name no class declares leaves the flag alone.
	valid = true;
	EXPECT_FALSE(ClassDB::set_property(object, "missing", 1, &valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(ClassDB::get_property(object, "missing", out));

	memdelete(object);
}

TEST_F(ClassDbMembersTest, GetPropertyAnswersConstantsMethodsSignalsAndFree) {
	CmDerived *object = memnew(CmDerived);
	Variant out;

	ASSERT_TRUE(ClassDB::get_property(object, "LIMIT", out));
	EXPECT_EQ(out.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(out), 9);

	ASSERT_TRUE(ClassDB::get_property(object, "ping", out));
	ASSERT_EQ(out.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(out).get_method(), StringName("ping"));
	EXPECT_EQ(Callable(out).get_object_id(), object->get_instance_id());

	ASSERT_TRUE(ClassDB::get_property(object, "changed", out));
	ASSERT_EQ(out.get_type(), Variant::SIGNAL);
	EXPECT_EQ(Signal(out).get_name(), StringName("changed"));

	ASSERT_TRUE(ClassDB::get_property(object, "free", out));
	EXPECT_EQ(out.get_type(), Variant::CALLABLE);

	// The property of the same name wins over the constant.
	ASSERT_TRUE(ClassDB::get_property(object, "shadow", out));
	EXPECT_EQ(int64_t(out), 77);

	memdelete(object);
}

TEST_F(ClassDbMembersTest, DeclarationErrorsReportAndStoreNothing) {
	struct Case {
		const char *label;
		std::function<void()> action;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "unknown class", [] { ClassDB::add_property("NoSuchClass", PropertyInfo(Variant::INT, "x"), "", ""); }, "Parameter \"type\" is null.", "Cannot get class \"NoSuchClass\"." },
		{ "missing setter", [] { ClassDB::add_property("CmBase", PropertyInfo(Variant::INT, "bad1"), "nope", ""); }, "Parameter \"mb_set\" is null.", "Invalid setter 'CmBase::nope' for property 'bad1'." },
		{ "setter arity", [] { ClassDB::add_property("CmBase", PropertyInfo(Variant::INT, "bad2"), "set_value", "", 0); }, "Condition \"mb_set->get_argument_count() != exp_args\" is true.", "Invalid function for setter 'CmBase::set_value' for property 'bad2'." },
		{ "missing getter", [] { ClassDB::add_property("CmBase", PropertyInfo(Variant::INT, "bad3"), "", "nope"); }, "Parameter \"mb_get\" is null.", "Invalid getter 'CmBase::nope' for property 'bad3'." },
		{ "getter arity", [] { ClassDB::add_property("CmBase", PropertyInfo(Variant::INT, "bad4"), "", "get_slot"); }, "Condition \"mb_get->get_argument_count() != exp_args\" is true.", "Invalid function for getter 'CmBase::get_slot' for property 'bad4'." },
		{ "duplicate", [] { ClassDB::add_property("CmBase", PropertyInfo(Variant::INT, "value"), "set_value", "get_value"); }, "Condition \"type->property_setget.has(p_pinfo.name)\" is true.", "Object 'CmBase' already has property 'value'." },
		{ "group of unknown class", [] { ClassDB::add_property_group("NoSuchClass", "G", "g_"); }, "Parameter \"type\" is null.", "Cannot get class \"NoSuchClass\"." },
		{ "link to missing", [] { ClassDB::add_linked_property("CmBase", "value", "missing"); }, "Condition \"!type->property_map.has(p_linked_property)\" is true.", "" },
		{ "link from missing", [] { ClassDB::add_linked_property("CmBase", "missing", "value"); }, "Condition \"!type->property_map.has(p_property)\" is true.", "" },
	};

	List<PropertyInfo> before;
	ClassDB::get_property_list("CmBase", &before, true);
	for (const Case &c : cases) {
		const std::string err = capture_error(c.action);
		// A report with a message prints the message; one without prints the condition.
		EXPECT_NE(err.find(c.message[0] ? c.message : c.condition), std::string::npos) << c.label << ": " << err;
	}
	List<PropertyInfo> after;
	ClassDB::get_property_list("CmBase", &after, true);
	EXPECT_EQ(names_of(before), names_of(after));
	EXPECT_FALSE(ClassDB::has_property("CmBase", "bad1"));
	EXPECT_FALSE(ClassDB::has_property("CmBase", "bad2"));
}

TEST_F(ClassDbMembersTest, LinkedPropertiesAreInheritedUnlessAskedNot) {
	List<StringName> links;
	ClassDB::get_linked_properties("CmDerived", "value", &links);
	EXPECT_EQ(texts_of(links), (std::vector<std::string>{ "readonly", "slot_0" }));

	links.clear();
	ClassDB::get_linked_properties("CmDerived", "value", &links, true);
	EXPECT_TRUE(links.is_empty());
}

TEST_F(ClassDbMembersTest, ConstantsAndEnums) {
	bool success = false;
	EXPECT_EQ(ClassDB::get_integer_constant("CmDerived", "MODE_B", &success), 1);
	EXPECT_TRUE(success);
	EXPECT_EQ(ClassDB::get_integer_constant("CmDerived", "NOPE", &success), 0);
	EXPECT_FALSE(success);

	EXPECT_TRUE(ClassDB::has_integer_constant("CmDerived", "LIMIT"));
	EXPECT_FALSE(ClassDB::has_integer_constant("CmDerived", "LIMIT", true));
	EXPECT_TRUE(ClassDB::has_integer_constant("CmDerived", "DERIVED_ONLY", true));

	List<String> own_constants;
	ClassDB::get_integer_constant_list("CmDerived", &own_constants, true);
	EXPECT_EQ(texts_of(own_constants), (std::vector<std::string>{ "DERIVED_ONLY" }));

	EXPECT_EQ(ClassDB::get_integer_constant_enum("CmDerived", "MODE_A"), StringName("Mode"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("CmDerived", "LIMIT"), StringName());

	List<StringName> enums;
	ClassDB::get_enum_list("CmBase", &enums, true);
	EXPECT_EQ(texts_of(enums), (std::vector<std::string>{ "Mode", "Flags" }));
	List<StringName> constants;
	ClassDB::get_enum_constants("CmDerived", "Flags", &constants);
	EXPECT_EQ(texts_of(constants), (std::vector<std::string>{ "FLAG_X", "FLAG_Y" }));

	EXPECT_TRUE(ClassDB::has_enum("CmDerived", "Mode"));
	EXPECT_FALSE(ClassDB::has_enum("CmDerived", "Mode", true));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("CmBase", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("CmBase", "Mode"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("CmBase", "Nope"));

	constants.clear();
	const std::string err = capture_error([&] { ClassDB::get_enum_constants("CmBase", "Nope", &constants); });
	EXPECT_NE(err.find("Parameter \"enum_info\" is null."), std::string::npos) << err;
	EXPECT_TRUE(constants.is_empty());

	const std::string unknown = capture_error([] { EXPECT_FALSE(ClassDB::has_enum("NoSuchClass", "Mode")); });
	EXPECT_NE(unknown.find("Parameter \"type\" is null."), std::string::npos) << unknown;
}

TEST_F(ClassDbMembersTest, SignalsOfClasses) {
	EXPECT_TRUE(ClassDB::has_signal("CmDerived", "changed"));
	EXPECT_FALSE(ClassDB::has_signal("CmDerived", "changed", true));
	EXPECT_TRUE(ClassDB::has_signal("CmDerived", "derived_signal", true));
	EXPECT_FALSE(ClassDB::has_signal("NoSuchClass", "changed"));

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_signal("CmDerived", "changed", &info));
	EXPECT_EQ(text_of(info.name), "changed");
	ASSERT_EQ(info.arguments.size(), 1);
	EXPECT_EQ(text_of(info.arguments[0].name), "amount");
	EXPECT_FALSE(ClassDB::get_signal("CmDerived", "nope", &info));

	List<MethodInfo> own;
	ClassDB::get_signal_list("CmDerived", &own, true);
	ASSERT_EQ(own.size(), 1);
	EXPECT_EQ(text_of(own.front()->get().name), "derived_signal");

	// A name the class already sees is refused, the ancestors' included.
	const std::string err = capture_error([] { ClassDB::add_signal("CmBase", MethodInfo("changed")); });
	EXPECT_TRUE(err.find("Class 'CmBase' already has signal 'changed'.") != std::string::npos || err.find("init_state != InitState::MUTABLE") != std::string::npos) << err;
}

TEST_F(ClassDbMembersTest, AncestryListsTheClassThenItsAncestors) {
	Vector<StringName> ancestry;
	ASSERT_TRUE(ClassDB::append_class_ancestry("CmDerived", ancestry));
	ASSERT_EQ(ancestry.size(), 3);
	EXPECT_EQ(ancestry[0], StringName("CmDerived"));
	EXPECT_EQ(ancestry[1], StringName("CmBase"));
	EXPECT_EQ(ancestry[2], StringName("Object"));
	EXPECT_FALSE(ClassDB::append_class_ancestry("NoSuchClass", ancestry));
	EXPECT_EQ(ancestry.size(), 3);
}

TEST_F(ClassDbMembersTest, DefaultValuesComeFromAnInstanceUnlessPreset) {
	{
		ClassDB::Lock lock(ClassDB::Lock::STATE_WRITE);
		ClassDB::ClassRecord *record = ClassDB::_get_class_record("CmDerived");
		ASSERT_NE(record, nullptr);
		record->exposed = true;
		record->creation_func = [](bool) -> Object * { return memnew(CmDerived); };
	}

	bool valid = false;
	Variant slot = ClassDB::class_get_default_property_value("CmDerived", "slot_0", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(slot), 0);
	// The preset value wins over the instance's 3.
	EXPECT_EQ(int64_t(ClassDB::class_get_default_property_value("CmDerived", "own", &valid)), 42);
	EXPECT_TRUE(valid);
	// Internal properties are neither stored nor edited.
	ClassDB::class_get_default_property_value("CmDerived", "hidden", &valid);
	EXPECT_FALSE(valid);

	// A class that cannot be instantiated has no computed defaults, and is asked once.
	EXPECT_EQ(ClassDB::class_get_default_property_value("CmAbstract", "script", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(ClassDB::_is_default_values_cached("CmAbstract"));
}

} // namespace
