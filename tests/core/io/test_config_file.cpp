// Configuration files: the text form read and written through the value
// syntax, the order of sections and keys, and the reports of lookups that
// find nothing.

#include "core/io/config_file.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

class ConfigFileTest : public ScratchFolderTest {
protected:
	Ref<ConfigFile> config;

	ConfigFileTest() :
			ScratchFolderTest("zorvo_config_file_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		config.instantiate();
	}
	void TearDown() override {
		config.unref();
		ScratchFolderTest::TearDown();
	}

	static std::vector<std::string> strings(const Vector<String> &p_list) {
		std::vector<std::string> out;
		for (const String &s : p_list) {
			out.push_back(u8(s));
		}
		return out;
	}
};

TEST_F(ConfigFileTest, LoadReadsSectionsKeysAndValuesInFileOrder) {
	write_file("a.cfg",
			"; a comment line\n"
			"top=1\n"
			"[configuration]\n"
			"entry_symbol=\"lib_init\"\n"
			"reloadable=true\n"
			"ratio = 0.5\n"
			"\n"
			"[libraries]\n"
			"linux.x86_64=\"bin/lib.so\"\n"
			"windows..x86_64=\"bin/lib.dll\"\n"
			"[dependencies]\n"
			"windows={\"dep.dll\": \"\", \"other.dll\": \"sub\"}\n"
			"[empty.section]\n");
	ASSERT_EQ(config->load(path("a.cfg")), OK);

	// A header without keys holds nothing, so it leaves no section behind.
	EXPECT_EQ(strings(config->get_sections()), (std::vector<std::string>{ "", "configuration", "libraries", "dependencies" }));
	EXPECT_EQ(strings(config->get_section_keys("configuration")), (std::vector<std::string>{ "entry_symbol", "reloadable", "ratio" }));
	EXPECT_EQ(strings(config->get_section_keys("libraries")), (std::vector<std::string>{ "linux.x86_64", "windows..x86_64" }));

	EXPECT_EQ(config->get_value("", "top"), Variant(int64_t(1)));
	EXPECT_EQ(config->get_value("configuration", "entry_symbol"), Variant("lib_init"));
	EXPECT_EQ(config->get_value("configuration", "reloadable"), Variant(true));
	EXPECT_EQ(config->get_value("configuration", "ratio"), Variant(0.5));
	const Dictionary deps = config->get_value("dependencies", "windows");
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps.keys()[0], Variant("dep.dll"));
	EXPECT_EQ(deps["other.dll"], Variant("sub"));
	EXPECT_TRUE(config->has_section("libraries"));
	EXPECT_FALSE(config->has_section("empty.section"));
	EXPECT_TRUE(config->has_section_key("configuration", "ratio"));
	EXPECT_FALSE(config->has_section_key("configuration", "missing"));
	EXPECT_FALSE(config->has_section_key("missing", "ratio"));
}

TEST_F(ConfigFileTest, LoadErrorsComeFromOpeningOrParsing) {
	EXPECT_EQ(config->load(path("missing.cfg")), ERR_FILE_NOT_FOUND);

	write_file("bad.cfg", "[section]\nkey=\"unterminated\n");
	std::string reports = capture_reports([&]() { EXPECT_NE(config->load(path("bad.cfg")), OK); });
	EXPECT_NE(reports.find("ConfigFile parse error at"), std::string::npos) << reports;
	EXPECT_NE(reports.find("bad.cfg"), std::string::npos) << reports;
}

TEST_F(ConfigFileTest, MissingValuesGiveTheDefaultAndReportOnlyWithoutOne) {
	config->set_value("s", "k", 5);
	std::string reports = capture_reports([&]() {
		EXPECT_EQ(config->get_value("s", "other", "fallback"), Variant("fallback"));
		EXPECT_EQ(config->get_value("t", "k", 7), Variant(int64_t(7)));
	});
	EXPECT_TRUE(reports.empty()) << reports;

	reports = capture_reports([&]() { EXPECT_EQ(config->get_value("s", "other"), Variant()); });
	EXPECT_NE(reports.find("Couldn't find the given section \"s\" and key \"other\", and no default was given."), std::string::npos) << reports;

	reports = capture_reports([&]() { EXPECT_TRUE(config->get_section_keys("nope").is_empty()); });
	EXPECT_NE(reports.find("Cannot get keys from nonexistent section \"nope\"."), std::string::npos) << reports;
}

TEST_F(ConfigFileTest, NilValueErasesTheKeyAndAnEmptiedSection) {
	config->set_value("a", "x", 1);
	config->set_value("a", "y", 2);
	config->set_value("b", "z", 3);
	config->set_value("a", "x", Variant());
	EXPECT_EQ(strings(config->get_section_keys("a")), (std::vector<std::string>{ "y" }));
	config->set_value("a", "y", Variant());
	EXPECT_EQ(strings(config->get_sections()), (std::vector<std::string>{ "b" }));
	// Erasing what isn't there changes nothing.
	config->set_value("c", "w", Variant());
	EXPECT_EQ(strings(config->get_sections()), (std::vector<std::string>{ "b" }));
}

TEST_F(ConfigFileTest, SaveWritesTheTextFormAndLoadReadsItBack) {
	config->set_value("", "list", Array());
	config->set_value("first", "name", "value");
	config->set_value("first", "n", 3);
	config->set_value("odd]name", "flag", false);
	ASSERT_EQ(config->save(path("out.cfg")), OK);
	EXPECT_EQ(read_file("out.cfg"),
			"list=[]\n"
			"\n"
			"[first]\n"
			"\n"
			"name=\"value\"\n"
			"n=3\n"
			"\n"
			"[odd\\]name]\n"
			"\n"
			"flag=false\n");

	Ref<ConfigFile> again;
	again.instantiate();
	ASSERT_EQ(again->load(path("out.cfg")), OK);
	EXPECT_EQ(strings(again->get_sections()), strings(config->get_sections()));
	EXPECT_EQ(again->get_value("first", "n"), Variant(int64_t(3)));
	EXPECT_EQ(again->get_value("odd]name", "flag"), Variant(false));
	EXPECT_EQ(again->encode_to_text(), config->encode_to_text());
}

TEST_F(ConfigFileTest, LoadingReplacesWhatTheObjectHeld) {
	config->set_value("old", "k", 1);
	ASSERT_EQ(config->parse("[new]\nk=2\n"), OK);
	EXPECT_EQ(strings(config->get_sections()), (std::vector<std::string>{ "new" }));
}

TEST_F(ConfigFileTest, ScriptsReachTheMethodsByName) {
	config->call("set_value", "s", "k", 4);
	EXPECT_EQ(config->call("get_value", "s", "k"), Variant(int64_t(4)));
	EXPECT_EQ(config->call("get_value", "s", "missing", "fallback"), Variant("fallback"));
	EXPECT_EQ(config->call("has_section_key", "s", "k"), Variant(true));
	EXPECT_EQ(config->call("encode_to_text"), Variant("[s]\n\nk=4\n"));
}
