// The project settings files: the text form read (sections, quoted keys,
// version rule and upgrades) and written byte for byte, the binary form with
// its records, and saving the changed settings with the project's features.

#include "core/config/project_settings.h"

#include "core/io/marshalls.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/os/headless_test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char *const FILE_HEADER =
		"; Engine configuration file.\n"
		"; It's best edited using the editor UI and not directly,\n"
		"; since the parameters that go here are not all obvious.\n"
		";\n"
		"; Format:\n"
		";   [section] ; section goes between []\n"
		";   param=value ; assign values to parameters\n"
		"\n";

class ProjectSettingsFilesTest : public ScratchFolderTest {
protected:
	TestOS *os = nullptr;
	ProjectSettings *settings = nullptr;

	ProjectSettingsFilesTest() :
			ScratchFolderTest("zorvo_ps_files_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		os = memnew(TestOS);
		settings = memnew(ProjectSettings);
		settings->set_resource_path(path());
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(os);
		ScratchFolderTest::TearDown();
	}

	// A fresh, empty store in place of the current one.
	void renew_settings() {
		memdelete(settings);
		settings = memnew(ProjectSettings);
		settings->set_resource_path(path());
	}

	Variant value_of(const char *p_name) const {
		return settings->get_setting(p_name);
	}

	// The setting names a text file assigns, as "section/key", in file order
	// (the version and custom-features lines are not settings).
	static std::vector<std::string> assigned_names(const std::string &p_text) {
		std::vector<std::string> names;
		std::string section;
		size_t at = 0;
		while (at < p_text.size()) {
			size_t end = p_text.find('\n', at);
			if (end == std::string::npos) {
				end = p_text.size();
			}
			const std::string line = p_text.substr(at, end - at);
			at = end + 1;
			if (line.empty() || line[0] == ';') {
				continue;
			}
			if (line[0] == '[') {
				section = line.substr(1, line.size() - 2);
				continue;
			}
			const size_t eq = line.find('=');
			if (eq == std::string::npos) {
				continue;
			}
			const std::string key = line.substr(0, eq);
			if (section.empty() && (key == "config_version" || key == "custom_features")) {
				continue;
			}
			names.push_back(section.empty() ? key : section + "/" + key);
		}
		return names;
	}

	// Only the names that begin with p_prefix, keeping their order.
	static std::vector<std::string> with_prefix(const std::vector<std::string> &p_names, const std::string &p_prefix) {
		std::vector<std::string> out;
		for (const std::string &name : p_names) {
			if (name.rfind(p_prefix, 0) == 0) {
				out.push_back(name);
			}
		}
		return out;
	}

	static std::vector<std::string> strings(const Vector<String> &p_list) {
		std::vector<std::string> out;
		for (const String &s : p_list) {
			out.push_back(u8(s));
		}
		return out;
	}

	static std::string le32(uint32_t p_value) {
		std::string out;
		for (int i = 0; i < 4; i++) {
			out.push_back(char((p_value >> (8 * i)) & 0xff));
		}
		return out;
	}

	static std::string encoded(const Variant &p_value) {
		int length = 0;
		EXPECT_EQ(encode_variant(p_value, nullptr, length, true), OK);
		std::string bytes(size_t(length), '\0');
		EXPECT_EQ(encode_variant(p_value, reinterpret_cast<uint8_t *>(bytes.data()), length, true), OK);
		return bytes;
	}

	static std::string record(const std::string &p_name, const std::string &p_value_bytes) {
		return le32(uint32_t(p_name.size())) + p_name + le32(uint32_t(p_value_bytes.size())) + p_value_bytes;
	}
};

// Text file: reading.

TEST_F(ProjectSettingsFilesTest, TextReadMapsSectionsAndKeysToSettings) {
	write_file("project.zorvo",
			"; comment\n"
			"config_version=5\n"
			"top_level=1\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Demo\" ; trailing comment\n"
			"config_version=7\n"
			"[]\n"
			"run/main=\"res://main.tscn\"\n"
			"[display/window]\n"
			"size/list=[1,\n"
			"  2, 3]\n"
			"\"odd key=[x]\"=true\n");
	ASSERT_EQ(settings->_load_settings_text(path("project.zorvo")), OK);

	EXPECT_EQ(value_of("top_level"), Variant(1));
	EXPECT_EQ(value_of("application/config/name"), Variant("Demo"));
	// Inside a section it is just a key, and no version check.
	EXPECT_EQ(value_of("application/config_version"), Variant(7));
	EXPECT_FALSE(settings->has_setting("config_version"));
	// An empty header keeps the section.
	EXPECT_EQ(value_of("application/run/main"), Variant("res://main.tscn"));
	Array list;
	list.push_back(1);
	list.push_back(2);
	list.push_back(3);
	EXPECT_EQ(value_of("display/window/size/list"), Variant(list));
	EXPECT_EQ(value_of("display/window/odd key=[x]"), Variant(true));
}

