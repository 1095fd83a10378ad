#include "core/object/class_db.h"

#include "core/config/engine.h"
#include "core/extension/zv_extension.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/zvtype.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Counts the post-initialisation notifications of every class below it.
class CiExposed : public Object {
	ZVCLASS(CiExposed, Object);

public:
	static inline int postinitialize_count = 0;
	int64_t ci_answer() const { return 42; }

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialize_count++;
		}
	}
};

class CiInternal : public Object {
	ZVCLASS(CiInternal, Object);
};

class CiAbstract : public Object {
	ZVCLASS(CiAbstract, Object);
};

class CiVirtual : public Object {
	ZVCLASS(CiVirtual, Object);
};

class CiDisabled : public Object {
	ZVCLASS(CiDisabled, Object);
};

class CiEditorOnly : public Object {
	ZVCLASS(CiEditorOnly, Object);
};

// Never registered itself: only its subclass is.
class CiUnregisteredBase : public Object {
	ZVCLASS(CiUnregisteredBase, Object);
};

class CiOnlyDerived : public CiUnregisteredBase {
	ZVCLASS(CiOnlyDerived, CiUnregisteredBase);
};

class CiRef : public RefCounted {
	ZVCLASS(CiRef, RefCounted);
};

// A class with its own factory, which makes objects only when allowed to.
class CiCustom : public Object {
	ZVCLASS(CiCustom, Object);

public:
	static inline bool available = false;
	static Object *create(bool p_notify_postinitialize) {
		return available ? ClassDB::create_instance_of<CiCustom>(p_notify_postinitialize) : nullptr;
	}
};

// Created as itself although an old name maps it elsewhere.
class CiRenamed : public Object {
	ZVCLASS(CiRenamed, Object);
};

// A runtime-only native class below a creatable one, with one property.
class CiRuntime : public CiExposed {
	ZVCLASS(CiRuntime, CiExposed);

	int64_t speed = 7;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &CiRuntime::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &CiRuntime::get_speed);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	}

public:
	void set_speed(int64_t p_speed) { speed = p_speed; }
	int64_t get_speed() const { return speed; }
};

// Defaults read from an instance: from the engine singleton when there is one.
class CiDefaults : public Object {
	ZVCLASS(CiDefaults, Object);

	int64_t level = 3;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_level", "level"), &CiDefaults::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &CiDefaults::get_level);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
	}

public:
	static inline int created = 0;
	CiDefaults() { created++; }
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }
};

class CiSingletonDefaults : public CiDefaults {
	ZVCLASS(CiSingletonDefaults, CiDefaults);
};

// Unexposed native chain for the exposure of ancestors.
class CiHiddenA : public Object {
	ZVCLASS(CiHiddenA, Object);
};

class CiHiddenB : public CiHiddenA {
	ZVCLASS(CiHiddenB, CiHiddenA);
};

// The extra registration hook is inherited: registering a subclass runs the
// base's hook again.
class CiHooked : public Object {
	ZVCLASS(CiHooked, Object);

public:
	static inline std::vector<std::string> hook_calls;
	static void register_extra_class_data() { hook_calls.push_back("CiHooked"); }
};

class CiHookedChild : public CiHooked {
	ZVCLASS(CiHookedChild, CiHooked);
};

class CiHookedAbstract : public CiHooked {
	ZVCLASS(CiHookedAbstract, CiHooked);
};

void register_test_classes() {
	ClassDB::register_class<CiExposed>();
	ClassDB::register_internal_class<CiInternal>();
	ClassDB::register_abstract_class<CiAbstract>();
	ClassDB::register_virtual_class<CiVirtual>();
	ClassDB::register_class<CiDisabled>();
	ClassDB::set_class_enabled(CiDisabled::get_class_static(), false);
	const ClassDB::APIType api = ClassDB::get_current_api();
	ClassDB::set_current_api(ClassDB::API_EDITOR);
	ClassDB::register_class<CiEditorOnly>();
	ClassDB::set_current_api(api);
	ClassDB::register_class<CiOnlyDerived>();
	ClassDB::register_class<CiRef>();
	ClassDB::register_custom_instance_class<CiCustom>();
	ClassDB::register_class<CiRenamed>();
	ClassDB::add_compatibility_class("CiOldExposed", "CiExposed");
	ClassDB::add_compatibility_class("CiRenamed", "CiExposed");
	ClassDB::register_runtime_class<CiRuntime>();
	ClassDB::register_class<CiDefaults>();
	ClassDB::register_class<CiSingletonDefaults>();
	ClassDB::register_internal_class<CiHiddenA>();
	ClassDB::register_internal_class<CiHiddenB>();
}

class ClassDBInstantiateTest : public ObjectModelTest {
	Engine *made_engine = nullptr;
	bool previous_editor_hint = false;

protected:
	void set_editor_hint(bool p_enabled) { Engine::get_singleton()->set_editor_hint(p_enabled); }

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		register_test_classes();
		if (Engine::get_singleton() == nullptr) {
			made_engine = memnew(Engine);
		}
		previous_editor_hint = Engine::get_singleton()->is_editor_hint();
		set_editor_hint(false);
	}
	void TearDown() override {
		set_editor_hint(previous_editor_hint);
		if (made_engine != nullptr) {
			memdelete(made_engine);
			made_engine = nullptr;
		}
		ObjectModelTest::TearDown();
	}
};

