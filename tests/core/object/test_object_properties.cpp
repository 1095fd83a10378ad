#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// OpBase <- OpDerived: declared properties, _set/_get handlers and a
// recorder of the signals the property code emits.
class OpBase : public Object {
	ZVCLASS(OpBase, Object);

public:
	Vector2 position;
	int64_t count = 0;
	Variant free_value;
	std::vector<std::string> emitted;

	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
	void shout() {}

	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) override {
		emitted.push_back(text_of(p_name));
		return Object::emit_signalp(p_name, p_args, p_argcount);
	}

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("free_value")) {
			free_value = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("free_value")) {
			r_ret = free_value;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::NIL, "free_value"));
	}
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "count") {
			p_property.usage |= PROPERTY_USAGE_READ_ONLY;
		}
	}

	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_position", "position"), &OpBase::set_position);
		ClassDB::bind_method(D_METHOD("get_position"), &OpBase::get_position);
		ClassDB::bind_method(D_METHOD("set_count", "count"), &OpBase::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &OpBase::get_count);
		ClassDB::bind_method(D_METHOD("shout"), &OpBase::shout);
		ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count_view"), "", "get_count");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count_sink"), "set_count", "");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "table"), "", "");
		ClassDB::bind_integer_constant(get_class_static(), StringName(), "ANSWER", 42);
		ADD_SIGNAL(MethodInfo("shouted"));
	}
};

class OpDerived : public OpBase {
	ZVCLASS(OpDerived, OpBase);

public:
	int64_t level = 0;
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_level", "level"), &OpDerived::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &OpDerived::get_level);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
	}
};

class ObjectPropertiesTest : public ObjectModelTest {
protected:
	bool registered_setget = false;
	OpDerived *object = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		// Value equality runs through the operator table, written once as start-up does.
		static bool operators_registered = false;
		if (!operators_registered) {
			Variant::register_operator_table();
			Variant::register_constructor_table();
			operators_registered = true;
		}
		if (!Variant::has_member(Variant::VECTOR2, "x")) {
			Variant::_register_variant_setters_getters();
			registered_setget = true;
		}
		OpDerived::initialize_class();
		object = memnew(OpDerived);
	}
	void TearDown() override {
		memdelete(object);
		if (registered_setget) {
			Variant::_unregister_variant_setters_getters();
		}
		ObjectModelTest::TearDown();
	}
};

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> out;
	for (const PropertyInfo &pi : p_list) {
		out.push_back(text_of(pi.name));
	}
	return out;
}

