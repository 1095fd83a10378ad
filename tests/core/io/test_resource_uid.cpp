#include "core/io/resource_uid.h"

#include "core/io/file_access.h"
#include "core/io/file_access_os.h"
#include "core/os/memory.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh registry per test, with "res://" mapped onto a fresh folder so the
// cache file has somewhere to go.
class ResourceUIDTest : public ScratchFolderTest {
protected:
	ResourceUID *uids = nullptr;
	String saved_res_root;

	ResourceUIDTest() :
			ScratchFolderTest("zorvo_uid_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		ASSERT_EQ(ResourceUID::get_singleton(), nullptr);
		uids = memnew(ResourceUID);
		saved_res_root = FileAccess::get_resource_root();
		FileAccess::set_resource_root(path());
	}

	void TearDown() override {
		ResourceUID::unknown_id_hook = nullptr;
		memdelete(uids);
		FileAccess::set_resource_root(saved_res_root);
		ScratchFolderTest::TearDown();
	}

	static Vector<uint8_t> file_bytes(const String &p_path) {
		return FileAccess::get_file_as_bytes(p_path);
	}

	static uint32_t read_32(const Vector<uint8_t> &p_bytes, int64_t p_at) {
		uint32_t v = 0;
		for (int i = 0; i < 4; i++) {
			v |= uint32_t(p_bytes[p_at + i]) << (8 * i);
		}
		return v;
	}
};

TEST_F(ResourceUIDTest, TextForms) {
	struct Case {
		int64_t id;
		const char *text;
	};
	const Case to_text[] = {
		{ 0, "uid://a" },
		{ 24, "uid://y" },
		{ 25, "uid://0" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ 34 * 34, "uid://baa" },
		{ -1, "uid://<invalid>" },
		{ INT64_MIN, "uid://<invalid>" },
	};
	for (const Case &c : to_text) {
		EXPECT_EQ(u8(uids->id_to_text(c.id)), c.text) << c.id;
	}

	const Case to_id[] = {
		{ 0, "uid://" },
		{ 25, "uid://z" }, // 'z' is read like '0'
		{ 34, "uid://9" },
		{ 34, "uid://ba" },
		{ ResourceUID::INVALID_ID, "uid://<invalid>" },
		{ ResourceUID::INVALID_ID, "res://icon.png" },
		{ ResourceUID::INVALID_ID, "uid://Abc" },
		{ ResourceUID::INVALID_ID, "uid://a-b" },
		{ ResourceUID::INVALID_ID, "" },
	};
	for (const Case &c : to_id) {
		EXPECT_EQ(uids->text_to_id(c.text), c.id) << c.text;
	}

	// Bit 63 is cleared after a long text wraps.
	EXPECT_GE(uids->text_to_id("uid://88888888888888888888"), 0);

	const int64_t round_trip[] = { 1, 33, 35, 1234567890123, INT64_MAX, INT64_MAX - 1 };
	for (int64_t id : round_trip) {
		EXPECT_EQ(uids->text_to_id(uids->id_to_text(id)), id) << id;
	}
	EXPECT_LE(uids->id_to_text(INT64_MAX).length(), 6 + 13);
}

TEST_F(ResourceUIDTest, CreatedIdsAreValidAndFree) {
	const ResourceUID::ID a = uids->create_id();
	const ResourceUID::ID b = uids->create_id();
	EXPECT_GE(a, 0);
	EXPECT_GE(b, 0);
	EXPECT_NE(a, b);
	EXPECT_FALSE(uids->has_id(a));
}

TEST_F(ResourceUIDTest, TableOperationsAndTheirReports) {
	uids->add_id(10, "res://a.res");
	EXPECT_TRUE(uids->has_id(10));
	EXPECT_EQ(uids->get_id_path(10), "res://a.res");

	std::string report = capture_reports([&] { uids->add_id(10, "res://other.res"); });
	EXPECT_NE(report.find("Condition \"unique_ids.has(p_id)\" is true."), std::string::npos) << report;
	EXPECT_EQ(uids->get_id_path(10), "res://a.res");

	uids->set_id(10, "res://b.res");
	EXPECT_EQ(uids->get_id_path(10), "res://b.res");

	for (auto call : { +[](ResourceUID *p) { p->set_id(11, "res://x.res"); }, +[](ResourceUID *p) { p->remove_id(11); } }) {
		report = capture_reports([&] { call(uids); });
		EXPECT_NE(report.find("Condition \"!unique_ids.has(p_id)\" is true."), std::string::npos) << report;
	}
	EXPECT_FALSE(uids->has_id(11));

	report = capture_reports([&] { EXPECT_TRUE(uids->get_id_path(ResourceUID::INVALID_ID).is_empty()); });
	EXPECT_NE(report.find("Invalid UID."), std::string::npos) << report;

	uids->remove_id(10);
	EXPECT_FALSE(uids->has_id(10));
	// The table has been filled: an unknown id is reported.
	report = capture_reports([&] { EXPECT_TRUE(uids->get_id_path(10).is_empty()); });
	EXPECT_NE(report.find("Unrecognized UID: \"uid://k\"."), std::string::npos) << report;

	// UTF-8 paths come back unchanged.
	const String accented = String::from_utf8("res://caf\xC3\xA9/\xE6\x97\xA5.res");
	uids->add_id(12, accented);
	EXPECT_EQ(uids->get_id_path(12), accented);
}

