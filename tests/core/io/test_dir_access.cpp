#include "core/io/dir_access.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/file_access_os.h"

#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class DirAccessTest : public ScratchFolderTest {
protected:
	DirAccessTest() :
			ScratchFolderTest("zorvo_da_") {}

	void touch(const std::string &p_relative, const std::string &p_content = "x") const {
		write_file(p_relative, p_content);
	}

	// Every (name, is folder) pair a full listing gives.
	static std::set<std::pair<std::string, bool>> list(const Ref<DirAccess> &p_dir) {
		std::set<std::pair<std::string, bool>> entries;
		EXPECT_EQ(p_dir->list_dir_begin(), OK);
		for (String name = p_dir->get_next(); !name.is_empty(); name = p_dir->get_next()) {
			entries.insert({ u8(name), p_dir->current_is_dir() });
		}
		p_dir->list_dir_end();
		return entries;
	}
};

TEST_F(DirAccessTest, OpenAndListAFolder) {
	fs::create_directories(root / "sub");
	touch("a.txt");
	touch(".hidden");

	Error err = FAILED;
	Ref<DirAccess> da = DirAccess::open(path(), &err);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(u8(da->get_current_dir()), u8(path()));

	using Entries = std::set<std::pair<std::string, bool>>;
	EXPECT_EQ(list(da), (Entries{ { "a.txt", false }, { "sub", true } }));
	da->set_include_hidden(true);
	da->set_include_navigational(true);
	EXPECT_EQ(list(da), (Entries{ { ".", true }, { "..", true }, { ".hidden", false }, { "a.txt", false }, { "sub", true } }));

	// After the last entry the listing keeps answering empty, not a folder.
	EXPECT_EQ(da->list_dir_begin(), OK);
	while (!da->get_next().is_empty()) {
	}
	EXPECT_TRUE(da->get_next().is_empty());
	EXPECT_FALSE(da->current_is_dir());
	da->list_dir_end();
}

TEST_F(DirAccessTest, OpenFailsOnMissingFoldersAndFiles) {
	touch("file.txt");
	for (const char *name : { "missing", "file.txt" }) {
		Error err = OK;
		EXPECT_TRUE(DirAccess::open(path(name), &err).is_null()) << name;
		EXPECT_NE(err, OK) << name;
		EXPECT_EQ(DirAccess::get_open_error(), err) << name;
		EXPECT_FALSE(DirAccess::exists(path(name))) << name;
		EXPECT_FALSE(DirAccess::dir_exists_absolute(path(name))) << name;
	}
	EXPECT_TRUE(DirAccess::exists(path()));
	EXPECT_TRUE(DirAccess::dir_exists_absolute(path()));
}

TEST_F(DirAccessTest, RelativeNamesFollowTheCurrentFolder) {
	fs::create_directories(root / "one" / "two");
	touch("one/f.txt");
	Ref<DirAccess> da = DirAccess::open(path());
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->change_dir("one"), OK);
	EXPECT_EQ(u8(da->get_current_dir()), u8(path("one")));
	EXPECT_TRUE(da->file_exists("f.txt"));
	EXPECT_FALSE(da->file_exists("two"));
	EXPECT_TRUE(da->dir_exists("two"));
	EXPECT_FALSE(da->dir_exists("f.txt"));

	EXPECT_EQ(da->change_dir("two/.."), OK);
	EXPECT_EQ(u8(da->get_current_dir()), u8(path("one")));
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(u8(da->get_current_dir()), u8(path()));
	EXPECT_NE(da->change_dir("nowhere"), OK);
	EXPECT_EQ(u8(da->get_current_dir()), u8(path()));
}

TEST_F(DirAccessTest, MakeDirs) {
	Ref<DirAccess> da = DirAccess::open(path());
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->make_dir("single"), OK);
	EXPECT_TRUE(fs::is_directory(root / "single"));
	EXPECT_EQ(da->make_dir("single"), ERR_ALREADY_EXISTS);
	EXPECT_NE(da->make_dir("no/parent"), OK);

	EXPECT_EQ(da->make_dir_recursive("a/b/c"), OK);
	EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
	EXPECT_EQ(da->make_dir_recursive("a/b/c"), OK);
	EXPECT_EQ(da->make_dir_recursive(""), OK);
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(path("x/y")), OK);
	EXPECT_TRUE(fs::is_directory(root / "x" / "y"));

	// A file in the way cannot become a folder.
	touch("blocker");
	EXPECT_NE(da->make_dir_recursive("blocker/inner"), OK);
}

