#include "core/io/file_access.h"

#include "core/io/file_access_os.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "tests/core/io/scratch_folder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FileAccessTest : public ScratchFolderTest {
protected:
	FileAccessTest() :
			ScratchFolderTest("zorvo_fa_") {}

	void TearDown() override {
		FileAccess::set_backup_save(false);
		ScratchFolderTest::TearDown();
	}

	// Writes raw bytes with the standard library, bypassing FileAccess.
	void write_raw(const char *p_name, const std::string &p_bytes) const {
		Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_buffer(reinterpret_cast<const uint8_t *>(p_bytes.data()), p_bytes.size());
	}

	std::string read_raw(const char *p_name) const {
		const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(path(p_name));
		return std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size()));
	}
};

TEST_F(FileAccessTest, TypedValuesRoundTripInBothByteOrders) {
	for (const bool big_endian : { false, true }) {
		{
			Ref<FileAccess> f = FileAccess::open(path("typed.bin"), FileAccess::WRITE);
			ASSERT_TRUE(f.is_valid());
			f->set_big_endian(big_endian);
			EXPECT_TRUE(f->store_8(0xA1));
			EXPECT_TRUE(f->store_16(0x0102));
			EXPECT_TRUE(f->store_32(0x03040506u));
			EXPECT_TRUE(f->store_64(0x0708090A0B0C0D0Eull));
			EXPECT_TRUE(f->store_float(1.5f));
			EXPECT_TRUE(f->store_double(-2.25));
			EXPECT_TRUE(f->store_pascal_string(String::from_utf8("h\xC3\xA9")));
		}
		const std::string raw = read_raw("typed.bin");
		ASSERT_EQ(raw.size(), 1u + 2 + 4 + 8 + 4 + 8 + 4 + 3);
		// The layout on disk is what other readers depend on.
		const std::string expected_head = big_endian ? std::string("\xA1\x01\x02\x03\x04\x05\x06", 7) : std::string("\xA1\x02\x01\x06\x05\x04\x03", 7);
		EXPECT_EQ(raw.substr(0, 7), expected_head) << "big endian " << big_endian;

		Ref<FileAccess> f = FileAccess::open(path("typed.bin"), FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		f->set_big_endian(big_endian);
		EXPECT_EQ(f->get_8(), 0xA1);
		EXPECT_EQ(f->get_16(), 0x0102);
		EXPECT_EQ(f->get_32(), 0x03040506u);
		EXPECT_EQ(f->get_64(), 0x0708090A0B0C0D0Eull);
		EXPECT_EQ(f->get_float(), 1.5f);
		EXPECT_EQ(f->get_double(), -2.25);
		EXPECT_EQ(u8(f->get_pascal_string()), "h\xC3\xA9");
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_position(), f->get_length());
	}
}

TEST_F(FileAccessTest, OpenFailuresReportTheirError) {
	fs::create_directories(root / "folder");
	struct Case {
		const char *name;
		int32_t mode;
		Error error;
	};
	const Case cases[] = {
		{ "missing.txt", FileAccess::READ, ERR_FILE_NOT_FOUND },
		{ "missing.txt", FileAccess::READ_WRITE, ERR_FILE_NOT_FOUND },
		{ "folder", FileAccess::READ, ERR_FILE_CANT_OPEN },
		{ "folder", FileAccess::WRITE, ERR_FILE_CANT_OPEN },
		{ "missing_folder/x.txt", FileAccess::WRITE, ERR_FILE_NOT_FOUND },
		{ "any.txt", 5, ERR_INVALID_PARAMETER },
	};
	for (const Case &c : cases) {
		Error err = OK;
		Ref<FileAccess> f = FileAccess::open(path(c.name), c.mode, &err);
		EXPECT_TRUE(f.is_null()) << c.name;
		EXPECT_EQ(err, c.error) << c.name << " mode " << c.mode;
		EXPECT_EQ(FileAccess::get_open_error(), c.error) << c.name;
	}
	EXPECT_FALSE(FileAccess::exists(path("missing.txt")));
	EXPECT_FALSE(FileAccess::exists(path("folder")));
	EXPECT_FALSE(fs::exists(root / "any.txt"));
}