TEST_F(ProjectSettingsFilesTest, TextReadSetsLastSavedTimeFromTheProjectFile) {
	write_file("project.zorvo", "config_version=5\n");
	write_file("override.cfg", "a=1\n");
	EXPECT_EQ(settings->get_last_saved_time(), 0);
	// Whichever file is read, the time is the project file's.
	ASSERT_EQ(settings->_load_settings_text(path("override.cfg")), OK);
	EXPECT_EQ(settings->get_last_saved_time(), int64_t(FileAccess::get_modified_time(path("project.zorvo"))));
	EXPECT_NE(settings->get_last_saved_time(), 0);
}

TEST_F(ProjectSettingsFilesTest, TextReadOfMissingFileIsSilent) {
	Error err = OK;
	const std::string reports = capture_reports([&]() { err = settings->_load_settings_text(path("nothing.zorvo")); });
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(reports, "");
}

TEST_F(ProjectSettingsFilesTest, TextReadSyntaxErrorsReportTheLineCountedFromZero) {
	struct Case {
		const char *content;
		int line;
	};
	const Case cases[] = {
		{ "[unclosed", 0 },
		{ "a=1\nb=2\nc=[1, 2\n", 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.content);
		renew_settings();
		write_file("broken.zorvo", c.content);
		Error err = OK;
		const std::string reports = capture_reports([&]() { err = settings->_load_settings_text(path("broken.zorvo")); });
		EXPECT_NE(err, OK);
		EXPECT_NE(err, ERR_FILE_NOT_FOUND);
		const std::string expected = "Error parsing '" + u8(path("broken.zorvo")) + "' at line " + std::to_string(c.line) + ": ";
		EXPECT_NE(reports.find(expected), std::string::npos) << reports;
		EXPECT_NE(reports.find(" File might be corrupted."), std::string::npos) << reports;
	}
	// Entries before the error stay set.
	EXPECT_EQ(value_of("b"), Variant(2));
	EXPECT_EQ(settings->get_last_saved_time(), 0);
}

TEST_F(ProjectSettingsFilesTest, TextReadRefusesANewerVersion) {
	write_file("project.zorvo",
			"before=1\n"
			"config_version=6\n"
			"after=2\n");
	Error err = OK;
	const std::string reports = capture_reports([&]() { err = settings->_load_settings_text(path("project.zorvo")); });
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	const std::string expected = "Can't open project at '" + u8(path("project.zorvo")) + "', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.";
	EXPECT_NE(reports.find(expected), std::string::npos) << reports;
	EXPECT_TRUE(settings->has_setting("before"));
	EXPECT_FALSE(settings->has_setting("after"));
}

TEST_F(ProjectSettingsFilesTest, TextReadUpgradesOldInputActions) {
	Array held_events;
	held_events.push_back(7);
	settings->set_setting("input/held_before", held_events);
	write_file("project.zorvo",
			"[input]\n"
			"jump=[1, 2]\n"
			"[application]\n"
			"boot_splash/fullsize=true\n");
	ASSERT_EQ(settings->_load_settings_text(path("project.zorvo")), OK);

	for (const char *name : { "input/jump", "input/held_before" }) {
		SCOPED_TRACE(name);
		const Variant value = value_of(name);
		ASSERT_EQ(value.get_type(), Variant::DICTIONARY);
		Dictionary action = value;
		EXPECT_EQ(action.size(), 2);
		EXPECT_EQ(action[Variant("deadzone")], Variant(0.5));
		EXPECT_EQ(action[Variant("events")].get_type(), Variant::ARRAY);
	}
	EXPECT_EQ(Array(Dictionary(value_of("input/held_before"))[Variant("events")])[0], Variant(7));
	// Only one upgrade row applies.
	EXPECT_TRUE(settings->has_setting("application/boot_splash/fullsize"));
	EXPECT_FALSE(settings->has_setting("application/boot_splash/stretch_mode"));
}

