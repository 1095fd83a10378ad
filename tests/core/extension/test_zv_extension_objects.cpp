// The interface functions on objects, references and the class database,
// called through the interface table as a library calls them: method
// lookup with its compatibility rule, construction in three forms, instance
// bindings, references, casts by class tag, ids and class names.

#include "core/config/engine.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_compat_hashes.h"
#include "core/extension/zv_extension_interface.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

class ExoExposed : public Object {
	ZVCLASS(ExoExposed, Object);

public:
	static inline int postinitialize_count = 0;
	int64_t twice(int64_t p_value) const { return p_value * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("twice", "value"), &ExoExposed::twice);
	}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialize_count++;
		}
	}
};

// Registered but not exposed: libraries see it as its exposed ancestor.
class ExoHidden : public ExoExposed {
	ZVCLASS(ExoHidden, ExoExposed);
};

class ExoRef : public RefCounted {
	ZVCLASS(ExoRef, RefCounted);

public:
	static inline int destroyed = 0;
	~ExoRef() override { destroyed++; }
};

// Same layout as the interface's instance binding callbacks.
struct BindingCallbacks {
	void *(*create_callback)(void *p_token, void *p_instance);
	void (*free_callback)(void *p_token, void *p_instance, void *p_binding);
	ZVExtensionBool (*reference_callback)(void *p_token, void *p_binding, ZVExtensionBool p_reference);
};

int binding_created = 0;
int binding_freed = 0;
int binding_slot = 0;

void *create_binding(void *, void *) {
	binding_created++;
	return &binding_slot;
}
void free_binding(void *, void *, void *p_binding) {
	EXPECT_EQ(p_binding, &binding_slot);
	binding_freed++;
}
ZVExtensionBool reference_binding(void *, void *, ZVExtensionBool) {
	return 1;
}

} // namespace

class ExtensionObjectsTest : public ExtensionInterfaceTest {
protected:
	void SetUp() override {
		ExtensionInterfaceTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<ExoExposed>();
		ClassDB::register_internal_class<ExoHidden>();
		ClassDB::register_class<ExoRef>();
		zvextension_setup_interface_objects();
		zvextension_setup_interface_classdb();
	}

	static std::string u8(const StringName &p_name) {
		return String(p_name).utf8().get_data();
	}
};

TEST_F(ExtensionObjectsTest, TheTwentyOneFunctionsAreRegistered) {
	const char *names[] = {
		"object_method_bind_call", "object_method_bind_ptrcall", "object_destroy", "global_get_singleton",
		"object_get_instance_binding", "object_set_instance_binding", "object_free_instance_binding", "object_set_instance",
		"object_get_class_name", "object_cast_to", "object_get_instance_from_id", "object_get_instance_id",
		"object_has_script_method", "object_call_script_method", "ref_get_object", "ref_set_object",
		"classdb_construct_object", "classdb_construct_object2", "classdb_construct_object3", "classdb_get_method_bind", "classdb_get_class_tag"
	};
	EXPECT_EQ(zvextension_get_interface_function_count(), 21);
	for (const char *name : names) {
		EXPECT_NE(zvextension_get_interface_function(StringName(name)), nullptr) << name;
	}
}

