// Project paths: "res://", "uid://" and "user://" turned into disk paths and
// disk paths turned back into "res://" form, the fixed paths inside the
// project data folder, and the search for a C# project file.

#include "core/config/project_settings.h"

#include "core/io/resource_uid.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/os/headless_test_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Lets a test choose what "user://" stands for, including nothing at all.
class UserDirTestOS : public TestOS {
public:
	String user_data_dir;
	String get_user_data_dir() const override { return user_data_dir; }
};

class ProjectSettingsPathsTest : public ScratchFolderTest {
protected:
	UserDirTestOS *os = nullptr;
	ProjectSettings *settings = nullptr;

	ProjectSettingsPathsTest() :
			ScratchFolderTest("zorvo_ps_paths_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		os = memnew(UserDirTestOS);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(os);
		ScratchFolderTest::TearDown();
	}

	void make_dir(const std::string &p_relative) {
		std::filesystem::create_directories(root / p_relative);
	}
};

TEST_F(ProjectSettingsPathsTest, ProjectDataPathsFollowTheDataFolderName) {
	struct Case {
		const char *dir_name;
		const char *data, *imported, *class_list, *groups;
	};
	const Case cases[] = {
		{ ".zorvo", "res://.zorvo", "res://.zorvo/imported", "res://.zorvo/global_script_class_cache.cfg", "res://.zorvo/scene_groups_cache.cfg" },
		{ "zorvo", "res://zorvo", "res://zorvo/imported", "res://zorvo/global_script_class_cache.cfg", "res://zorvo/scene_groups_cache.cfg" },
	};
	EXPECT_EQ(settings->get_project_data_dir_name(), String());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.dir_name);
		settings->set_project_data_dir_name(c.dir_name);
		EXPECT_EQ(u8(settings->get_project_data_dir_name()), c.dir_name);
		EXPECT_EQ(u8(settings->get_project_data_path()), c.data);
		EXPECT_EQ(u8(settings->get_imported_files_path()), c.imported);
		EXPECT_EQ(u8(settings->get_global_class_list_path()), c.class_list);
		EXPECT_EQ(u8(settings->get_scene_groups_cache_path()), c.groups);
	}
}

TEST_F(ProjectSettingsPathsTest, GlobalizeReplacesEveryVirtualPrefix) {
	os->user_data_dir = "D:/saves/demo";
	struct Case {
		const char *resource_path;
		const char *in;
		const char *out;
	};
	const Case cases[] = {
		{ "C:/games/demo", "res://", "C:/games/demo/" },
		{ "C:/games/demo", "res://icons/a.png", "C:/games/demo/icons/a.png" },
		// Every occurrence, not only the leading one.
		{ "C:/games/demo", "res://a/res://b", "C:/games/demo/a/C:/games/demo/b" },
		{ "C:/games/demo", "user://save.dat", "D:/saves/demo/save.dat" },
		{ "C:/games/demo", "C:/other/x.png", "C:/other/x.png" },
		{ "C:/games/demo", "", "" },
		// No project yet: the prefix is dropped.
		{ "", "res://a/b.png", "a/b.png" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.in);
		settings->set_resource_path(c.resource_path);
		EXPECT_EQ(u8(settings->globalize_path(c.in)), c.out);
	}

	os->user_data_dir = String();
	EXPECT_EQ(u8(settings->globalize_path("user://save.dat")), "save.dat");
}

TEST_F(ProjectSettingsPathsTest, GlobalizeTranslatesUids) {
	ResourceUID *uids = memnew(ResourceUID);
	const ResourceUID::ID id = 123456789;
	uids->add_id(id, "res://icons/a.png");
	settings->set_resource_path("C:/games/demo");

	EXPECT_EQ(u8(settings->globalize_path(uids->id_to_text(id))), "C:/games/demo/icons/a.png");
	// An identifier nobody registered has no path.
	EXPECT_EQ(u8(settings->globalize_path(uids->id_to_text(id + 1))), "");
	memdelete(uids);
}