TEST_F(ProjectSettingsFilesTest, TextReadUpgradesBootSplashFullsize) {
	struct Case {
		const char *version;
		const char *fullsize;
		int stretch_mode;
	};
	const Case cases[] = {
		{ "5", "true", 1 },
		{ "5", "false", 0 },
		{ "4", "1", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.version) + " " + c.fullsize);
		renew_settings();
		write_file("project.zorvo", std::string("config_version=") + c.version + "\n[application]\nboot_splash/fullsize=" + c.fullsize + "\n[input]\nkeep=[1]\n");
		ASSERT_EQ(settings->_load_settings_text(path("project.zorvo")), OK);
		EXPECT_EQ(value_of("application/boot_splash/stretch_mode"), Variant(c.stretch_mode));
		EXPECT_FALSE(settings->has_setting("application/boot_splash/fullsize"));
		EXPECT_EQ(value_of("input/keep").get_type(), Variant::ARRAY);
	}
}

// Text file: writing.

TEST_F(ProjectSettingsFilesTest, TextWriteIsByteExact) {
	settings->set_setting("root_key", 3);
	settings->set_setting("application/config/name", "Demo");
	settings->set_setting("application/odd key", true);
	settings->set_setting("display/bytes", Variant(PackedByteArray({ 1, 2, 3 })));

	RBMap<String, List<String>> sections;
	sections["application"].push_back("config/name");
	sections["application"].push_back("odd key");
	sections[""].push_back("root_key");
	sections["display"].push_back("bytes");
	sections["display"].push_back("custom_only");
	HashMap<String, Variant> custom;
	custom["application/config/name"] = "Custom";
	custom["display/custom_only"] = 0.5;

	ASSERT_EQ(settings->_save_settings_text(path("out.zorvo"), sections, custom, "a,b"), OK);
	const std::string expected = std::string(FILE_HEADER) +
			"config_version=5\n"
			"custom_features=\"a,b\"\n"
			"\n"
			"root_key=3\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Custom\"\n"
			"\"odd key\"=true\n"
			"\n"
			"[display]\n"
			"\n"
			"bytes=PackedByteArray(1, 2, 3)\n"
			"custom_only=0.5\n";
	EXPECT_EQ(read_file("out.zorvo"), expected);
}

TEST_F(ProjectSettingsFilesTest, TextWriteWithoutSectionsOrFeatures) {
	ASSERT_EQ(settings->_save_settings_text(path("empty.zorvo"), RBMap<String, List<String>>(), HashMap<String, Variant>(), ""), OK);
	EXPECT_EQ(read_file("empty.zorvo"), std::string(FILE_HEADER) + "config_version=5\n\n");

	settings->set_setting("only_root", "x");
	RBMap<String, List<String>> sections;
	sections[""].push_back("only_root");
	ASSERT_EQ(settings->_save_settings_text(path("root.zorvo"), sections, HashMap<String, Variant>(), ""), OK);
	EXPECT_EQ(read_file("root.zorvo"), std::string(FILE_HEADER) + "config_version=5\n\nonly_root=\"x\"\n");
}

TEST_F(ProjectSettingsFilesTest, TextWriteToAnUnopenablePathReports) {
	Error err = OK;
	const String target = path("no_folder/project.zorvo");
	const std::string reports = capture_reports([&]() { err = settings->_save_settings_text(target, RBMap<String, List<String>>(), HashMap<String, Variant>(), ""); });
	EXPECT_NE(err, OK);
	EXPECT_NE(reports.find("Couldn't save project.zorvo - " + u8(target) + "."), std::string::npos) << reports;
}

