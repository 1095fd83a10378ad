#include "core/config/project_settings.h"

#include "core/config/project_caches.h"
#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/os/headless_test_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The user data folder is a scratch folder, so its override file can be seen.
class LoadTestOS : public TestOS {
public:
	String user_dir;
	String get_user_data_dir() const override { return user_dir; }
};

// A stand-in pack file system: a "pack" is a folder, and mounting it points
// "res://" at that folder. Every call is recorded.
struct FakePacks {
	static inline std::vector<std::string> calls;
	static inline std::set<std::string> mountable;
	static inline bool disabled = false;

	static std::string u8(const String &p_text) { return std::string(p_text.utf8().get_data()); }

	static bool is_disabled() { return disabled; }
	static Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
		calls.push_back("add " + u8(p_path) + (p_replace_files ? " replace " : " keep ") + std::to_string(p_offset));
		if (mountable.count(u8(p_path)) == 0) {
			return ERR_FILE_NOT_FOUND;
		}
		if (p_path != "res://") {
			FileAccess::set_resource_root(p_path);
		}
		return OK;
	}
	static void add_directory_source() { calls.push_back("directory source"); }
	static void make_pack_dir_access_default() { calls.push_back("pack dir access"); }

	static void install() {
		calls.clear();
		mountable.clear();
		disabled = false;
		ProjectSettings::pack_file_system.is_disabled = &is_disabled;
		ProjectSettings::pack_file_system.add_pack = &add_pack;
		ProjectSettings::pack_file_system.add_directory_source = &add_directory_source;
		ProjectSettings::pack_file_system.make_pack_dir_access_default = &make_pack_dir_access_default;
	}
};

class ProjectSettingsLoadTest : public ScratchFolderTest {
protected:
	LoadTestOS *os = nullptr;
	ProjectSettings *settings = nullptr;
	String saved_res_root;
	ProjectSettings::PackFileSystem saved_packs;
	int saved_zstd_level = 0;
	int saved_zlib_level = 0;
	int saved_gzip_level = 0;
	int saved_window_log = 0;
	bool saved_long_distance = false;