TEST_F(ProjectSettingsPathsTest, LocalizeMapsProjectFoldersAndFiles) {
	make_dir("demo/icons");
	make_dir("demo_assets");
	make_dir("other");
	const String project = path("demo");
	settings->set_resource_path(project);
	const std::string p = u8(project);
	const std::string r = u8(path());

	// A leading separator is kept as written, so only the ones after it turn.
	std::string backslashed = p + "/icons/a.png";
	for (size_t i = 1; i < backslashed.size(); i++) {
		if (backslashed[i] == '/') {
			backslashed[i] = '\\';
		}
	}

	struct Case {
		std::string in;
		std::string out;
	};
	const Case cases[] = {
		{ p, "res://" },
		{ p + "/icons", "res://icons/" },
		// The simplification drops the slash; the folder branch puts one back.
		{ p + "/icons/", "res://icons/" },
		{ p + "/icons/a.png", "res://icons/a.png" },
		{ backslashed, "res://icons/a.png" },
		{ p + "/icons/../icons/./b.png", "res://icons/b.png" },
		// Missing levels are taken one at a time up to an existing folder.
		{ p + "/new/dir/a.png", "res://new/dir/a.png" },
		{ p + "/new/", "res://new" },
		// Begins with the project's letters but is a different folder.
		{ r + "/demo_assets/a.png", r + "/demo_assets/a.png" },
		{ r + "/other/a.png", r + "/other/a.png" },
		{ "res://a/../b.png", "res://b.png" },
		{ "user://x", "user://x" },
		{ "uid://abc", "uid://abc" },
		// Relative paths that name nothing on disk are taken as project paths.
		{ "zorvo_no_such_file.png", "res://zorvo_no_such_file.png" },
		{ "zorvo_no_such/dir/a.png", "res://zorvo_no_such/dir/a.png" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.in);
		EXPECT_EQ(u8(settings->localize_path(String::from_utf8(c.in.c_str()))), c.out);
	}
}

TEST_F(ProjectSettingsPathsTest, LocalizeWithoutProjectOnlySimplifies) {
	make_dir("demo/icons");
	const std::string p = u8(path("demo"));
	EXPECT_EQ(u8(settings->localize_path(String::from_utf8((p + "/icons/./a.png").c_str()))), p + "/icons/a.png");
	EXPECT_EQ(u8(settings->localize_path("a//b.png")), "a/b.png");
}

TEST_F(ProjectSettingsPathsTest, LocalizeComparesPrefixesExactly) {
	make_dir("Demo/icons");
	const std::string p = u8(path("Demo"));
	settings->set_resource_path(String::from_utf8(p.c_str()));
	std::string lowered = p;
	const size_t name_at = lowered.rfind("Demo");
	lowered.replace(name_at, 4, "demo");
	// Not the stored resource path letter for letter: left alone.
	EXPECT_EQ(u8(settings->localize_path(String::from_utf8((lowered + "/icons/a.png").c_str()))), lowered + "/icons/a.png");
}

TEST_F(ProjectSettingsPathsTest, CsprojIsLookedForInTheFolderOnly) {
	struct Case {
		const char *folder;
		const char *file; // nullptr: none
		const char *sub_folder; // nullptr: none
		bool found;
	};
	const Case cases[] = {
		{ "with", "Game.csproj", nullptr, true },
		{ "upper", "Game.CSPROJ", nullptr, false },
		{ "folder_named", nullptr, "x.csproj", false },
		{ "nested", nullptr, "sub", false },
		{ "plain", "main.zv", nullptr, false },
	};
	make_dir("nested/sub");
	write_file("nested/sub/Deep.csproj", "");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder);
		make_dir(c.folder);
		if (c.file != nullptr) {
			write_file(std::string(c.folder) + "/" + c.file, "<Project/>");
		}
		if (c.sub_folder != nullptr) {
			make_dir(std::string(c.folder) + "/" + c.sub_folder);
		}
		EXPECT_EQ(_csproj_exists(path(c.folder)), c.found);
	}
}

TEST_F(ProjectSettingsPathsTest, CsprojInAMissingFolderReports) {
	bool found = true;
	const std::string reports = capture_reports([&]() { found = _csproj_exists(path("missing")); });
	EXPECT_FALSE(found);
	EXPECT_NE(reports.find("Condition \"dir.is_null()\" is true. Returning: false"), std::string::npos) << reports;
}

} // namespace