TEST_F(ProjectSettingsFilesTest, TextKeysNeedingQuotesReadBackUnchanged) {
	const char *const keys[] = { "plain_key.tag", "with space", "a=b", "semi;colon", "[bracket", "close]", "quote\"inside", "back\\slash \"q\"", "caf\xc3\xa9", "tab\there" };
	RBMap<String, List<String>> sections;
	for (const char *key : keys) {
		settings->set_setting("sec/" + String::from_utf8(key), String::from_utf8(key));
		sections["sec"].push_back(String::from_utf8(key));
	}
	ASSERT_EQ(settings->_save_settings_text(path("keys.zorvo"), sections, HashMap<String, Variant>(), ""), OK);
	const std::string text = read_file("keys.zorvo");
	EXPECT_NE(text.find("\nplain_key.tag="), std::string::npos);
	EXPECT_NE(text.find("\n\"back\\\\slash \\\"q\\\"\"="), std::string::npos) << text;

	renew_settings();
	ASSERT_EQ(settings->_load_settings_text(path("keys.zorvo")), OK);
	for (const char *key : keys) {
		SCOPED_TRACE(key);
		EXPECT_EQ(settings->get_setting("sec/" + String::from_utf8(key)), Variant(String::from_utf8(key)));
	}
}

TEST_F(ProjectSettingsFilesTest, TextSaveThenLoadGivesBackTheValues) {
	Dictionary dict;
	dict[Variant("k")] = Variant(Array());
	Array nested;
	nested.push_back("two\nlines");
	nested.push_back(dict);
	const Variant values[] = { Variant(42), Variant(-1.25), Variant("text \"quoted\""), Variant(nested), Variant(Vector<String>({ "a", "b" })), Variant(Vector2i(3, -4)) };
	for (size_t i = 0; i < std::size(values); i++) {
		settings->set_setting("values/v" + int_to_string(int64_t(i)), values[i]);
	}
	settings->set_setting("plain", "root");
	ASSERT_EQ(settings->save_custom(path("round.zorvo")), OK);

	renew_settings();
	ASSERT_EQ(settings->_load_settings_text(path("round.zorvo")), OK);
	for (size_t i = 0; i < std::size(values); i++) {
		SCOPED_TRACE(i);
		EXPECT_TRUE(settings->get_setting("values/v" + int_to_string(int64_t(i))).hash_compare(values[i])) << u8(String(settings->get_setting("values/v" + int_to_string(int64_t(i)))));
	}
	EXPECT_EQ(value_of("plain"), Variant("root"));
}

// Binary file.

TEST_F(ProjectSettingsFilesTest, BinaryEmptySaveIsEightBytes) {
	ASSERT_EQ(settings->_save_settings_binary(path("empty.binary"), RBMap<String, List<String>>(), HashMap<String, Variant>(), ""), OK);
	EXPECT_EQ(read_file("empty.binary"), std::string("ECFG") + le32(0));

	const uint32_t version = settings->get_version();
	ASSERT_EQ(settings->_load_settings_binary(path("empty.binary")), OK);
	EXPECT_EQ(settings->get_version(), version);
}

TEST_F(ProjectSettingsFilesTest, BinaryRecordLayout) {
	settings->set_setting("application/config/name", "Demo");
	settings->set_setting("root", 5);
	RBMap<String, List<String>> sections;
	sections["application"].push_back("config/name");
	sections[""].push_back("root");
	HashMap<String, Variant> custom;
	custom["root"] = 9;

	ASSERT_EQ(settings->_save_settings_binary(path("p.binary"), sections, custom, ""), OK);
	EXPECT_EQ(read_file("p.binary"), std::string("ECFG") + le32(2) + record("root", encoded(9)) + record("application/config/name", encoded("Demo")));

	ASSERT_EQ(settings->_save_settings_binary(path("f.binary"), sections, HashMap<String, Variant>(), "a,b"), OK);
	EXPECT_EQ(read_file("f.binary"), std::string("ECFG") + le32(3) + record("_custom_features", encoded("a,b")) + record("root", encoded(5)) + record("application/config/name", encoded("Demo")));

	renew_settings();
	EXPECT_FALSE(settings->has_custom_feature("a"));
	ASSERT_EQ(settings->_load_settings_binary(path("f.binary")), OK);
	EXPECT_TRUE(settings->has_custom_feature("a"));
	EXPECT_TRUE(settings->has_custom_feature("b"));
	EXPECT_EQ(value_of("root"), Variant(5));
	EXPECT_EQ(value_of("application/config/name"), Variant("Demo"));
}

