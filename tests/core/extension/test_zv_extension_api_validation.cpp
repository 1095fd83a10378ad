// Checking an older interface description against the running engine: a
// fresh description validates silently; each kind of difference is printed
// with its entry path, and the tolerated changes (argument names, hashes with
// a compatibility bind, growing _MAX values) pass.

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/extension/zv_extension_api_dump.h"
#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/extension/test_zv_extension_api_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ApiCheckWidget : public Object {
	ZVCLASS(ApiCheckWidget, Object);

public:
	enum Mode {
		MODE_A,
		MODE_B,
		MODE_MAX,
	};
	static constexpr int64_t LIMIT = 7;

	int64_t level = 0;
	int64_t scale(int64_t p_value, const String &p_label) const { return p_value + p_label.length(); }
	int64_t scale_old(int64_t p_value) const { return p_value; }
	void poke() {}
	int64_t get_level() const { return level; }
	void set_level(int64_t p_level) { level = p_level; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("scale", "value", "label"), &ApiCheckWidget::scale);
		// An older signature of scale, still callable by its old hash.
		ClassDB::bind_compatibility_method(D_METHOD("scale", "value"), &ApiCheckWidget::scale_old);
		ClassDB::bind_method(D_METHOD("poke"), &ApiCheckWidget::poke);
		ClassDB::bind_method(D_METHOD("get_level"), &ApiCheckWidget::get_level);
		ClassDB::bind_method(D_METHOD("set_level", "level"), &ApiCheckWidget::set_level);
		ClassDB::add_virtual_method(get_class_static(), MethodInfo(Variant::INT, "_measure", PropertyInfo(Variant::INT, "x")), true, Vector<String>{ "x" });
		BIND_ENUM_CONSTANT(MODE_A);
		BIND_ENUM_CONSTANT(MODE_B);
		BIND_ENUM_CONSTANT(MODE_MAX);
		BIND_CONSTANT(LIMIT);
		ADD_SIGNAL(MethodInfo("changed", PropertyInfo(Variant::INT, "amount")));
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
	}
};

} // namespace

VARIANT_ENUM_CAST(ApiCheckWidget::Mode);

namespace {

Dictionary find_named(const Array &p_array, const String &p_name) {
	for (int i = 0; i < p_array.size(); i++) {
		const Dictionary entry = p_array[i];
		if (entry.has("name") && String(entry["name"]) == p_name) {
			return entry;
		}
	}
	return Dictionary();
}

// Entries of the reference are shared with the document that holds them, so
// editing the one returned here edits the reference.
Dictionary widget_of(const Dictionary &p_api) {
	return find_named(p_api["classes"], "ApiCheckWidget");
}

Dictionary widget_method(const Dictionary &p_api, const char *p_name) {
	return find_named(widget_of(p_api)["methods"], p_name);
}

size_t count_of(const std::string &p_text, const std::string &p_part) {
	size_t count = 0;
	for (size_t at = p_text.find(p_part); at != std::string::npos; at = p_text.find(p_part, at + 1)) {
		count++;
	}
	return count;
}

class ExtensionApiValidationTest : public ExtensionApiTest {
protected:
	ExtensionApiValidationTest() :
			ExtensionApiTest("zv_api_validation_") {}

	void SetUp() override {
		ExtensionApiTest::SetUp();
		ClassDB::register_class<ApiCheckWidget>();
	}

	// The current description as an older engine would have written it:
	// through JSON, so every number comes back as a float.
	Dictionary reference() const {
		const String text = JSON::stringify(ZVExtensionAPIDump::generate_extension_api(false), "\t", false);
		return JSON::parse_string(text);
	}