TEST_F(ObjectPropertiesTest, SetAndGetTryClassDatabaseThenHandlers) {
	bool valid = false;
	object->set("count", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->count, 5);
	EXPECT_TRUE(object->is_edited());
	EXPECT_EQ(int64_t(object->get("count", &valid)), 5);
	EXPECT_TRUE(valid);

	object->set("free_value", "hello", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(text_of(object->get("free_value", &valid)), "hello");
	EXPECT_TRUE(valid);

	object->set("nothing_here", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->get("nothing_here", &valid), Variant());
	EXPECT_FALSE(valid);

	// A getter-only property: written invalid; a setter-only one reads nil, valid.
	object->set("count_view", 9, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->count, 5);
	EXPECT_EQ(object->get("count_sink", &valid), Variant());
	EXPECT_TRUE(valid);
}

TEST_F(ObjectPropertiesTest, GetAnswersMembersOfTheClass) {
	bool valid = false;
	EXPECT_EQ(int64_t(object->get("ANSWER", &valid)), 42);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get("shout", &valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get("shouted", &valid).get_type(), Variant::SIGNAL);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get("free", &valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);
	// Nil when no script is attached, valid.
	EXPECT_EQ(object->get("script", &valid), Variant());
	EXPECT_TRUE(valid);
}

TEST_F(ObjectPropertiesTest, MetadataThroughSetMeta) {
	object->set_meta("_quiet", 1);
	EXPECT_TRUE(object->emitted.empty());
	object->set_meta("loud", 2);
	EXPECT_EQ(object->emitted, (std::vector<std::string>{ "property_list_changed" }));
	// Replacing a value emits nothing.
	object->set_meta("loud", 3);
	EXPECT_EQ(object->emitted.size(), size_t(1));
	EXPECT_EQ(int64_t(object->get("metadata/loud")), 3);

	List<StringName> keys;
	object->get_meta_list(&keys);
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(keys.front()->get(), StringName("_quiet"));

	// Bad identifiers are refused.
	const std::string err = capture_error([&] { object->set_meta("9lives", 1); });
	EXPECT_NE(err.find("Invalid metadata identifier: '9lives'."), std::string::npos) << err;
	EXPECT_FALSE(object->has_meta("9lives"));

	// Missing keys: a non-nil default silently, else a report and nil.
	EXPECT_EQ(int64_t(object->get_meta("absent", 7)), 7);
	Variant missing;
	const std::string missing_err = capture_error([&] { missing = object->get_meta("absent"); });
	EXPECT_NE(missing_err.find("The object does not have any 'meta' values with the key 'absent'."), std::string::npos) << missing_err;
	EXPECT_EQ(missing, Variant());

	object->emitted.clear();
	object->remove_meta("absent");
	EXPECT_TRUE(object->emitted.empty());
	object->remove_meta("loud");
	EXPECT_EQ(object->emitted, (std::vector<std::string>{ "property_list_changed" }));
	bool valid = true;
	object->get("metadata/loud", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(ObjectPropertiesTest, MetadataThroughPropertyNames) {
	bool valid = false;
	object->set("metadata/fresh", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(object->get_meta("fresh")), 5);
	EXPECT_EQ(object->emitted, (std::vector<std::string>{ "property_list_changed" }));

	// A refused key still reports valid.
	valid = false;
	const std::string err = capture_error([&] { object->set("metadata/1bad", 5, &valid); });
	EXPECT_TRUE(valid);
	EXPECT_NE(err.find("Invalid metadata identifier: '1bad'."), std::string::npos) << err;

	// Nil written through the property name is stored, not an erase.
	object->emitted.clear();
	object->set("metadata/fresh", Variant(), &valid);
	EXPECT_TRUE(object->has_meta("fresh"));
	EXPECT_TRUE(object->emitted.empty());
	List<PropertyInfo> list;
	object->get_property_list(&list);
	ASSERT_FALSE(list.is_empty());
	EXPECT_EQ(text_of(list.back()->get().name), "metadata/fresh");
	EXPECT_EQ(list.back()->get().type, Variant::NIL);

	// Through set_meta, nil erases and emits.
	object->set_meta("fresh", Variant());
	EXPECT_FALSE(object->has_meta("fresh"));
	EXPECT_EQ(object->emitted, (std::vector<std::string>{ "property_list_changed" }));
}

TEST_F(ObjectPropertiesTest, CopyMetaFromCopiesEveryKeyInOrder) {
	OpBase *source = memnew(OpBase);
	source->set_meta("a", 1);
	source->set_meta("b", "two");
	object->copy_meta_from(source);
	List<StringName> keys;
	object->get_meta_list(&keys);
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(keys.back()->get(), StringName("b"));
	EXPECT_EQ(text_of(object->get_meta("b")), "two");
	memdelete(source);
}

TEST_F(ObjectPropertiesTest, PropertyListOrderAndScriptEntry) {
	object->set_meta("tag", object);
	List<PropertyInfo> list;
	object->get_property_list(&list);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "OpBase", "position", "count", "count_view", "count_sink", "table", "free_value", "OpDerived", "level", "script", "metadata/tag" }));

	const PropertyInfo &category = list.front()->get();
	EXPECT_EQ(category.usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(text_of(category.hint_string), "OpBase");

	for (const PropertyInfo &pi : list) {
		if (pi.name == "count") {
			// Passed through the class's _validate_property.
			EXPECT_TRUE(pi.usage & PROPERTY_USAGE_READ_ONLY);
		} else if (pi.name == "script") {
			EXPECT_EQ(pi.usage, 1048590u);
			EXPECT_EQ(pi.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(text_of(pi.hint_string), "Script");
		} else if (pi.name == "metadata/tag") {
			EXPECT_EQ(pi.type, Variant::OBJECT);
			EXPECT_EQ(text_of(pi.hint_string), "Resource");
			EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}

	List<PropertyInfo> reversed;
	object->get_property_list(&reversed, true);
	const std::vector<std::string> names = names_of(reversed);
	ASSERT_EQ(names.size(), size_t(11));
	EXPECT_EQ(names[0], "OpDerived");
	EXPECT_EQ(names[2], "OpBase");
	EXPECT_EQ(names[9], "script");
}

TEST_F(ObjectPropertiesTest, IndexedPathsReadAndWriteMembers) {
	object->set_position(Vector2(1, 2));
	bool valid = false;
	EXPECT_EQ(double(object->get_indexed({ "position", "x" }, &valid)), 1.0);
	EXPECT_TRUE(valid);

	object->set_indexed({ "position", "y" }, 7.5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->position, Vector2(1, 7.5));

	// A failed member write leaves the property as it was.
	object->set_indexed({ "position", "nope" }, 3, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->position, Vector2(1, 7.5));

	object->set_indexed({}, 1, &valid);
	EXPECT_FALSE(valid);
	object->get_indexed({ "unknown", "x" }, &valid);
	EXPECT_FALSE(valid);

	object->set_indexed({ "level" }, 4, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->level, 4);
}

TEST_F(ObjectPropertiesTest, IndexedReadThroughAFreedObjectReturnsTheFailureText) {
	OpBase *other = memnew(OpBase);
	object->set_meta("other", other);
	memdelete(other);
	bool valid = true;
	const Variant result = object->get_indexed({ "metadata/other", "count" }, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(text_of(result), "Instance base is null.");
}

TEST_F(ObjectPropertiesTest, DeclaredTypes) {
	struct Case {
		Vector<StringName> path;
		Variant::Type type;
		bool valid;
	};
	const Case cases[] = {
		{ { "position" }, Variant::VECTOR2, true },
		{ { "position", "x" }, Variant::FLOAT, true },
		{ { "position", "nope" }, Variant::NIL, false },
		{ { "table", "key" }, Variant::NIL, false },
		{ { "free_value" }, Variant::NIL, false },
		{ {}, Variant::NIL, false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(object->get_declared_property_type_indexed(c.path, &valid), c.type) << c.path.size();
		EXPECT_EQ(valid, c.valid) << c.path.size();
	}
}

TEST_F(ObjectPropertiesTest, KeyedFormsTakeOnlyTextKeys) {
	bool valid = false;
	object->set_keyed(Variant(StringName("count")), 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(object->get_keyed("count", &valid)), 3);
	EXPECT_TRUE(valid);

	object->set_keyed(1, 8, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->count, 3);
	EXPECT_EQ(object->get_keyed(1, &valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(ObjectPropertiesTest, SetScriptWithoutAScript) {
	// Nil on an object without a script: nothing to do.
	object->set_script(Variant());
	EXPECT_TRUE(object->emitted.empty());

	// A non-object value counts as null but never equals the current script.
	object->set("script", 5);
	EXPECT_EQ(object->emitted, (std::vector<std::string>{ "property_list_changed", "script_changed" }));

	object->emitted.clear();
	OpBase *not_a_script = memnew(OpBase);
	const std::string err = capture_error([&] { object->set_script(not_a_script); });
	EXPECT_NE(err.find("Cannot set object script. Parameter should be null or a reference to a valid script."), std::string::npos) << err;
	EXPECT_TRUE(object->emitted.empty());
	memdelete(not_a_script);
}

TEST_F(ObjectPropertiesTest, TranslationOffReturnsTheMessages) {
	EXPECT_EQ(text_of(object->tr("Hello")), "Hello");
	EXPECT_EQ(text_of(object->tr_n("apple", "apples", 0)), "apples");
	EXPECT_EQ(text_of(object->tr_n("apple", "apples", 1)), "apple");
	EXPECT_EQ(text_of(object->tr_n("apple", "apples", 2)), "apples");
}

TEST_F(ObjectPropertiesTest, ArgumentOptionsForSetAndMeta) {
	object->set_meta("tag", 1);
	List<String> options;
	object->get_argument_options("set", 0, &options);
	std::vector<std::string> texts;
	for (const String &option : options) {
		texts.push_back(text_of(option));
	}
	EXPECT_NE(std::find(texts.begin(), texts.end(), "\"count\""), texts.end());
	EXPECT_NE(std::find(texts.begin(), texts.end(), "\"metadata/tag\""), texts.end());
	EXPECT_EQ(std::find(texts.begin(), texts.end(), "\"script\""), texts.end());

	options.clear();
	object->get_argument_options("get_meta", 0, &options);
	ASSERT_EQ(options.size(), 1);
	EXPECT_EQ(text_of(options.front()->get()), "\"tag\"");

	options.clear();
	object->get_argument_options("get_meta", 1, &options);
	EXPECT_TRUE(options.is_empty());
}

TEST_F(ObjectPropertiesTest, PropertyListAsAnArrayOfDictionaries) {
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::INT, "a"));
	list.push_back(PropertyInfo(Variant::VECTOR2, "b"));
	Vector<PropertyInfo> vector;
	vector.push_back(PropertyInfo(Variant::INT, "a"));
	vector.push_back(PropertyInfo(Variant::VECTOR2, "b"));

	for (const Array &array : { property_list_to_array(list), property_list_to_array(vector) }) {
		ASSERT_EQ(array.size(), 2);
		EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
		const Dictionary second = array[1];
		EXPECT_EQ(text_of(second["name"]), "b");
		EXPECT_EQ(int64_t(second["type"]), int64_t(Variant::VECTOR2));
	}
}

} // namespace