TEST_F(DirAccessTest, CopyRenameRemove) {
	touch("src.bin", std::string(100000, 'q'));
	Ref<DirAccess> da = DirAccess::open(path());
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->copy("src.bin", "copy.bin"), OK);
	EXPECT_EQ(fs::file_size(root / "copy.bin"), 100000u);
	EXPECT_EQ(FileAccess::get_md5(path("copy.bin")), FileAccess::get_md5(path("src.bin")));
	testing::internal::CaptureStderr();
	EXPECT_NE(da->copy("missing.bin", "other.bin"), OK);
	testing::internal::GetCapturedStderr();
	EXPECT_FALSE(fs::exists(root / "other.bin"));
	EXPECT_EQ(DirAccess::copy_absolute(path("src.bin"), path("copy2.bin"), 0644), OK);
	EXPECT_TRUE(fs::exists(root / "copy2.bin"));

	EXPECT_EQ(da->rename("copy.bin", "moved.bin"), OK);
	EXPECT_FALSE(fs::exists(root / "copy.bin"));
	EXPECT_TRUE(fs::exists(root / "moved.bin"));
	EXPECT_NE(da->rename("copy.bin", "again.bin"), OK);

	fs::create_directories(root / "empty");
	fs::create_directories(root / "full" / "inner");
	EXPECT_EQ(da->remove("moved.bin"), OK);
	EXPECT_FALSE(fs::exists(root / "moved.bin"));
	EXPECT_NE(da->remove("moved.bin"), OK);
	EXPECT_EQ(DirAccess::remove_absolute(path("empty")), OK);
	EXPECT_FALSE(fs::exists(root / "empty"));
	EXPECT_NE(DirAccess::remove_absolute(path("full")), OK);
	EXPECT_TRUE(fs::exists(root / "full" / "inner"));
}

TEST_F(DirAccessTest, RemoveFileOrErrorReports) {
	touch("gone.txt");
	fs::create_directories(root / "folder");
	struct Case {
		std::string name;
		const char *message; // nullptr: silent
	};
	const Case cases[] = {
		{ "gone.txt", nullptr },
		{ "gone.txt", "Cannot remove non-existent file or directory: '" },
		// A folder is never a file, even an empty one.
		{ "folder", "Cannot remove non-existent file or directory: '" },
	};

	for (const Case &c : cases) {
		const std::string reports = capture_reports([&] { DirAccess::remove_file_or_error(path(c.name)); });
		if (c.message == nullptr) {
			EXPECT_TRUE(reports.empty()) << c.name << ": " << reports;
		} else {
			// Exactly one report, first in the capture, with its condition and message.
			const std::string expected = "Method/function failed. | " + (c.message + u8(path(c.name))) + "'.\n";
			EXPECT_EQ(reports.substr(0, reports.find('\n') + 1), expected) << c.name;
			EXPECT_EQ(reports.find("Method/function failed. | ", 1), std::string::npos) << reports;
		}
	}

	EXPECT_FALSE(fs::exists(root / "gone.txt"));
	EXPECT_TRUE(fs::is_directory(root / "folder"));
}

TEST_F(DirAccessTest, AccessTypesStartAtTheirRoots) {
	const String saved_res = FileAccess::get_resource_root();
	const String saved_user = FileAccess::get_user_data_root();
	fs::create_directories(root / "res");
	fs::create_directories(root / "user");
	FileAccess::set_resource_root(path("res"));
	FileAccess::set_user_data_root(path("user"));

	Ref<DirAccess> user = DirAccess::create(DirAccess::ACCESS_USERDATA);
	ASSERT_TRUE(user.is_valid());
	EXPECT_EQ(u8(user->get_current_dir()), u8(path("user")));
	EXPECT_EQ(user->make_dir_recursive("logs/old"), OK);
	EXPECT_TRUE(fs::is_directory(root / "user" / "logs" / "old"));

	Ref<DirAccess> res = DirAccess::open("res://");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_access_type(), DirAccess::ACCESS_RESOURCES);
	EXPECT_EQ(u8(res->get_current_dir()), u8(path("res")));
	touch("res/r.txt");
	EXPECT_TRUE(res->file_exists("res://r.txt"));
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://logs"));
	EXPECT_EQ(DirAccess::remove_absolute("res://r.txt"), OK);
	EXPECT_FALSE(fs::exists(root / "res" / "r.txt"));

	FileAccess::set_resource_root(saved_res);
	FileAccess::set_user_data_root(saved_user);
}

} // namespace
