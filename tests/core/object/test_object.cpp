#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At the end of the run the class database releases the type records the
// tests created, as engine shutdown does, so their interned names are
// returned before the name pool checks for leaks at exit.
class ClassRecordsRelease : public testing::Environment {
public:
	void TearDown() override {
		if (StringName::is_configured()) {
			ClassDB::cleanup();
		}
	}
};
testing::Environment *const class_records_release = testing::AddGlobalTestEnvironment(new ClassRecordsRelease);

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Notifications seen by the classes below, in delivery order, as "Class:what".
std::vector<std::string> g_notifications;

class TestObjBase : public Object {
	ZVCLASS(TestObjBase, Object);

protected:
	void _notification(int p_what) { g_notifications.push_back("Base:" + std::to_string(p_what)); }
};

// Declares no hook: must add nothing to the chains.
class TestObjMiddle : public TestObjBase {
	ZVCLASS(TestObjMiddle, TestObjBase);
};

class TestObjDerived : public TestObjMiddle {
	ZVCLASS(TestObjDerived, TestObjMiddle);

public:
	// Vetoes deletion while set.
	bool veto = false;

protected:
	void _notification(int p_what) {
		g_notifications.push_back("Derived:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && veto) {
			cancel_free();
		}
	}
};

class TestObjSibling : public TestObjBase {
	ZVCLASS(TestObjSibling, TestObjBase);
};

// Hook calls seen by the classes below, in order, as "Class:hook".
std::vector<std::string> g_hook_calls;

// Handles the names listed for it; the middle class declares no hook at all.
class TestHookBase : public Object {
	ZVCLASS(TestHookBase, Object);

public:
	static inline std::vector<std::string> handles;

protected:
	static bool _handles(const StringName &p_name) {
		for (const std::string &h : handles) {
			if (p_name == StringName(h.c_str())) {
				return true;
			}
		}
		return false;
	}
	bool _set(const StringName &p_name, const Variant &) {
		g_hook_calls.push_back("Base:set");
		return _handles(p_name);
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		g_hook_calls.push_back("Base:get");
		if (_handles(p_name)) {
			r_ret = Variant(int64_t(1));
			return true;
		}
		return false;
	}
	bool _property_can_revert(const StringName &p_name) const {
		g_hook_calls.push_back("Base:can_revert");
		return _handles(p_name);
	}
};

class TestHookMiddle : public TestHookBase {
	ZVCLASS(TestHookMiddle, TestHookBase);
};

class TestHookDerived : public TestHookMiddle {
	ZVCLASS(TestHookDerived, TestHookMiddle);

public:
	static inline std::vector<std::string> derived_handles;

	bool set_through_chain(const StringName &p_name) { return _set_chain(p_name, Variant()); }
	bool get_through_chain(const StringName &p_name, Variant &r_ret) const { return _get_chain(p_name, r_ret); }
	bool can_revert_through_chain(const StringName &p_name) const { return _property_can_revert_chain(p_name); }

protected:
	bool _derived_handles(const StringName &p_name) const {
		for (const std::string &h : derived_handles) {
			if (p_name == StringName(h.c_str())) {
				return true;
			}
		}
		return false;
	}
	bool _set(const StringName &p_name, const Variant &) {
		g_hook_calls.push_back("Derived:set");
		return _derived_handles(p_name);
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		g_hook_calls.push_back("Derived:get");
		if (_derived_handles(p_name)) {
			r_ret = Variant(int64_t(2));
			return true;
		}
		return false;
	}
};

// Starts from an empty object table. The table is process-wide, so a test
// that needs it empty is skipped when something else still holds objects.
class ObjectDBTable : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		if (ObjectDB::get_object_count() != 0) {
			GTEST_SKIP() << "objects outside this test are alive";
		}
		ObjectDB::cleanup();
		ASSERT_EQ(ObjectDB::get_slot_max(), 0u);
	}
};

