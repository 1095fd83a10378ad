#include "core/extension/zv_extension_interface.h"

#include "core/extension/zv_extension.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include "test_zv_extension_fake_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using xc::ExtensionTest;
using xc::lookup;

class ZVExtensionInterfaceTest : public ExtensionTest {};

void first_function() {}
void second_function() {}

TEST_F(ZVExtensionInterfaceTest, EveryBuiltFamilyIsFoundByNameAndStaysStable) {
	const char *names[] = {
		// Version, memory, error reporting, native structure sizes.
		"get_zorvo_version", "get_zorvo_version2", "mem_alloc", "mem_realloc", "mem_free", "mem_alloc2", "mem_realloc2", "mem_free2",
		"print_error", "print_error_with_message", "print_warning", "print_warning_with_message", "print_script_error",
		"print_script_error_with_message", "get_native_struct_size",
		// Class registration and library services.
		"classdb_register_extension_class", "classdb_register_extension_class2", "classdb_register_extension_class3",
		"classdb_register_extension_class4", "classdb_register_extension_class5", "classdb_register_extension_class6",
		"classdb_register_extension_class_method", "classdb_register_extension_class_virtual_method",
		"classdb_register_extension_class_integer_constant", "classdb_register_extension_class_property",
		"classdb_register_extension_class_property_indexed", "classdb_register_extension_class_property_group",
		"classdb_register_extension_class_property_subgroup", "classdb_register_extension_class_signal",
		"classdb_unregister_extension_class", "get_library_path", "editor_register_get_classes_used_callback",
		"register_main_loop_callbacks"
	};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		// A copy of the text: lookups must not depend on the caller's storage.
		std::string copy = name;
		ZVExtensionInterfaceFunctionPtr first = zvextension_get_proc_address(copy.c_str());
		EXPECT_NE(first, nullptr);
		EXPECT_EQ(zvextension_get_proc_address(name), first);
	}
	// A deprecated name and its replacement are distinct functions.
	EXPECT_NE(zvextension_get_proc_address("mem_alloc"), zvextension_get_proc_address("mem_alloc2"));
	EXPECT_NE(zvextension_get_proc_address("classdb_register_extension_class"), zvextension_get_proc_address("classdb_register_extension_class6"));
}

TEST_F(ZVExtensionInterfaceTest, FullSetupPublishesEveryFamilyOnce) {
	// 161 general names less the three whose engine classes do not exist
	// yet (the XML parser and the two image functions), plus the 18
	// class-registration names.
	EXPECT_EQ(zvextension_get_interface_function_count(), 176);
	for (const char *name : { "variant_new_copy", "variant_get_ptr_utility_function", "string_new_with_utf8_chars", "string_operator_plus_eq_char",
				 "array_operator_index", "dictionary_operator_index", "script_instance_create3", "placeholder_script_instance_update",
				 "callable_custom_create2", "callable_custom_get_userdata", "classdb_construct_object3", "classdb_get_method_bind",
				 "editor_help_load_xml_from_utf8_chars" }) {
		SCOPED_TRACE(name);
		EXPECT_NE(zvextension_get_proc_address(name), nullptr);
	}
	for (const char *name : { "xml_parser_open_buffer", "image_ptrw", "image_ptr" }) {
		SCOPED_TRACE(name);
		ZVExtensionInterfaceFunctionPtr function = nullptr;
		xc::reports_of([&]() { function = zvextension_get_proc_address(name); });
		EXPECT_EQ(function, nullptr);
	}
}

TEST_F(ZVExtensionInterfaceTest, UnknownNamesReportAndReturnNull) {
	for (const char *name : { "", "mem_aloc", "MEM_ALLOC" }) {
		SCOPED_TRACE(name);
		ZVExtensionInterfaceFunctionPtr function = reinterpret_cast<ZVExtensionInterfaceFunctionPtr>(&first_function);
		const std::string reports = xc::reports_of([&]() { function = zvextension_get_proc_address(name); });
		EXPECT_EQ(function, nullptr);
		EXPECT_EQ(reports.rfind("Parameter \"function\" is null. | Attempt to get non-existent interface function: '" + std::string(name) + "'.\n", 0), 0u) << reports;
	}
}

