#include "core/object/object.h"

#include "core/extension/zv_extension.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/zvtype.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ext_log;

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::string name_of(const void *p_string_name) {
	return text_of(String(*static_cast<const StringName *>(p_string_name)));
}

// The instance data a fake extension keeps per object.
struct FakeInstance {
	HashMap<StringName, Variant> values;
	String text;
	bool text_valid = true;
	// Name, then hint string, of the one property the extension lists.
	StringName listed_name = "ext_power";
	String listed_hint = "0,10";
};

ZVExtensionBool fake_set(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value) {
	const StringName &name = *static_cast<const StringName *>(p_name);
	if (!String(name).begins_with("ext_")) {
		return false;
	}
	static_cast<FakeInstance *>(p_instance)->values[name] = *static_cast<const Variant *>(p_value);
	return true;
}

ZVExtensionBool fake_get(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret) {
	const Variant *value = static_cast<FakeInstance *>(p_instance)->values.getptr(*static_cast<const StringName *>(p_name));
	if (value == nullptr) {
		return false;
	}
	*static_cast<Variant *>(r_ret) = *value;
	return true;
}

const ExtensionPropertyInfo *fake_get_property_list(ZVExtensionClassInstancePtr p_instance, uint32_t *r_count) {
	FakeInstance *instance = static_cast<FakeInstance *>(p_instance);
	ExtensionPropertyInfo *list = memnew_arr(ExtensionPropertyInfo, 1);
	list[0].type = Variant::INT;
	list[0].name = &instance->listed_name;
	static const StringName no_class;
	list[0].class_name = &no_class;
	list[0].hint = PROPERTY_HINT_RANGE;
	list[0].hint_string = &instance->listed_hint;
	list[0].usage = PROPERTY_USAGE_DEFAULT;
	*r_count = 1;
	ext_log.push_back("list");
	return list;
}

const ExtensionPropertyInfo *fake_get_empty_property_list(ZVExtensionClassInstancePtr, uint32_t *r_count) {
	*r_count = 0;
	ext_log.push_back("empty list");
	return nullptr;
}

void fake_free_property_list2(ZVExtensionClassInstancePtr, const ExtensionPropertyInfo *p_list, uint32_t p_count) {
	ext_log.push_back("free list " + std::to_string(p_count));
	if (p_list) {
		memdelete_arr(const_cast<ExtensionPropertyInfo *>(p_list));
	}
}

void fake_free_property_list(ZVExtensionClassInstancePtr, const ExtensionPropertyInfo *p_list) {
	ext_log.push_back("free list old");
	if (p_list) {
		memdelete_arr(const_cast<ExtensionPropertyInfo *>(p_list));
	}
}

ZVExtensionBool fake_can_revert(ZVExtensionClassInstancePtr, ZVExtensionConstStringNamePtr p_name) {
	return name_of(p_name) == "ext_power";
}

ZVExtensionBool fake_get_revert(ZVExtensionClassInstancePtr, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret) {
	if (name_of(p_name) != "ext_power") {
		return false;
	}
	*static_cast<Variant *>(r_ret) = int64_t(5);
	return true;
}

// Renames "raw_*" properties to "shown_*" and marks their hint string.
ZVExtensionBool fake_validate(ZVExtensionClassInstancePtr, ExtensionPropertyInfo *p_property) {
	const String name = *static_cast<const StringName *>(p_property->name);
	if (!name.begins_with("raw_")) {
		return false;
	}
	static StringName renamed;
	renamed = StringName(String("shown_") + name.substr(4));
	p_property->name = &renamed;
	*const_cast<String *>(static_cast<const String *>(p_property->hint_string)) += "+ext";
	p_property->usage = PROPERTY_USAGE_EDITOR;
	return true;
}

void fake_notification2(ZVExtensionClassInstancePtr, int32_t p_what, ZVExtensionBool p_reversed) {
	if (p_what >= 1000 || p_what == Object::NOTIFICATION_PREDELETE) {
		ext_log.push_back("ext " + std::to_string(p_what) + (p_reversed ? " reversed" : ""));
	}
}

