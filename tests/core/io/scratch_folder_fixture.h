#pragma once

// Base fixture of the tests that work on real files: each test gets its own
// fresh folder under the system's temporary folder, named after the test and
// the clock so that no two runs share one, and removed afterwards with all it
// holds. File and folder objects need the object model, hence the base.

#include "core/io/file_access_os.h"
#include "core/string/ustring.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchFolderTest : public ObjectModelTest {
	const char *prefix;

protected:
	std::filesystem::path root;

	// p_prefix starts the folder's name and tells whose folder a leftover is.
	explicit ScratchFolderTest(const char *p_prefix) :
			prefix(p_prefix) {}

	void SetUp() override {
		ObjectModelTest::SetUp();
		const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
		const std::string unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
		root = std::filesystem::temp_directory_path() / (std::string(prefix) + info->name() + "_" + unique);
		std::filesystem::create_directories(root);
	}

	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
		ObjectModelTest::TearDown();
	}

	// The engine's form of a path inside the folder; of the folder itself
	// when p_relative is empty.
	String path(const std::string &p_relative = std::string()) const {
		return p_relative.empty() ? FileAccessOS::from_native(root) : FileAccessOS::from_native(root / p_relative);
	}

	// Writes and reads through the standard library, so the engine's own file
	// access is not both the tool and the thing tested.
	void write_file(const std::string &p_relative, const std::string &p_content) const {
		std::ofstream out(root / p_relative, std::ios::binary);
		out << p_content;
	}

	std::string read_file(const std::string &p_relative) const {
		std::ifstream in(root / p_relative, std::ios::binary);
		std::stringstream content;
		content << in.rdbuf();
		return content.str();
	}

	static std::string u8(const String &p_text) {
		return std::string(p_text.utf8().get_data());
	}
};