using ObjectTest = ObjectModelTest;

uint32_t slot_of(ObjectID p_id) {
	return uint32_t(uint64_t(p_id) & ObjectDB::SLOT_MASK);
}
uint64_t validator_of(ObjectID p_id) {
	return (uint64_t(p_id) >> ObjectDB::SLOT_BITS) & ObjectDB::VALIDATOR_MASK;
}

TEST_F(ObjectDBTable, TableGrowsToOneThenDoubles) {
	std::vector<Object *> objects;
	std::vector<uint32_t> capacities;
	for (int i = 0; i < 9; i++) {
		objects.push_back(memnew(Object));
		capacities.push_back(ObjectDB::get_slot_max());
	}
	EXPECT_EQ(capacities, (std::vector<uint32_t>{ 1, 2, 4, 4, 8, 8, 8, 8, 16 }));
	EXPECT_EQ(ObjectDB::get_object_count(), 9);
	for (Object *obj : objects) {
		memdelete(obj);
	}
	EXPECT_EQ(ObjectDB::get_object_count(), 0);
	EXPECT_EQ(ObjectDB::get_slot_max(), 16u); // The table never shrinks.
}

TEST_F(ObjectDBTable, FreedSlotIsReusedWithNewValidator) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	const ObjectID id_a = a->get_instance_id();
	const ObjectID id_b = b->get_instance_id();
	ASSERT_NE(slot_of(id_a), slot_of(id_b));

	// Freed slots come back last-freed first.
	memdelete(a);
	memdelete(b);
	Object *c = memnew(Object);
	Object *d = memnew(Object);
	EXPECT_EQ(slot_of(c->get_instance_id()), slot_of(id_b));
	EXPECT_EQ(slot_of(d->get_instance_id()), slot_of(id_a));
	EXPECT_NE(validator_of(c->get_instance_id()), validator_of(id_b));
	EXPECT_NE(validator_of(d->get_instance_id()), validator_of(id_a));

	// Stale identifiers stay dead even though their slots hold live objects.
	EXPECT_EQ(ObjectDB::get_instance(id_a), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(id_b), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(c->get_instance_id()), c);
	EXPECT_EQ(ObjectDB::get_instance(d->get_instance_id()), d);
	memdelete(c);
	memdelete(d);
}

TEST_F(ObjectDBTable, NullIdentifierLookup) {
	// Empty table: the slot bound check reports.
	testing::internal::CaptureStderr();
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Condition \"slot >= slot_max\" is true. Returning: nullptr"), std::string::npos) << err;

	// Slot 0 occupied: the validator 0 never matches, silently.
	Object *obj = memnew(Object);
	ASSERT_EQ(slot_of(obj->get_instance_id()), 0u);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	// Slot 0 free again: still null, still silent.
	memdelete(obj);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ObjectDBTable, DebugObjectsVisitsLiveObjectsInSlotOrder) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	Object *c = memnew(Object);
	memdelete(b); // Leaves a hole at slot 1.
	std::vector<Object *> seen;
	ObjectDB::debug_objects([](Object *p_obj, void *p_ud) { static_cast<std::vector<Object *> *>(p_ud)->push_back(p_obj); }, &seen);
	EXPECT_EQ(seen, (std::vector<Object *>{ a, c }));
	memdelete(a);
	memdelete(c);
}

TEST_F(ObjectTest, ReferenceCountedIdentifierAndTextForm) {
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);

	EXPECT_FALSE(plain->get_instance_id().is_ref_counted());
	EXPECT_FALSE(plain->is_ref_counted());
	EXPECT_TRUE(counted->get_instance_id().is_ref_counted());
	EXPECT_TRUE(counted->is_ref_counted());
	EXPECT_NE(uint64_t(counted->get_instance_id()) >> 63, 0u);

	const int64_t plain_id = int64_t(uint64_t(plain->get_instance_id()));
	const int64_t counted_id = int64_t(uint64_t(counted->get_instance_id()));
	ASSERT_GT(plain_id, 0);
	ASSERT_LT(counted_id, 0);
	EXPECT_EQ(text_of(plain->to_string()), "<Object#" + std::to_string(plain_id) + ">");
	EXPECT_EQ(text_of(counted->to_string()), "<RefCounted#" + std::to_string(counted_id) + ">");

	EXPECT_EQ(ObjectDB::get_instance(counted->get_instance_id()), counted);
	memdelete(plain);
	memdelete(counted);
}