TEST_F(ExtensionObjectsTest, MethodLookupAcceptsCurrentAndMappedLegacyHashesOnly) {
	typedef const void *(*GetMethodBind)(const void *, const void *, ZVExtensionInt);
	const GetMethodBind get_method_bind = fn<GetMethodBind>("classdb_get_method_bind");
	const StringName class_name("ExoExposed");
	const StringName method("twice");
	const MethodBind *bind = ClassDB::get_method(class_name, method);
	ASSERT_NE(bind, nullptr);
	const uint32_t current = bind->get_hash();
	const uint32_t legacy = current ^ 0x5a5a5a5au;

	EXPECT_EQ(get_method_bind(&class_name, &method, current), bind);
	// Found through an ancestor's class name too.
	const StringName hidden("ExoHidden");
	EXPECT_EQ(get_method_bind(&hidden, &method, current), bind);

	VEDorodivazIpecialCompatHashes::initialize();
	VEDorodivazIpecialCompatHashes::add_mapping(class_name, method, legacy, current);
	EXPECT_EQ(get_method_bind(&class_name, &method, legacy), bind);
	// The description dump lists the row: its current hash has a bind.
	Array hashes;
	EXPECT_TRUE(VEDorodivazIpecialCompatHashes::get_legacy_hashes(class_name, method, hashes, true));
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(int64_t(hashes[0]), int64_t(legacy));
	// Rows belong to their exact class.
	std::string reports = capture_reports([&]() { EXPECT_EQ(get_method_bind(&hidden, &method, legacy), nullptr); });
	EXPECT_NE(reports.find("Method 'ExoHidden.twice' has changed and no compatibility fallback has been provided. Please open an issue."), std::string::npos) << reports;
	VEDorodivazIpecialCompatHashes::finalize();

	reports = capture_reports([&]() { EXPECT_EQ(get_method_bind(&class_name, &method, legacy), nullptr); });
	EXPECT_NE(reports.find("Method 'ExoExposed.twice' has changed and no compatibility fallback has been provided. Please open an issue."), std::string::npos) << reports;

	const StringName missing("thrice");
	reports = capture_reports([&]() { EXPECT_EQ(get_method_bind(&class_name, &missing, current), nullptr); });
	EXPECT_NE(reports.find("Parameter \"mb\" is null."), std::string::npos) << reports;
}

