// The stored interface description and the C header made from it: the JSON
// dump is the stored bytes, and the header follows the declaration, comment
// and deprecation rules exactly.

#include "core/extension/zv_extension_interface_dump.h"
#include "core/io/json.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class InterfaceDumpTest : public ScratchFolderTest {
protected:
	InterfaceDumpTest() :
			ScratchFolderTest("zv_interface_dump_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
	}

	static Vector<uint8_t> bytes_of(const std::string &p_text) {
		Vector<uint8_t> out;
		for (const char c : p_text) {
			out.push_back(uint8_t(c));
		}
		return out;
	}

	static std::vector<std::string> lines_of(const std::string &p_text) {
		std::vector<std::string> out;
		size_t start = 0;
		for (size_t at = p_text.find('\n'); at != std::string::npos; at = p_text.find('\n', start)) {
			out.push_back(p_text.substr(start, at - start));
			start = at + 1;
		}
		return out;
	}

	// The header for a description with no banner lines, without the fixed
	// banner and preamble (22 lines) and the closing block (3 lines).
	std::string header_body(const std::string &p_description) {
		ZVExtensionInterfaceDump::generate_zvextension_interface_header_from(path("h.h"), bytes_of(p_description));
		const std::string header = read_file("h.h");
		std::vector<std::string> lines = lines_of(header);
		EXPECT_GE(lines.size(), 25u);
		std::string body;
		for (size_t i = 22; i + 3 < lines.size(); i++) {
			body += lines[i] + "\n";
		}
		return body;
	}
};

TEST_F(InterfaceDumpTest, JsonDumpIsTheStoredDescription) {
	const Vector<uint8_t> stored = ZVExtensionInterfaceDump::load_zvextension_interface_file();
	ASSERT_FALSE(stored.is_empty());
	ZVExtensionInterfaceDump::generate_zvextension_interface_file(path("zvextension_interface.json"));
	const std::string written = read_file("zvextension_interface.json");
	ASSERT_EQ(written.size(), size_t(stored.size()));
	EXPECT_EQ(written, std::string(reinterpret_cast<const char *>(stored.ptr()), size_t(stored.size())));

	const Variant parsed = JSON::parse_string(String::from_utf8(written.c_str(), int64_t(written.size())));
	ASSERT_EQ(parsed.get_type(), Variant::DICTIONARY);
	const Dictionary doc = parsed;
	const Array keys = doc.keys();
	ASSERT_EQ(keys.size(), 5);
	EXPECT_EQ(String(keys[0]), "_copyright");
	EXPECT_EQ(String(keys[1]), "$schema");
	EXPECT_EQ(String(keys[4]), "interface");
	EXPECT_EQ(String(doc["$schema"]), "./zvextension_interface.schema.json");
	EXPECT_EQ(int64_t(doc["format_version"]), 1);
	const Array copyright = doc["_copyright"];
	ASSERT_EQ(copyright.size(), 27);
	for (int i = 0; i < copyright.size(); i++) {
		EXPECT_EQ(String(copyright[i]).length(), 76) << i;
	}
	// Every entry has the keys the header generator relies on.
	const Array interface = doc["interface"];
	for (int i = 0; i < interface.size(); i++) {
		const Dictionary entry = interface[i];
		EXPECT_TRUE(entry.has("name") && entry.has("arguments") && entry.has("description") && entry.has("since")) << i;
	}
}