void fake_notification_old(ZVExtensionClassInstancePtr, int32_t p_what) {
	if (p_what >= 1000) {
		ext_log.push_back("ext old " + std::to_string(p_what));
	}
}

void fake_to_string(ZVExtensionClassInstancePtr p_instance, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr p_out) {
	FakeInstance *instance = static_cast<FakeInstance *>(p_instance);
	*r_is_valid = instance->text_valid;
	*static_cast<String *>(p_out) = instance->text;
}

void fake_reference(ZVExtensionClassInstancePtr) {
	ext_log.push_back("ext reference");
}

void fake_unreference(ZVExtensionClassInstancePtr) {
	ext_log.push_back("ext unreference");
}

void fake_free_instance(void *p_class_userdata, ZVExtensionClassInstancePtr p_instance) {
	ext_log.push_back(std::string("free instance ") + static_cast<const char *>(p_class_userdata));
	memdelete(static_cast<FakeInstance *>(p_instance));
}

ZVExtensionClassInstancePtr fake_recreate(void *, ZVExtensionObjectPtr) {
	return memnew(FakeInstance);
}

ZVExtensionClassInstancePtr fake_recreate_fails(void *, ZVExtensionObjectPtr) {
	return nullptr;
}

void fake_untrack(void *p_tracking_userdata, void *) {
	ext_log.push_back(std::string("untrack ") + static_cast<const char *>(p_tracking_userdata));
}