TEST_F(ZVExtensionInterfaceTest, SecondRegistrationKeepsTheFirstAddress) {
	const int32_t count = zvextension_get_interface_function_count();
	ZVExtension::register_interface_function("xc_probe", zvextension_function_ptr(&first_function));
	const std::string reports = xc::reports_of([&]() { ZVExtension::register_interface_function("xc_probe", zvextension_function_ptr(&second_function)); });
	EXPECT_EQ(reports.rfind("Condition \"zvextension_interface_functions.has(p_function_name)\" is true. | Attempt to register interface function 'xc_probe', which appears to be already registered.\n", 0), 0u) << reports;
	EXPECT_EQ(ZVExtension::get_interface_function("xc_probe"), zvextension_function_ptr(&first_function));
	EXPECT_EQ(zvextension_get_interface_function_count(), count + 1);

	ZVExtension::finalize_vedorodivazi();
	EXPECT_EQ(zvextension_get_interface_function_count(), 0);
	ZVExtension::initialize_vedorodivazi();
}

TEST_F(ZVExtensionInterfaceTest, MemoryFunctionsShareTheEngineAllocator) {
	auto mem_alloc = lookup<ZVExtensionInterfaceMemAlloc>("mem_alloc");
	auto mem_realloc = lookup<ZVExtensionInterfaceMemRealloc>("mem_realloc");
	auto mem_free = lookup<ZVExtensionInterfaceMemFree>("mem_free");
	auto mem_alloc2 = lookup<ZVExtensionInterfaceMemAlloc2>("mem_alloc2");
	auto mem_realloc2 = lookup<ZVExtensionInterfaceMemRealloc2>("mem_realloc2");
	auto mem_free2 = lookup<ZVExtensionInterfaceMemFree2>("mem_free2");

	const uint64_t usage = Memory::get_usage();
	// Any allocation function pairs with any release function, whatever the pad flag.
	for (ZVExtensionBool pad : { ZVExtensionBool(0), ZVExtensionBool(1) }) {
		uint8_t *block = static_cast<uint8_t *>(mem_alloc(24));
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(Memory::get_usage(), usage + 24);
		memset(block, 0xAB, 24);
		block = static_cast<uint8_t *>(mem_realloc2(block, 64, pad));
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(block[23], 0xAB);
		EXPECT_EQ(Memory::get_usage(), usage + 64);
		mem_free2(block, pad);
		EXPECT_EQ(Memory::get_usage(), usage);

		void *padded = mem_alloc2(8, pad);
		mem_free(padded);
		EXPECT_EQ(Memory::get_usage(), usage);
	}

	// Resizing null allocates; resizing to zero releases and returns null.
	void *fresh = mem_realloc(nullptr, 32);
	ASSERT_NE(fresh, nullptr);
	EXPECT_EQ(Memory::get_usage(), usage + 32);
	EXPECT_EQ(mem_realloc(fresh, 0), nullptr);
	EXPECT_EQ(Memory::get_usage(), usage);

	const std::string reports = xc::reports_of([&]() { mem_free(nullptr); });
	EXPECT_EQ(reports.rfind("Parameter \"p_ptr\" is null. | \n", 0), 0u) << reports;
}

