#include "core/io/missing_resource.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/templates/list.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

namespace {

class MissingResourceTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
	}

	// Builds a placeholder the way a loader does: record, then stop recording.
	static Ref<MissingResource> make(const String &p_class) {
		Ref<MissingResource> res;
		res.instantiate();
		res->set_original_class(p_class);
		res->set_recording_properties(true);
		res->set("speed", 3);
		res->set("label", "front");
		res->set("scale", 1.5);
		res->set_recording_properties(false);
		return res;
	}

	// The properties the placeholder itself adds, i.e. those stored that
	// are not the base resource's.
	static List<PropertyInfo> own_stored(const Ref<MissingResource> &p_res) {
		List<PropertyInfo> all;
		p_res->get_property_list(&all);
		List<PropertyInfo> out;
		for (const PropertyInfo &pi : all) {
			if ((pi.usage & PROPERTY_USAGE_STORAGE) && !pi.name.begins_with("resource_") && pi.name != "script") {
				out.push_back(pi);
			}
		}
		return out;
	}
};

TEST_F(MissingResourceTest, RecordedPropertiesListInOrderWithTheirTypes) {
	Ref<MissingResource> res = make("FancyMaterial");
	struct Expected {
		const char *name;
		Variant::Type type;
		Variant value;
	};
	const Expected expected[] = {
		{ "speed", Variant::INT, 3 },
		{ "label", Variant::STRING, "front" },
		{ "scale", Variant::FLOAT, 1.5 },
	};
	List<PropertyInfo> props = own_stored(res);
	ASSERT_EQ(props.size(), 3);
	int i = 0;
	for (const PropertyInfo &pi : props) {
		SCOPED_TRACE(expected[i].name);
		EXPECT_EQ(pi.name, String(expected[i].name));
		EXPECT_EQ(pi.type, expected[i].type);
		EXPECT_EQ(pi.hint, PROPERTY_HINT_NONE);
		EXPECT_TRUE(pi.hint_string.is_empty());
		EXPECT_EQ(pi.class_name, StringName());
		EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		bool valid = false;
		EXPECT_EQ(res->get(expected[i].name, &valid), expected[i].value);
		EXPECT_TRUE(valid);
		i++;
	}
	// The two bookkeeping properties are never stored.
	List<PropertyInfo> all;
	res->get_property_list(&all);
	int bookkeeping = 0;
	for (const PropertyInfo &pi : all) {
		if (pi.name == "original_class" || pi.name == "recording_properties") {
			EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_NONE)) << pi.name.utf8().get_data();
			bookkeeping++;
		}
	}
	EXPECT_EQ(bookkeeping, 2);
}

TEST_F(MissingResourceTest, RerecordingReplacesInPlace) {
	Ref<MissingResource> res = make("FancyMaterial");
	res->set_recording_properties(true);
	res->set("speed", 9);
	res->set_recording_properties(false);
	List<PropertyInfo> props = own_stored(res);
	ASSERT_EQ(props.size(), 3);
	EXPECT_EQ(props.front()->get().name, "speed");
	EXPECT_EQ(res->get("speed"), Variant(9));
}

TEST_F(MissingResourceTest, OutsideRecordingOnlyKnownNamesChange) {
	Ref<MissingResource> res = make("FancyMaterial");
	bool valid = true;
	res->set("unknown_thing", 5, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(own_stored(res).size(), 3);
	valid = true;
	res->get("unknown_thing", &valid);
	EXPECT_FALSE(valid);

	// Replacing an int by a String changes the listed type too.
	valid = false;
	res->set("speed", "fast", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(res->get("speed"), Variant("fast"));
	EXPECT_EQ(own_stored(res).front()->get().type, Variant::STRING);

	// Base-class properties still go through the normal route.
	res->set("resource_name", "kept");
	EXPECT_EQ(res->get_name(), "kept");
	EXPECT_EQ(own_stored(res).size(), 3);
}

TEST_F(MissingResourceTest, SavesUnderTheOriginalClass) {
	Ref<MissingResource> res;
	res.instantiate();
	EXPECT_FALSE(res->is_recording_properties());
	EXPECT_EQ(res->get_class_name_for_saving(), "");
	res->set_original_class("LostShape");
	EXPECT_EQ(res->get_class_name_for_saving(), "LostShape");
	EXPECT_EQ(res->get_class(), "MissingResource");
	EXPECT_TRUE(own_stored(res).is_empty());
}

TEST_F(MissingResourceTest, ScriptInterface) {
	Ref<MissingResource> res;
	res.instantiate();
	res->call("set_original_class", "LostShape");
	EXPECT_EQ(res->call("get_original_class"), Variant("LostShape"));
	res->set("recording_properties", true);
	EXPECT_EQ(res->call("is_recording_properties"), Variant(true));
	EXPECT_EQ(res->get("original_class"), Variant("LostShape"));

	struct Bound {
		const char *method;
		const char *arg;
	};
	const Bound bound[] = {
		{ "set_original_class", "name" },
		{ "get_original_class", nullptr },
		{ "set_recording_properties", "enable" },
		{ "is_recording_properties", nullptr },
	};
	for (const Bound &b : bound) {
		SCOPED_TRACE(b.method);
		MethodBind *mb = ClassDB::get_method("MissingResource", b.method);
		ASSERT_NE(mb, nullptr);
		if (b.arg) {
			ASSERT_EQ(mb->get_argument_count(), 1);
			EXPECT_EQ(mb->get_argument_names()[0], StringName(b.arg));
		} else {
			EXPECT_EQ(mb->get_argument_count(), 0);
		}
	}
}

} // namespace