TEST_F(ExtensionObjectsTest, MethodBindsAreCalledWithVariantsOrRawValues) {
	typedef const void *(*GetMethodBind)(const void *, const void *, ZVExtensionInt);
	typedef void (*BindCall)(const void *, void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *);
	typedef void (*BindPtrcall)(const void *, void *, const void *const *, void *);
	const StringName class_name("ExoExposed");
	const StringName method("twice");
	const void *bind = fn<GetMethodBind>("classdb_get_method_bind")(&class_name, &method, ClassDB::get_method(class_name, method)->get_hash());
	ExoExposed *object = memnew(ExoExposed);

	const Variant argument(int64_t(21));
	const void *args[] = { &argument, &argument };
	alignas(Variant) unsigned char storage[sizeof(Variant)];
	ZVExtensionCallError error = { ZVEXTENSION_CALL_ERROR_INVALID_METHOD, -1, -1 };
	fn<BindCall>("object_method_bind_call")(bind, object, args, 1, storage, &error);
	Variant *result = reinterpret_cast<Variant *>(storage);
	EXPECT_EQ(*result, Variant(int64_t(42)));
	EXPECT_EQ(error.error, ZVEXTENSION_CALL_OK);
	result->~Variant();

	fn<BindCall>("object_method_bind_call")(bind, object, args, 2, storage, &error);
	EXPECT_EQ(error.error, ZVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	reinterpret_cast<Variant *>(storage)->~Variant();
	// The error record is optional.
	fn<BindCall>("object_method_bind_call")(bind, object, args, 1, storage, nullptr);
	reinterpret_cast<Variant *>(storage)->~Variant();

	const int64_t raw = 5;
	int64_t raw_result = 0;
	const void *raw_args[] = { &raw };
	fn<BindPtrcall>("object_method_bind_ptrcall")(bind, object, raw_args, &raw_result);
	EXPECT_EQ(raw_result, 10);

	// The dynamic call reaches bound methods as well.
	typedef void (*CallScriptMethod)(void *, const void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *);
	typedef ZVExtensionBool (*HasScriptMethod)(const void *, const void *);
	fn<CallScriptMethod>("object_call_script_method")(object, &method, args, 1, storage, &error);
	EXPECT_EQ(*reinterpret_cast<Variant *>(storage), Variant(int64_t(42)));
	reinterpret_cast<Variant *>(storage)->~Variant();
	EXPECT_FALSE(fn<HasScriptMethod>("object_has_script_method")(object, &method));
	memdelete(object);
}

TEST_F(ExtensionObjectsTest, ConstructionFormsDifferInNotificationAndFirstReference) {
	typedef void *(*Construct)(const void *);
	const StringName exposed("ExoExposed");
	const StringName ref("ExoRef");

	ExoExposed::postinitialize_count = 0;
	Object *first = static_cast<Object *>(fn<Construct>("classdb_construct_object")(&exposed));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(ExoExposed::postinitialize_count, 1);
	Object *second = static_cast<Object *>(fn<Construct>("classdb_construct_object2")(&exposed));
	EXPECT_EQ(ExoExposed::postinitialize_count, 1);
	Object *third = static_cast<Object *>(fn<Construct>("classdb_construct_object3")(&exposed));
	EXPECT_EQ(ExoExposed::postinitialize_count, 1);
	memdelete(first);
	memdelete(second);
	memdelete(third);

	// The third form hands over a reference the caller owns: one release frees it.
	ExoRef::destroyed = 0;
	RefCounted *owned = static_cast<RefCounted *>(fn<Construct>("classdb_construct_object3")(&ref));
	ASSERT_NE(owned, nullptr);
	EXPECT_EQ(owned->get_reference_count(), 1);
	// Releasing that one reference is the last release.
	EXPECT_TRUE(owned->unreference());
	memdelete(owned);
	EXPECT_EQ(ExoRef::destroyed, 1);

	// The second form leaves the first reference to be adopted.
	RefCounted *pending = static_cast<RefCounted *>(fn<Construct>("classdb_construct_object2")(&ref));
	{
		Ref<RefCounted> holder;
		holder.reference_ptr(pending);
		EXPECT_EQ(pending->get_reference_count(), 1);
	}
	EXPECT_EQ(ExoRef::destroyed, 2);

	const StringName unknown("ExoNoSuchClass");
	const std::string reports = capture_reports([&]() { EXPECT_EQ(fn<Construct>("classdb_construct_object")(&unknown), nullptr); });
	EXPECT_NE(reports.find("Cannot get class 'ExoNoSuchClass'."), std::string::npos) << reports;
}

TEST_F(ExtensionObjectsTest, InstanceBindingIsMadeOnceAndFreedThroughItsCallback) {
	typedef void *(*GetBinding)(void *, void *, const BindingCallbacks *);
	typedef void (*SetBinding)(void *, void *, void *, const BindingCallbacks *);
	typedef void (*FreeBinding)(void *, void *);
	const BindingCallbacks callbacks = { &create_binding, &free_binding, &reference_binding };
	int token = 0;
	binding_created = binding_freed = 0;
	Object *object = memnew(Object);

	EXPECT_EQ(fn<GetBinding>("object_get_instance_binding")(object, &token, nullptr), nullptr);
	EXPECT_EQ(fn<GetBinding>("object_get_instance_binding")(object, &token, &callbacks), &binding_slot);
	EXPECT_EQ(fn<GetBinding>("object_get_instance_binding")(object, &token, &callbacks), &binding_slot);
	EXPECT_EQ(binding_created, 1);

	// The first slot is taken, so setting another binding is refused.
	int other_token = 0;
	int other_binding = 0;
	const std::string reports = capture_reports([&]() { fn<SetBinding>("object_set_instance_binding")(object, &other_token, &other_binding, &callbacks); });
	EXPECT_NE(reports.find("Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true."), std::string::npos) << reports;
	EXPECT_EQ(fn<GetBinding>("object_get_instance_binding")(object, &other_token, nullptr), nullptr);

	fn<FreeBinding>("object_free_instance_binding")(object, &token);
	EXPECT_EQ(binding_freed, 1);
	EXPECT_EQ(fn<GetBinding>("object_get_instance_binding")(object, &token, nullptr), nullptr);

	Object *fresh = memnew(Object);
	fn<SetBinding>("object_set_instance_binding")(fresh, &token, &binding_slot, &callbacks);
	EXPECT_EQ(fn<GetBinding>("object_get_instance_binding")(fresh, &token, nullptr), &binding_slot);
	// The object frees its bindings when it dies.
	memdelete(fresh);
	EXPECT_EQ(binding_freed, 2);
	memdelete(object);
}

TEST_F(ExtensionObjectsTest, ReferencesTakeCountedObjectsAndEmptyForOthers) {
	typedef void *(*RefGetObject)(const void *);
	typedef void (*RefSetObject)(void *, void *);
	const RefGetObject get = fn<RefGetObject>("ref_get_object");
	const RefSetObject set = fn<RefSetObject>("ref_set_object");
	ExoRef::destroyed = 0;

	Ref<RefCounted> ref;
	EXPECT_EQ(get(nullptr), nullptr);
	EXPECT_EQ(get(&ref), nullptr);

	ExoRef *counted = memnew(ExoRef);
	set(&ref, counted);
	EXPECT_EQ(get(&ref), counted);
	EXPECT_EQ(counted->get_reference_count(), 1);
	// The same object again changes nothing.
	set(&ref, counted);
	EXPECT_EQ(counted->get_reference_count(), 1);

	// An object that is not counted empties the reference and frees the previous one.
	Object *plain = memnew(Object);
	set(&ref, plain);
	EXPECT_EQ(get(&ref), nullptr);
	EXPECT_EQ(ExoRef::destroyed, 1);
	memdelete(plain);

	const std::string reports = capture_reports([&]() { set(nullptr, nullptr); });
	EXPECT_NE(reports.find("Parameter \"ref\" is null."), std::string::npos) << reports;
}

TEST_F(ExtensionObjectsTest, IdsTagsAndClassNamesAsALibrarySeesThem) {
	typedef void *(*FromId)(ZVObjectInstanceID);
	typedef ZVObjectInstanceID (*GetId)(const void *);
	typedef void *(*CastTo)(const void *, void *);
	typedef void *(*GetClassTag)(const void *);
	typedef ZVExtensionBool (*GetClassName)(const void *, void *, void *);
	typedef void (*Destroy)(void *);

	ExoHidden *hidden = memnew(ExoHidden);
	const ZVObjectInstanceID id = fn<GetId>("object_get_instance_id")(hidden);
	EXPECT_EQ(id, uint64_t(hidden->get_instance_id()));
	EXPECT_EQ(fn<FromId>("object_get_instance_from_id")(id), hidden);

	const StringName exposed("ExoExposed");
	const StringName ref("ExoRef");
	const StringName unknown("ExoNoSuchClass");
	void *exposed_tag = fn<GetClassTag>("classdb_get_class_tag")(&exposed);
	void *ref_tag = fn<GetClassTag>("classdb_get_class_tag")(&ref);
	EXPECT_EQ(exposed_tag, ExoExposed::get_class_ptr_static());
	EXPECT_EQ(fn<GetClassTag>("classdb_get_class_tag")(&unknown), nullptr);
	EXPECT_EQ(fn<CastTo>("object_cast_to")(hidden, exposed_tag), hidden);
	EXPECT_EQ(fn<CastTo>("object_cast_to")(hidden, ref_tag), nullptr);
	EXPECT_EQ(fn<CastTo>("object_cast_to")(nullptr, exposed_tag), nullptr);

	alignas(StringName) unsigned char storage[sizeof(StringName)];
	EXPECT_FALSE(fn<GetClassName>("object_get_class_name")(nullptr, nullptr, storage));
	ASSERT_TRUE(fn<GetClassName>("object_get_class_name")(hidden, nullptr, storage));
	StringName *name = reinterpret_cast<StringName *>(storage);
	EXPECT_EQ(u8(*name), "ExoExposed");
	name->~StringName();

	fn<Destroy>("object_destroy")(hidden);
	EXPECT_EQ(fn<FromId>("object_get_instance_from_id")(id), nullptr);
}

TEST_F(ExtensionObjectsTest, SingletonsComeFromTheEngine) {
	typedef void *(*GetSingleton)(const void *);
	Engine *engine = memnew(Engine);
	Object *service = memnew(Object);
	engine->add_singleton(Engine::Singleton("ExoService", service));
	const StringName name("ExoService");
	const StringName missing("ExoMissing");
	EXPECT_EQ(fn<GetSingleton>("global_get_singleton")(&name), service);
	const std::string reports = capture_reports([&]() { EXPECT_EQ(fn<GetSingleton>("global_get_singleton")(&missing), nullptr); });
	EXPECT_NE(reports.find("Failed to retrieve non-existent singleton 'ExoMissing'."), std::string::npos) << reports;
	memdelete(engine);
	memdelete(service);
}
