// The two extension loaders: choosing a library and its dependencies by
// feature tags, the version checks of configuration files, automatic
// detection of libraries in a folder, opening and initialising through the
// OS layer, change detection, and the loader of host-provided functions.

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_function_loader.h"
#include "core/extension/zv_extension_library_loader.h"
#include "core/io/config_file.h"
#include "tests/core/extension/test_zv_extension_loader_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// A feature test that accepts exactly the listed tags.
ZVExtensionLibraryLoader::FeatureTest features(std::set<std::string> p_tags) {
	return [p_tags](const String &p_tag) { return p_tags.count(p_tag.utf8().get_data()) > 0; };
}

Ref<ConfigFile> config_from(const std::string &p_text) {
	Ref<ConfigFile> config;
	config.instantiate();
	EXPECT_EQ(config->parse(String::from_utf8(p_text.c_str())), OK);
	return config;
}

std::string u8s(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string joined(const Vector<String> &p_list) {
	std::string out;
	for (const String &s : p_list) {
		out += (out.empty() ? "" : ",") + u8s(s);
	}
	return out;
}

// What the fake library's entry functions saw.
struct EntryLog {
	int calls = 0;
	void *library = nullptr;
	ZVExtensionInterfaceGetProcAddress lookup = nullptr;
} entry_log;

ZVExtensionBool entry_ok(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionClassLibraryPtr p_library, ZVExtensionInitialization *r_initialization) {
	entry_log.calls++;
	entry_log.library = p_library;
	entry_log.lookup = p_get_proc_address;
	r_initialization->minimum_initialization_level = ZVEXTENSION_INITIALIZATION_SCENE;
	return 1;
}

ZVExtensionBool entry_fails(ZVExtensionInterfaceGetProcAddress, ZVExtensionClassLibraryPtr, ZVExtensionInitialization *) {
	entry_log.calls++;
	return 0;
}

ZVExtensionInterfaceFunctionPtr fake_lookup(const char *) {
	return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Choosing the library and its dependencies

// Configuration files are objects holding values: names and types first.
class ZVExtensionLibrarySelection : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

TEST_F(ZVExtensionLibrarySelection, MostSpecificFittingKeyWinsAndTheFirstAmongEquals) {
	struct Case {
		const char *name;
		const char *libraries;
		std::set<std::string> platform;
		const char *expected_file;
		const char *expected_tags;
	};
	const Case cases[] = {
		{ "more tags win", "windows=\"a.dll\"\nwindows.x86_64=\"b.dll\"\n", { "windows", "x86_64" }, "b.dll", "windows,x86_64" },
		{ "first of equals", "windows.x86_64=\"a.dll\"\nx86_64.windows=\"b.dll\"\n", { "windows", "x86_64" }, "a.dll", "windows,x86_64" },
		{ "unfit key skipped", "linux.x86_64=\"a.so\"\nwindows=\"b.dll\"\n", { "windows", "x86_64" }, "b.dll", "windows" },
		{ "tags are stripped when tested", "\"windows . x86_64\"=\"a.dll\"\n", { "windows", "x86_64" }, "a.dll", "windows , x86_64" },
		{ "empty part is a tag", "windows..x86_64=\"a.dll\"\n", { "windows", "x86_64" }, "", "" },
		{ "empty tag accepted", "windows..x86_64=\"a.dll\"\n", { "windows", "x86_64", "" }, "a.dll", "windows,,x86_64" },
		{ "nothing fits", "linux=\"a.so\"\n", { "windows" }, "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<ConfigFile> config = config_from(std::string("[libraries]\n") + c.libraries);
		Vector<String> tags;
		tags.push_back("before");
		const String found = ZVExtensionLibraryLoader::find_extension_library("res://ext/my.zvextension", config, features(c.platform), &tags);
		EXPECT_EQ(u8s(found), std::string(c.expected_file).empty() ? "" : "res://ext/" + std::string(c.expected_file));
		EXPECT_EQ(joined(tags), std::string("before") + (std::string(c.expected_tags).empty() ? "" : ",") + c.expected_tags);
	}
}

TEST_F(ZVExtensionLibrarySelection, PathsKeepAbsoluteAndResourceFormsAndJoinRelativeOnes) {
	const Ref<ConfigFile> config = config_from("[libraries]\na=\"/opt/lib.so\"\nb=\"res://bin/lib.so\"\nc=\"bin/lib.so\"\n");
	EXPECT_EQ(u8s(ZVExtensionLibraryLoader::find_extension_library("res://ext/x.zvextension", config, features({ "a" }))), "/opt/lib.so");
	EXPECT_EQ(u8s(ZVExtensionLibraryLoader::find_extension_library("res://ext/x.zvextension", config, features({ "b" }))), "res://bin/lib.so");
	EXPECT_EQ(u8s(ZVExtensionLibraryLoader::find_extension_library("res://ext/x.zvextension", config, features({ "c" }))), "res://ext/bin/lib.so");
}

TEST_F(ZVExtensionLibrarySelection, OnlyTheFirstFittingDependencyKeyCounts) {
	const Ref<ConfigFile> config = config_from(
			"[dependencies]\n"
			"linux=\"not a dictionary\"\n"
			"windows={}\n"
			"windows.x86_64={\"later.dll\": \"\"}\n");
	// An empty dictionary under the first fitting key still ends the search.
	EXPECT_TRUE(ZVExtensionLibraryLoader::find_extension_dependencies("res://x.zvextension", config, features({ "windows", "x86_64" })).is_empty());
	// A value of another type counts as an empty dictionary.
	EXPECT_TRUE(ZVExtensionLibraryLoader::find_extension_dependencies("res://x.zvextension", config, features({ "linux" })).is_empty());

	const Ref<ConfigFile> listed = config_from(
			"[dependencies]\n"
			"windows.x86_64={\"bin/a.dll\": \"\", \"/abs/b.dll\": \"sub\"}\n"
			"windows={\"c.dll\": \"\"}\n");
	const Vector<ZVExtensionLibraryLoader::SharedObject> deps = ZVExtensionLibraryLoader::find_extension_dependencies("res://ext/x.zvextension", listed, features({ "windows", "x86_64" }));
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(u8s(deps[0].path), "res://ext/bin/a.dll");
	EXPECT_EQ(joined(deps[0].tags), "windows,x86_64");
	EXPECT_EQ(u8s(deps[0].target), "");
	EXPECT_EQ(u8s(deps[1].path), "/abs/b.dll");
	EXPECT_EQ(u8s(deps[1].target), "sub");
	EXPECT_TRUE(ZVExtensionLibraryLoader::find_extension_dependencies("res://x.zvextension", listed, features({ "linux" })).is_empty());
}

// ---------------------------------------------------------------------------
// Reading the configuration file

TEST_F(ExtensionLoaderTest, VersionChecksAcceptTheSupportedRangeOnly) {
	struct Case {
		const char *lines;
		const char *report; // "" when accepted
	};
	const Case cases[] = {
		{ "compatibility_minimum=\"4.0.9\"", "ZVExtension's compatibility_minimum (4.0.9) must be at least 4.1.0: " },
		{ "compatibility_minimum=\"3.9\"", "ZVExtension's compatibility_minimum (3.9.0) must be at least 4.1.0: " },
		{ "compatibility_minimum=\"4.1\"", "" },
		{ "compatibility_minimum=\"4.7.2\"", "" },
		{ "compatibility_minimum=\"4.7.3\"", "ZVExtension only compatible with Zorvo version 4.7.3 or later: " },
		{ "compatibility_minimum=\"5\"", "ZVExtension only compatible with Zorvo version 5.0.0 or later: " },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.7.1\"", "ZVExtension only compatible with Zorvo version 4.7.1 or earlier: " },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.6\"", "ZVExtension only compatible with Zorvo version 4.6 or earlier: " },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.7\"", "" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4\"", "" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.7.2\"", "" },
	};
	write_file("lib.bin", "");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.lines);
		write_file("v.zvextension", std::string("[configuration]\nentry_symbol=\"e\"\n") + c.lines + "\n[libraries]\n" + os_tag() + "=\"lib.bin\"\n");
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		Error err = OK;
		const std::string reports = capture_reports([&]() { err = loader->parse_zvextension_file(path("v.zvextension")); });
		if (std::string(c.report).empty()) {
			EXPECT_EQ(err, OK) << reports;
			EXPECT_TRUE(reports.empty()) << reports;
		} else {
			EXPECT_EQ(err, ERR_INVALID_DATA);
			EXPECT_NE(reports.find(c.report + u8(path("v.zvextension"))), std::string::npos) << reports;
		}
		if (std::string(c.report).find("or later") != std::string::npos || std::string(c.report).find("or earlier") != std::string::npos) {
			EXPECT_NE(reports.find(", but your Zorvo version is 4.7.2"), std::string::npos) << reports;
		}
	}
}

