#include "core/object/class_db.h"

#include "core/object/object.h"
#include "core/object/zvtype.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::vector<std::string> texts_of(const List<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(text_of(name));
	}
	return out;
}

std::string capture_error(const std::function<void()> &p_action) {
	testing::internal::CaptureStderr();
	p_action();
	return testing::internal::GetCapturedStderr();
}

// Cdb hierarchy: CdbA <- CdbB <- CdbC, and CdbA <- CdbD.
class CdbA : public Object {
	ZVCLASS(CdbA, Object);

public:
	static inline int bind_calls = 0;

protected:
	static void _bind_methods() {
		bind_calls++;
		get_zvtype_static()->bind_integer_constant(StringName(), "CDB_A_CONST", 5);
	}
};

class CdbB : public CdbA {
	ZVCLASS(CdbB, CdbA);

public:
	static inline int bind_calls = 0;
	static inline int compat_calls = 0;

protected:
	static void _bind_methods() { bind_calls++; }
	static void _bind_compatibility_methods() { compat_calls++; }
};

// Declares no binding of its own: the parent's must not run again for it.
class CdbC : public CdbB {
	ZVCLASS(CdbC, CdbB);
};

class CdbD : public CdbA {
	ZVCLASS(CdbD, CdbA);
};

class CdbRace : public Object {
	ZVCLASS(CdbRace, Object);

public:
	static inline std::atomic<int> bind_calls{ 0 };

protected:
	static void _bind_methods() {
		bind_calls++;
		// Widen the window in which a second thread could slip in.
		std::this_thread::yield();
	}
};

class ClassDBTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Object::initialize_class();
		CdbC::initialize_class();
		CdbD::initialize_class();
	}
};

TEST_F(ClassDBTest, ObjectIsTheRoot) {
	EXPECT_TRUE(ClassDB::class_exists("Object"));
	EXPECT_TRUE(ClassDB::get_parent_class("Object").is_empty());
	EXPECT_EQ(ClassDB::get_api_type("Object"), ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_zvtype("Object"), Object::get_zvtype_static());
	List<StringName> roots;
	ClassDB::get_direct_inheriters(StringName(), &roots);
	EXPECT_EQ(texts_of(roots), (std::vector<std::string>{ "Object" }));
}

TEST_F(ClassDBTest, InitialisationRegistersAncestryBaseFirstAndBindsOnce) {
	// CdbC's initialisation brought in CdbA and CdbB, each bound once.
	EXPECT_TRUE(ClassDB::class_exists("CdbA"));
	EXPECT_TRUE(ClassDB::class_exists("CdbB"));
	EXPECT_EQ(CdbA::bind_calls, 1);
	EXPECT_EQ(CdbB::bind_calls, 1);
	EXPECT_EQ(CdbB::compat_calls, 1);
	CdbC::initialize_class();
	EXPECT_EQ(CdbB::bind_calls, 1);

	// The parent was fully bound before the child copied its tables.
	EXPECT_EQ(CdbC::get_zvtype_static()->get_constant_map(false)["CDB_A_CONST"], 5);
	EXPECT_EQ(CdbA::get_zvtype_static()->get_init_state(), ZVType::InitState::IMMUTABLE);
	EXPECT_EQ(CdbC::get_zvtype_static()->get_init_state(), ZVType::InitState::MUTABLE);

	EXPECT_EQ(ClassDB::get_parent_class("CdbC"), StringName("CdbB"));
	EXPECT_EQ(ClassDB::_get_class_record("CdbC")->parent_record, ClassDB::_get_class_record("CdbB"));
	EXPECT_EQ(ClassDB::_get_class_record("CdbC")->zvtype, CdbC::get_zvtype_static());
}

TEST_F(ClassDBTest, AncestryQueries) {
	struct Row {
		const char *cls;
		const char *inherits;
		bool expected;
	};
	const Row rows[] = {
		{ "CdbC", "CdbA", true },
		{ "CdbC", "CdbC", true },
		{ "CdbC", "Object", true },
		{ "CdbA", "CdbC", false },
		{ "CdbD", "CdbB", false },
		{ "CdbNope", "Object", false },
	};
	for (const Row &row : rows) {
		const std::string err = capture_error([&]() { EXPECT_EQ(ClassDB::is_parent_class(row.cls, row.inherits), row.expected) << row.cls << " " << row.inherits; });
		EXPECT_EQ(err, ""); // Never a message, registered or not.
	}

	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("CdbA", inheriters);
	std::vector<std::string> names;
	for (const StringName &name : inheriters) {
		names.push_back(text_of(name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "CdbB", "CdbC", "CdbD" }));

	List<StringName> direct;
	ClassDB::get_direct_inheriters("CdbA", &direct);
	EXPECT_EQ(texts_of(direct), (std::vector<std::string>{ "CdbB", "CdbD" }));
}