TEST_F(FileAccessTest, ModesTruncateCreateAndKeep) {
	write_raw("f.txt", "hello world");
	EXPECT_TRUE(FileAccess::exists(path("f.txt")));

	// READ_WRITE keeps the content and overwrites in place.
	{
		Ref<FileAccess> f = FileAccess::open(path("f.txt"), FileAccess::READ_WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_length(), 11u);
		f->seek(6);
		f->store_string("W");
		// Switching from writing to reading must see the new byte.
		f->seek(6);
		EXPECT_EQ(f->get_8(), 'W');
		// And from reading back to writing.
		f->store_8('O');
	}
	EXPECT_EQ(read_raw("f.txt"), "hello WOrld");

	// WRITE truncates.
	{
		Ref<FileAccess> f = FileAccess::open(path("f.txt"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_length(), 0u);
		f->store_string("ab");
	}
	EXPECT_EQ(read_raw("f.txt"), "ab");

	// WRITE_READ creates, then reads back what it wrote.
	Ref<FileAccess> f = FileAccess::open(path("new.txt"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	f->store_string("xyz");
	f->seek(0);
	EXPECT_EQ(u8(f->get_as_utf8_string()), "xyz");
	EXPECT_EQ(u8(f->get_path()), u8(path("new.txt")));
}

TEST_F(FileAccessTest, BufferReadsStopAtTheEnd) {
	write_raw("data.bin", "0123456789");
	Ref<FileAccess> f = FileAccess::open(path("data.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());

	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 7u);
	uint8_t buffer[8];
	memset(buffer, '#', sizeof(buffer));
	EXPECT_EQ(f->get_buffer(buffer, 8), 3u);
	// Bytes past the end of the file are left untouched.
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 8), "789#####");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	// get_length must not forget that the end was reached.
	EXPECT_EQ(f->get_length(), 10u);
	EXPECT_TRUE(f->eof_reached());

	f->seek(2);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);
	const Vector<uint8_t> bytes = f->get_buffer(int64_t(4));
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size())), "2345");
	// A read exactly up to the end does not count as going past it.
	f->seek(6);
	EXPECT_EQ(f->get_buffer(buffer, 4), 4u);
	EXPECT_FALSE(f->eof_reached());
	// Integers past the end read as 0.
	EXPECT_EQ(f->get_32(), 0u);
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileAccessTest, ClosedFileRefusesUse) {
	write_raw("c.txt", "abc");
	Ref<FileAccess> f = FileAccess::open(path("c.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->close();
	EXPECT_FALSE(f->is_open());
	uint8_t byte = 0;
	testing::internal::CaptureStderr();
	EXPECT_EQ(f->get_buffer(&byte, 1), FileAccess::BUFFER_READ_FAILED);
	EXPECT_FALSE(f->store_8(1));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("File must be opened before use."), std::string::npos) << err;
}

TEST_F(FileAccessTest, GetLineSplitsOnEveryLineEnd) {
	struct Case {
		std::string content;
		std::vector<std::string> lines; // every get_line until eof_reached
		std::vector<bool> eof_after; // eof_reached after each line
	};
	const Case cases[] = {
		{ "a\nb\n", { "a", "b", "" }, { false, false, true } },
		{ "a\nb", { "a", "b" }, { false, true } },
		{ "a\r\nb\r\n", { "a", "b", "" }, { false, false, true } },
		{ "a\rb\r", { "a", "b", "" }, { false, false, true } },
		{ "a\r\rb", { "a", "", "b" }, { false, false, true } },
		{ std::string("a\0b", 3), { "a", "b" }, { false, true } },
		{ "", { "" }, { true } },
		{ "\n", { "", "" }, { false, true } },
		{ "caf\xC3\xA9\n", { "caf\xC3\xA9", "" }, { false, true } },
	};
	for (const Case &c : cases) {
		write_raw("lines.txt", c.content);
		Ref<FileAccess> f = FileAccess::open(path("lines.txt"), FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		for (size_t i = 0; i < c.lines.size(); i++) {
			EXPECT_EQ(u8(f->get_line()), c.lines[i]) << "case " << testing::PrintToString(c.content) << " line " << i;
			EXPECT_EQ(f->eof_reached(), c.eof_after[i]) << "case " << testing::PrintToString(c.content) << " line " << i;
		}
	}
}

TEST_F(FileAccessTest, LongLinesGrowTheLineBuffer) {
	for (const size_t length : { size_t(255), size_t(256), size_t(257), size_t(511), size_t(512), size_t(5000) }) {
		std::string line;
		for (size_t i = 0; i < length; i++) {
			line.push_back(char('a' + i % 26));
		}
		write_raw("long.txt", line + "\nnext\n");
		Ref<FileAccess> f = FileAccess::open(path("long.txt"), FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(u8(f->get_line()), line) << length;
		EXPECT_EQ(u8(f->get_line()), "next") << length;
	}
}

TEST(FileLineBufferTest, FirstGrowthMovesTheInlineBytes) {
	FileLineBuffer line;
	for (int i = 0; i < 256; i++) {
		line.push_back(uint8_t(i));
	}
	// 256 bytes (255 characters and the terminator) stay inline.
	EXPECT_EQ(line.buffer, line.inline_store);
	EXPECT_EQ(line.capacity, 256);

	line.push_back(0xEE);
	EXPECT_NE(line.buffer, line.inline_store);
	EXPECT_EQ(line.capacity, 512);
	EXPECT_EQ(line.written, 257);
	for (int i = 0; i < 256; i++) {
		ASSERT_EQ(line.buffer[i], uint8_t(i)) << i;
	}
	EXPECT_EQ(line.buffer[256], 0xEE);

	for (int i = 257; i < 513; i++) {
		line.push_back(uint8_t(i));
	}
	EXPECT_EQ(line.capacity, 1024);
	EXPECT_EQ(line.buffer[511], uint8_t(511));
	EXPECT_EQ(line.buffer[512], uint8_t(512));
}

TEST_F(FileAccessTest, TextHelpers) {
	const String text = String::from_utf8("first\r\nsecond \xE2\x82\xAC\n");
	{
		Ref<FileAccess> f = FileAccess::open(path("t.txt"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_string(String()));
		EXPECT_TRUE(f->store_string(text));
		EXPECT_TRUE(f->store_line("tail"));
	}
	EXPECT_EQ(read_raw("t.txt"), "first\r\nsecond \xE2\x82\xAC\ntail\n");

	Ref<FileAccess> f = FileAccess::open(path("t.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->seek(7);
	// get_as_text always reads from the start and keeps the position.
	EXPECT_EQ(u8(f->get_as_text()), "first\r\nsecond \xE2\x82\xAC\ntail\n");
	EXPECT_EQ(u8(f->get_as_text(true)), "first\nsecond \xE2\x82\xAC\ntail\n");
	EXPECT_EQ(f->get_position(), 7u);
	EXPECT_EQ(u8(f->get_as_utf8_string()), "second \xE2\x82\xAC\ntail\n");

	Error err = FAILED;
	EXPECT_EQ(u8(FileAccess::get_file_as_string(path("t.txt"), &err)), "first\r\nsecond \xE2\x82\xAC\ntail\n");
	EXPECT_EQ(err, OK);
}

TEST_F(FileAccessTest, WholeFileHelpersReportMissingFiles) {
	Error err = OK;
	const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(path("none.bin"), &err);
	EXPECT_TRUE(bytes.is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	err = OK;
	testing::internal::CaptureStderr();
	const String text = FileAccess::get_file_as_string(path("none.txt"), &err);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(text.is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_NE(report.find("Can't get file as string from path '" + u8(path("none.txt")) + "'."), std::string::npos) << report;

	write_raw("empty.bin", "");
	err = FAILED;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("empty.bin"), &err).is_empty());
	EXPECT_EQ(err, OK);
}

TEST_F(FileAccessTest, LastOpenErrorIsPerThread) {
	write_raw("ok.txt", "fine");
	testing::internal::CaptureStderr();
	EXPECT_TRUE(FileAccess::_get_file_as_string(path("none.txt")).is_empty());
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	Error other_thread_error = FAILED;
	std::thread other([&]() {
		EXPECT_EQ(FileAccess::_get_file_as_bytes(path("ok.txt")).size(), 4);
		other_thread_error = FileAccess::get_open_error();
	});
	other.join();
	EXPECT_EQ(other_thread_error, OK);
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	EXPECT_EQ(u8(FileAccess::_get_file_as_string(path("ok.txt"))), "fine");
	EXPECT_EQ(FileAccess::get_open_error(), OK);
}

TEST_F(FileAccessTest, Md5OfWholeFile) {
	struct Case {
		std::string content;
		const char *md5;
	};
	std::string big(70000, 'x'); // more than two read blocks
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ big, nullptr },
	};
	for (const Case &c : cases) {
		write_raw("m.bin", c.content);
		const String md5 = FileAccess::get_md5(path("m.bin"));
		if (c.md5) {
			EXPECT_EQ(u8(md5), c.md5);
		} else {
			EXPECT_EQ(u8(md5), u8(String(c.content.c_str()).md5_text()));
		}
	}
	EXPECT_TRUE(FileAccess::get_md5(path("none.bin")).is_empty());
}

TEST_F(FileAccessTest, ModifiedTime) {
	write_raw("time.txt", "x");
	const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
	const uint64_t modified = FileAccess::get_modified_time(path("time.txt"));
	EXPECT_GT(modified + 600, now);
	EXPECT_LT(modified, now + 600);
	EXPECT_EQ(FileAccess::get_modified_time(path("none.txt")), 0u);

	// No file access serves pipes yet.
	testing::internal::CaptureStderr();
	EXPECT_EQ(FileAccess::get_modified_time("pipe://x"), 0u);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Cannot create FileAccess for path 'pipe://x'."), std::string::npos) << report;
}

TEST_F(FileAccessTest, PrefixedPathsMapOntoTheRoots) {
	const String saved_res = FileAccess::get_resource_root();
	const String saved_user = FileAccess::get_user_data_root();
	fs::create_directories(root / "res" / "sub");
	fs::create_directories(root / "user");
	FileAccess::set_resource_root(path("res"));
	FileAccess::set_user_data_root(path("user"));

	{
		Ref<FileAccess> f = FileAccess::open("res://sub/a.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_access_type(), FileAccess::ACCESS_RESOURCES);
		EXPECT_EQ(u8(f->get_path()), "res://sub/a.txt");
		f->store_string("R");
	}
	{
		Ref<FileAccess> f = FileAccess::open("user://b.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_access_type(), FileAccess::ACCESS_USERDATA);
		f->store_string("U");
	}
	EXPECT_EQ(read_raw("res/sub/a.txt"), "R");
	EXPECT_EQ(read_raw("user/b.txt"), "U");
	EXPECT_TRUE(FileAccess::exists("res://sub/a.txt"));
	EXPECT_FALSE(FileAccess::exists("res://b.txt"));
	EXPECT_EQ(u8(FileAccess::globalize_path("user://x/y")), u8(path("user")) + "/x/y");
	EXPECT_EQ(u8(FileAccess::globalize_path("plain/path")), "plain/path");

	// With the roots unset, prefixed paths lie in the process's current folder.
	FileAccess::set_resource_root(String());
	FileAccess::set_user_data_root(String());
	const fs::path saved_cwd = fs::current_path();
	fs::current_path(root / "user");
	{
		Ref<FileAccess> f = FileAccess::open("res://c.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("C");
	}
	EXPECT_TRUE(FileAccess::exists("user://c.txt"));
	fs::current_path(saved_cwd);
	EXPECT_EQ(read_raw("user/c.txt"), "C");

	FileAccess::set_resource_root(saved_res);
	FileAccess::set_user_data_root(saved_user);
}

TEST_F(FileAccessTest, NonAsciiFileNames) {
	const String name = String::from_utf8("\xE6\x97\xA5\xE6\x9C\xAC-\xC3\xA9.txt");
	const String full = path("x").get_base_dir().path_join(name);
	{
		Ref<FileAccess> f = FileAccess::open(full, FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("ok");
	}
	EXPECT_TRUE(fs::exists(root / std::u8string(u8"\u65E5\u672C-\u00E9.txt")));
	EXPECT_EQ(u8(FileAccess::get_file_as_string(full)), "ok");
}

TEST_F(FileAccessTest, BackupSaveMovesIntoPlaceOnClose) {
	write_raw("save.txt", "old");
	FileAccess::set_backup_save(true);
	Ref<FileAccess> f = FileAccess::open(path("save.txt"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->store_string("new");
	f->flush();
	// Until the close the target keeps its old content.
	EXPECT_EQ(read_raw("save.txt"), "old");
	EXPECT_TRUE(fs::exists(root / "save.txt.tmp"));
	f->close();
	EXPECT_EQ(read_raw("save.txt"), "new");
	EXPECT_FALSE(fs::exists(root / "save.txt.tmp"));

	// Reading is not affected.
	Ref<FileAccess> r = FileAccess::open(path("save.txt"), FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(u8(r->get_line()), "new");
}

TEST_F(FileAccessTest, ResizeTruncatesAndExtends) {
	write_raw("r.bin", "abcdef");
	Ref<FileAccess> f = FileAccess::open(path("r.bin"), FileAccess::READ_WRITE);
	ASSERT_TRUE(f.is_valid());
	f->seek_end();
	EXPECT_EQ(f->resize(3), OK);
	EXPECT_EQ(f->get_length(), 3u);
	EXPECT_LE(f->get_position(), 3u);
	EXPECT_EQ(f->resize(5), OK);
	EXPECT_EQ(f->get_length(), 5u);
	f->seek(0);
	const Vector<uint8_t> bytes = f->get_buffer(int64_t(5));
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size())), std::string("abc\0\0", 5));
}

TEST_F(FileAccessTest, ReleasingTheLastReferenceCloses) {
	{
		Ref<FileAccess> f = FileAccess::open(path("rel.txt"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("buffered");
		// No flush or close: the reference going away must write it out.
	}
	EXPECT_EQ(read_raw("rel.txt"), "buffered");
	// And the file can be removed, which Windows refuses while it is open.
	std::error_code ec;
	EXPECT_TRUE(fs::remove(root / "rel.txt", ec));
}

TEST_F(FileAccessTest, ScriptFacingMethods) {
	write_raw("s.txt", "one\ntwo");
	Ref<FileAccess> f = FileAccess::open(path("s.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(u8(String(f->call("get_line"))), "one");
	EXPECT_EQ(int64_t(f->call("get_position")), 4);
	EXPECT_EQ(u8(String(f->call("get_as_text"))), "one\ntwo");

	// The statics take the path only and leave the error for get_open_error.
	ASSERT_TRUE(ClassDB::has_method("FileAccess", "get_file_as_string"));
	ASSERT_TRUE(ClassDB::has_method("FileAccess", "open"));
	MethodBind *get_text = ClassDB::get_method("FileAccess", "get_file_as_string");
	ASSERT_NE(get_text, nullptr);
	const Variant arg = path("s.txt");
	const Variant *args[1] = { &arg };
	Callable::CallError call_error;
	EXPECT_EQ(u8(String(get_text->call(nullptr, args, 1, call_error))), "one\ntwo");
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(FileAccess::get_open_error(), OK);
}

} // namespace
