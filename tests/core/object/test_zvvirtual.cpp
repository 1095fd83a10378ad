#include "core/object/zvvirtual.h"

#include "core/extension/zv_extension.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/zvtype.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "core/io/script_stub_fixture.h"
#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A class with hooks of each shape; its operations default as an engine
// class's would.
class HookHost : public Object {
	ZVCLASS(HookHost, Object);

public:
	ZVVIRTUAL1R(bool, _accept, int32_t)
	ZVVIRTUAL0RC_REQUIRED(String, _get_label)
	ZVVIRTUAL2(_record, String, bool)

	bool accept(int32_t p_value) {
		bool ret = false;
		_zvvirtual__accept_call(p_value, ret);
		return ret;
	}
	String get_label() const {
		String ret = "default";
		_zvvirtual__get_label_call(ret);
		return ret;
	}
	bool record(const String &p_text, bool p_flag) { return _zvvirtual__record_call(p_text, p_flag); }
};

// A script instance that answers "_accept" (one argument) and "_record";
// everything else is missing.
class HookScriptInstance : public StubScriptInstance {
public:
	std::vector<std::string> *log = nullptr;
	Variant accept_result = true;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = text_of(String(p_method));
		if (name == "_accept") {
			if (p_argcount != 1) {
				r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_error.expected = 1;
				return Variant();
			}
			log->push_back("script _accept " + std::to_string(int64_t(*p_args[0])));
			return accept_result;
		}
		if (name == "_record") {
			log->push_back("script _record " + text_of(String(*p_args[0])) + " " + (p_args[1]->booleanize() ? "true" : "false"));
			return Variant(int64_t(99)); // Discarded: the hook has no result.
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

// The fake extension class: what it was asked and given.
struct ExtensionLog {
	std::vector<std::string> calls;
	int lookups = 0;
	uint32_t last_hash = 0;
	int64_t last_int = 0;
	bool override_accept = true;
};
ExtensionLog ext_log;
char instance_data[] = "instance";

void ext_accept(ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	EXPECT_EQ(p_instance, instance_data);
	ext_log.last_int = *static_cast<const int64_t *>(p_args[0]);
	ext_log.calls.push_back("ext _accept");
	*static_cast<uint8_t *>(r_ret) = 7; // Any nonzero byte is true.
}

void ext_get_label(ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	EXPECT_EQ(p_args, nullptr);
	ext_log.calls.push_back("ext _get_label");
	*static_cast<String *>(r_ret) = "from extension";
}

ZVExtensionClassCallVirtual ext_get_virtual(void *, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	ext_log.lookups++;
	ext_log.last_hash = p_hash;
	const std::string name = text_of(String(*static_cast<const StringName *>(p_name)));
	if (name == "_accept" && ext_log.override_accept) {
		return &ext_accept;
	}
	if (name == "_get_label") {
		return &ext_get_label;
	}
	return nullptr;
}

// The call-with-data form: the lookup hands back data, one function runs all.
char accept_data[] = "accept data";

void *ext_get_call_data(void *, ZVExtensionConstStringNamePtr p_name, uint32_t) {
	ext_log.lookups++;
	const std::string name = text_of(String(*static_cast<const StringName *>(p_name)));
	return name == "_accept" ? accept_data : nullptr;
}

void ext_call_with_data(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, void *p_data, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	EXPECT_EQ(p_instance, instance_data);
	EXPECT_EQ(p_data, accept_data);
	ext_log.calls.push_back("with data " + text_of(String(*static_cast<const StringName *>(p_name))));
	ext_log.last_int = *static_cast<const int64_t *>(p_args[0]);
	*static_cast<uint8_t *>(r_ret) = 0;
}

ZVExtensionClassInstancePtr ext_recreate(void *, ZVExtensionObjectPtr) {
	return instance_data;
}

void ext_free(void *, ZVExtensionClassInstancePtr) {}

class ZVVirtualTest : public ObjectModelTest {
protected:
	HookHost *host = nullptr;
	ObjectZVExtension *record = nullptr;
	std::vector<std::string> script_log;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ext_log = ExtensionLog();
		host = memnew(HookHost);
		record = memnew(ObjectZVExtension);
		record->class_name = "FakeHooks";
		record->zvtype = memnew(ZVType(HookHost::get_zvtype_static(), StringName("FakeHooks")));
		record->zvtype->initialize();
		record->recreate_instance = &ext_recreate;
		record->free_instance = &ext_free;
		record->get_virtual_func = &ext_get_virtual;
	}
	void TearDown() override {
		if (host->_get_extension()) {
			host->clear_internal_extension();
		}
		memdelete(host);
		memdelete(record);
		ObjectModelTest::TearDown();
	}

	HookScriptInstance *attach_script() {
		HookScriptInstance *instance = memnew(HookScriptInstance);
		instance->log = &script_log;
		instance->owner = host;
		host->set_script_instance(instance);
		return instance;
	}
	void attach_extension() { host->reset_internal_extension(record); }
};

TEST_F(ZVVirtualTest, WithoutOverridesTheOperationKeepsItsDefault) {
	testing::internal::CaptureStderr();
	EXPECT_FALSE(host->accept(5));
	EXPECT_FALSE(host->record("x", true));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // Optional hooks are silent.
	EXPECT_EQ(host->_zvvirtual__accept, nullptr); // Engine classes never look up.
}

TEST_F(ZVVirtualTest, ScriptOverrideRunsFirstAndConvertsTheResult) {
	HookScriptInstance *script = attach_script();
	attach_extension();
	EXPECT_TRUE(host->accept(-3));
	script->accept_result = Variant(int64_t(0)); // Falsy values give false.
	EXPECT_FALSE(host->accept(4));
	EXPECT_TRUE(host->record("note", true));
	EXPECT_EQ(script_log, (std::vector<std::string>{ "script _accept -3", "script _accept 4", "script _record note true" }));
	// The extension is neither asked nor called when the script answers.
	EXPECT_EQ(ext_log.lookups, 0);
	EXPECT_TRUE(ext_log.calls.empty());
	EXPECT_EQ(host->_zvvirtual__accept, nullptr);
}

TEST_F(ZVVirtualTest, MissingScriptMethodFallsThroughToTheExtension) {
	attach_script();
	attach_extension();
	// The script lacks _get_label: the extension answers.
	EXPECT_EQ(text_of(host->get_label()), "from extension");
	EXPECT_TRUE(script_log.empty());
	EXPECT_EQ(ext_log.calls, (std::vector<std::string>{ "ext _get_label" }));
}

TEST_F(ZVVirtualTest, ExtensionOverrideIsLookedUpOnceAndGetsSixtyFourBitIntegers) {
	attach_extension();
	EXPECT_TRUE(host->accept(-1));
	// -1 arrives sign-extended to all 64 bits.
	EXPECT_EQ(ext_log.last_int, int64_t(-1));
	EXPECT_EQ(ext_log.last_hash, HookHost::_zvvirtual__accept_describe().get_compatibility_hash());
	EXPECT_EQ(host->_zvvirtual__accept, reinterpret_cast<void *>(&ext_accept));
	EXPECT_TRUE(host->accept(2147483647));
	EXPECT_EQ(ext_log.last_int, int64_t(2147483647));
	EXPECT_EQ(ext_log.lookups, 1);
	EXPECT_EQ(ext_log.calls.size(), 2u);
	// A hook the extension leaves alone is marked and not looked up again.
	EXPECT_FALSE(host->record("x", false));
	EXPECT_FALSE(host->record("y", false));
	EXPECT_EQ(ext_log.lookups, 2);
	EXPECT_EQ(host->_zvvirtual__record, reinterpret_cast<void *>(~uintptr_t(0)));
}

TEST_F(ZVVirtualTest, CallWithDataFormPassesTheLookedUpData) {
	record->get_virtual_call_data_func = &ext_get_call_data;
	record->call_virtual_with_data_func = &ext_call_with_data;
	attach_extension();
	EXPECT_FALSE(host->accept(-2)); // The override wrote a zero byte.
	EXPECT_EQ(ext_log.last_int, int64_t(-2));
	EXPECT_EQ(ext_log.calls, (std::vector<std::string>{ "with data _accept" }));
	EXPECT_EQ(host->_zvvirtual__accept, static_cast<void *>(accept_data));
}

TEST_F(ZVVirtualTest, FunctionLookupIsCalledDirectlyEvenWithACallWithDataFunction) {
	// No hashed call-data lookup: the word came from the function lookup,
	// so it is called itself and never handed to the call-with-data function.
	record->call_virtual_with_data_func = &ext_call_with_data;
	attach_extension();
	EXPECT_TRUE(host->accept(9));
	EXPECT_EQ(ext_log.calls, (std::vector<std::string>{ "ext _accept" }));
	EXPECT_EQ(host->_zvvirtual__accept, reinterpret_cast<void *>(&ext_accept));
}

// The only test that leaves _get_label without any override: its report
// is printed once per process.
TEST_F(ZVVirtualTest, RequiredHookIsReportedOncePerHook) {
	testing::internal::CaptureStderr();
	EXPECT_EQ(text_of(host->get_label()), "default");
	EXPECT_EQ(text_of(host->get_label()), "default");
	HookHost *other = memnew(HookHost);
	EXPECT_EQ(text_of(other->get_label()), "default");
	memdelete(other);
	const std::string out = testing::internal::GetCapturedStderr();
	const std::string message = "Required virtual method HookHost::_get_label must be overridden before calling.";
	const size_t first = out.find(message);
	ASSERT_NE(first, std::string::npos) << out;
	EXPECT_EQ(out.find(message, first + 1), std::string::npos) << out;
	EXPECT_NE(out.find("_zvvirtual__get_label_call"), std::string::npos) << out;
}

TEST_F(ZVVirtualTest, DescriptionCarriesTheDeclaredFlags) {
	const MethodInfo label = HookHost::_zvvirtual__get_label_describe();
	EXPECT_EQ(text_of(String(label.name)), "_get_label");
	EXPECT_EQ(label.flags, 140u);
	EXPECT_EQ(label.return_value.type, Variant::STRING);
	const MethodInfo accept = HookHost::_zvvirtual__accept_describe();
	EXPECT_EQ(accept.flags, 8u);
	ASSERT_EQ(accept.arguments.size(), 1);
	EXPECT_EQ(accept.arguments[0].type, Variant::INT);
	EXPECT_EQ(accept.argument_metadata[0], 3);
}

} // namespace