TEST_F(ProjectSettingsFilesTest, BinaryNonAsciiNamesRoundTrip) {
	const String name = String::from_utf8("caf\xc3\xa9/na\xc3\xafve \xe2\x82\xac");
	settings->set_setting(name, 1);
	ASSERT_EQ(settings->save_custom(path("u.binary")), OK);
	EXPECT_NE(read_file("u.binary").find("caf\xc3\xa9/na\xc3\xafve \xe2\x82\xac"), std::string::npos);
	renew_settings();
	ASSERT_EQ(settings->_load_settings_binary(path("u.binary")), OK);
	EXPECT_EQ(settings->get_setting(name), Variant(1));
}

TEST_F(ProjectSettingsFilesTest, BinaryReadFailures) {
	write_file("magic.binary", std::string("ECFH") + le32(0));
	Error err = OK;
	std::string reports = capture_reports([&]() { err = settings->_load_settings_binary(path("magic.binary")); });
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_NE(reports.find("Corrupted header in binary project.binary (not ECFG)."), std::string::npos) << reports;

	reports = capture_reports([&]() { err = settings->_load_settings_binary(path("missing.binary")); });
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(reports, "");
}

TEST_F(ProjectSettingsFilesTest, BinaryDamagedRecordIsSkipped) {
	// A value type number far past the last type does not decode.
	const std::string damaged = le32(0xfff0);
	write_file("d.binary", std::string("ECFG") + le32(3) + record("first", encoded(1)) + record("broken", damaged) + record("last", encoded(3)));
	Error err = FAILED;
	const std::string reports = capture_reports([&]() { err = settings->_load_settings_binary(path("d.binary")); });
	EXPECT_EQ(err, OK);
	EXPECT_NE(reports.find("Error decoding property: 'broken'."), std::string::npos) << reports;
	EXPECT_EQ(value_of("first"), Variant(1));
	EXPECT_FALSE(settings->has_setting("broken"));
	EXPECT_EQ(value_of("last"), Variant(3));
}

TEST_F(ProjectSettingsFilesTest, BinaryTruncatedFileStopsInsideTheData) {
	const std::string whole = std::string("ECFG") + le32(2) + record("first", encoded(1)) + record("second", encoded("long enough text"));
	// Cut in the count, in a name, in a value length and in a value.
	const size_t cuts[] = { 6, whole.size() - 30, whole.size() - 26, whole.size() - 3 };
	for (size_t cut : cuts) {
		SCOPED_TRACE(cut);
		renew_settings();
		write_file("t.binary", whole.substr(0, cut));
		Error err = OK;
		capture_reports([&]() { err = settings->_load_settings_binary(path("t.binary")); });
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_FALSE(settings->has_setting("second"));
	}
	// A huge announced count with nothing behind it.
	write_file("t.binary", std::string("ECFG") + le32(0xffffffffu));
	Error err = OK;
	capture_reports([&]() { err = settings->_load_settings_binary(path("t.binary")); });
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
}

TEST_F(ProjectSettingsFilesTest, BinaryWriteToAnUnopenablePathReports) {
	Error err = OK;
	const String target = path("no_folder/project.binary");
	const std::string reports = capture_reports([&]() { err = settings->_save_settings_binary(target, RBMap<String, List<String>>(), HashMap<String, Variant>(), ""); });
	EXPECT_NE(err, OK);
	EXPECT_NE(reports.find("Couldn't save project.binary at '" + u8(target) + "'."), std::string::npos) << reports;
}

// Saving.

TEST_F(ProjectSettingsFilesTest, SaveWritesChangedSettingsByOrderThenName) {
	struct Setting {
		const char *name;
		int order;
		int initial; // the value is 1; equal means unchanged
	};
	const Setting table[] = {
		{ "test/zeta", 5, 0 },
		{ "test/alpha", 5, 0 },
		{ "test/first", 2, 0 },
		{ "test/unchanged", 1, 1 },
		{ "test/custom_made", -1, -1 }, // created by a plain set, no default
		{ "root_setting", -1, -1 },
	};
	for (const Setting &s : table) {
		settings->set_setting(s.name, 1);
		if (s.order >= 0) {
			settings->set_order(s.name, s.order);
			settings->set_initial_value(s.name, s.initial);
		}
	}
	HashMap<String, Variant> custom;
	custom["test/not_in_store"] = "c";
	custom["test/unchanged"] = 1; // written although it equals its default

	ASSERT_EQ(settings->save_custom(path("order.zorvo"), custom), OK);
	const std::string text = read_file("order.zorvo");
	const std::vector<std::string> names = assigned_names(text);
	EXPECT_EQ(with_prefix(names, "test/"), (std::vector<std::string>{ "test/unchanged", "test/first", "test/alpha", "test/zeta", "test/custom_made", "test/not_in_store" }));
	// The root section comes before the first header.
	ASSERT_FALSE(names.empty());
	EXPECT_NE(text.find("\n\nroot_setting=1\n"), std::string::npos) << text;
	EXPECT_LT(text.find("root_setting=1"), text.find("\n["));
	EXPECT_NE(text.find("\n[test]\n\nunchanged=1\nfirst=1\nalpha=1\nzeta=1\ncustom_made=1\nnot_in_store=\"c\"\n"), std::string::npos) << text;
}