TEST_F(ExtensionLoaderTest, MissingFileOrRequiredKeysAreRefusedWithTheirReports) {
	struct Case {
		const char *content; // null: no file
		Error error;
		const char *report;
	};
	const Case cases[] = {
		{ nullptr, ERR_FILE_NOT_FOUND, "Error loading ZVExtension configuration file: '" },
		{ "[configuration]\ncompatibility_minimum=\"4.1\"\n", ERR_INVALID_DATA, "ZVExtension configuration file must contain a \"configuration/entry_symbol\" key: '" },
		{ "[configuration]\nentry_symbol=\"e\"\n", ERR_INVALID_DATA, "ZVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '" },
		{ "[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nnot_this_os=\"x\"\n", ERR_FILE_NOT_FOUND, "No ZVExtension library found for current OS and architecture (" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.report);
		std::filesystem::remove(root / "c.zvextension");
		if (c.content != nullptr) {
			write_file("c.zvextension", c.content);
		}
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		Error err = OK;
		const std::string reports = capture_reports([&]() { err = loader->parse_zvextension_file(path("c.zvextension")); });
		EXPECT_EQ(err, c.error);
		EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
		EXPECT_NE(reports.find(u8(path("c.zvextension"))), std::string::npos) << reports;
		// Nothing was opened.
		EXPECT_FALSE(loader->is_library_open());
	}
	std::string reports = capture_reports([&]() {
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		(void)loader->parse_zvextension_file(path("c.zvextension"));
	});
	EXPECT_NE(reports.find("(" + std::string(os_tag() == "linux" ? "linux" : "windows") + ".x86_64) in configuration file: "), std::string::npos) << reports;
}