TEST_F(InterfaceDumpTest, StoredEntriesFollowTheInterfaceOrderAndVersions) {
	const Vector<uint8_t> stored = ZVExtensionInterfaceDump::load_zvextension_interface_file();
	const Dictionary doc = JSON::parse_string(String::from_utf8(reinterpret_cast<const char *>(stored.ptr()), stored.size()));
	const Array interface = doc["interface"];
	ASSERT_EQ(interface.size(), 179);
	std::vector<std::string> names;
	for (int i = 0; i < interface.size(); i++) {
		names.push_back(u8(Dictionary(interface[i])["name"]));
	}
	auto index_of = [&](const char *p_name) { return int(std::find(names.begin(), names.end(), p_name) - names.begin()); };
	EXPECT_EQ(names.front(), "get_zorvo_version");
	EXPECT_EQ(names.back(), "register_main_loop_callbacks");
	EXPECT_EQ(names[177], "editor_register_get_classes_used_callback");
	// Orders that differ from the order of registration.
	EXPECT_EQ(index_of("image_ptrw"), index_of("file_access_get_buffer") + 1);
	EXPECT_EQ(index_of("image_ptr"), index_of("image_ptrw") + 1);
	EXPECT_EQ(index_of("packed_byte_array_operator_index_const"), index_of("packed_byte_array_operator_index") + 1);
	EXPECT_EQ(index_of("packed_float32_array_operator_index"), index_of("packed_byte_array_operator_index") + 2);
	EXPECT_EQ(index_of("packed_color_array_operator_index"), index_of("packed_vector4_array_operator_index") + 2);
	EXPECT_EQ(index_of("classdb_register_extension_class"), index_of("classdb_get_class_tag") + 1);
	EXPECT_EQ(index_of("editor_add_plugin"), index_of("get_library_path") + 1);
	std::vector<std::string> unique = names;
	std::sort(unique.begin(), unique.end());
	EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());

	struct Case {
		const char *name;
		const char *since;
		const char *deprecated_since; // Empty when current.
		const char *replace_with;
	};
	const Case cases[] = {
		{ "get_zorvo_version", "4.1", "4.5", "get_zorvo_version2" },
		{ "get_zorvo_version2", "4.5", "", "" },
		{ "mem_free", "4.1", "4.6", "mem_free2" },
		{ "variant_get_type_by_name", "4.7", "", "" },
		{ "string_new_with_utf16_chars_and_len", "4.1", "4.3", "string_new_with_utf16_chars_and_len2" },
		{ "array_ref", "4.1", "4.5", "" },
		{ "dictionary_set_typed", "4.4", "", "" },
		{ "object_cast_to", "4.1", "4.7", "" },
		{ "script_instance_create2", "4.2", "4.3", "script_instance_create3" },
		{ "callable_custom_create", "4.2", "4.3", "callable_custom_create2" },
		{ "classdb_construct_object2", "4.4", "4.7", "classdb_construct_object3" },
		{ "classdb_register_extension_class5", "4.5", "4.7", "classdb_register_extension_class6" },
		{ "classdb_register_extension_class6", "4.7", "", "" },
		{ "register_main_loop_callbacks", "4.5", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const int index = index_of(c.name);
		ASSERT_LT(index, 179);
		const Dictionary entry = interface[index];
		EXPECT_EQ(u8(entry["since"]), c.since);
		EXPECT_EQ(entry.has("deprecated"), c.deprecated_since[0] != 0);
		if (entry.has("deprecated")) {
			const Dictionary deprecated = entry["deprecated"];
			EXPECT_EQ(u8(deprecated["since"]), c.deprecated_since);
			EXPECT_EQ(u8(deprecated.get("replace_with", String())), c.replace_with);
		}
	}
}

TEST_F(InterfaceDumpTest, HeaderFromTheStoredDescription) {
	ZVExtensionInterfaceDump::generate_zvextension_interface_header(path("zvextension_interface.h"));
	const std::string header = read_file("zvextension_interface.h");
	const std::vector<std::string> lines = lines_of(header);
	ASSERT_GT(lines.size(), 50u);
	EXPECT_EQ(lines[0], "/**************************************************************************/");
	EXPECT_EQ(lines[1], "/*  zvextension_interface.h                                               */");
	// The two fixed lines match the width of the banner lines that follow.
	for (int i = 0; i < 29; i++) {
		EXPECT_EQ(lines[i].size(), 76u) << i;
	}
	EXPECT_EQ(lines[29], "");
	EXPECT_EQ(lines[30], "#pragma once");
	EXPECT_EQ(header.substr(header.size() - 28), "#ifdef __cplusplus\n}\n#endif\n");

	const std::string expected[] = {
		"typedef void *(*ZVExtensionInterfaceMemAlloc2)(size_t p_bytes, ZVExtensionBool p_pad_align);\n",
		"typedef const void *ZVExtensionConstVariantPtr;\n",
		"typedef int64_t ZVExtensionInt;\n",
		"} ZVExtensionZorvoVersion; /* Deprecated in Zorvo 4.5. Use `ZVExtensionZorvoVersion2` instead. */\n\n",
		"\tconst char *string;\n",
		"} ZVExtensionClassCreationInfo; /* Deprecated in Zorvo 4.2. Use `ZVExtensionClassCreationInfo6` instead. */\n\n",
		" * @deprecated Deprecated in Zorvo 4.6. Does not allow explicitly requesting padding. Use `mem_alloc2` instead.\n",
		// Deprecated entries carry no trailer on their typedef.
		"typedef void *(*ZVExtensionInterfaceMemAlloc)(size_t p_bytes);\n\n",
		"typedef ZVExtensionInterfaceFunctionPtr (*ZVExtensionInterfaceGetProcAddress)(const char *p_function_name);\n",
		"typedef const int64_t *(*ZVExtensionInterfacePackedInt64ArrayOperatorIndexConst)(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index);\n",
		// A deprecation without a replacement.
		" * @name array_ref\n * @since 4.1\n * @deprecated Deprecated in Zorvo 4.5. Removed from interface. Use copy constructor instead.\n *\n",
		"typedef void (*ZVExtensionInterfaceArrayRef)(ZVExtensionTypePtr p_self, ZVExtensionConstTypePtr p_from);\n\n",
		"typedef void (*ZVExtensionInterfacePrintScriptErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify);\n",
	};
	for (const std::string &part : expected) {
		EXPECT_NE(header.find(part), std::string::npos) << part;
	}
}