TEST_F(ObjectTest, NotificationChainsSkipClassesWithoutHook) {
	g_notifications.clear();
	TestObjDerived *obj = memnew(TestObjDerived);
	// Post-initialisation goes forwards: base first.
	EXPECT_EQ(g_notifications, (std::vector<std::string>{ "Base:0", "Derived:0" }));

	g_notifications.clear();
	obj->notification(42);
	obj->notification(43, true);
	EXPECT_EQ(g_notifications, (std::vector<std::string>{ "Base:42", "Derived:42", "Derived:43", "Base:43" }));

	// Deletion goes backwards: PREDELETE, then the release notification.
	g_notifications.clear();
	memdelete(obj);
	EXPECT_EQ(g_notifications, (std::vector<std::string>{ "Derived:1", "Base:1", "Derived:3", "Base:3" }));
}

TEST_F(ObjectTest, PropertyHookChains) {
	TestHookDerived *obj = memnew(TestHookDerived);
	TestHookBase::handles = { "both", "base" };
	TestHookDerived::derived_handles = { "both", "derived" };

	struct Row {
		const char *name;
		bool set_result;
		std::vector<std::string> set_calls;
		bool get_result;
		int64_t got;
		std::vector<std::string> get_calls;
	};
	const Row rows[] = {
		// _set asks the base first and stops there; _get asks the derived class first.
		{ "both", true, { "Base:set" }, true, 2, { "Derived:get" } },
		{ "base", true, { "Base:set" }, true, 1, { "Derived:get", "Base:get" } },
		{ "derived", true, { "Base:set", "Derived:set" }, true, 2, { "Derived:get" } },
		{ "none", false, { "Base:set", "Derived:set" }, false, -1, { "Derived:get", "Base:get" } },
	};
	for (const Row &row : rows) {
		g_hook_calls.clear();
		EXPECT_EQ(obj->set_through_chain(row.name), row.set_result) << row.name;
		EXPECT_EQ(g_hook_calls, row.set_calls) << row.name;

		g_hook_calls.clear();
		Variant value = Variant(int64_t(-1));
		EXPECT_EQ(obj->get_through_chain(row.name, value), row.get_result) << row.name;
		EXPECT_EQ(int64_t(value), row.got) << row.name;
		EXPECT_EQ(g_hook_calls, row.get_calls) << row.name;
	}

	// Only the base declares _property_can_revert: asked once, through the middle class.
	g_hook_calls.clear();
	EXPECT_TRUE(obj->can_revert_through_chain("base"));
	EXPECT_FALSE(obj->can_revert_through_chain("derived"));
	EXPECT_EQ(g_hook_calls, (std::vector<std::string>{ "Base:can_revert", "Base:can_revert" }));
	memdelete(obj);
}