// Distinct, recognisable answers of the virtual lookups.
void fake_virtual_impl(ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {}
void fake_virtual_impl_legacy(ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {}
int call_data_token = 0;
int call_data_token_legacy = 0;

ZVExtensionClassCallVirtual fake_get_virtual2(void *, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return (name_of(p_name) == "_process" && p_hash == 42) ? &fake_virtual_impl : nullptr;
}
ZVExtensionClassCallVirtual fake_get_virtual(void *, ZVExtensionConstStringNamePtr p_name) {
	return name_of(p_name) == "_process" ? &fake_virtual_impl_legacy : nullptr;
}
void *fake_get_call_data2(void *, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return (name_of(p_name) == "_process" && p_hash == 42) ? &call_data_token : nullptr;
}
void *fake_get_call_data(void *, ZVExtensionConstStringNamePtr p_name) {
	return name_of(p_name) == "_process" ? &call_data_token_legacy : nullptr;
}
void fake_call_with_data(ZVExtensionClassInstancePtr, ZVExtensionConstStringNamePtr, void *, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {}

class ExtHost : public Object {
	ZVCLASS(ExtHost, Object);

public:
	int64_t level = 0;
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }

	// Reference counting's view of the other holders.
	using Object::_holders_referenced;
	using Object::_holders_unreferenced;

	void _notification(int p_what) {
		if (p_what >= 1000 || p_what == NOTIFICATION_PREDELETE) {
			ext_log.push_back("class " + std::to_string(p_what));
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_level", "level"), &ExtHost::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &ExtHost::get_level);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
	}
};

// A fake extension class "FakeNode" extending ExtHost, registered with the
// class database; its instances are attached through the reload path
// (reset_internal_extension), so no library is needed.
class ObjectExtensionInstanceTest : public ObjectModelTest {
protected:
	ExtHost *host = nullptr;
	ObjectZVExtension *record = nullptr;
	ObjectZVExtension *parent_record = nullptr;
	static inline char class_userdata[] = "FakeNode";
	static inline char tracking_userdata[] = "tracker";

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ext_log.clear();
		static bool host_registered = false;
		if (!host_registered) {
			ClassDB::register_class<ExtHost>();
			host_registered = true;
		}
		host = memnew(ExtHost);

		parent_record = memnew(ObjectZVExtension);
		parent_record->class_name = "FakeBase";

		record = memnew(ObjectZVExtension);
		record->class_name = "FakeNode";
		record->parent_class_name = "ExtHost";
		record->parent = parent_record;
		record->class_userdata = class_userdata;
		record->tracking_userdata = tracking_userdata;
		record->zvtype = memnew(ZVType(ExtHost::get_zvtype_static(), StringName("FakeNode")));
		record->zvtype->initialize();
		record->set = &fake_set;
		record->get = &fake_get;
		record->get_property_list = &fake_get_property_list;
		record->free_property_list2 = &fake_free_property_list2;
		record->property_can_revert = &fake_can_revert;
		record->property_get_revert = &fake_get_revert;
		record->validate_property = &fake_validate;
		record->notification2 = &fake_notification2;
		record->to_string = &fake_to_string;
		record->reference = &fake_reference;
		record->unreference = &fake_unreference;
		record->free_instance = &fake_free_instance;
		record->recreate_instance = &fake_recreate;
		record->untrack_instance = &fake_untrack;
		ClassDB::register_extension_class(record);
	}
	void TearDown() override {
		if (host) {
			memdelete(host);
		}
		ClassDB::unregister_extension_class(record->class_name);
		memdelete(record);
		memdelete(parent_record);
		ObjectModelTest::TearDown();
	}

	FakeInstance *attach() {
		host->reset_internal_extension(record);
		return static_cast<FakeInstance *>(host->_get_extension_instance());
	}
};

// ---------------------------------------------------------------------------
// Attaching and releasing

TEST_F(ObjectExtensionInstanceTest, AttachedInstanceTakesTheExtensionClassName) {
	ASSERT_NE(attach(), nullptr);
	EXPECT_EQ(host->_get_extension(), record);
	EXPECT_EQ(text_of(host->get_class_name()), "FakeNode");
	EXPECT_TRUE(host->is_class("FakeNode"));
	EXPECT_TRUE(host->is_class("ExtHost"));
	EXPECT_FALSE(host->is_extension_placeholder());
	record->is_placeholder = true;
	EXPECT_TRUE(host->is_extension_placeholder());
	record->is_placeholder = false;

	// The class database's attachment reaches the same paths.
	ExtHost *other = memnew(ExtHost);
	FakeInstance *instance = memnew(FakeInstance);
	ClassDB::set_object_extension_instance(other, "FakeNode", instance);
	EXPECT_EQ(other->_get_extension_instance(), instance);
	EXPECT_EQ(text_of(other->get_class_name()), "FakeNode");
	bool valid = false;
	other->set("ext_power", int64_t(2), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(instance->values["ext_power"]), 2);
	memdelete(other);
}

TEST_F(ObjectExtensionInstanceTest, DeletionUntracksThenFreesTheInstanceAfterThePredeleteNotification) {
	ASSERT_NE(attach(), nullptr);
	memdelete(host);
	host = nullptr;
	const std::vector<std::string> expected = { "ext 1 reversed", "class 1", "untrack tracker", "free instance FakeNode" };
	EXPECT_EQ(ext_log, expected);
}

TEST_F(ObjectExtensionInstanceTest, ClearAndResetAcrossAReload) {
	ASSERT_NE(attach(), nullptr);

	// The library's own wrapper is the first binding; it goes with the library.
	int token = 0;
	InstanceBindingCallbacks callbacks;
	callbacks.free_callback = [](void *, void *, void *p_binding) { ext_log.push_back(std::string("free binding ") + static_cast<const char *>(p_binding)); };
	static char wrapper[] = "wrapper";
	host->set_instance_binding(&token, wrapper, &callbacks);

	// A resolved virtual of a reloadable class is forgotten.
	record->reloadable = true;
	record->get_virtual_func = &fake_get_virtual2;
	void *cell = nullptr;
	host->lookup_extension_virtual(42, &cell, "_process", false);
	EXPECT_EQ(cell, reinterpret_cast<void *>(&fake_virtual_impl));

	ext_log.clear();
	host->clear_internal_extension();
	EXPECT_EQ(ext_log, (std::vector<std::string>{ "free instance FakeNode", "free binding wrapper" }));
	EXPECT_EQ(host->_get_extension(), nullptr);
	EXPECT_EQ(host->_get_extension_instance(), nullptr);
	EXPECT_EQ(text_of(host->get_class_name()), "ExtHost");
	EXPECT_EQ(cell, nullptr);
	EXPECT_EQ(host->get_instance_binding_count(), 1u);
	EXPECT_EQ(host->get_instance_binding(&token, nullptr), nullptr);

	std::string reports = capture_reports([&]() { host->clear_internal_extension(); });
	EXPECT_NE(reports.find("Parameter \"_extension\" is null."), std::string::npos) << reports;

	// Recreated from the reloaded record.
	host->reset_internal_extension(record);
	EXPECT_NE(host->_get_extension_instance(), nullptr);
	EXPECT_EQ(text_of(host->get_class_name()), "FakeNode");

	reports = capture_reports([&]() { host->reset_internal_extension(record); });
	EXPECT_NE(reports.find("Condition \"_extension != nullptr\" is true."), std::string::npos) << reports;
}

TEST_F(ObjectExtensionInstanceTest, ResetWithoutRecreationLeavesTheObjectNative) {
	std::string reports = capture_reports([&]() { host->reset_internal_extension(nullptr); });
	EXPECT_TRUE(reports.empty()) << reports;

	const char *expected = "Parameter \"_extension_instance\" is null. | Unable to recreate ZVExtension instance - does this extension support hot reloading?";
	record->recreate_instance = &fake_recreate_fails;
	reports = capture_reports([&]() { host->reset_internal_extension(record); });
	EXPECT_NE(reports.find(expected), std::string::npos) << reports;
	record->recreate_instance = nullptr;
	reports = capture_reports([&]() { host->reset_internal_extension(record); });
	EXPECT_NE(reports.find(expected), std::string::npos) << reports;
	EXPECT_EQ(host->_get_extension(), nullptr);
	EXPECT_EQ(text_of(host->get_class_name()), "ExtHost");
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(ObjectExtensionInstanceTest, PropertyCallbacksComeBeforeTheClassDatabase) {
	FakeInstance *instance = attach();
	ASSERT_NE(instance, nullptr);
	bool valid = false;
	host->set("ext_power", int64_t(7), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(instance->values["ext_power"]), 7);
	EXPECT_EQ(int64_t(host->get("ext_power", &valid)), 7);
	EXPECT_TRUE(valid);

	// Declined by the extension: the class's property.
	host->set("level", int64_t(3), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->level, 3);
	EXPECT_EQ(int64_t(host->get("level", &valid)), 3);

	EXPECT_TRUE(host->property_can_revert("ext_power"));
	EXPECT_FALSE(host->property_can_revert("level"));
	EXPECT_EQ(int64_t(host->property_get_revert("ext_power")), 5);
	EXPECT_EQ(host->property_get_revert("level").get_type(), Variant::NIL);
}

static std::vector<std::string> property_names(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &pi : p_list) {
		names.push_back(text_of(pi.name) + ((pi.usage & PROPERTY_USAGE_CATEGORY) ? " (category)" : ""));
	}
	return names;
}

TEST_F(ObjectExtensionInstanceTest, PropertyListPutsExtensionCategoriesMostDerivedFirst) {
	ASSERT_NE(attach(), nullptr);
	parent_record->get_property_list = &fake_get_empty_property_list;
	parent_record->free_property_list = &fake_free_property_list;

	List<PropertyInfo> list;
	host->get_property_list(&list);
	const std::vector<std::string> expected = {
		"FakeNode (category)", "ext_power", "FakeBase (category)",
		"ExtHost (category)", "level", "script"
	};
	EXPECT_EQ(property_names(list), expected);
	// Each list is released, an empty one too, through the newest release callback it has.
	EXPECT_EQ(ext_log, (std::vector<std::string>{ "list", "free list 1", "empty list", "free list old" }));

	const PropertyInfo &category = list.front()->get();
	EXPECT_EQ(text_of(category.hint_string), "FakeNode");
	EXPECT_EQ(category.type, Variant::NIL);
	const PropertyInfo &listed = list.front()->next()->get();
	EXPECT_EQ(listed.type, Variant::INT);
	EXPECT_EQ(listed.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(text_of(listed.hint_string), "0,10");

	// A placeholder's extension keeps its own properties to itself.
	record->is_placeholder = true;
	ext_log.clear();
	List<PropertyInfo> placeholder_list;
	host->get_property_list(&placeholder_list);
	EXPECT_TRUE(ext_log.empty());
	EXPECT_EQ(property_names(placeholder_list)[1], "FakeBase (category)");
	record->is_placeholder = false;
}

TEST_F(ObjectExtensionInstanceTest, ValidationCopiesTheExtensionsChangesBack) {
	ASSERT_NE(attach(), nullptr);
	PropertyInfo raw(Variant::INT, "raw_speed", PROPERTY_HINT_RANGE, "1,2");
	host->validate_property(raw);
	EXPECT_EQ(text_of(raw.name), "shown_speed");
	EXPECT_EQ(text_of(raw.hint_string), "1,2+ext");
	EXPECT_EQ(raw.usage, uint32_t(PROPERTY_USAGE_EDITOR));
	EXPECT_EQ(raw.type, Variant::INT);

	// A false answer leaves the description alone.
	PropertyInfo other(Variant::INT, "other", PROPERTY_HINT_NONE, "x");
	host->validate_property(other);
	EXPECT_EQ(text_of(other.name), "other");
	EXPECT_EQ(other.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

// ---------------------------------------------------------------------------
// Notifications, text and reference holders

TEST_F(ObjectExtensionInstanceTest, NotificationsReachTheExtensionBetweenClassAndScript) {
	ASSERT_NE(attach(), nullptr);
	ext_log.clear();
	host->notification(1000);
	host->notification(1001, true);
	EXPECT_EQ(ext_log, (std::vector<std::string>{ "class 1000", "ext 1000", "ext 1001 reversed", "class 1001" }));

	// Without the newer handler the older one is used, whatever the order.
	record->notification2 = nullptr;
	record->notification = &fake_notification_old;
	ext_log.clear();
	host->notification(1002, true);
	EXPECT_EQ(ext_log, (std::vector<std::string>{ "ext old 1002", "class 1002" }));
	record->notification2 = &fake_notification2;
}

TEST_F(ObjectExtensionInstanceTest, ToStringUsesAValidExtensionText) {
	FakeInstance *instance = attach();
	ASSERT_NE(instance, nullptr);
	instance->text = "fake text";
	EXPECT_EQ(text_of(host->to_string()), "fake text");
	instance->text_valid = false;
	const std::string fallback = text_of(host->to_string());
	EXPECT_EQ(fallback.rfind("<FakeNode#", 0), 0u) << fallback;
}

TEST_F(ObjectExtensionInstanceTest, ReferenceHoldersAreAllToldAndAnyBindingMayVeto) {
	ASSERT_NE(attach(), nullptr);
	struct Answer {
		bool value;
	};
	static Answer first{ true };
	static Answer second{ true };
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = [](void *p_token, void *) -> void * { return p_token; };
	callbacks.reference_callback = [](void *, void *p_binding, bool p_reference) {
		ext_log.push_back(std::string(p_reference ? "binding up " : "binding down ") + (p_binding == &first ? "first" : "second"));
		return static_cast<Answer *>(p_binding)->value;
	};
	host->get_instance_binding(&first, &callbacks);
	host->get_instance_binding(&second, &callbacks);

	ext_log.clear();
	host->_holders_referenced();
	EXPECT_EQ(ext_log, (std::vector<std::string>{ "ext reference", "binding up first", "binding up second" }));

	EXPECT_TRUE(host->_holders_unreferenced(true));
	EXPECT_FALSE(host->_holders_unreferenced(false));
	first.value = false;
	ext_log.clear();
	EXPECT_FALSE(host->_holders_unreferenced(true));
	// The second binding is still told after the first refused.
	EXPECT_EQ(ext_log, (std::vector<std::string>{ "ext unreference", "binding down first", "binding down second" }));
	first.value = true;
}

// ---------------------------------------------------------------------------
// Virtual lookups and class names

struct VirtualCase {
	const char *label;
	bool hashed_call_data;
	bool hashed_function;
	bool legacy_call_data;
	bool legacy_function;
	bool call_with_data;
	const char *method;
	void *expected;
};

TEST_F(ObjectExtensionInstanceTest, VirtualLookupPrefersHashedFormsAndMarksMissingOnes) {
	ASSERT_NE(attach(), nullptr);
	void *const missing = reinterpret_cast<void *>(~uintptr_t(0));
	const VirtualCase cases[] = {
		{ "hashed call data", true, true, true, true, true, "_process", &call_data_token },
		// Call data needs the call-with-data entry.
		{ "hashed function", true, true, true, true, false, "_process", reinterpret_cast<void *>(&fake_virtual_impl) },
		{ "legacy call data", false, false, true, true, true, "_process", &call_data_token_legacy },
		{ "legacy function", false, false, true, true, false, "_process", reinterpret_cast<void *>(&fake_virtual_impl_legacy) },
		{ "not implemented", true, true, true, true, true, "_ready", missing },
		{ "no lookups", false, false, false, false, false, "_process", missing },
	};
	for (const VirtualCase &c : cases) {
		SCOPED_TRACE(c.label);
		record->get_virtual_call_data_func = c.hashed_call_data ? &fake_get_call_data2 : nullptr;
		record->get_virtual_func = c.hashed_function ? &fake_get_virtual2 : nullptr;
		record->get_virtual_call_data = c.legacy_call_data ? &fake_get_call_data : nullptr;
		record->get_virtual = c.legacy_function ? &fake_get_virtual : nullptr;
		record->call_virtual_with_data_func = c.call_with_data ? &fake_call_with_data : nullptr;
		void *cell = nullptr;
		host->lookup_extension_virtual(42, &cell, StringName(c.method), false);
		EXPECT_EQ(cell, c.expected);
	}
}

TEST_F(ObjectExtensionInstanceTest, ClassNameShownToALibrary) {
	ZVExtension *library = memnew(ZVExtension);
	ZVExtension *other = memnew(ZVExtension);
	record->library = library;
	EXPECT_EQ(text_of(host->get_class_name_for_extension_library(library)), "ExtHost");
	ASSERT_NE(attach(), nullptr);
	EXPECT_EQ(text_of(host->get_class_name_for_extension_library(library)), "FakeNode");
	// Another library sees the class when exposed, else the nearest exposed ancestor.
	EXPECT_EQ(text_of(host->get_class_name_for_extension_library(other)), "FakeNode");
	ClassDB::unregister_extension_class(record->class_name);
	record->is_exposed = false;
	ClassDB::register_extension_class(record);
	EXPECT_EQ(text_of(host->get_class_name_for_extension_library(other)), "ExtHost");
	record->is_placeholder = true;
	EXPECT_EQ(text_of(host->get_class_name_for_extension_library(library)), "FakeNode");
	record->is_placeholder = false;
	memdelete(library);
	memdelete(other);
}

// ---------------------------------------------------------------------------
// Instance bindings

struct BindingTrace {
	static std::vector<std::string> events;
	static void *create(void *p_token, void *) {
		events.push_back("create " + std::to_string(*static_cast<int *>(p_token)));
		return p_token;
	}
	static void free(void *p_token, void *, void *p_binding) {
		events.push_back("free " + std::to_string(*static_cast<int *>(p_token)) + (p_binding == p_token ? "" : " wrong binding"));
	}
};
std::vector<std::string> BindingTrace::events;

class ObjectInstanceBindingTest : public ObjectModelTest {
protected:
	ExtHost *host = nullptr;
	int tokens[6] = { 0, 1, 2, 3, 4, 5 };
	InstanceBindingCallbacks callbacks;

	void SetUp() override {
		ObjectModelTest::SetUp();
		BindingTrace::events.clear();
		host = memnew(ExtHost);
		callbacks.create_callback = &BindingTrace::create;
		callbacks.free_callback = &BindingTrace::free;
	}
	void TearDown() override {
		if (host) {
			memdelete(host);
		}
		ObjectModelTest::TearDown();
	}
};

TEST_F(ObjectInstanceBindingTest, LookupWithoutCallbacksNeverCreates) {
	EXPECT_EQ(host->get_instance_binding(&tokens[0], nullptr), nullptr);
	EXPECT_EQ(host->get_instance_binding_count(), 0u);
	EXPECT_FALSE(host->has_instance_binding(&tokens[0]));
	EXPECT_TRUE(BindingTrace::events.empty());
}

TEST_F(ObjectInstanceBindingTest, BindingsAreCreatedOnceGrowAndAreFreedInOrderWithTheObject) {
	// Five entries cross two capacity doublings (2 to 4, 4 to 8).
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(host->get_instance_binding(&tokens[i], &callbacks), &tokens[i]);
	}
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(host->get_instance_binding(&tokens[i], &callbacks), &tokens[i]);
		EXPECT_TRUE(host->has_instance_binding(&tokens[i]));
	}
	EXPECT_FALSE(host->has_instance_binding(&tokens[5]));
	EXPECT_EQ(host->get_instance_binding_count(), 5u);
	EXPECT_EQ(BindingTrace::events.size(), 5u);

	BindingTrace::events.clear();
	memdelete(host);
	host = nullptr;
	EXPECT_EQ(BindingTrace::events, (std::vector<std::string>{ "free 0", "free 1", "free 2", "free 3", "free 4" }));
}

TEST_F(ObjectInstanceBindingTest, FreeingABindingClosesTheGap) {
	for (int i = 0; i < 3; i++) {
		host->get_instance_binding(&tokens[i], &callbacks);
	}
	BindingTrace::events.clear();
	host->free_instance_binding(&tokens[5]);
	EXPECT_TRUE(BindingTrace::events.empty());
	EXPECT_EQ(host->get_instance_binding_count(), 3u);

	host->free_instance_binding(&tokens[1]);
	EXPECT_EQ(BindingTrace::events, (std::vector<std::string>{ "free 1" }));
	EXPECT_EQ(host->get_instance_binding_count(), 2u);
	EXPECT_FALSE(host->has_instance_binding(&tokens[1]));
	EXPECT_EQ(host->get_instance_binding(&tokens[2], nullptr), &tokens[2]);

	// The freed slot is reused without losing the others.
	host->get_instance_binding(&tokens[3], &callbacks);
	EXPECT_EQ(host->get_instance_binding(&tokens[0], nullptr), &tokens[0]);
	EXPECT_EQ(host->get_instance_binding(&tokens[3], nullptr), &tokens[3]);
}

TEST_F(ObjectInstanceBindingTest, SetInstanceBindingOwnsOnlyTheFirstEntry) {
	static char first[] = "first";
	host->set_instance_binding(&tokens[0], first, &callbacks);
	EXPECT_EQ(host->get_instance_binding_count(), 1u);
	EXPECT_EQ(host->get_instance_binding(&tokens[0], nullptr), first);

	static char second[] = "second";
	const std::string reports = capture_reports([&]() { host->set_instance_binding(&tokens[1], second, &callbacks); });
	EXPECT_NE(reports.find("Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true."), std::string::npos) << reports;
	EXPECT_FALSE(host->has_instance_binding(&tokens[1]));

	// The free callback gets the binding as set (not the token), so keep it out of the trace.
	host->free_instance_binding(&tokens[0]);
	EXPECT_EQ(host->get_instance_binding_count(), 0u);
}

TEST_F(ObjectInstanceBindingTest, AnEmptiedEntryGetsAFreshEntryBehindIt) {
	// An entry without a binding is kept; asking with callbacks appends a new one.
	InstanceBindingCallbacks no_free;
	host->set_instance_binding(&tokens[0], nullptr, &no_free);
	EXPECT_EQ(host->get_instance_binding(&tokens[0], &callbacks), &tokens[0]);
	EXPECT_EQ(host->get_instance_binding_count(), 2u);
	EXPECT_EQ(BindingTrace::events, (std::vector<std::string>{ "create 0" }));
}

} // namespace