TEST_F(ProjectSettingsFilesTest, SaveWithoutMergingWritesOnlyCustomValues) {
	settings->set_setting("test/store_only", 1);
	HashMap<String, Variant> custom;
	custom["test/custom"] = 2;
	ASSERT_EQ(settings->save_custom(path("custom.zorvo"), custom, Vector<String>(), false), OK);
	EXPECT_EQ(assigned_names(read_file("custom.zorvo")), (std::vector<std::string>{ "test/custom" }));
	// The features setting is brought up to date all the same.
	EXPECT_EQ(strings(settings->get_setting("application/config/features")), (std::vector<std::string>{ "4.7" }));
}

TEST_F(ProjectSettingsFilesTest, SaveBringsTheFeatureListUpToDate) {
	struct Case {
		std::vector<const char *> before;
		std::vector<std::string> after;
	};
	const Case cases[] = {
		{ {}, { "4.7" } },
		{ { "4.3", "Forward Plus", "GL Compatibility" }, { "4.7", "GL Compatibility" } },
		{ { "GL Compatibility", "4.7.2" }, { "4.7", "4.7.2", "GL Compatibility" } },
	};
	for (const Case &c : cases) {
		renew_settings();
		Vector<String> before;
		for (const char *feature : c.before) {
			before.push_back(feature);
		}
		if (!before.is_empty()) {
			settings->set_setting("application/config/features", before);
		}
		settings->set_setting("rendering/renderer/rendering_method", "forward_plus");
		ASSERT_EQ(settings->save_custom(path("features.zorvo")), OK);
		EXPECT_EQ(strings(settings->get_setting("application/config/features")), c.after);
		std::string written = "config/features=PackedStringArray(";
		for (size_t i = 0; i < c.after.size(); i++) {
			written += (i > 0 ? ", \"" : "\"") + c.after[i] + "\"";
		}
		written += ")\n";
		EXPECT_NE(read_file("features.zorvo").find(written), std::string::npos) << read_file("features.zorvo");
	}
}

TEST_F(ProjectSettingsFilesTest, SaveWritesCustomFeaturesCleaned) {
	ASSERT_EQ(settings->save_custom(path("cf.zorvo"), HashMap<String, Variant>(), Vector<String>({ " a", "b\"c", "d" })), OK);
	EXPECT_NE(read_file("cf.zorvo").find("\nconfig_version=5\ncustom_features=\"a,bc,d\"\n\n"), std::string::npos);
	// Read back it is an ordinary setting, not a feature set.
	renew_settings();
	ASSERT_EQ(settings->_load_settings_text(path("cf.zorvo")), OK);
	EXPECT_EQ(value_of("custom_features"), Variant("a,bc,d"));
	EXPECT_FALSE(settings->has_custom_feature("a"));
}