TEST_F(ResourceUIDTest, UnknownIdIsSilentUntilTheTableIsFilled) {
	std::string report = capture_reports([&] { EXPECT_TRUE(uids->get_id_path(5).is_empty()); });
	EXPECT_TRUE(report.empty()) << report;

	static ResourceUID *hook_target = nullptr;
	static int hook_calls = 0;
	hook_target = uids;
	hook_calls = 0;
	// The hook runs under the table's lock and may add on the same thread.
	ResourceUID::unknown_id_hook = [] {
		hook_calls++;
		if (!hook_target->has_id(5)) {
			hook_target->add_id(5, "res://found.res");
		}
	};
	EXPECT_EQ(uids->get_id_path(5), "res://found.res");
	EXPECT_EQ(hook_calls, 1);
	EXPECT_EQ(uids->get_id_path(5), "res://found.res");
	EXPECT_EQ(hook_calls, 1);
}

TEST_F(ResourceUIDTest, PathHelpers) {
	uids->add_id(34, "res://known.res");
	EXPECT_EQ(ResourceUID::uid_to_path("uid://ba"), "res://known.res");
	EXPECT_EQ(ResourceUID::ensure_path("uid://ba"), "res://known.res");
	EXPECT_EQ(ResourceUID::ensure_path("res://plain.res"), "res://plain.res");

	std::string report = capture_reports([&] { EXPECT_TRUE(ResourceUID::ensure_path("uid://bb").is_empty()); });
	EXPECT_NE(report.find("Unrecognized UID: \"uid://bb\"."), std::string::npos) << report;
	report = capture_reports([&] { EXPECT_TRUE(ResourceUID::uid_to_path("res://plain.res").is_empty()); });
	EXPECT_NE(report.find("Invalid UID."), std::string::npos) << report;

	// Without a format loader that knows the path, the path stays as it is.
	EXPECT_EQ(ResourceUID::path_to_uid("res://plain.res"), "res://plain.res");
}

TEST_F(ResourceUIDTest, ReverseTable) {
	uids->add_id(1, "res://off.res");
	EXPECT_EQ(uids->find_id_for_path("res://off.res"), ResourceUID::INVALID_ID);

	uids->set_ids_by_path_enabled(true);
	uids->add_id(2, "res://two.res");
	EXPECT_EQ(uids->find_id_for_path("res://two.res"), 2);
	uids->set_id(2, "res://moved.res");
	EXPECT_EQ(uids->find_id_for_path("res://moved.res"), 2);
	uids->remove_id(2);
	EXPECT_EQ(uids->find_id_for_path("res://moved.res"), ResourceUID::INVALID_ID);
	EXPECT_EQ(uids->find_id_for_path("res://never.res"), ResourceUID::INVALID_ID);
}

TEST_F(ResourceUIDTest, CacheFileRoundTrip) {
	EXPECT_EQ(ResourceUID::cache_file_path(), "res://.zorvo/uid_cache.bin");
	uids->add_id(100, "res://a.res");
	uids->add_id(7, String::from_utf8("res://\xC3\xA9.res"));
	ASSERT_EQ(uids->save_to_cache(), OK);

	// Count, then (id, length, bytes) records in table order.
	const Vector<uint8_t> bytes = file_bytes(ResourceUID::cache_file_path());
	ASSERT_EQ(bytes.size(), 4 + (8 + 4 + 11) + (8 + 4 + 12));
	EXPECT_EQ(read_32(bytes, 0), 2u);
	EXPECT_EQ(read_32(bytes, 4), 100u);
	EXPECT_EQ(read_32(bytes, 8), 0u);
	EXPECT_EQ(read_32(bytes, 12), 11u);
	EXPECT_EQ(read_32(bytes, 27), 7u);
	Vector<ResourceUID::CacheRecord> records;
	records.push_back({ 100, "res://a.res" });
	records.push_back({ 7, String::from_utf8("res://\xC3\xA9.res") });
	EXPECT_EQ(ResourceUID::encode_cache(records), bytes);

	// Loading with reset replaces the table.
	uids->remove_id(100);
	uids->add_id(55, "res://gone.res");
	ASSERT_EQ(uids->load_from_cache(true), OK);
	EXPECT_TRUE(uids->has_id(100));
	EXPECT_TRUE(uids->has_id(7));
	EXPECT_FALSE(uids->has_id(55));
	EXPECT_EQ(uids->get_id_path(7), String::from_utf8("res://\xC3\xA9.res"));

	// Finding one id without loading the table.
	Ref<FileAccess> f = FileAccess::open(ResourceUID::cache_file_path(), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, uids->id_to_text(7)), String::from_utf8("res://\xC3\xA9.res"));
	f->seek(0);
	EXPECT_TRUE(ResourceUID::get_path_from_cache(f, uids->id_to_text(8)).is_empty());
	f->seek(0);
	EXPECT_TRUE(ResourceUID::get_path_from_cache(f, "res://a.res").is_empty());
}