	ProjectSettingsLoadTest() :
			ScratchFolderTest("zorvo_psload_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		saved_res_root = FileAccess::get_resource_root();
		saved_packs = ProjectSettings::pack_file_system;
		ProjectSettings::pack_file_system = ProjectSettings::PackFileSystem();
		saved_zstd_level = Compression::zstd_level;
		saved_zlib_level = Compression::zlib_level;
		saved_gzip_level = Compression::gzip_level;
		saved_window_log = Compression::zstd_window_log_size;
		saved_long_distance = Compression::zstd_long_distance_matching;

		os = memnew(LoadTestOS);
		std::filesystem::create_directories(root / "user");
		os->user_dir = path("user");
		settings = memnew(ProjectSettings);
		// The built-in settings loading consults.
		GLOBAL_DEF("application/config/disable_project_settings_override", false);
		GLOBAL_DEF("application/config/project_settings_override", String());
		GLOBAL_DEF("application/config/use_hidden_project_data_directory", true);
		GLOBAL_DEF("application/config/features", Vector<String>());
		GLOBAL_DEF("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false);
	}

	void TearDown() override {
		memdelete(settings);
		memdelete(os);
		ProjectSettings::pack_file_system = saved_packs;
		FileAccess::set_resource_root(saved_res_root);
		Compression::zstd_level = saved_zstd_level;
		Compression::zlib_level = saved_zlib_level;
		Compression::gzip_level = saved_gzip_level;
		Compression::zstd_window_log_size = saved_window_log;
		Compression::zstd_long_distance_matching = saved_long_distance;
		ScratchFolderTest::TearDown();
	}

	// A text settings file; p_body follows the version line.
	void settings_file(const std::string &p_relative, const std::string &p_body) const {
		std::filesystem::create_directories((root / p_relative).parent_path());
		write_file(p_relative, "config_version=5\n" + p_body);
	}

	// A binary settings file holding the given values only.
	void binary_file(const std::string &p_relative, const HashMap<String, Variant> &p_values) const {
		std::filesystem::create_directories((root / p_relative).parent_path());
		ProjectSettings *writer = memnew(ProjectSettings(path("no_such_file.zorvo")));
		EXPECT_EQ(writer->save_custom(path(p_relative), p_values, Vector<String>(), false), OK);
		memdelete(writer);
	}

	std::string value_of(const char *p_name) const {
		return u8(String(settings->get_setting(p_name)));
	}

	bool compat_flag() const {
		return settings->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d").booleanize();
	}

	// Files in p_order (relative paths) each write the keys test/s<p>..test/s<n-1>
	// with their own index, so afterwards test/s<i> holds i exactly when the
	// files were read in that order.
	void order_files(const std::vector<std::string> &p_order) const {
		for (size_t p = 0; p < p_order.size(); p++) {
			std::string body = "[test]\n";
			for (size_t j = p; j < p_order.size(); j++) {
				body += "s" + std::to_string(j) + "=" + std::to_string(p) + "\n";
			}
			settings_file(p_order[p], body);
		}
	}

	void expect_read_in_order(size_t p_count) const {
		for (size_t i = 0; i < p_count; i++) {
			const std::string key = "test/s" + std::to_string(i);
			ASSERT_TRUE(settings->has_setting(String(key.c_str()))) << key << " was never read";
			EXPECT_EQ(int64_t(settings->get_setting(String(key.c_str()))), int64_t(i)) << key;
		}
	}
};

TEST_F(ProjectSettingsLoadTest, DirectoryChoosesBinaryThenText) {
	enum BinaryKind { NO_BINARY,
		GOOD_BINARY,
		WRONG_MAGIC };
	struct Case {
		const char *label;
		BinaryKind binary;
		const char *text;
		Error expected;
		const char *value;
		const char *message; // Expected in the reports, with %s for the folder.
	};
	const Case cases[] = {
		{ "text only", NO_BINARY, "[test]\nvalue=\"text\"\n", OK, "text", nullptr },
		{ "both files", GOOD_BINARY, "[test]\nvalue=\"text\"\n", OK, "binary", nullptr },
		{ "wrong magic", WRONG_MAGIC, "[test]\nvalue=\"text\"\n", OK, "text", "Couldn't load file '%s/project.binary', error code 16." },
		{ "nothing", NO_BINARY, nullptr, ERR_FILE_NOT_FOUND, nullptr, nullptr },
		{ "broken text", NO_BINARY, "[test]\nvalue=\"never closed\n", ERR_PARSE_ERROR, nullptr, "Couldn't load file '%s/project.zorvo', error code 43." },
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		const std::string dir = "case" + std::to_string(n++);
		std::filesystem::create_directories(root / dir);
		if (c.binary == GOOD_BINARY) {
			HashMap<String, Variant> values;
			values["test/value"] = "binary";
			binary_file(dir + "/project.binary", values);
		} else if (c.binary == WRONG_MAGIC) {
			write_file(dir + "/project.binary", "NOPE0000");
		}
		if (c.text != nullptr) {
			settings_file(dir + "/project.zorvo", c.text);
		}
		settings->set_resource_path(String());
		settings->set_setting("test/value", Variant());

		Error err = OK;
		const std::string reports = capture_reports([&]() { err = settings->setup(path(dir), String()); });
		EXPECT_EQ(err, c.expected);
		EXPECT_EQ(settings->is_project_loaded(), c.expected == OK);
		if (c.value != nullptr) {
			EXPECT_EQ(value_of("test/value"), c.value);
		}
		if (c.message != nullptr) {
			const std::string message = u8(vformat(c.message, path(dir)));
			EXPECT_NE(reports.find(message), std::string::npos) << reports;
		} else if (c.expected == OK || c.expected == ERR_FILE_NOT_FOUND) {
			EXPECT_EQ(reports.find("Couldn't load file"), std::string::npos) << reports;
		}
	}
}

TEST_F(ProjectSettingsLoadTest, OldEngineVersionFeatureTurnsOnSkeletonCompatibility) {
	struct Case {
		const char *features;
		bool expected;
	};
	const Case cases[] = {
		{ "\"4.5\"", true },
		{ "\"4.0\", \"Forward Plus\"", true },
		{ "\"4.6\"", false },
		{ "\"3.5\"", false },
		{ "\"Forward Plus\", \"mobile\"", false },
		{ "\"4.5.1\", \"4.2\"", true },
		{ "\"4.6\", \"4.2\"", false },
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.features);
		const std::string dir = "v" + std::to_string(n++);
		settings_file(dir + "/project.zorvo", std::string("[application]\nconfig/features=PackedStringArray(") + c.features + ")\n");
		settings->set_resource_path(String());
		settings->set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false);
		ASSERT_EQ(settings->setup(path(dir), String()), OK);
		EXPECT_EQ(compat_flag(), c.expected);
	}

	// A binary project file is taken as it is.
	HashMap<String, Variant> values;
	Vector<String> old_features;
	old_features.push_back("4.5");
	values["application/config/features"] = old_features;
	binary_file("bin/project.binary", values);
	settings->set_resource_path(String());
	settings->set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false);
	ASSERT_EQ(settings->setup(path("bin"), String()), OK);
	EXPECT_FALSE(compat_flag());
}