// ---------------------------------------------------------------------------
// Engine classes

TEST_F(ClassDBInstantiateTest, QueriesAndCreationFollowTheRegistration) {
	struct Case {
		const char *name;
		bool can_instantiate;
		bool is_abstract;
		bool is_virtual;
		// Empty: instantiate succeeds. Otherwise the report it makes.
		const char *instantiate_report;
	};
	const Case cases[] = {
		{ "CiExposed", true, false, false, "" },
		{ "CiVirtual", true, false, true, "" },
		{ "CiInternal", false, false, false, "Condition \"!ti->exposed\" is true. Returning: nullptr | Class 'CiInternal' isn't exposed." },
		{ "CiAbstract", false, true, false, "Parameter \"ti->creation_func\" is null. | Class 'CiAbstract' or its base class cannot be instantiated." },
		{ "CiDisabled", false, false, false, "Condition \"ti->disabled\" is true. Returning: nullptr | Class 'CiDisabled' is disabled." },
		{ "CiEditorOnly", false, false, false, " | Class 'CiEditorOnly' can only be instantiated by editor." },
		// Registering a subclass makes a record for the base, but no creation function and no exposure.
		{ "CiUnregisteredBase", false, true, false, "Condition \"!ti->exposed\" is true. Returning: nullptr | Class 'CiUnregisteredBase' isn't exposed." },
		{ "CiOnlyDerived", true, false, false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const StringName name = c.name;
		bool can = false;
		bool abstract = false;
		bool virt = false;
		Object *object = nullptr;
		const std::string query_reports = capture_reports([&] {
			can = ClassDB::can_instantiate(name);
			abstract = ClassDB::is_abstract(name);
			virt = ClassDB::is_virtual(name);
		});
		EXPECT_EQ(query_reports, "");
		EXPECT_EQ(can, c.can_instantiate);
		EXPECT_EQ(abstract, c.is_abstract);
		EXPECT_EQ(virt, c.is_virtual);

		const std::string reports = capture_reports([&] { object = ClassDB::instantiate(name); });
		if (c.instantiate_report[0] == '\0') {
			ASSERT_NE(object, nullptr);
			EXPECT_EQ(text_of(object->get_class_name()), c.name);
			EXPECT_EQ(reports, "");
			memdelete(object);
		} else {
			EXPECT_EQ(object, nullptr);
			EXPECT_NE(reports.find(c.instantiate_report), std::string::npos) << reports;
		}
	}
}

TEST_F(ClassDBInstantiateTest, UnknownClassesAreReported) {
	const StringName name = "CiNoSuchClass";
	bool answers[3] = { true, true, true };
	const std::string query_reports = capture_reports([&] {
		answers[0] = ClassDB::can_instantiate(name);
		answers[1] = ClassDB::is_abstract(name);
		answers[2] = ClassDB::is_virtual(name);
	});
	EXPECT_FALSE(answers[0] || answers[1] || answers[2]);
	const std::string expected = "Method/function failed. Returning: false | Cannot get class 'CiNoSuchClass'.\n";
	EXPECT_EQ(query_reports.substr(0, expected.size() * 3), expected + expected + expected);

	Object *(*const entry_points[])(const StringName &) = {
		&ClassDB::instantiate,
		&ClassDB::instantiate_real_class,
		&ClassDB::instantiate_without_notification,
		&ClassDB::instantiate_referenced,
		&ClassDB::instantiate_unexposed,
	};
	for (Object *(*entry)(const StringName &) : entry_points) {
		Object *object = nullptr;
		const std::string reports = capture_reports([&] { object = entry(name); });
		EXPECT_EQ(object, nullptr);
		EXPECT_EQ(reports.rfind("Parameter \"ti\" is null. | Cannot get class 'CiNoSuchClass'.\n", 0), 0u) << reports;
	}
}

TEST_F(ClassDBInstantiateTest, EntryPointsDifferInExposureAndNotification) {
	// Only the unexposed entry point creates an internal class.
	Object *internal = ClassDB::instantiate_unexposed("CiInternal");
	ASSERT_NE(internal, nullptr);
	EXPECT_EQ(text_of(internal->get_class_name()), "CiInternal");
	memdelete(internal);
	const std::string reports = capture_reports([] { EXPECT_EQ(ClassDB::instantiate_real_class("CiInternal"), nullptr); });
	EXPECT_NE(reports.find("Class 'CiInternal' isn't exposed."), std::string::npos) << reports;

	struct Case {
		Object *(*entry)(const StringName &);
		int notifications;
		bool signal_lock;
	};
	const Case cases[] = {
		{ &ClassDB::instantiate, 1, true },
		{ &ClassDB::instantiate_real_class, 1, true },
		{ &ClassDB::instantiate_unexposed, 1, true },
		{ &ClassDB::instantiate_without_notification, 0, false },
		{ &ClassDB::instantiate_referenced, 0, false },
	};
	for (const Case &c : cases) {
		CiExposed::postinitialize_count = 0;
		Object *object = c.entry("CiExposed");
		ASSERT_NE(object, nullptr);
		EXPECT_EQ(CiExposed::postinitialize_count, c.notifications);
		EXPECT_EQ(object->get_signal_lock() != nullptr, c.signal_lock);
		// The class's type record is cached either way.
		EXPECT_EQ(text_of(object->get_class_name()), "CiExposed");
		memdelete(object);
	}
}

TEST_F(ClassDBInstantiateTest, RefCountedResultsHoldTheCallersReferenceOnlyWhenAsked) {
	Object *pending = ClassDB::instantiate("CiRef");
	ASSERT_NE(pending, nullptr);
	{
		Ref<CiRef> ref(Object::cast_to<CiRef>(pending));
		// The first Ref adopts the construction reference.
		EXPECT_EQ(ref->get_reference_count(), 1);
	}

	Object *held = ClassDB::instantiate_referenced("CiRef");
	ASSERT_NE(held, nullptr);
	CiRef *held_ref = Object::cast_to<CiRef>(held);
	{
		Ref<CiRef> ref(held_ref);
		EXPECT_EQ(ref->get_reference_count(), 2);
		EXPECT_FALSE(held_ref->unreference());
		EXPECT_EQ(ref->get_reference_count(), 1);
	}
}

TEST_F(ClassDBInstantiateTest, OldNamesMapOnlyWhenTheyCannotBeCreatedThemselves) {
	Object *mapped = ClassDB::instantiate("CiOldExposed");
	ASSERT_NE(mapped, nullptr);
	EXPECT_EQ(text_of(mapped->get_class_name()), "CiExposed");
	memdelete(mapped);

	Object *itself = ClassDB::instantiate("CiRenamed");
	ASSERT_NE(itself, nullptr);
	EXPECT_EQ(text_of(itself->get_class_name()), "CiRenamed");
	memdelete(itself);
}

TEST_F(ClassDBInstantiateTest, CustomInstanceClassesUseTheirFactory) {
	CiCustom::available = false;
	EXPECT_EQ(ClassDB::instantiate("CiCustom"), nullptr);
	EXPECT_TRUE(ClassDB::can_instantiate("CiCustom"));
	CiCustom::available = true;
	Object *object = ClassDB::instantiate("CiCustom");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(text_of(object->get_class_name()), "CiCustom");
	memdelete(object);
	CiCustom::available = false;
}

TEST_F(ClassDBInstantiateTest, RegistrationWritesTheRecordOnce) {
	ClassDB::register_class<CiExposed>();
	ClassDB::register_class<CiExposed>();
	ClassDB::Lock lock(ClassDB::Lock::STATE_READ);
	const ClassDB::ClassRecord *record = ClassDB::_get_class_record("CiExposed");
	ASSERT_NE(record, nullptr);
	EXPECT_TRUE(record->exposed);
	EXPECT_FALSE(record->is_virtual);
	EXPECT_EQ(record->class_ptr, CiExposed::get_class_ptr_static());
	EXPECT_EQ(record->creation_func, &ClassDB::create_instance_of<CiExposed>);
	const ClassDB::ClassRecord *base = ClassDB::_get_class_record("CiUnregisteredBase");
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(base->creation_func, nullptr);
	EXPECT_EQ(base->class_ptr, nullptr);
	EXPECT_FALSE(base->exposed);
}

TEST_F(ClassDBInstantiateTest, ExtraRegistrationHookRunsForCreatableTemplatesOnly) {
	CiHooked::hook_calls.clear();
	ClassDB::register_abstract_class<CiHookedAbstract>();
	EXPECT_TRUE(CiHooked::hook_calls.empty());
	ClassDB::register_class<CiHookedChild>();
	ClassDB::register_internal_class<CiHooked>();
	EXPECT_EQ(CiHooked::hook_calls, (std::vector<std::string>{ "CiHooked", "CiHooked" }));
}

TEST_F(ClassDBInstantiateTest, DefaultValuesComeFromASingletonOrAFreshRealInstance) {
	CiDefaults::created = 0;
	bool valid = false;
	EXPECT_EQ(ClassDB::class_get_default_property_value("CiDefaults", "level", &valid), Variant(int64_t(3)));
	EXPECT_TRUE(valid);
	EXPECT_EQ(CiDefaults::created, 1);

	CiSingletonDefaults *singleton = memnew(CiSingletonDefaults);
	singleton->set_level(99);
	Engine::get_singleton()->add_singleton(Engine::Singleton("CiSingletonDefaults", singleton));
	CiDefaults::created = 0;
	EXPECT_EQ(ClassDB::class_get_default_property_value("CiSingletonDefaults", "level", &valid), Variant(int64_t(99)));
	EXPECT_TRUE(valid);
	EXPECT_EQ(CiDefaults::created, 0);
	Engine::get_singleton()->remove_singleton("CiSingletonDefaults");
	memdelete(singleton);

	// A class that cannot be created has no computed defaults, and no report.
	const std::string reports = capture_reports([&] { ClassDB::class_get_default_property_value("CiAbstract", "level", &valid); });
	EXPECT_FALSE(valid);
	EXPECT_EQ(reports, "");
}

TEST_F(ClassDBInstantiateTest, EditorClassesNeedTheEditor) {
	set_editor_hint(true);
	EXPECT_TRUE(ClassDB::can_instantiate("CiEditorOnly"));
	Object *object = ClassDB::instantiate("CiEditorOnly");
	ASSERT_NE(object, nullptr);
	memdelete(object);
}

// ---------------------------------------------------------------------------
// Runtime classes and placeholders

TEST_F(ClassDBInstantiateTest, RuntimeClassesArePlaceholdersOnlyInTheEditor) {
	Object *real = ClassDB::instantiate("CiRuntime");
	ASSERT_NE(real, nullptr);
	EXPECT_NE(Object::cast_to<CiRuntime>(real), nullptr);
	EXPECT_EQ(real->_get_extension(), nullptr);
	memdelete(real);

	set_editor_hint(true);
	Object *placeholder = ClassDB::instantiate("CiRuntime");
	ASSERT_NE(placeholder, nullptr);
	// Made of the nearest native, non-runtime ancestor, reporting the runtime class.
	EXPECT_EQ(Object::cast_to<CiRuntime>(placeholder), nullptr);
	EXPECT_NE(Object::cast_to<CiExposed>(placeholder), nullptr);
	EXPECT_EQ(text_of(placeholder->get_class_name()), "CiRuntime");
	ObjectZVExtension *extension = placeholder->_get_extension();
	ASSERT_NE(extension, nullptr);
	EXPECT_TRUE(extension->is_placeholder);
	EXPECT_TRUE(extension->is_runtime);
	EXPECT_EQ(extension, ClassDB::get_placeholder_extension("CiRuntime"));
	EXPECT_EQ(text_of(extension->class_name), "CiRuntime");
	EXPECT_EQ(text_of(extension->parent_class_name), "CiExposed");
	const ClassDB::ExtensionPlaceholderInstance *instance = static_cast<const ClassDB::ExtensionPlaceholderInstance *>(placeholder->_get_extension_instance());
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(text_of(instance->class_name), "CiRuntime");
	EXPECT_TRUE(instance->properties.is_empty());
	memdelete(placeholder);

	Object *forced = ClassDB::instantiate_real_class("CiRuntime");
	ASSERT_NE(forced, nullptr);
	EXPECT_NE(Object::cast_to<CiRuntime>(forced), nullptr);
	memdelete(forced);
}

TEST_F(ClassDBInstantiateTest, PlaceholdersStoreDeclaredPropertiesOnly) {
	set_editor_hint(true);
	Object *placeholder = ClassDB::instantiate("CiRuntime");
	ASSERT_NE(placeholder, nullptr);
	ObjectZVExtension *extension = placeholder->_get_extension();
	ASSERT_NE(extension, nullptr);
	void *instance = placeholder->_get_extension_instance();

	const StringName speed = "speed";
	const StringName unknown = "ci_undeclared";
	Variant value;
	// Unset: the class's default, read from a real instance.
	ASSERT_TRUE(extension->get(instance, &speed, &value));
	EXPECT_EQ(value, Variant(int64_t(7)));

	const Variant twelve = int64_t(12);
	EXPECT_TRUE(extension->set(instance, &speed, &twelve));
	EXPECT_FALSE(extension->set(instance, &unknown, &twelve));
	ASSERT_TRUE(extension->get(instance, &speed, &value));
	EXPECT_EQ(value, twelve);
	EXPECT_FALSE(extension->get(instance, &unknown, &value));
	const ClassDB::ExtensionPlaceholderInstance *data = static_cast<const ClassDB::ExtensionPlaceholderInstance *>(instance);
	EXPECT_EQ(data->properties.size(), 1u);

	// The remaining callbacks do nothing observable.
	uint32_t count = 5;
	EXPECT_EQ(extension->get_property_list(instance, &count), nullptr);
	EXPECT_EQ(count, 0u);
	EXPECT_FALSE(extension->property_can_revert(instance, &speed));
	EXPECT_EQ(extension->get_rid(instance), 0u);
	EXPECT_EQ(extension->get_virtual_func(extension->class_userdata, &speed, 0), nullptr);
	ZVExtensionBool valid = 0;
	String text = "x";
	extension->to_string(instance, &valid, &text);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(extension->create_instance, nullptr);
	EXPECT_EQ(extension->create_instance2, nullptr);
	memdelete(placeholder);
}

// ---------------------------------------------------------------------------
// Extension classes

// A test-side extension class: a native parent object with an attached
// instance record, made by whichever creation callbacks the test installs.
struct FakeExtensionClass {
	ObjectZVExtension record;
	Object *(*native_create)(bool) = nullptr;
	int created = 0;
	int freed = 0;
	std::vector<Object *> tracked;
	std::vector<Object *> untracked;

	struct Instance {
		FakeExtensionClass *owner = nullptr;
	};

	FakeExtensionClass(const char *p_name, const StringName &p_parent, Object *(*p_native_create)(bool)) :
			native_create(p_native_create) {
		record.class_name = p_name;
		record.parent_class_name = p_parent;
		record.class_userdata = this;
		record.tracking_userdata = this;
		record.free_instance = &free_instance;
		record.track_instance = &track;
		record.untrack_instance = &untrack;
		record.zvtype = memnew(ZVType(ClassDB::get_zvtype(p_parent), record.class_name));
		record.zvtype->initialize();
	}

	Object *make(bool p_notify) {
		Object *object = native_create(p_notify);
		Instance *instance = memnew(Instance);
		instance->owner = this;
		ClassDB::set_object_extension_instance(object, record.class_name, instance);
		created++;
		return object;
	}

	static void *create1(void *p_userdata) {
		return static_cast<FakeExtensionClass *>(p_userdata)->make(true);
	}
	static void *create2(void *p_userdata, ZVExtensionBool p_notify) {
		return static_cast<FakeExtensionClass *>(p_userdata)->make(p_notify != 0);
	}
	static void *create3(void *p_userdata, ZVExtensionBool p_notify) {
		Object *object = static_cast<FakeExtensionClass *>(p_userdata)->make(p_notify != 0);
		RefCounted *ref_counted = Object::cast_to<RefCounted>(object);
		if (ref_counted != nullptr) {
			ref_counted->init_ref();
		}
		return object;
	}
	static void free_instance(void *p_userdata, void *p_instance) {
		static_cast<FakeExtensionClass *>(p_userdata)->freed++;
		memdelete(static_cast<Instance *>(p_instance));
	}
	static void track(void *p_userdata, void *p_object) {
		static_cast<FakeExtensionClass *>(p_userdata)->tracked.push_back(static_cast<Object *>(p_object));
	}
	static void untrack(void *p_userdata, void *p_object) {
		static_cast<FakeExtensionClass *>(p_userdata)->untracked.push_back(static_cast<Object *>(p_object));
	}
};

class ClassDBExtensionTest : public ClassDBInstantiateTest {
protected:
	std::vector<StringName> registered;

	void register_fake(FakeExtensionClass &p_fake) {
		ClassDB::register_extension_class(&p_fake.record);
		registered.push_back(p_fake.record.class_name);
	}
	void TearDown() override {
		// Children first: their records point at their parents'.
		for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
			if (ClassDB::class_exists(*it)) {
				ClassDB::unregister_extension_class(*it);
			}
		}
		ClassDBInstantiateTest::TearDown();
	}
};

