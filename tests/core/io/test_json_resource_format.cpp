#include "core/io/json_resource_format.h"

#include "core/config/engine.h"
#include "core/io/file_access.h"
#include "core/io/file_access_os.h"
#include "core/io/json.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/json_test_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "res://" mapped onto a fresh folder under the system's temporary folder.
class JSONResourceFormatTest : public JSONTest {
protected:
	fs::path root;
	String saved_res_root;
	Ref<ResourceFormatLoaderJSON> loader;
	Engine *engine = nullptr;

	void SetUp() override {
		JSONTest::SetUp();
		const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
		const std::string unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
		root = fs::temp_directory_path() / (std::string("zorvo_json_") + info->name() + "_" + unique);
		fs::create_directories(root);
		saved_res_root = FileAccess::get_resource_root();
		FileAccess::set_resource_root(FileAccessOS::from_native(root));
		loader.instantiate();
		engine = memnew(Engine);
	}

	void TearDown() override {
		memdelete(engine);
		loader.unref();
		FileAccess::set_resource_root(saved_res_root);
		std::error_code ec;
		fs::remove_all(root, ec);
		JSONTest::TearDown();
	}

	void write_file(const char *p_name, const std::string &p_bytes) {
		std::ofstream out(root / p_name, std::ios::binary);
		out << p_bytes;
	}

	struct Loaded {
		Ref<JSON> json;
		Error error = FAILED;
		std::string printed;
	};

	Loaded load(const char *p_path) {
		Loaded result;
		testing::internal::CaptureStderr();
		result.json = loader->load(p_path, p_path, &result.error);
		result.printed = testing::internal::GetCapturedStderr();
		return result;
	}
};

TEST_F(JSONResourceFormatTest, LoadsAFileAsAJSONResource) {
	write_file("good.json", "{\"name\": \"caf\xc3\xa9\", \"list\": [1, 2]}\n");
	const Loaded loaded = load("res://good.json");
	ASSERT_TRUE(loaded.json.is_valid()) << loaded.printed;
	EXPECT_EQ(loaded.error, OK);
	EXPECT_EQ(loaded.printed, "");
	EXPECT_EQ(loaded.json->get_data(), Variant(Dictionary{ { String("name"), String(U"caf\u00e9") }, { String("list"), Array{ 1.0, 2.0 } } }));
	// Outside the editor the text is not kept.
	EXPECT_EQ(loaded.json->get_parsed_text(), String());
}

TEST_F(JSONResourceFormatTest, FailuresOutsideTheEditor) {
	const Loaded missing = load("res://missing.json");
	EXPECT_TRUE(missing.json.is_null());
	EXPECT_EQ(missing.error, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(missing.printed, "");

	write_file("bad.json", "[1,\n2 3]");
	const Loaded bad = load("res://bad.json");
	EXPECT_TRUE(bad.json.is_null());
	EXPECT_EQ(bad.error, ERR_PARSE_ERROR);
	EXPECT_NE(bad.printed.find("Error parsing JSON file at 'res://bad.json', on line 1: Expected ','"), std::string::npos) << bad.printed;

	std::string deep(1026, '[');
	deep += std::string(1026, ']');
	write_file("deep.json", deep);
	EXPECT_EQ(load("res://deep.json").error, ERR_OUT_OF_MEMORY);
}

TEST_F(JSONResourceFormatTest, TheEditorKeepsTextAndBrokenFiles) {
	engine->set_editor_hint(true);
	const std::string text = "{\n\t\"b\": 1.50,\n\t\"a\": 2\n}";
	write_file("kept.json", text);
	const Loaded kept = load("res://kept.json");
	ASSERT_TRUE(kept.json.is_valid());
	EXPECT_EQ(std::string(kept.json->get_parsed_text().utf8().get_data()), text);

	write_file("broken.json", "{\"a\": tru}");
	const Loaded broken = load("res://broken.json");
	ASSERT_TRUE(broken.json.is_valid());
	EXPECT_EQ(broken.error, OK);
	EXPECT_EQ(broken.json->get_data(), Variant());
	EXPECT_EQ(broken.json->get_parsed_text(), String("{\"a\": tru}"));
	EXPECT_NE(broken.printed.find("WARNING: Error parsing JSON file at 'res://broken.json', on line 0: Expected 'true', 'false', or 'null', got 'tru'"), std::string::npos) << broken.printed;
}

TEST_F(JSONResourceFormatTest, DescribesWhatItHandles) {
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), String("json"));
	EXPECT_TRUE(loader->handles_type("JSON"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("json"));
	EXPECT_EQ(loader->get_resource_type("res://a/b.JSON"), String("JSON"));
	EXPECT_EQ(loader->get_resource_type("res://a/b.json.txt"), String());
	EXPECT_EQ(loader->get_resource_uid("res://a.json"), ResourceUID::INVALID_ID);
	EXPECT_TRUE(loader->handles_uids_itself());
}

TEST_F(JSONResourceFormatTest, LoadsThroughTheResourceLoader) {
	write_file("through.json", "[true]");
	ResourceLoader::add_resource_format_loader(loader);
	Error err = FAILED;
	const Ref<JSON> json = ResourceLoader::load("res://through.json", "JSON", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	ResourceLoader::remove_resource_format_loader(loader);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(json->get_data(), Variant(Array{ true }));
}

} // namespace