TEST_F(ObjectTest, PredeleteVetoKeepsObjectAlive) {
	TestObjDerived *obj = memnew(TestObjDerived);
	const ObjectID id = obj->get_instance_id();
	obj->veto = true;
	g_notifications.clear();
	memdelete(obj);
	// Vetoed: no release notification, still registered and usable.
	EXPECT_EQ(g_notifications, (std::vector<std::string>{ "Derived:1", "Base:1" }));
	ASSERT_EQ(ObjectDB::get_instance(id), obj);
	EXPECT_EQ(obj->get_class_name(), StringName("TestObjDerived"));

	// A later deletion runs the whole sequence again.
	obj->veto = false;
	g_notifications.clear();
	memdelete(obj);
	EXPECT_EQ(g_notifications, (std::vector<std::string>{ "Derived:1", "Base:1", "Derived:3", "Base:3" }));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectTest, RemoveFromObjectDb) {
	Object *obj = memnew(Object);
	const ObjectID id = obj->get_instance_id();
	const int count = ObjectDB::get_object_count();
	obj->remove_from_object_db();
	EXPECT_TRUE(obj->get_instance_id().is_null());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
	// A second call and the destructor leave the table alone.
	testing::internal::CaptureStderr();
	obj->remove_from_object_db();
	memdelete(obj);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
}

TEST_F(ObjectTest, CastTo) {
	Object *plain = memnew(Object);
	TestObjDerived *derived = memnew(TestObjDerived);
	TestObjSibling *sibling = memnew(TestObjSibling);
	RefCounted *counted = memnew(RefCounted);

	EXPECT_EQ(Object::cast_to<TestObjBase>(static_cast<Object *>(nullptr)), nullptr);
	EXPECT_EQ(Object::cast_to<Object>(derived), derived);
	EXPECT_EQ(Object::cast_to<TestObjBase>(derived), derived);
	EXPECT_EQ(Object::cast_to<TestObjMiddle>(derived), derived);
	EXPECT_EQ(Object::cast_to<TestObjDerived>(derived), derived);
	EXPECT_EQ(Object::cast_to<TestObjMiddle>(sibling), nullptr);
	EXPECT_EQ(Object::cast_to<TestObjDerived>(plain), nullptr);
	EXPECT_EQ(Object::cast_to<TestObjBase>(static_cast<const Object *>(sibling)), sibling);
	// Tagged class: a bit test.
	EXPECT_EQ(Object::cast_to<RefCounted>(counted), counted);
	EXPECT_EQ(Object::cast_to<RefCounted>(derived), nullptr);
	EXPECT_TRUE(counted->has_class_tags(CLASS_TAG_REF_COUNTED));

	memdelete(plain);
	memdelete(derived);
	memdelete(sibling);
	memdelete(counted);
}

TEST_F(ObjectTest, ClassNames) {
	TestObjDerived *obj = memnew(TestObjDerived);
	EXPECT_EQ(obj->get_class_name(), StringName("TestObjDerived"));
	EXPECT_EQ(obj->get_class_name_ptr(), StringName("TestObjDerived"));
	EXPECT_EQ(text_of(obj->get_class()), "TestObjDerived");
	EXPECT_EQ(text_of(obj->get_class_name_for_saving()), "TestObjDerived");
	EXPECT_EQ(TestObjMiddle::get_class_static(), StringName("TestObjMiddle"));

	struct Row {
		const char *name;
		bool expected;
	};
	const Row rows[] = {
		{ "TestObjDerived", true },
		{ "TestObjMiddle", true },
		{ "TestObjBase", true },
		{ "Object", true },
		{ "TestObjSibling", false },
		{ "RefCounted", false },
		{ " Object", false },
		{ "", false },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(obj->is_class(row.name), row.expected) << row.name;
		EXPECT_EQ(obj->is_class_ptr_in_list(StringName(row.name)), row.expected) << row.name;
	}
	EXPECT_TRUE(obj->is_class_ptr(TestObjBase::get_class_ptr_static()));
	EXPECT_FALSE(obj->is_class_ptr(TestObjSibling::get_class_ptr_static()));
	memdelete(obj);
}