TEST_F(ClassDBExtensionTest, RegisteredClassesGetARecordFromTheirExtension) {
	FakeExtensionClass plain("CiExtPlain", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	plain.record.create_instance2 = &FakeExtensionClass::create2;
	plain.record.is_virtual = true;
	register_fake(plain);
	FakeExtensionClass editor("CiExtEditor", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	editor.record.create_instance2 = &FakeExtensionClass::create2;
	editor.record.editor_class = true;
	register_fake(editor);

	EXPECT_TRUE(ClassDB::class_exists("CiExtPlain"));
	EXPECT_TRUE(ClassDB::is_extension_class("CiExtPlain"));
	EXPECT_EQ(ClassDB::get_api_type("CiExtPlain"), ClassDB::API_EXTENSION);
	EXPECT_EQ(ClassDB::get_api_type("CiExtEditor"), ClassDB::API_EDITOR_EXTENSION);
	EXPECT_EQ(text_of(ClassDB::get_parent_class("CiExtPlain")), "CiExposed");
	EXPECT_TRUE(ClassDB::is_virtual("CiExtPlain"));
	EXPECT_FALSE(ClassDB::is_abstract("CiExtPlain"));
	EXPECT_FALSE(ClassDB::can_instantiate("CiExtEditor"));
	ClassDB::Lock lock(ClassDB::Lock::STATE_READ);
	const ClassDB::ClassRecord *record = ClassDB::_get_class_record("CiExtPlain");
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(record->zvextension, &plain.record);
	EXPECT_EQ(record->zvtype, plain.record.zvtype);
	// The creation function of the nearest concrete ancestor.
	EXPECT_EQ(record->creation_func, &ClassDB::create_instance_of<CiExposed>);
}

TEST_F(ClassDBExtensionTest, LibraryClassListHoldsOneLibrarysClassesSorted) {
	Ref<ZVExtension> library = memnew(ZVExtension);
	Ref<ZVExtension> other = memnew(ZVExtension);
	FakeExtensionClass second("CiExtLibB", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	second.record.library = library.ptr();
	register_fake(second);
	FakeExtensionClass first("CiExtLibA", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	first.record.library = library.ptr();
	register_fake(first);
	FakeExtensionClass foreign("CiExtLibC", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	foreign.record.library = other.ptr();
	register_fake(foreign);

	List<StringName> names;
	names.push_back("CiExtLibZ");
	ClassDB::get_library_class_list(library, &names);
	std::vector<std::string> texts;
	for (const StringName &name : names) {
		texts.push_back(text_of(name));
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "CiExtLibA", "CiExtLibB", "CiExtLibZ" }));
}

TEST_F(ClassDBExtensionTest, CreationCallbacksAndInitialReferences) {
	struct Case {
		const char *name;
		bool use_create2;
		bool use_create3;
		Object *(*entry)(const StringName &);
		// Count after the caller's first Ref takes the object.
		int count_with_ref;
	};
	const Case cases[] = {
		{ "CiExtRefA", true, false, &ClassDB::instantiate, 1 },
		{ "CiExtRefB", true, false, &ClassDB::instantiate_referenced, 2 },
		{ "CiExtRefC", false, true, &ClassDB::instantiate, 1 },
		{ "CiExtRefD", false, true, &ClassDB::instantiate_referenced, 2 },
		// With both, the callback that fits the request is chosen.
		{ "CiExtRefE", true, true, &ClassDB::instantiate, 1 },
		{ "CiExtRefF", true, true, &ClassDB::instantiate_referenced, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FakeExtensionClass fake(c.name, "CiRef", &ClassDB::create_instance_of<CiRef>);
		fake.record.create_instance2 = c.use_create2 ? &FakeExtensionClass::create2 : nullptr;
		fake.record.create_instance3 = c.use_create3 ? &FakeExtensionClass::create3 : nullptr;
		register_fake(fake);

		Object *object = c.entry(c.name);
		ASSERT_NE(object, nullptr);
		EXPECT_EQ(fake.created, 1);
		EXPECT_EQ(text_of(object->get_class_name()), c.name);
		EXPECT_EQ(object->_get_extension(), &fake.record);
		ASSERT_EQ(fake.tracked.size(), 1u);
		EXPECT_EQ(fake.tracked[0], object);
		CiRef *ref_counted = Object::cast_to<CiRef>(object);
		ASSERT_NE(ref_counted, nullptr);
		{
			Ref<CiRef> ref(ref_counted);
			EXPECT_EQ(ref->get_reference_count(), c.count_with_ref);
			if (c.count_with_ref == 2) {
				EXPECT_FALSE(ref_counted->unreference());
			}
		}
		EXPECT_EQ(fake.freed, 1);
		ClassDB::unregister_extension_class(c.name);
		registered.pop_back();
	}
}

TEST_F(ClassDBExtensionTest, OldestCallbackResultIsReturnedAsItComes) {
	FakeExtensionClass fake("CiExtOld", "CiRef", &ClassDB::create_instance_of<CiRef>);
	fake.record.create_instance = &FakeExtensionClass::create1;
	register_fake(fake);
	Object *object = ClassDB::instantiate_referenced("CiExtOld");
	ASSERT_NE(object, nullptr);
	// No first reference was taken for the caller.
	Ref<CiRef> ref(Object::cast_to<CiRef>(object));
	EXPECT_EQ(ref->get_reference_count(), 1);
}

TEST_F(ClassDBExtensionTest, ExposureOfExtensionClasses) {
	FakeExtensionClass hidden("CiExtHidden", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	hidden.record.create_instance2 = &FakeExtensionClass::create2;
	hidden.record.is_exposed = false;
	register_fake(hidden);
	FakeExtensionClass allowed("CiExtAllowed", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	allowed.record.create_instance2 = &FakeExtensionClass::create2;
	allowed.record.is_exposed = false;
	allowed.record.unexposed_instantiable = true;
	register_fake(allowed);

	EXPECT_FALSE(ClassDB::can_instantiate("CiExtHidden"));
	const std::string reports = capture_reports([] { EXPECT_EQ(ClassDB::instantiate("CiExtHidden"), nullptr); });
	EXPECT_NE(reports.find("Condition \"!ti->exposed\" is true. Returning: nullptr | Class 'CiExtHidden' isn't exposed."), std::string::npos) << reports;

	EXPECT_TRUE(ClassDB::can_instantiate("CiExtAllowed"));
	Object *object = ClassDB::instantiate("CiExtAllowed");
	ASSERT_NE(object, nullptr);
	memdelete(object);

	// An exposed class exposes its unexposed native ancestors.
	EXPECT_FALSE(ClassDB::is_class_exposed("CiHiddenA"));
	FakeExtensionClass shown("CiExtShown", "CiHiddenB", &ClassDB::create_instance_of<CiHiddenB>);
	shown.record.create_instance2 = &FakeExtensionClass::create2;
	register_fake(shown);
	EXPECT_TRUE(ClassDB::is_class_exposed("CiHiddenB"));
	EXPECT_TRUE(ClassDB::is_class_exposed("CiHiddenA"));
}

TEST_F(ClassDBExtensionTest, RegistrationRefusals) {
	FakeExtensionClass base("CiExtBase", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	base.record.create_instance2 = &FakeExtensionClass::create2;
	register_fake(base);
	FakeExtensionClass abstract_base("CiExtAbstractBase", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	abstract_base.record.is_abstract = true;
	register_fake(abstract_base);

	struct Case {
		const char *name;
		const char *parent;
		bool is_runtime;
		const char *report;
	};
	const Case cases[] = {
		{ "CiExtBase", "CiExposed", false, "Condition \"classes.has(p_extension->class_name)\" is true. | Class already registered: 'CiExtBase'." },
		{ "CiExtOrphan", "CiNoSuchParent", false, "Condition \"!classes.has(p_extension->parent_class_name)\" is true. | Parent class name for extension class not found: 'CiNoSuchParent'." },
		{ "CiExtRuntime", "CiExtBase", true, "Condition \"p_extension->is_runtime && parent->zvextension && !parent->is_runtime\" is true. | Extension runtime class 'CiExtRuntime' cannot descend from 'CiExtBase' which isn't also a runtime class." },
		{ "CiExtConcrete", "CiAbstract", false, "Parameter \"concrete_ancestor->creation_func\" is null. | Extension class 'CiExtConcrete' cannot extend native abstract class 'CiAbstract'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FakeExtensionClass fake(c.name, c.parent == std::string("CiNoSuchParent") ? StringName("CiExposed") : StringName(c.parent), &ClassDB::create_instance_of<CiExposed>);
		fake.record.parent_class_name = c.parent;
		fake.record.is_runtime = c.is_runtime;
		fake.record.create_instance2 = &FakeExtensionClass::create2;
		const std::string reports = capture_reports([&] { ClassDB::register_extension_class(&fake.record); });
		EXPECT_EQ(reports.rfind(std::string(c.report) + "\n", 0), 0u) << reports;
		// Nothing was registered: the original record is still the one in the table.
		ClassDB::Lock lock(ClassDB::Lock::STATE_READ);
		const ClassDB::ClassRecord *record = ClassDB::_get_class_record(c.name);
		EXPECT_TRUE(record == nullptr || record->zvextension != &fake.record);
	}

	// Below an abstract extension class, the walk goes up through extension classes.
	FakeExtensionClass concrete("CiExtConcreteOk", "CiExtAbstractBase", &ClassDB::create_instance_of<CiExposed>);
	concrete.record.create_instance2 = &FakeExtensionClass::create2;
	register_fake(concrete);
	EXPECT_TRUE(ClassDB::is_abstract("CiExtAbstractBase"));
	EXPECT_TRUE(ClassDB::can_instantiate("CiExtConcreteOk"));
	ClassDB::Lock lock(ClassDB::Lock::STATE_READ);
	EXPECT_EQ(ClassDB::_get_class_record("CiExtConcreteOk")->creation_func, &ClassDB::create_instance_of<CiExposed>);
}

TEST_F(ClassDBExtensionTest, RuntimeExtensionClassGetsAPlaceholderInTheEditor) {
	FakeExtensionClass runtime("CiExtRuntimeOk", "CiRef", &ClassDB::create_instance_of<CiRef>);
	runtime.record.create_instance2 = &FakeExtensionClass::create2;
	runtime.record.is_runtime = true;
	register_fake(runtime);

	set_editor_hint(true);
	Object *placeholder = ClassDB::instantiate("CiExtRuntimeOk");
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(runtime.created, 0);
	ObjectZVExtension *extension = placeholder->_get_extension();
	ASSERT_NE(extension, nullptr);
	EXPECT_NE(extension, &runtime.record);
	EXPECT_TRUE(extension->is_placeholder);
	EXPECT_EQ(extension->zvtype, runtime.record.zvtype);
	EXPECT_EQ(extension->track_instance, runtime.record.track_instance);
	EXPECT_EQ(text_of(placeholder->get_class_name()), "CiExtRuntimeOk");
	ASSERT_EQ(runtime.tracked.size(), 1u);
	EXPECT_EQ(runtime.tracked[0], placeholder);
	{
		// The placeholder came back with its first reference pending.
		Ref<CiRef> ref(Object::cast_to<CiRef>(placeholder));
		EXPECT_EQ(ref->get_reference_count(), 1);
	}

	Object *real = ClassDB::instantiate_real_class("CiExtRuntimeOk");
	ASSERT_NE(real, nullptr);
	EXPECT_EQ(real->_get_extension(), &runtime.record);
	EXPECT_EQ(runtime.created, 1);
	memdelete(real);

	// Unregistering drops the placeholder record with the class.
	ClassDB::unregister_extension_class("CiExtRuntimeOk");
	registered.pop_back();
	EXPECT_FALSE(ClassDB::class_exists("CiExtRuntimeOk"));
	const std::string reports = capture_reports([] { EXPECT_EQ(ClassDB::get_placeholder_extension("CiExtRuntimeOk"), nullptr); });
	EXPECT_EQ(reports.rfind("Parameter \"ti\" is null. | Cannot get class 'CiExtRuntimeOk'.\n", 0), 0u) << reports;
}

TEST_F(ClassDBExtensionTest, PlaceholderSkipsEveryRuntimeAncestor) {
	// Two levels below the native class: extension runtime class, native runtime class.
	FakeExtensionClass deep("CiExtRuntimeDeep", "CiRuntime", &ClassDB::create_instance_of<CiRuntime>);
	deep.record.create_instance2 = &FakeExtensionClass::create2;
	deep.record.is_runtime = true;
	register_fake(deep);

	set_editor_hint(true);
	Object *placeholder = ClassDB::instantiate("CiExtRuntimeDeep");
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(Object::cast_to<CiRuntime>(placeholder), nullptr);
	EXPECT_NE(Object::cast_to<CiExposed>(placeholder), nullptr);
	EXPECT_EQ(text_of(placeholder->get_class_name()), "CiExtRuntimeDeep");
	EXPECT_EQ(deep.created, 0);
	memdelete(placeholder);
}

TEST_F(ClassDBExtensionTest, AttachingAnInstanceChecksTheClass) {
	FakeExtensionClass fake("CiExtAttach", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	fake.record.create_instance2 = &FakeExtensionClass::create2;
	register_fake(fake);

	Object *object = memnew(CiExposed);
	struct Case {
		Object *object;
		const char *class_name;
		const char *report;
	};
	const Case cases[] = {
		{ nullptr, "CiExtAttach", "Parameter \"p_object\" is null. | " },
		{ object, "CiNoSuchClass", "Parameter \"ti\" is null. | Cannot get class 'CiNoSuchClass'." },
		{ object, "CiDisabled", "Condition \"ti->disabled\" is true. | Class 'CiDisabled' is disabled." },
		{ object, "CiExposed", "Parameter \"ti->zvextension\" is null. | Class 'CiExposed' has no native extension." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.report);
		const std::string reports = capture_reports([&] { ClassDB::set_object_extension_instance(c.object, c.class_name, nullptr); });
		EXPECT_EQ(reports.rfind(std::string(c.report) + "\n", 0), 0u) << reports;
	}
	EXPECT_EQ(object->_get_extension(), nullptr);
	EXPECT_TRUE(fake.tracked.empty());

	FakeExtensionClass::Instance *instance = memnew(FakeExtensionClass::Instance);
	ClassDB::set_object_extension_instance(object, "CiExtAttach", instance);
	EXPECT_EQ(object->_get_extension(), &fake.record);
	EXPECT_EQ(object->_get_extension_instance(), instance);
	EXPECT_EQ(text_of(object->get_class_name()), "CiExtAttach");
	ASSERT_EQ(fake.tracked.size(), 1u);
	memdelete(object);
	EXPECT_EQ(fake.freed, 1);
}

TEST_F(ClassDBExtensionTest, RecordWithoutTheNewerCallbacksIsAnInternalError) {
	ObjectZVExtension record;
	record.class_name = "CiExtBroken";
	record.create_instance = &FakeExtensionClass::create1;
	for (bool initial_reference : { false, true }) {
		Object *object = reinterpret_cast<Object *>(1);
		const std::string reports = capture_reports([&] { object = ClassDB::_instantiate_from_zvextension(&record, true, initial_reference); });
		EXPECT_EQ(object, nullptr);
		EXPECT_EQ(reports.rfind("Method/function failed. Returning: nullptr | Internal error; ObjectZVExtension of CiExtBroken has neither create_instance2 nor create_instance3.\n", 0), 0u) << reports;
	}
}

TEST_F(ClassDBExtensionTest, UnregisteringRemovesTheClassAndOptionallyItsBinds) {
	auto make_bind = [] {
		MethodBind *bind = make_method_bind(&CiExposed::ci_answer);
		bind->set_name("ci_answer");
		return bind;
	};
	// Kept binds stay with the caller: freeing them here would be a double free.
	FakeExtensionClass keep("CiExtKeep", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	keep.record.create_instance2 = &FakeExtensionClass::create2;
	register_fake(keep);
	MethodBind *kept = make_bind();
	ClassDB::bind_custom_method("CiExtKeep", kept);
	ASSERT_EQ(ClassDB::get_method("CiExtKeep", "ci_answer"), kept);
	ClassDB::unregister_extension_class("CiExtKeep", false);
	registered.pop_back();
	memdelete(kept);

	// Freed binds: the ordinary ones go with the class (a leak otherwise), the
	// compatibility ones stay with the caller.
	FakeExtensionClass fake("CiExtGone", "CiExposed", &ClassDB::create_instance_of<CiExposed>);
	fake.record.create_instance2 = &FakeExtensionClass::create2;
	register_fake(fake);
	ClassDB::bind_custom_method("CiExtGone", make_bind());
	MethodBind *compatibility = make_bind();
	ClassDB::bind_custom_compatibility_method("CiExtGone", compatibility);
	ClassDB::set_property_default_value("CiExtGone", "ci_value", 3);
	ClassDB::unregister_extension_class("CiExtGone", true);
	registered.pop_back();
	memdelete(compatibility);
	EXPECT_FALSE(ClassDB::class_exists("CiExtGone"));
	// The default values of the class are dropped with it.
	EXPECT_EQ(ClassDB::_get_stored_default_value("CiExtGone", "ci_value"), nullptr);

	const std::string reports = capture_reports([] { ClassDB::unregister_extension_class("CiExtGone"); });
	EXPECT_EQ(reports.rfind("Parameter \"c\" is null. | Class 'CiExtGone' does not exist.\n", 0), 0u) << reports;
}

// ---------------------------------------------------------------------------
// Shutdown

TEST(ClassDBInstantiateCleanupDeathTest, CleanupEmptiesTheTablesAndSkipsEmptyHolders) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				if (!StringName::is_configured()) {
					StringName::setup();
				}
				Thread::make_main_thread();
				ClassDB::register_class<CiExposed>();
				static ZVType *empty_holder = nullptr;
				ClassDB::add_to_autorelease_pool(&empty_holder);
				ClassDB::cleanup();
				const bool emptied = !ClassDB::class_exists("CiExposed") && !ClassDB::class_exists("Object");
				std::exit(emptied ? 0 : 1);
			},
			testing::ExitedWithCode(0), "ZVType in autorelease pool was cleaned up before being auto-released. Ignoring.");
}

} // namespace