TEST_F(ProjectSettingsLoadTest, SearchClimbsOnlyWhenAskedAndLeavesAForwardSlashPath) {
	settings_file("proj/project.zorvo", "[test]\nvalue=\"found\"\n");
	std::filesystem::create_directories(root / "proj" / "a" / "b");

	struct Case {
		const char *start;
		bool upwards;
		Error expected;
		const char *resource_path; // Relative to the scratch folder.
	};
	const Case cases[] = {
		{ "proj", false, OK, "proj" },
		{ "proj/a/b", true, OK, "proj" },
		{ "proj/a/b", false, ERR_FILE_NOT_FOUND, "proj/a/b" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.start) + (c.upwards ? " upwards" : ""));
		settings->set_resource_path(String());
		// A trailing separator on the start folder changes nothing.
		EXPECT_EQ(settings->setup(path(c.start) + "/", String(), c.upwards), c.expected);
		EXPECT_EQ(u8(settings->get_resource_path()), u8(path(c.resource_path)));
		EXPECT_EQ(u8(settings->get_resource_path()).find('\\'), std::string::npos);
		EXPECT_EQ(settings->is_project_loaded(), c.expected == OK);
	}
}

TEST_F(ProjectSettingsLoadTest, UpwardSearchStopsAtTheFileSystemRoot) {
	std::filesystem::create_directories(root / "empty" / "deeper");
	settings->set_resource_path(String());
	EXPECT_EQ(settings->setup(path("empty/deeper"), String(), true), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(settings->is_project_loaded());
	// The last folder tried is the root: an ancestor of the start.
	const std::string last = u8(settings->get_resource_path());
	EXPECT_FALSE(last.empty());
	EXPECT_EQ(u8(path()).rfind(last.substr(0, last.size() - (last.back() == '/' ? 1 : 0)), 0), 0u) << last;
	EXPECT_LT(last.size(), u8(path()).size());
}

TEST_F(ProjectSettingsLoadTest, DirectoryOverridesAndTheirSwitches) {
	struct Case {
		const char *label;
		const char *project_extra;
		bool ignore_override;
		const char *expected;
	};
	// override.cfg beside the project, then the custom override file.
	const Case cases[] = {
		{ "both apply, custom last", "", false, "custom" },
		{ "disabled in the project", "config/disable_project_settings_override=true\n", false, "project" },
		{ "ignored by the caller", "", true, "project" },
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		const std::string dir = "o" + std::to_string(n++);
		settings_file(dir + "/project.zorvo", std::string("[application]\n") + c.project_extra + "config/project_settings_override=\"" + u8(path(dir + "/custom.cfg")) + "\"\n[test]\nvalue=\"project\"\n");
		settings_file(dir + "/override.cfg", "[test]\nvalue=\"override\"\nbeside=true\n");
		settings_file(dir + "/custom.cfg", "[test]\nvalue=\"custom\"\n");
		settings->set_resource_path(String());
		settings->set_setting("application/config/disable_project_settings_override", false);
		settings->set_setting("test/beside", Variant());

		ASSERT_EQ(settings->setup(path(dir), String(), false, c.ignore_override), OK);
		EXPECT_EQ(value_of("test/value"), c.expected);
		EXPECT_EQ(settings->has_setting("test/beside"), std::string(c.expected) == "custom");
	}
}

TEST_F(ProjectSettingsLoadTest, PresetResourceDirectoryIsReadThroughResPaths) {
	settings_file("game/project.zorvo", "[test]\nvalue=\"project\"\n");
	settings_file("game/override.cfg", "[test]\nvalue=\"override\"\n");
	// The editor's reload: the resource path is already set, with a
	// backslash and a trailing slash to be normalised away. The path given
	// is ignored, so no directory search runs.
	String preset = path("game") + "/";
	const int last_slash = path().length();
	preset = preset.substr(0, last_slash) + "\\" + preset.substr(last_slash + 1);
	settings->set_resource_path(preset);
	FileAccess::set_resource_root(preset);

	ASSERT_EQ(settings->setup(path("nowhere"), String(), true, false), OK);
	EXPECT_EQ(u8(settings->get_resource_path()), u8(path("game")));
	EXPECT_EQ(value_of("test/value"), "override");
}

TEST_F(ProjectSettingsLoadTest, MainPackReadsItsOverridesButNotTheOneInside) {
	FakePacks::install();
	std::filesystem::create_directories(root / "dist");
	FakePacks::mountable.insert(u8(path("dist/main.pck")));
	settings_file("dist/main.pck/project.zorvo", "[test]\nfrom_pack=true\n");
	settings_file("dist/main.pck/override.cfg", "[test]\ninside=true\n");
	order_files({ "dist/override.cfg", "user/override.cfg" });

	ASSERT_EQ(settings->setup(path("ignored"), path("dist/main.pck")), OK);
	EXPECT_TRUE(settings->is_project_loaded());
	EXPECT_TRUE(settings->has_setting("test/from_pack"));
	EXPECT_FALSE(settings->has_setting("test/inside"));
	expect_read_in_order(2);
	EXPECT_TRUE(settings->is_loaded_from_pack());
	EXPECT_EQ(FakePacks::calls.front(), "add " + u8(path("dist/main.pck")) + " keep 0");
}

TEST_F(ProjectSettingsLoadTest, MainPackThatCannotBeMountedFails) {
	FakePacks::install();
	for (const String &pack : { String("res://"), path("missing.pck") }) {
		SCOPED_TRACE(u8(pack));
		Error err = OK;
		const std::string reports = capture_reports([&]() { err = settings->setup(path(), pack); });
		EXPECT_EQ(err, ERR_CANT_OPEN);
		EXPECT_NE(reports.find(u8(vformat("Cannot open resource pack '%s'.", pack))), std::string::npos) << reports;
		EXPECT_FALSE(settings->is_project_loaded());
	}
}

TEST_F(ProjectSettingsLoadTest, PackBesideTheExecutableIsSearchedInOrder) {
	const std::string exe = u8(path("bin/game.exe"));
	const std::string bin = u8(path("bin"));
	const std::vector<std::string> tried = {
		exe,
		bin + "/game.pck",
		bin + "/game.exe.pck",
		"game.pck",
		"game.exe.pck",
	};
	for (size_t mounted = 0; mounted < tried.size(); mounted++) {
		SCOPED_TRACE(tried[mounted]);
		FakePacks::install();
		FakePacks::mountable.insert(tried[mounted]);
		os->set_cmdline(exe.c_str(), Vector<String>(), Vector<String>());
		// A fresh store: the first mounted pack switches directory access once.
		memdelete(settings);
		settings = memnew(ProjectSettings);
		// Nothing to read in the mounted "pack": the search result still
		// stops at the first pack that mounts.
		EXPECT_EQ(settings->setup(path(), String()), ERR_FILE_NOT_FOUND);
		std::vector<std::string> expected;
		for (size_t i = 0; i <= mounted; i++) {
			expected.push_back("add " + tried[i] + " keep 0");
		}
		expected.push_back("pack dir access");
		EXPECT_EQ(FakePacks::calls, expected);
	}
}

TEST_F(ProjectSettingsLoadTest, PackBesideTheExecutableOverrideOrder) {
	FakePacks::install();
	const std::string exe = u8(path("bin/game.exe"));
	os->set_cmdline(exe.c_str(), Vector<String>(), Vector<String>());
	FakePacks::mountable.insert(u8(path("bin/game.pck")));
	settings_file("bin/game.pck/project.zorvo", std::string("[application]\nconfig/project_settings_override=\"") + u8(path("custom.cfg")) + "\"\n");
	order_files({ "bin/game.pck/override.cfg", "bin/override.cfg", "user/override.cfg", "custom.cfg" });

	ASSERT_EQ(settings->setup(path(), String()), OK);
	expect_read_in_order(4);
}

TEST_F(ProjectSettingsLoadTest, LoadingResourcePacks) {
	FakePacks::install();
	FakePacks::mountable = { "res://", "one.pck", "two.pck" };

	// Refused before anything is touched.
	EXPECT_FALSE(settings->load_resource_pack("res://", true, 0, false));
	FakePacks::disabled = true;
	EXPECT_FALSE(settings->load_resource_pack("one.pck", true, 0, false));
	EXPECT_TRUE(FakePacks::calls.empty());
	EXPECT_FALSE(settings->is_loaded_from_pack());
	FakePacks::disabled = false;

	// A game running from its folder: that folder becomes a pack first.
	settings->set_resource_path(path());
	EXPECT_FALSE(settings->load_resource_pack("bad.pck", true, 16, false));
	EXPECT_TRUE(settings->is_loaded_from_pack());
	EXPECT_TRUE(settings->load_resource_pack("one.pck", true, 0, false));
	EXPECT_TRUE(settings->load_resource_pack("two.pck", false, 3, false));
	const std::vector<std::string> expected = {
		"directory source",
		"add res:// keep 0",
		"pack dir access",
		"add bad.pck replace 16",
		"add one.pck replace 0",
		"add two.pck keep 3",
	};
	EXPECT_EQ(FakePacks::calls, expected);
}

TEST_F(ProjectSettingsLoadTest, NoPackFileSystemMeansNoPacks) {
	EXPECT_FALSE(settings->load_resource_pack("one.pck", true, 0, false));
	EXPECT_FALSE(settings->is_loaded_from_pack());
}

TEST_F(ProjectSettingsLoadTest, SetupDerivesDataFolderNameAndCompression) {
	// Not found: the built-in defaults decide.
	settings->set_resource_path(String());
	EXPECT_EQ(settings->setup(path("none"), String()), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(u8(settings->get_project_data_dir_name()), ".zorvo");
	settings->set_setting("application/config/use_hidden_project_data_directory", false);
	settings->set_resource_path(String());
	EXPECT_EQ(settings->setup(path("none"), String()), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(u8(settings->get_project_data_dir_name()), "zorvo");

	settings_file("p/project.zorvo",
			"[application]\nconfig/use_hidden_project_data_directory=true\n"
			"[compression]\nformats/zstd/long_distance_matching=true\nformats/zstd/compression_level=7\n"
			"formats/zstd/window_log_size=24\nformats/zlib/compression_level=2\nformats/gzip/compression_level=9\n");
	settings->set_resource_path(String());
	ASSERT_EQ(settings->setup(path("p"), String()), OK);
	EXPECT_EQ(u8(settings->get_project_data_dir_name()), ".zorvo");
	EXPECT_TRUE(Compression::zstd_long_distance_matching);
	EXPECT_EQ(Compression::zstd_level, 7);
	EXPECT_EQ(Compression::zstd_window_log_size, 24);
	EXPECT_EQ(Compression::zlib_level, 2);
	EXPECT_EQ(Compression::gzip_level, 9);
}

TEST_F(ProjectSettingsLoadTest, SetupReadsTheProjectCaches) {
	settings_file("p/project.zorvo", "[application]\nconfig/use_hidden_project_data_directory=false\n");
	std::filesystem::create_directories(root / "p" / "zorvo");
	write_file("p/zorvo/scene_groups_cache.cfg", "[res://level.scn]\n\ngroups=[&\"enemies\"]\n");
	write_file("p/zorvo/global_script_class_cache.cfg", "list=[{\"class\": &\"Hero\", \"path\": \"res://hero.zv\"}]\n");

	ASSERT_EQ(settings->setup(path("p"), String()), OK);
	ProjectCaches *caches = settings->get_caches();
	ASSERT_TRUE(caches->get_scene_groups_cache().has(StringName("res://level.scn")));
	EXPECT_TRUE(caches->get_scene_groups_cache()[StringName("res://level.scn")].has(StringName("enemies")));
	const TypedArray<Dictionary> classes = settings->get_global_class_list();
	ASSERT_EQ(classes.size(), 1);
	EXPECT_EQ(u8(String(Dictionary(classes[0])["path"])), "res://hero.zv");
}

TEST_F(ProjectSettingsLoadTest, FreeStandingObjectHoldsOneFile) {
	settings_file("other/project.zorvo", "[application]\nconfig/name=\"Other\"\n");
	ProjectSettings *other = memnew(ProjectSettings(path("other/project.zorvo")));
	EXPECT_TRUE(other->is_project_loaded());
	EXPECT_EQ(u8(other->get_resource_path()), u8(path("other")));
	EXPECT_EQ(u8(String(other->get_setting("application/config/name"))), "Other");
	// Only the file's settings: nothing built in.
	EXPECT_FALSE(other->has_setting("application/config/features"));
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	memdelete(other);
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	// The engine's store keeps its own (default) value.
	EXPECT_EQ(settings->get_setting("application/config/name"), Variant(""));

	ProjectSettings *missing = memnew(ProjectSettings(path("other/none.zorvo")));
	EXPECT_FALSE(missing->is_project_loaded());
	EXPECT_TRUE(missing->get_resource_path().is_empty());
	memdelete(missing);
}

TEST_F(ProjectSettingsLoadTest, AutoloadUidPathsBecomeTheirRegisteredPaths) {
	ResourceUID *uids = memnew(ResourceUID);
	const ResourceUID::ID id = 123456789;
	uids->add_id(id, "res://player/main.zv");
	settings->set_setting("autoload/Plain", "*res://a.zv");
	settings->set_setting("autoload/ById", uids->id_to_text(id));

	settings->resolve_autoload_paths();
	EXPECT_EQ(u8(settings->get_autoload("Plain").path), "res://a.zv");
	EXPECT_EQ(u8(settings->get_autoload("ById").path), "res://player/main.zv");
	memdelete(uids);
}

} // namespace