TEST_F(ClassDBTest, UnregisteredClassReports) {
	struct Row {
		const char *what;
		std::function<void()> call;
		const char *message;
	};
	const Row rows[] = {
		{ "get_api_type", []() { EXPECT_EQ(ClassDB::get_api_type("CdbNope"), ClassDB::API_NONE); }, "Cannot get class 'CdbNope'." },
		{ "is_class_exposed", []() { EXPECT_FALSE(ClassDB::is_class_exposed("CdbNope")); }, "Cannot get class 'CdbNope'." },
		{ "get_parent_class", []() { EXPECT_TRUE(ClassDB::get_parent_class("CdbNope").is_empty()); }, "Cannot get class 'CdbNope'." },
		{ "is_class_enabled", []() { EXPECT_FALSE(ClassDB::is_class_enabled("CdbNope")); }, "Cannot get class 'CdbNope'." },
		{ "get_zvtype", []() { EXPECT_EQ(ClassDB::get_zvtype("CdbNope"), nullptr); }, "Parameter \"type\" is null." },
		{ "set_class_enabled", []() { ClassDB::set_class_enabled("CdbNope", false); }, "Request for nonexistent class 'CdbNope'." },
		{ "add_class_dependency", []() { ClassDB::add_class_dependency("CdbNope", "CdbA"); }, "Request for nonexistent class 'CdbNope'." },
	};
	for (const Row &row : rows) {
		const std::string err = capture_error(row.call);
		EXPECT_NE(err.find(row.message), std::string::npos) << row.what << ": " << err;
	}
	// The quiet forms.
	const std::string err = capture_error([]() {
		EXPECT_FALSE(ClassDB::class_exists("CdbNope"));
		EXPECT_FALSE(ClassDB::is_extension_class("CdbNope"));
		EXPECT_TRUE(ClassDB::get_parent_class_nocheck("CdbNope").is_empty());
	});
	EXPECT_EQ(err, "");
}

TEST_F(ClassDBTest, EnabledStateThroughCompatibilityNames) {
	EXPECT_TRUE(ClassDB::is_class_enabled("CdbD"));
	ClassDB::set_class_enabled("CdbD", false);
	EXPECT_FALSE(ClassDB::is_class_enabled("CdbD"));
	// An old name follows the class it maps to.
	ClassDB::add_compatibility_class("CdbOldD", "CdbD");
	EXPECT_FALSE(ClassDB::is_class_enabled("CdbOldD"));
	ClassDB::set_class_enabled("CdbD", true);
	EXPECT_TRUE(ClassDB::is_class_enabled("CdbOldD"));
}