TEST_F(ResourceUIDTest, FlushAppendsWhatTheFileLacks) {
	uids->add_id(1, "res://one.res");
	// Nothing written yet: the flush writes the whole table.
	ASSERT_EQ(uids->flush_cache(), OK);
	EXPECT_EQ(read_32(file_bytes(ResourceUID::cache_file_path()), 0), 1u);

	uids->add_id(2, "res://two.res");
	uids->add_id(3, "res://three.res");
	const int64_t before = file_bytes(ResourceUID::cache_file_path()).size();
	ASSERT_EQ(uids->flush_cache(), OK);
	const Vector<uint8_t> bytes = file_bytes(ResourceUID::cache_file_path());
	EXPECT_EQ(read_32(bytes, 0), 3u);
	EXPECT_EQ(bytes.size(), before + (8 + 4 + 13) + (8 + 4 + 15));

	// A path set to the one it has changes nothing, so the flush writes nothing.
	uids->set_id(2, "res://two.res");
	ASSERT_EQ(uids->flush_cache(), OK);
	EXPECT_EQ(file_bytes(ResourceUID::cache_file_path()).size(), bytes.size());

	// An update is appended; on loading, the later record wins.
	uids->set_id(2, "res://moved.res");
	ASSERT_EQ(uids->flush_cache(), OK);
	EXPECT_EQ(read_32(file_bytes(ResourceUID::cache_file_path()), 0), 4u);

	uids->clear();
	EXPECT_FALSE(uids->has_id(1));
	ASSERT_EQ(uids->load_from_cache(true), OK);
	EXPECT_EQ(uids->get_id_path(1), "res://one.res");
	EXPECT_EQ(uids->get_id_path(2), "res://moved.res");
	EXPECT_EQ(uids->get_id_path(3), "res://three.res");
}

TEST_F(ResourceUIDTest, CacheFileFailures) {
	uids->add_id(1, "res://kept.res");
	// No file: the table is kept, even with the reset flag.
	EXPECT_EQ(uids->load_from_cache(true), ERR_CANT_OPEN);
	EXPECT_TRUE(uids->has_id(1));

	// A record whose path is cut short keeps what was read before it.
	Vector<ResourceUID::CacheRecord> records;
	records.push_back({ 20, "res://whole.res" });
	records.push_back({ 21, "res://cut.res" });
	Vector<uint8_t> bytes = ResourceUID::encode_cache(records);
	bytes.resize(bytes.size() - 3);
	fs::create_directories(root / ".zorvo");
	{
		Ref<FileAccess> f = FileAccess::open(ResourceUID::cache_file_path(), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_buffer(bytes);
	}
	Error err = OK;
	const std::string report = capture_reports([&] { err = uids->load_from_cache(false); });
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_NE(report.find("Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT"), std::string::npos) << report;
	EXPECT_TRUE(uids->has_id(1));
	EXPECT_TRUE(uids->has_id(20));
	EXPECT_FALSE(uids->has_id(21));

	// A file of no records loads, empties the table with reset, and marks it
	// filled: unknown ids are reported from then on.
	{
		Ref<FileAccess> f = FileAccess::open(ResourceUID::cache_file_path(), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_32(0);
	}
	memdelete(uids);
	uids = memnew(ResourceUID);
	EXPECT_EQ(uids->load_from_cache(true), OK);
	const std::string unknown = capture_reports([&] { (void)uids->get_id_path(3); });
	EXPECT_NE(unknown.find("Unrecognized UID"), std::string::npos) << unknown;
}

TEST_F(ResourceUIDTest, IdsForPathsDependOnPathAndContent) {
	auto write = [&](const char *p_name, const char *p_text) {
		Ref<FileAccess> f = FileAccess::open(String("res://") + p_name, FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string(p_text);
	};
	write("a.txt", "alpha");
	write("b.txt", "alpha");
	const ResourceUID::ID a = uids->create_id_for_path("res://a.txt");
	EXPECT_GE(a, 0);
	EXPECT_EQ(uids->create_id_for_path("res://a.txt"), a);
	EXPECT_NE(uids->create_id_for_path("res://b.txt"), a);
	write("a.txt", "beta");
	EXPECT_NE(uids->create_id_for_path("res://a.txt"), a);

	// A taken id makes the next draw.
	const ResourceUID::ID taken = uids->create_id_for_path("res://b.txt");
	uids->add_id(taken, "res://b.txt");
	const ResourceUID::ID next = uids->create_id_for_path("res://b.txt");
	EXPECT_NE(next, taken);
	EXPECT_GE(next, 0);
}

TEST_F(ResourceUIDTest, SecondInstanceIsRefused) {
	ResourceUID *second = nullptr;
	const std::string report = capture_reports([&] { second = memnew(ResourceUID); });
	EXPECT_NE(report.find("Condition \"singleton != nullptr\" is true."), std::string::npos) << report;
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
	memdelete(second);
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
}

} // namespace