TEST_F(ExtensionLoaderTest, ParsingFillsTheLoaderFromTheFile) {
	write_file("lib.bin", "");
	write_config("full.zvextension", "lib.bin", "reloadable=true",
			"[dependencies]\n" + os_tag() + "={\"dep.bin\": \"target\"}\n"
											 "[icons]\n"
											 "MyNode=\"icons/my_node.svg\"\n"
											 "Other=\"res://abs.svg\"\n");
	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->parse_zvextension_file(path("full.zvextension")), OK);
	EXPECT_EQ(u8(loader->get_entry_symbol()), "test_entry");
	EXPECT_EQ(u8(loader->get_library_path()), u8(path("lib.bin")));
	EXPECT_TRUE(loader->is_reloadable());
	ASSERT_EQ(loader->get_library_dependencies().size(), 1);
	EXPECT_EQ(u8(loader->get_library_dependencies()[0].path), u8(path("dep.bin")));
	const HashMap<String, String> &icons = loader->get_class_icon_paths();
	ASSERT_EQ(icons.size(), 2u);
	EXPECT_EQ(u8(icons.begin()->key), "MyNode");
	EXPECT_EQ(u8(icons["MyNode"]), u8(path("icons/my_node.svg")));
	EXPECT_EQ(u8(icons["Other"]), "res://abs.svg");
	EXPECT_FALSE(loader->is_library_changed());
	EXPECT_TRUE(loader->library_source_exists());
}

// ---------------------------------------------------------------------------
// Automatic detection

TEST_F(ExtensionLoaderTest, AutodetectPicksTheFileWithTheMostFittingTags) {
	std::filesystem::create_directories(root / "bin" / "linux.x86_64.d");
	for (const char *name : { "libfoo.dll", "libfoo.windows.dll", "libfoo.windows.x86_64.dll", "libfoo.windows.x86_32.dll", "libbar.windows.x86_64.debug.dll", "other.windows.dll" }) {
		write_file(std::string("bin/") + name, "");
	}
	// A matching key with an empty value falls through to detection.
	const std::string base = "[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"\n";
	const Ref<ConfigFile> by_prefix = config_from(base + "autodetect_library_prefix=\"bin/libfoo\"\n[libraries]\nwindows=\"\"\n");
	Vector<String> tags;
	const String config_path = path("x.zvextension");
	EXPECT_EQ(u8(ZVExtensionLibraryLoader::find_extension_library(config_path, by_prefix, features({ "windows", "x86_64" }), &tags)), u8(path("bin/libfoo.windows.x86_64.dll")));
	EXPECT_EQ(joined(tags), "windows,x86_64");
	// libfoo.dll has no tags and is never chosen.
	EXPECT_EQ(u8(ZVExtensionLibraryLoader::find_extension_library(config_path, by_prefix, features({ "linux" }))), "");

	// A prefix naming a folder searches it with no file name prefix; folders are skipped.
	const Ref<ConfigFile> by_folder = config_from(base + "autodetect_library_prefix=\"bin\"\n");
	EXPECT_EQ(u8(ZVExtensionLibraryLoader::find_extension_library(config_path, by_folder, features({ "windows", "x86_64", "libbar", "debug" }))), u8(path("bin/libbar.windows.x86_64.debug.dll")));
	EXPECT_EQ(u8(ZVExtensionLibraryLoader::find_extension_library(config_path, by_folder, features({ "linux", "x86_64" }))), "");
}