TEST_F(ClassDBTest, CompatibilityNames) {
	ClassDB::add_compatibility_class("CdbLegacy", "CdbA");
	ClassDB::add_compatibility_class("CdbLegacy", "CdbB"); // Replaces.
	ClassDB::add_compatibility_class("CdbC", "CdbA"); // Registered and mapped.
	EXPECT_EQ(ClassDB::get_compatibility_class("CdbLegacy"), StringName("CdbB"));
	EXPECT_TRUE(ClassDB::get_compatibility_class("CdbUnmapped").is_empty());
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("CdbLegacy"), StringName("CdbB"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("CdbC"), StringName("CdbC"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("CdbUnmapped"), StringName("CdbUnmapped"));
}

TEST_F(ClassDBTest, Dependencies) {
	ClassDB::add_class_dependency("CdbB", "CdbD");
	ClassDB::add_class_dependency("CdbB", "CdbA");
	const std::string err = capture_error([]() { ClassDB::add_class_dependency("CdbB", "CdbD"); });
	EXPECT_NE(err.find("Method/function failed."), std::string::npos) << err;
	List<StringName> deps;
	ClassDB::get_class_dependencies("CdbB", &deps);
	EXPECT_EQ(texts_of(deps), (std::vector<std::string>{ "CdbD", "CdbA" }));
}

TEST_F(ClassDBTest, ClassListSortsOnlyAppendedNames) {
	LocalVector<StringName> list;
	list.push_back("zzz");
	list.push_back("aaa");
	ClassDB::get_class_list(list);
	ASSERT_GT(list.size(), 6u);
	EXPECT_EQ(list[0], StringName("zzz"));
	EXPECT_EQ(list[1], StringName("aaa"));

	std::vector<std::u32string> appended;
	for (uint32_t i = 2; i < list.size(); i++) {
		const String text = list[i];
		appended.push_back(std::u32string(text.get_data(), size_t(text.length())));
	}
	// Code point order with prefixes first is what std::u32string's order is.
	for (size_t i = 1; i < appended.size(); i++) {
		EXPECT_LT(appended[i - 1], appended[i]);
	}
	for (const char *expected : { "Object", "CdbA", "CdbB", "CdbC", "CdbD" }) {
		bool found = false;
		for (uint32_t i = 2; i < list.size(); i++) {
			found = found || list[i] == StringName(expected);
		}
		EXPECT_TRUE(found) << expected;
	}
}

TEST_F(ClassDBTest, ResourceExtensions) {
	ClassDB::add_resource_base_extension("cdbres", "CdbB");
	ClassDB::add_resource_base_extension("cdbres", "CdbD"); // The first class stays.
	ClassDB::add_resource_base_extension("cdbd", "CdbD");
	EXPECT_TRUE(ClassDB::is_resource_extension("cdbres"));
	EXPECT_FALSE(ClassDB::is_resource_extension("cdbnone"));

	struct Row {
		const char *type;
		std::vector<std::string> expected;
	};
	const Row rows[] = {
		{ "CdbC", { "cdbres" } }, // Descends from the base class.
		{ "CdbA", { "cdbres", "cdbd" } }, // The base classes descend from it.
		{ "CdbD", { "cdbd" } },
	};
	for (const Row &row : rows) {
		List<String> extensions;
		ClassDB::get_extensions_for_type(row.type, &extensions);
		std::vector<std::string> got;
		for (const String &ext : extensions) {
			if (ext.begins_with("cdb")) {
				got.push_back(text_of(ext));
			}
		}
		EXPECT_EQ(got, row.expected) << row.type;
	}
}

TEST_F(ClassDBTest, NativeStructs) {
	ClassDB::register_native_struct("CdbStruct", "int a", 4);
	ClassDB::register_native_struct("CdbStruct", "int a;int b", 8); // Replaces.
	EXPECT_EQ(text_of(ClassDB::get_native_struct_code("CdbStruct")), "int a;int b");
	EXPECT_EQ(ClassDB::get_native_struct_size("CdbStruct"), 8u);

	std::string err = capture_error([]() { EXPECT_EQ(ClassDB::get_native_struct_size("CdbNoStruct"), 0u); });
	EXPECT_NE(err.find("Condition \"!native_structs.has(p_name)\" is true. Returning: 0"), std::string::npos) << err;
	err = capture_error([]() { EXPECT_TRUE(ClassDB::get_native_struct_code("CdbNoStruct").is_empty()); });
	EXPECT_NE(err.find("Condition \"!native_structs.has(p_name)\" is true. Returning: String()"), std::string::npos) << err;
}

TEST_F(ClassDBTest, DefaultValues) {
	ClassDB::set_property_default_value("CdbA", "speed", Variant(int64_t(3)));
	ClassDB::set_property_default_value("CdbA", "speed", Variant(int64_t(4)));
	ClassDB::_set_default_values_cached("CdbA");
	const Variant *stored = ClassDB::_get_stored_default_value("CdbA", "speed");
	ASSERT_NE(stored, nullptr);
	EXPECT_EQ(int64_t(*stored), 4);
	EXPECT_EQ(ClassDB::_get_stored_default_value("CdbA", "other"), nullptr);
	EXPECT_TRUE(ClassDB::_is_default_values_cached("CdbA"));

	ClassDB::cleanup_defaults();
	EXPECT_EQ(ClassDB::_get_stored_default_value("CdbA", "speed"), nullptr);
	EXPECT_FALSE(ClassDB::_is_default_values_cached("CdbA"));
}

TEST_F(ClassDBTest, SharedEmptyArrayIsTestedByIdentity) {
	const Array copy = ClassDB::get_shared_empty_array();
	const Array other;
	EXPECT_TRUE(ClassDB::is_shared_empty_array(ClassDB::get_shared_empty_array()));
	EXPECT_TRUE(ClassDB::is_shared_empty_array(copy));
	EXPECT_FALSE(ClassDB::is_shared_empty_array(other));
}

// Records made by hand for the registration errors. They stay registered for
// the rest of the run, so the class database's cleanup frees them.
ZVType *g_ghost_parent = nullptr;
ZVType *g_orphan = nullptr;
ZVType *g_duplicate = nullptr;

TEST_F(ClassDBTest, AddClassErrors) {
	if (g_orphan == nullptr) {
		g_ghost_parent = memnew(ZVType(nullptr, StringName("CdbGhostParent")));
		g_orphan = memnew(ZVType(g_ghost_parent, StringName("CdbOrphan")));
		g_duplicate = memnew(ZVType(Object::get_zvtype_static(), StringName("CdbA")));
		ClassDB::add_to_autorelease_pool(&g_ghost_parent);
		ClassDB::add_to_autorelease_pool(&g_orphan);
		ClassDB::add_to_autorelease_pool(&g_duplicate);
	}

	// A parent that was never registered: reported, and the class stays parentless.
	std::string err = capture_error([]() { ClassDB::_add_class(g_orphan, g_ghost_parent); });
	EXPECT_NE(err.find("Condition \"!classes.has(ti.zvtype->get_super_type_name())\" is true."), std::string::npos) << err;
	ASSERT_TRUE(ClassDB::class_exists("CdbOrphan"));
	EXPECT_EQ(ClassDB::_get_class_record("CdbOrphan")->parent_record, nullptr);
	EXPECT_EQ(ClassDB::get_parent_class("CdbOrphan"), StringName("CdbGhostParent"));

	// A second registration of a name leaves the first record as it was.
	err = capture_error([]() { ClassDB::_add_class(g_duplicate, Object::get_zvtype_static()); });
	EXPECT_NE(err.find("Class 'CdbA' already exists."), std::string::npos) << err;
	EXPECT_EQ(ClassDB::get_zvtype("CdbA"), CdbA::get_zvtype_static());
}

TEST_F(ClassDBTest, LockNestsPerThread) {
	EXPECT_EQ(ClassDB::Lock::get_thread_state(), ClassDB::Lock::STATE_NONE);
	{
		ClassDB::Lock write(ClassDB::Lock::STATE_WRITE);
		EXPECT_EQ(write.get_taken_state(), ClassDB::Lock::STATE_WRITE);
		// Queries nest freely under the write lock.
		EXPECT_TRUE(ClassDB::class_exists("CdbA"));
		ClassDB::Lock inner(ClassDB::Lock::STATE_READ);
		EXPECT_EQ(inner.get_taken_state(), ClassDB::Lock::STATE_NONE);
		ClassDB::Lock inner_write(ClassDB::Lock::STATE_WRITE);
		EXPECT_EQ(inner_write.get_taken_state(), ClassDB::Lock::STATE_NONE);
	}
	EXPECT_EQ(ClassDB::Lock::get_thread_state(), ClassDB::Lock::STATE_NONE);
	{
		ClassDB::Lock read(ClassDB::Lock::STATE_READ);
		EXPECT_EQ(read.get_taken_state(), ClassDB::Lock::STATE_READ);
		EXPECT_TRUE(ClassDB::is_parent_class("CdbC", "CdbA"));
		EXPECT_EQ(ClassDB::Lock::get_thread_state(), ClassDB::Lock::STATE_READ);
	}
	EXPECT_EQ(ClassDB::Lock::get_thread_state(), ClassDB::Lock::STATE_NONE);
}

TEST_F(ClassDBTest, LockUpgradeIsFatal) {
	EXPECT_DEATH(
			{
				ClassDB::Lock read(ClassDB::Lock::STATE_READ);
				ClassDB::Lock write(ClassDB::Lock::STATE_WRITE);
			},
			"Lock can't be upgraded from read to write.");
}

TEST_F(ClassDBTest, ConcurrentFirstUseBindsOnce) {
	std::atomic<bool> go{ false };
	std::vector<ZVType *> records(6, nullptr);
	std::vector<std::thread> threads;
	for (size_t i = 0; i < records.size(); i++) {
		threads.emplace_back([&, i]() {
			while (!go.load()) {
			}
			records[i] = CdbRace::get_zvtype_static();
			CdbRace::initialize_class();
		});
	}
	go.store(true);
	for (std::thread &t : threads) {
		t.join();
	}
	for (ZVType *record : records) {
		EXPECT_EQ(record, records[0]);
	}
	EXPECT_EQ(CdbRace::bind_calls.load(), 1);
	EXPECT_TRUE(ClassDB::class_exists("CdbRace"));
}

} // namespace