TEST_F(ObjectTest, EditedMarkAndSectionFolding) {
	Object *obj = memnew(Object);
	EXPECT_FALSE(obj->is_edited());
	EXPECT_EQ(obj->get_edited_version(), 0u);

	obj->set_edited(true);
	EXPECT_TRUE(obj->is_edited());
	EXPECT_EQ(obj->get_edited_version(), 1u);
	obj->set_edited(false);
	EXPECT_FALSE(obj->is_edited());
	EXPECT_EQ(obj->get_edited_version(), 2u); // false still counts as an edit.

	// Initialising the folding does not mark the object.
	obj->set_inspector_section_unfolded("transform", true, true);
	EXPECT_TRUE(obj->is_inspector_section_unfolded("transform"));
	EXPECT_FALSE(obj->is_edited());
	EXPECT_EQ(obj->get_edited_version(), 2u);
	obj->set_inspector_section_unfolded("transform", false);
	EXPECT_FALSE(obj->is_inspector_section_unfolded("transform"));
	EXPECT_TRUE(obj->is_edited());
	EXPECT_EQ(obj->get_edited_version(), 3u);
	memdelete(obj);
}

TEST_F(ObjectTest, InitialFlags) {
	Object *obj = memnew(Object);
	EXPECT_EQ(obj->get_lock_count(), 1u);
	EXPECT_TRUE(obj->can_translate_messages());
	obj->set_message_translation(false);
	EXPECT_FALSE(obj->can_translate_messages());
	EXPECT_FALSE(obj->is_queued_for_deletion());
	EXPECT_FALSE(obj->is_blocking_signals());
	EXPECT_NE(obj->get_signal_lock(), nullptr);
	memdelete(obj);
}

class ObjectDBLeakReport : public ObjectDBTable {
protected:
	bool saved_verbose = false;
	void SetUp() override {
		ObjectDBTable::SetUp();
		saved_verbose = _print_verbose_enabled;
	}
	void TearDown() override {
		_print_verbose_enabled = saved_verbose;
		ObjectDBTable::TearDown();
	}
};

TEST_F(ObjectDBLeakReport, NothingLeakedPrintsNothing) {
	Object *obj = memnew(Object);
	memdelete(obj);
	_print_verbose_enabled = true;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	ObjectDB::cleanup();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ObjectDBLeakReport, CountWordingSingularAndPlural) {
	struct Row {
		int leaked;
		const char *message;
	};
	const Row rows[] = {
		{ 1, "WARNING: 1 ObjectDB instance was leaked at exit (run with `--verbose` for details)." },
		{ 3, "WARNING: 3 ObjectDB instances were leaked at exit (run with `--verbose` for details)." },
	};
	_print_verbose_enabled = false;
	for (const Row &row : rows) {
		std::vector<Object *> leaked;
		for (int i = 0; i < row.leaked; i++) {
			leaked.push_back(memnew(Object));
		}
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
		ObjectDB::cleanup();
		const std::string out = testing::internal::GetCapturedStdout();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find(row.message), std::string::npos) << err;
		EXPECT_NE(err.find("at: cleanup"), std::string::npos) << err;
		EXPECT_EQ(out, ""); // The per-object lines need verbose output.
		EXPECT_EQ(ObjectDB::get_object_count(), 0);
		// Objects outliving the report leave the released table alone.
		for (Object *obj : leaked) {
			memdelete(obj);
		}
	}
}

TEST_F(ObjectDBLeakReport, VerboseListsEachObject) {
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);
	counted->reference();
	Object *freed = memnew(Object);
	memdelete(freed); // A hole the walk must skip.
	const std::string plain_id = std::to_string(uint64_t(plain->get_instance_id()));
	const std::string counted_id = std::to_string(uint64_t(counted->get_instance_id()));

	_print_verbose_enabled = true;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	ObjectDB::cleanup();
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();

	EXPECT_NE(err.find("2 ObjectDB instances were leaked"), std::string::npos) << err;
	const std::string expected = "Leaked instance: Object:" + plain_id + "\n" +
			"Leaked instance: RefCounted:" + counted_id + " - Reference count: 2\n" +
			"Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).\n";
	EXPECT_EQ(out, expected);
	memdelete(plain);
	memdelete(counted);
}

} // namespace