	// Validates p_reference from a file; the reports and prints go to r_output.
	Error validate(const Dictionary &p_reference, std::string &r_output) {
		write_file("extension_api.json", u8(JSON::stringify(p_reference, "\t", false)));
		Error result = OK;
		const String file = path("extension_api.json");
		r_output = capture_reports([&] { result = ZVExtensionAPIDump::validate_extension_json_file(file); });
		return result;
	}
};

TEST_F(ExtensionApiValidationTest, CurrentDescriptionValidatesSilently) {
	std::string output;
	EXPECT_EQ(validate(reference(), output), OK);
	EXPECT_EQ(output, "");

	// The file written by the dump itself, with its trailing line break.
	ZVExtensionAPIDump::generate_extension_json_file(path("dumped.json"), true);
	Error result = ERR_BUG;
	const String file = path("dumped.json");
	output = capture_reports([&] { result = ZVExtensionAPIDump::validate_extension_json_file(file); });
	EXPECT_EQ(result, OK);
	EXPECT_EQ(output, "");
}

TEST_F(ExtensionApiValidationTest, HeaderVersionGatesTheComparison) {
	struct Case {
		const char *name;
		std::function<void(Dictionary &)> edit;
		const char *expected;
	};
	const Case cases[] = {
		{ "newer minor", [](Dictionary &h) { h["version_minor"] = 8; }, "Condition \"minor > 7\" is true. Returning: ERR_INVALID_DATA | JSON API dump is for a newer version of the engine: 4.8" },
		{ "other major", [](Dictionary &h) { h["version_major"] = 3; }, "Condition \"major != 4\" is true. Returning: ERR_INVALID_DATA | JSON API dump is for a different engine version (3) than this one (4)" },
		{ "no major", [](Dictionary &h) { h.erase("version_major"); }, "Condition \"!header.has(\"version_major\")\" is true. Returning: ERR_INVALID_DATA" },
		{ "no minor", [](Dictionary &h) { h.erase("version_minor"); }, "Condition \"!header.has(\"version_minor\")\" is true. Returning: ERR_INVALID_DATA" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Dictionary ref = reference();
		Dictionary header = ref["header"];
		c.edit(header);
		// A class that no longer exists would be reported if the passes ran.
		Array(ref["classes"]).push_back(find_named(ref["classes"], "ApiCheckWidget").duplicate(true));
		Dictionary(Array(ref["classes"]).back())["name"] = "GhostClass";
		std::string output;
		EXPECT_EQ(validate(ref, output), ERR_INVALID_DATA);
		EXPECT_NE(output.find(c.expected), std::string::npos) << output;
		EXPECT_EQ(output.find("GhostClass"), std::string::npos) << output;
	}

	// Older minor versions and any patch number are accepted.
	Dictionary ref = reference();
	Dictionary header = ref["header"];
	header["version_minor"] = 1;
	header["version_patch"] = 99;
	std::string output;
	EXPECT_EQ(validate(ref, output), OK);
	EXPECT_EQ(output, "");
}

TEST_F(ExtensionApiValidationTest, DifferencesArePrintedWithTheirPaths) {
	struct Case {
		const char *name;
		std::function<void(Dictionary &)> edit;
		Error expected_result;
		// Empty when nothing may be printed.
		std::string expected;
	};
	const std::string prefix = "Validate extension JSON: ";
	const Case cases[] = {
		{ "argument renamed", [](Dictionary &r) { Dictionary(Array(widget_method(r, "scale")["arguments"])[0])["name"] = "amount"; }, OK, "" },
		{ "argument type changed", [](Dictionary &r) { Dictionary(Array(widget_method(r, "scale")["arguments"])[0])["type"] = "String"; }, ERR_INVALID_DATA, prefix + "Error: Field 'classes/ApiCheckWidget/methods/scale/arguments/0': type changed value in new API, from \"String\" to \"int\"." },
		{ "argument list grew", [](Dictionary &r) { Array(widget_method(r, "scale")["arguments"]).remove_at(1); }, ERR_INVALID_DATA, prefix + "Error: Field 'classes/ApiCheckWidget/methods/scale/arguments': size changed value in new API, from 1 to 2." },
		{ "hash of the older signature", [](Dictionary &r) {
			 Dictionary scale = widget_method(r, "scale");
			 scale["hash"] = Array(scale["hash_compatibility"])[0];
		 },
				OK, "" },
		{ "hash changed", [](Dictionary &r) { widget_method(r, "poke")["hash"] = 42; }, ERR_INVALID_DATA, prefix + "Error: Hash changed for 'classes/ApiCheckWidget/methods/poke', from 0000002A to " },
		{ "hash missing", [](Dictionary &r) { widget_method(r, "poke").erase("hash"); }, ERR_INVALID_DATA, prefix + "JSON file: element of base array 'classes/ApiCheckWidget/methods' is missing the field: 'hash'." },
		// Older descriptions gave virtual methods no hash.
		{ "virtual without hash", [](Dictionary &r) { widget_method(r, "_measure").erase("hash"); }, OK, "" },
		{ "field missing in reference", [](Dictionary &r) { widget_method(r, "poke").erase("is_const"); }, ERR_INVALID_DATA, prefix + "JSON file: Missing field in 'classes/ApiCheckWidget/methods/poke': is_const" },
		{ "optional field added", [](Dictionary &r) { widget_method(r, "get_level").erase("return_value"); }, ERR_INVALID_DATA, prefix + "JSON file: Field was added in a way that breaks compatibility 'classes/ApiCheckWidget/methods/get_level': return_value" },
		{ "constant changed", [](Dictionary &r) { Dictionary(Array(widget_of(r)["constants"])[0])["value"] = 8; }, ERR_INVALID_DATA, prefix + "Error: Field 'classes/ApiCheckWidget/constants/LIMIT': value changed value in new API, from 8.0 to 7." },
		{ "_MAX grew", [](Dictionary &r) { Dictionary(Array(find_named(widget_of(r)["enums"], "Mode")["values"])[2])["value"] = 1; }, OK, "" },
		{ "_MAX shrank", [](Dictionary &r) { Dictionary(Array(find_named(widget_of(r)["enums"], "Mode")["values"])[2])["value"] = 5; }, ERR_INVALID_DATA, prefix + "Error: Field 'classes/ApiCheckWidget/enums/Mode/values/MODE_MAX': value changed value in new API, from 5.0 to 2." },
		{ "enum value changed", [](Dictionary &r) { Dictionary(Array(find_named(widget_of(r)["enums"], "Mode")["values"])[1])["value"] = 4; }, ERR_INVALID_DATA, prefix + "Error: Field 'classes/ApiCheckWidget/enums/Mode/values/MODE_B': value changed value in new API, from 4.0 to 1." },
		{ "property type changed", [](Dictionary &r) { Dictionary(Array(widget_of(r)["properties"])[0])["type"] = "float"; }, ERR_INVALID_DATA, prefix + "Error: Field 'classes/ApiCheckWidget/properties/level': type changed value in new API, from \"float\" to \"int\"." },
		{ "signal removed", [](Dictionary &r) { Dictionary(Array(widget_of(r)["signals"])[0])["name"] = "vanished"; }, ERR_INVALID_DATA, prefix + "API was removed: classes/ApiCheckWidget/signals/vanished" },
		{ "operator overload removed", [](Dictionary &r) {
			 Dictionary op;
			 op["name"] = "==";
			 op["right_type"] = "Ghost";
			 op["return_type"] = "bool";
			 Array(find_named(r["builtin_classes"], "Vector2")["operators"]).push_back(op);
		 },
				ERR_INVALID_DATA, prefix + "API was removed: builtin_classes/Vector2/operators/== Ghost" },
		{ "constructor removed", [](Dictionary &r) {
			 Dictionary constructor;
			 constructor["index"] = 99.0;
			 Array(find_named(r["builtin_classes"], "Vector2")["constructors"]).push_back(constructor);
		 },
				ERR_INVALID_DATA, prefix + "API was removed: builtin_classes/Vector2/constructors/99\n" },
		{ "singleton removed", [](Dictionary &r) {
			 Dictionary ghost;
			 ghost["name"] = "GhostServer";
			 ghost["type"] = "Object";
			 Array singletons;
			 singletons.push_back(ghost);
			 r["singletons"] = singletons;
		 },
				// This engine has no singletons at all here.
				ERR_INVALID_DATA, "Condition \"!p_new_api.has(p_base_array)\" is true. Returning: false | New API lacks base array: singletons" },
		{ "global constant removed", [](Dictionary &r) {
			 Dictionary ghost;
			 ghost["name"] = "GHOST_LIMIT";
			 ghost["value"] = 1;
			 ghost["is_bitfield"] = false;
			 Array(r["global_constants"]).push_back(ghost);
		 },
				ERR_INVALID_DATA, prefix + "API was removed: global_constants/GHOST_LIMIT" },
		{ "global enum value changed", [](Dictionary &r) { Dictionary(Array(find_named(r["global_enums"], "Side")["values"])[1])["value"] = 9; }, ERR_INVALID_DATA, prefix + "Error: Field 'global_enums/Side/values/SIDE_TOP': value changed value in new API, from 9.0 to 1." },
		{ "global enum turned bitfield", [](Dictionary &r) { find_named(r["global_enums"], "Side")["is_bitfield"] = true; }, ERR_INVALID_DATA, prefix + "Error: Field 'global_enums/Side': is_bitfield changed value in new API, from true to false." },
		{ "entry without its key", [](Dictionary &r) { widget_method(r, "poke").erase("name"); }, ERR_INVALID_DATA, prefix + "JSON file: element of base array 'classes/ApiCheckWidget/methods' is missing the field: 'name'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Dictionary ref = reference();
		c.edit(ref);
		std::string output;
		EXPECT_EQ(validate(ref, output), c.expected_result);
		if (c.expected.empty()) {
			if (c.expected_result == OK) {
				EXPECT_EQ(output, "");
			}
		} else {
			EXPECT_NE(output.find(c.expected), std::string::npos) << output;
		}
	}
}

TEST_F(ExtensionApiValidationTest, KeysOfAFieldNameTheHoldingEntry) {
	Dictionary ref = reference();
	Dictionary return_value = widget_method(ref, "get_level")["return_value"];
	return_value["hint"] = "old";
	return_value.erase("type");
	std::string output;
	EXPECT_EQ(validate(ref, output), ERR_INVALID_DATA);
	EXPECT_NE(output.find("Validate extension JSON: Error: Field 'classes/ApiCheckWidget/methods/get_level': hint was removed."), std::string::npos) << output;
	EXPECT_NE(output.find("Validate extension JSON: Error: Field 'classes/ApiCheckWidget/methods/get_level': type was added with value int."), std::string::npos) << output;
}

TEST_F(ExtensionApiValidationTest, RemovedClassIsReportedOnceAcrossPasses) {
	Dictionary ref = reference();
	Dictionary ghost = widget_of(ref).duplicate(true);
	ghost["name"] = "GhostClass";
	Array(ref["classes"]).push_back(ghost);
	std::string output;
	EXPECT_EQ(validate(ref, output), ERR_INVALID_DATA);
	EXPECT_EQ(count_of(output, "API was removed: classes/GhostClass"), 1u) << output;
	// Nothing else differs.
	EXPECT_EQ(count_of(output, "Validate extension JSON"), 1u) << output;
}

TEST_F(ExtensionApiValidationTest, SingletonsCompareByNameAndMayBeAbsentFromTheReference) {
	Engine *engine = memnew(Engine);
	ApiCheckWidget *service = memnew(ApiCheckWidget);
	engine->add_singleton(Engine::Singleton("CheckService", service));

	Dictionary ref = reference();
	ASSERT_TRUE(ref.has("singletons"));
	Dictionary ghost;
	ghost["name"] = "GhostServer";
	ghost["type"] = "Object";
	Array(ref["singletons"]).push_back(ghost);
	Dictionary(Array(ref["singletons"])[0])["type"] = "Node";
	std::string output;
	EXPECT_EQ(validate(ref, output), ERR_INVALID_DATA);
	EXPECT_NE(output.find("Validate extension JSON: API was removed: singletons/GhostServer"), std::string::npos) << output;
	EXPECT_NE(output.find("Validate extension JSON: Error: Field 'singletons/CheckService': type changed value in new API, from \"Node\" to \"ApiCheckWidget\"."), std::string::npos) << output;

	ref.erase("singletons");
	EXPECT_EQ(validate(ref, output), OK);
	EXPECT_EQ(output, "");

	memdelete(engine);
	memdelete(service);
}

TEST_F(ExtensionApiValidationTest, UnreadableOrInvalidFilesStopBeforeComparing) {
	const String missing = path("missing.json");
	Error result = OK;
	std::string output = capture_reports([&] { result = ZVExtensionAPIDump::validate_extension_json_file(missing); });
	EXPECT_NE(result, OK);
	EXPECT_NE(output.find("Validate extension JSON: Could not open file '" + u8(missing) + "'."), std::string::npos) << output;

	write_file("broken.json", "{\n\"header\": [1, 2,\n");
	const String broken = path("broken.json");
	output = capture_reports([&] { result = ZVExtensionAPIDump::validate_extension_json_file(broken); });
	EXPECT_NE(result, OK);
	EXPECT_NE(output.find("Validate extension JSON: Error parsing '" + u8(broken) + "' at line "), std::string::npos) << output;

	// A root that is not an object has no header.
	write_file("list.json", "[1, 2]");
	const String list = path("list.json");
	output = capture_reports([&] { result = ZVExtensionAPIDump::validate_extension_json_file(list); });
	EXPECT_EQ(result, ERR_INVALID_DATA);
	EXPECT_NE(output.find("Condition \"!header.has(\"version_major\")\" is true."), std::string::npos) << output;
}

TEST_F(ExtensionApiValidationTest, FieldComparisonOfValuesArraysAndDictionaries) {
	struct Case {
		const char *name;
		Variant old_value;
		Variant new_value;
		bool skip_name;
		bool equal;
	};
	Dictionary named_a;
	named_a["name"] = "a";
	named_a["type"] = "int";
	Dictionary named_b;
	named_b["name"] = "b";
	named_b["type"] = "int";
	Array short_list;
	short_list.push_back(1);
	Array long_list;
	long_list.push_back(1.0);
	long_list.push_back(2);
	const Case cases[] = {
		{ "float read back equals int", Variant(5.0), Variant(int64_t(5)), false, true },
		{ "unrelated types differ", Variant("5"), Variant(int64_t(5)), false, false },
		{ "names ignored on request", named_a, named_b, true, true },
		{ "names compared otherwise", named_a, named_b, false, false },
		{ "longer list", short_list, long_list, false, false },
		{ "array against dictionary", short_list, named_a, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool result = !c.equal;
		capture_reports([&] { result = ZVExtensionAPIDump::compare_field_values("root", "field", c.old_value, c.new_value, c.skip_name); });
		EXPECT_EQ(result, c.equal);
	}
}

} // namespace