TEST_F(ExtensionLoaderTest, AutodetectReportsAMissingFolder) {
	const Ref<ConfigFile> config = config_from("[configuration]\nautodetect_library_prefix=\"nowhere/deeper/libfoo\"\n");
	String found = "unset";
	const std::string reports = capture_reports([&]() { found = ZVExtensionLibraryLoader::find_extension_library(path("x.zvextension"), config, features({ "windows" })); });
	EXPECT_EQ(u8(found), "");
	EXPECT_NE(reports.find("Method/function failed. Returning: String() | Error in extension: " + u8(path("x.zvextension")) +
						  ". Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"nowhere/deeper/libfoo\""),
			std::string::npos)
			<< reports;
}

// ---------------------------------------------------------------------------
// Opening and initialising through the OS layer

TEST_F(ExtensionLoaderTest, OpenPassesTheLibraryDependenciesAndOptionsToTheOS) {
	write_file("lib.bin", "");
	write_config("o.zvextension", "lib.bin", "", "[dependencies]\n" + os_tag() + "={\"dep.bin\": \"\"}\n");
	for (const bool editor : { false, true }) {
		SCOPED_TRACE(editor ? "editor" : "game");
		engine->set_editor_hint(editor);
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		ASSERT_EQ(loader->open_library(path("o.zvextension")), OK);
		EXPECT_TRUE(loader->is_library_open());
		EXPECT_EQ(os->calls.back(), "open " + u8(path("lib.bin")));
		EXPECT_TRUE(os->last_also_set_library_path);
		EXPECT_EQ(os->last_generate_temp_files, editor);
		ASSERT_EQ(os->last_dependencies.size(), 1);
		EXPECT_EQ(u8(os->last_dependencies[0]), u8(path("dep.bin")));
		loader->close_library();
		EXPECT_FALSE(loader->is_library_open());
		EXPECT_EQ(os->calls.back(), "close");
		// Closing keeps what the file said.
		EXPECT_EQ(u8(loader->get_entry_symbol()), "test_entry");
	}

	// A library the OS cannot find stays closed.
	write_config("gone.zvextension", "missing.bin");
	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	EXPECT_EQ(loader->open_library(path("gone.zvextension")), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(loader->is_library_open());
}

TEST_F(ExtensionLoaderTest, InitializeCallsTheEntryFunctionWithTheExtensionAsLibrary) {
	write_file("lib.bin", "");
	write_config("i.zvextension", "lib.bin", "reloadable=true", "[icons]\nMyNode=\"n.svg\"\n");
	os->symbols["test_entry"] = reinterpret_cast<void *>(&entry_ok);
	struct Case {
		bool reloading;
		bool expect_reloadable;
	};
	for (const Case c : { Case{ false, false }, Case{ true, true } }) {
		SCOPED_TRACE(c.reloading ? "reloading enabled" : "reloading disabled");
		engine->set_extension_reloading_enabled(c.reloading);
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		Ref<ZVExtension> extension;
		extension.instantiate();
		ASSERT_EQ(loader->open_library(path("i.zvextension")), OK);
		ZVExtensionInitialization initialization = {};
		entry_log = EntryLog();
		ASSERT_EQ(loader->initialize(&fake_lookup, extension, &initialization), OK);
		EXPECT_EQ(entry_log.calls, 1);
		EXPECT_EQ(entry_log.library, extension.ptr());
		EXPECT_EQ(entry_log.lookup, &fake_lookup);
		EXPECT_EQ(initialization.minimum_initialization_level, ZVEXTENSION_INITIALIZATION_SCENE);
		EXPECT_EQ(extension->is_reloadable(), c.expect_reloadable);
		EXPECT_EQ(u8(extension->get_class_icon_paths()["MyNode"]), u8(path("n.svg")));
		loader->close_library();
	}
}

TEST_F(ExtensionLoaderTest, InitializeReportsAMissingOrFailingEntryFunction) {
	write_file("lib.bin", "");
	write_config("i.zvextension", "lib.bin");
	Ref<ZVExtension> extension;
	extension.instantiate();
	ZVExtensionInitialization initialization = {};

	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->open_library(path("i.zvextension")), OK);
	Error err = OK;
	std::string reports = capture_reports([&]() { err = loader->initialize(&fake_lookup, extension, &initialization); });
	EXPECT_EQ(err, ERR_CANT_RESOLVE);
	EXPECT_NE(reports.find("ZVExtension entry point 'test_entry' not found in library " + u8(path("lib.bin")) + "."), std::string::npos) << reports;

	os->symbols["test_entry"] = reinterpret_cast<void *>(&entry_fails);
	reports = capture_reports([&]() { err = loader->initialize(&fake_lookup, extension, &initialization); });
	EXPECT_EQ(err, FAILED);
	EXPECT_NE(reports.find("ZVExtension initialization function 'test_entry' returned an error."), std::string::npos) << reports;
}