TEST_F(ZVExtensionInterfaceTest, VersionRecordsAgree) {
	ZVExtensionZorvoVersion version = {};
	ZVExtensionZorvoVersion2 version2 = {};
	lookup<ZVExtensionInterfaceGetZorvoVersion>("get_zorvo_version")(&version);
	lookup<ZVExtensionInterfaceGetZorvoVersion2>("get_zorvo_version2")(&version2);

	EXPECT_EQ(version.major, 4u);
	EXPECT_EQ(version.minor, 7u);
	EXPECT_EQ(version.patch, 2u);
	EXPECT_STREQ(version.string, "Zorvo Engine v4.7.2.stable.kilna");
	EXPECT_EQ(version2.major, 4u);
	EXPECT_EQ(version2.minor, 7u);
	EXPECT_EQ(version2.patch, 2u);
	EXPECT_EQ(version2.hex, 0x040702u);
	EXPECT_STREQ(version2.status, "stable");
	EXPECT_STREQ(version2.build, "kilna");
	EXPECT_STREQ(version2.string, version.string);
	ASSERT_NE(version2.hash, nullptr);
}

TEST_F(ZVExtensionInterfaceTest, ErrorFunctionsReportWithTheirType) {
	struct Case {
		const char *name;
		bool with_message;
		const char *type_word;
		ErrorHandlerType type;
	};
	const Case cases[] = {
		{ "print_error", false, "ERROR", ERR_HANDLER_ERROR },
		{ "print_error_with_message", true, "ERROR", ERR_HANDLER_ERROR },
		{ "print_warning", false, "WARNING", ERR_HANDLER_WARNING },
		{ "print_warning_with_message", true, "WARNING", ERR_HANDLER_WARNING },
		{ "print_script_error", false, "SCRIPT ERROR", ERR_HANDLER_SCRIPT },
		{ "print_script_error_with_message", true, "SCRIPT ERROR", ERR_HANDLER_SCRIPT },
	};
	struct Seen {
		std::string function;
		std::string file;
		int line = 0;
		std::string error;
		std::string message;
		bool editor_notify = true;
		ErrorHandlerType type = ERR_HANDLER_SHADER;
		static void record(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
			Seen *seen = static_cast<Seen *>(p_userdata);
			*seen = { p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type };
		}
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Seen seen;
		ErrorHandlerList handler;
		handler.errfunc = &Seen::record;
		handler.userdata = &seen;
		const bool was_ready = os_printing_ready;
		os_printing_ready = true;
		add_error_handler(&handler);
		testing::internal::CaptureStderr();
		if (c.with_message) {
			lookup<ZVExtensionInterfacePrintErrorWithMessage>(c.name)("broken", "details", "ext_func", "ext.cpp", 42, 0);
		} else {
			lookup<ZVExtensionInterfacePrintError>(c.name)("broken", "ext_func", "ext.cpp", 42, 0);
		}
		const std::string printed = testing::internal::GetCapturedStderr();
		remove_error_handler(&handler);
		os_printing_ready = was_ready;

		EXPECT_EQ(seen.function, "ext_func");
		EXPECT_EQ(seen.file, "ext.cpp");
		EXPECT_EQ(seen.line, 42);
		EXPECT_EQ(seen.error, "broken");
		EXPECT_EQ(seen.message, c.with_message ? "details" : "");
		EXPECT_FALSE(seen.editor_notify);
		EXPECT_EQ(seen.type, c.type);
		// Printed although the editor is not to be notified.
		EXPECT_EQ(printed.rfind(std::string(c.type_word) + ":", 0), 0u) << printed;
		EXPECT_NE(printed.find("ext_func (ext.cpp:42)"), std::string::npos) << printed;
	}
}

TEST_F(ZVExtensionInterfaceTest, NativeStructSizeComesFromTheClassDatabase) {
	auto get_size = lookup<ZVExtensionInterfaceGetNativeStructSize>("get_native_struct_size");
	ClassDB::register_native_struct("XcStruct", "int a;int b", 8);
	const StringName known("XcStruct");
	EXPECT_EQ(get_size(&known), 8u);

	const StringName unknown("XcNoSuchStruct");
	uint64_t size = 1;
	const std::string reports = xc::reports_of([&]() { size = get_size(&unknown); });
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(reports.rfind("Condition \"!native_structs.has(p_name)\" is true. Returning: 0 | \n", 0), 0u) << reports;
}

} // namespace