TEST_F(InterfaceDumpTest, HeaderRulesForTypesAndEntries) {
	const std::string description = R"({
		"types": [
			{ "name": "Handle", "kind": "handle", "description": ["One line."] },
			{ "name": "OldAlias", "kind": "alias", "type": "uint32_t", "deprecated": { "since": "4.2", "message": "Too narrow.", "replace_with": "NewAlias" } },
			{ "name": "Mode", "kind": "enum", "is_bitfield": true, "description": ["First line.", "", "Third line."], "values": [
				{ "name": "MODE_A", "value": 0, "description": ["Plain."] },
				{ "name": "MODE_B", "value": -3 } ] },
			{ "name": "Record", "kind": "struct", "members": [
				{ "name": "ptr", "type": "const char*", "description": ["Two", "lines."] },
				{ "name": "count", "type": "int32_t" } ] },
			{ "name": "Callback", "kind": "function", "arguments": [ { "type": "void*" }, { "type": "int32_t", "name": "p_what" } ] },
			{ "name": "NoArgs", "kind": "function" },
			{ "name": "Unknown", "kind": "nothing" }
		],
		"interface": [
			{ "name": "thing_get_value", "since": "4.3", "arguments": [], "description": ["Brief."] },
			{ "name": "thing_set", "since": "4.1", "legacy_type_name": "LegacyThingSet",
			  "deprecated": { "since": "4.4" },
			  "arguments": [ { "name": "p_self", "type": "void*", "description": ["The thing,", "owned."] } ],
			  "return_value": { "type": "int32_t", "description": ["Zero."] },
			  "description": ["Sets.", "Second.", "Third."],
			  "see": ["Thing.set", "Thing.get"] }
		]
	})";
	const std::string expected = "/* One line. */\n"
								 "typedef void *Handle;\n"
								 "typedef uint32_t OldAlias; /* Deprecated in Zorvo 4.2. Too narrow. Use `NewAlias` instead. */\n"
								 "/* First line.\n"
								 " *\n"
								 " * Third line.\n"
								 " */\n"
								 "typedef enum {\n"
								 "\t/* Plain. */\n"
								 "\tMODE_A = 0,\n"
								 "\tMODE_B = -3,\n"
								 "} Mode;\n"
								 "\n"
								 "typedef struct {\n"
								 "\t/* Two\n"
								 "\t * lines.\n"
								 "\t */\n"
								 "\tconst char *ptr;\n"
								 "\tint32_t count;\n"
								 "} Record;\n"
								 "\n"
								 "typedef void (*Callback)(void *, int32_t p_what);\n"
								 "typedef void (*NoArgs)();\n"
								 "/**\n"
								 " * @name thing_get_value\n"
								 " * @since 4.3\n"
								 " *\n"
								 " * Brief.\n"
								 " */\n"
								 "typedef void (*ZVExtensionInterfaceThingGetValue)();\n"
								 "\n"
								 "/**\n"
								 " * @name thing_set\n"
								 " * @since 4.1\n"
								 " * @deprecated Deprecated in Zorvo 4.4.\n"
								 " *\n"
								 " * Sets.\n"
								 " *\n"
								 " * Second.\n"
								 " * Third.\n"
								 " *\n"
								 " * @param p_self The thing, owned.\n"
								 " *\n"
								 " * @return Zero.\n"
								 " *\n"
								 " * @see Thing.set\n"
								 " * @see Thing.get\n"
								 " */\n"
								 "typedef int32_t (*LegacyThingSet)(void *p_self);\n"
								 "\n";
	EXPECT_EQ(header_body(description), expected);
}

TEST_F(InterfaceDumpTest, HeaderFailuresStopAfterOpening) {
	struct Case {
		const char *name;
		std::string description;
		std::string report;
	};
	const Case cases[] = {
		{ "invalid JSON", "{ \"types\": [", "Condition \"err\" is true." },
		{ "empty document", "{}", "Condition \"data.is_empty()\" is true." },
		{ "not an object", "[1, 2]", "Condition \"data.is_empty()\" is true." },
		{ "no bytes", "", "Condition \"err\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string reports = capture_reports([&] { ZVExtensionInterfaceDump::generate_zvextension_interface_header_from(path("h.h"), bytes_of(c.description)); });
		EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
		EXPECT_TRUE(std::filesystem::exists(root / "h.h"));
		EXPECT_EQ(read_file("h.h"), "");
	}

	// A folder that does not exist: nothing is written anywhere.
	const String target = path("missing/zvextension_interface.h");
	for (const bool header : { true, false }) {
		const std::string reports = capture_reports([&] {
			if (header) {
				ZVExtensionInterfaceDump::generate_zvextension_interface_header(target);
			} else {
				ZVExtensionInterfaceDump::generate_zvextension_interface_file(target);
			}
		});
		EXPECT_NE(reports.find("Condition \"fa.is_null()\" is true. | Cannot open file '" + u8(target) + "' for writing."), std::string::npos) << reports;
	}
	EXPECT_FALSE(std::filesystem::exists(root / "missing"));
}

} // namespace