TEST_F(ExtensionLoaderTest, ChangesOfEitherFileAreNoticedAndTheSourceIsTheConfiguration) {
	write_file("lib.bin", "");
	write_config("ch.zvextension", "lib.bin");
	for (const char *touched : { "ch.zvextension", "lib.bin" }) {
		SCOPED_TRACE(touched);
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		ASSERT_EQ(loader->open_library(path("ch.zvextension")), OK);
		EXPECT_FALSE(loader->is_library_changed());
		const auto later = std::filesystem::last_write_time(root / touched) + std::chrono::seconds(5);
		std::filesystem::last_write_time(root / touched, later);
		EXPECT_TRUE(loader->is_library_changed());
		loader->close_library();
	}
	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->open_library(path("ch.zvextension")), OK);
	// Deleting the configuration counts; the library file is not looked at.
	std::filesystem::remove(root / "lib.bin");
	EXPECT_TRUE(loader->library_source_exists());
	std::filesystem::remove(root / "ch.zvextension");
	EXPECT_FALSE(loader->library_source_exists());
}

// ---------------------------------------------------------------------------
// Function loader

TEST_F(ExtensionLoaderTest, FunctionLoaderNeedsTheHostPrefixAndAFunction) {
	Ref<ZVExtensionFunctionLoader> loader;
	loader.instantiate();
	EXPECT_TRUE(loader->library_source_exists());
	EXPECT_FALSE(loader->is_library_changed());

	std::string reports = capture_reports([&]() { EXPECT_EQ(loader->open_library("libzorvo://main"), ERR_DOES_NOT_EXIST); });
	EXPECT_NE(reports.find("Condition \"!initialization_function\" is true. Returning: ERR_DOES_NOT_EXIST | Initialization function is required for function based VEDorodivazi."), std::string::npos) << reports;

	// The prefix is checked first, even with a function set.
	loader->set_initialization_function(&entry_ok);
	reports = capture_reports([&]() { EXPECT_EQ(loader->open_library("res://ext.zvextension"), ERR_FILE_NOT_FOUND); });
	EXPECT_NE(reports.find("Condition \"!p_path.begins_with(\"libzorvo://\")\" is true. Returning: ERR_FILE_NOT_FOUND | Function based VEDorodivazi should have a path starting with libzorvo://"), std::string::npos) << reports;
	EXPECT_FALSE(loader->is_library_open());

	ASSERT_EQ(loader->open_library("libzorvo://main"), OK);
	EXPECT_TRUE(loader->is_library_open());
	Ref<ZVExtension> extension;
	extension.instantiate();
	ZVExtensionInitialization initialization = {};
	entry_log = EntryLog();
	EXPECT_EQ(loader->initialize(&fake_lookup, extension, &initialization), OK);
	EXPECT_EQ(entry_log.library, extension.ptr());
	// The function loader never makes an extension reloadable.
	EXPECT_FALSE(extension->is_reloadable());

	// Closing forgets the function too.
	loader->close_library();
	EXPECT_FALSE(loader->is_library_open());
	reports = capture_reports([&]() { EXPECT_EQ(loader->open_library("libzorvo://main"), ERR_DOES_NOT_EXIST); });
}

TEST_F(ExtensionLoaderTest, FunctionLoaderReportsAFailingFunctionWithThePath) {
	Ref<ZVExtensionFunctionLoader> loader;
	loader.instantiate();
	loader->set_initialization_function(&entry_fails);
	ASSERT_EQ(loader->open_library("libzorvo://host"), OK);
	Ref<ZVExtension> extension;
	extension.instantiate();
	ZVExtensionInitialization initialization = {};
	Error err = OK;
	const std::string reports = capture_reports([&]() { err = loader->initialize(&fake_lookup, extension, &initialization); });
	EXPECT_EQ(err, FAILED);
	EXPECT_NE(reports.find("Method/function failed. Returning: FAILED | ZVExtension initialization function for 'libzorvo://host' returned an error."), std::string::npos) << reports;
}