TEST_F(ProjectSettingsFilesTest, SaveChoosesTheWriterByThePathEnding) {
	settings->set_setting("test/value", 1);
	struct Case {
		const char *file;
		Error result;
		bool text;
	};
	const Case cases[] = {
		{ "a.zorvo", OK, true },
		{ "override.cfg", OK, true },
		{ "my_override.cfg", OK, true },
		{ "project.binary", OK, false },
		{ "settings.json", ERR_FILE_UNRECOGNIZED, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		Error err = OK;
		const std::string reports = capture_reports([&]() { err = settings->save_custom(path(c.file)); });
		EXPECT_EQ(err, c.result);
		if (c.result != OK) {
			EXPECT_NE(reports.find("Unknown config file format: '" + u8(path(c.file)) + "'."), std::string::npos) << reports;
			EXPECT_FALSE(std::filesystem::exists(root / c.file));
			continue;
		}
		const std::string content = read_file(c.file);
		EXPECT_EQ(content.rfind(c.text ? "; Engine configuration file.\n" : "ECFG", 0), 0u);
	}
}

TEST_F(ProjectSettingsFilesTest, SaveWithEmptyPathChangesNothing) {
	const uint32_t version = settings->get_version();
	const int64_t changed = settings->get_changed_settings().size();
	Error err = OK;
	const std::string reports = capture_reports([&]() { err = settings->save_custom(""); });
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_NE(reports.find("Project settings save path cannot be empty."), std::string::npos) << reports;
	EXPECT_EQ(settings->get_version(), version);
	EXPECT_EQ(settings->get_changed_settings().size(), changed);
	// The feature list a save records keeps its built-in default.
	EXPECT_EQ(settings->get_setting("application/config/features"), Variant(PackedStringArray()));
}

TEST_F(ProjectSettingsFilesTest, SaveWritesTheProjectFileAndItsTime) {
	settings->set_setting("test/value", 1);
	ASSERT_EQ(settings->save(), OK);
	EXPECT_NE(read_file("project.zorvo").find("\n[test]\n\nvalue=1\n"), std::string::npos);
	EXPECT_EQ(settings->get_last_saved_time(), int64_t(FileAccess::get_modified_time(path("project.zorvo"))));
	EXPECT_NE(settings->get_last_saved_time(), 0);

	// A failed save leaves the time alone.
	renew_settings();
	settings->set_resource_path(path("no_such_folder"));
	capture_reports([&]() { EXPECT_NE(settings->save(), OK); });
	EXPECT_EQ(settings->get_last_saved_time(), 0);
}

TEST_F(ProjectSettingsFilesTest, BinarySaveThenLoadGivesBackTheValues) {
	settings->set_setting("application/config/name", "Demo");
	settings->set_setting("test/list", Variant(Vector<String>({ "x", "y" })));
	HashMap<String, Variant> custom;
	custom["test/only_here"] = 2.5;
	ASSERT_EQ(settings->save_custom(path("project.binary"), custom, Vector<String>({ "mobile" })), OK);

	renew_settings();
	ASSERT_EQ(settings->_load_settings_binary(path("project.binary")), OK);
	EXPECT_EQ(value_of("application/config/name"), Variant("Demo"));
	EXPECT_EQ(strings(settings->get_setting("test/list")), (std::vector<std::string>{ "x", "y" }));
	EXPECT_EQ(value_of("test/only_here"), Variant(2.5));
	EXPECT_EQ(strings(settings->get_setting("application/config/features")), (std::vector<std::string>{ "4.7" }));
	EXPECT_TRUE(settings->has_custom_feature("mobile"));
}

// Feature tags.

TEST_F(ProjectSettingsFilesTest, FeatureTagLists) {
	EXPECT_EQ(strings(settings->get_required_features()), (std::vector<std::string>{ "4.7" }));
	EXPECT_EQ(strings(settings->list_supported_features()), (std::vector<std::string>{ "4.7", "4.7.2", "4.7.2.stable", "4.7.2.stable.kilna", "GL Compatibility" }));

	struct Case {
		std::vector<const char *> in;
		std::vector<std::string> filtered;
		std::vector<std::string> unsupported;
	};
	const Case cases[] = {
		{ { "4.7", "Vulkan Clustered", "Forward Plus", "C#" }, { "4.7" }, { "C#", "Forward Plus" } },
		// Duplicates of a supported tag are kept; the required tag is added.
		{ { "GL Compatibility", "4.7.2", "GL Compatibility" }, { "4.7", "4.7.2", "GL Compatibility", "GL Compatibility" }, {} },
		{ { "4.7", "4.7" }, { "4.7", "4.7" }, {} },
		{ { "gl compatibility", "Vulkan", "zeta", "Alpha" }, { "4.7" }, { "Alpha", "gl compatibility", "zeta" } },
		{ {}, { "4.7" }, {} },
	};
	for (const Case &c : cases) {
		Vector<String> in;
		for (const char *feature : c.in) {
			in.push_back(feature);
		}
		EXPECT_EQ(strings(settings->_filter_project_features(in)), c.filtered);
		EXPECT_EQ(strings(settings->list_unsupported_features(in)), c.unsupported);
	}
}

} // namespace
