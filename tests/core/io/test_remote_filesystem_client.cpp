#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/ip_address.h"
#include "core/io/marshalls.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/string/ustring.h"

#include "tests/core/io/net_platform_fixture.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One entry of the server's reply; a time of 0 asks the device to delete.
struct ServedFile {
	std::string path;
	uint64_t time;
	std::string content;
};

// A file server for one exchange, on its own thread: reads the device's
// request the way the editor does and answers with the given entries.
class FakeFileServer {
public:
	std::string password;
	std::vector<ServedFile> files;
	// Sent as the path length of the first entry instead of the real one.
	uint32_t forced_path_length = 0;

	// What the device sent.
	std::string magic;
	uint32_t version = 0;
	std::string received_password;
	std::vector<std::string> tags;
	std::string file_list;
	bool answered = false;

	Ref<TCPServer> server;
	std::thread thread;

	int start() {
		server.instantiate();
		EXPECT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		thread = std::thread([this] { serve(); });
		return server->get_local_port();
	}

	void join() {
		if (thread.joinable()) {
			thread.join();
		}
		server.unref();
	}

private:
	static bool read_u32(const Ref<StreamPeerTCP> &p_peer, uint32_t &r_value) {
		uint8_t b[4];
		if (p_peer->get_data(b, 4) != OK) {
			return false;
		}
		r_value = decode_uint32(b);
		return true;
	}

	static void put_string(const Ref<StreamPeerTCP> &p_peer, const std::string &p_text) {
		p_peer->put_u32(uint32_t(p_text.size()));
		p_peer->put_data(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size()));
	}

	void serve() {
		Ref<StreamPeerTCP> peer;
		for (int i = 0; i < 200 && peer.is_null(); i++) {
			peer = server->take_connection();
			if (peer.is_null()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(25));
			}
		}
		if (peer.is_null()) {
			return;
		}
		uint8_t head[4];
		if (peer->get_data(head, 4) != OK) {
			return;
		}
		magic.assign(reinterpret_cast<char *>(head), 4);
		if (!read_u32(peer, version)) {
			return;
		}
		uint8_t pass[33] = {};
		if (peer->get_data(pass, 32) != OK) {
			return;
		}
		received_password = std::string(reinterpret_cast<char *>(pass));
		uint32_t tag_count = 0;
		if (!read_u32(peer, tag_count)) {
			return;
		}
		for (uint32_t i = 0; i < tag_count; i++) {
			uint32_t len = 0;
			if (!read_u32(peer, len) || len > 1000) {
				return;
			}
			std::string tag(len, '\0');
			if (len > 0 && peer->get_data(reinterpret_cast<uint8_t *>(tag.data()), int(len)) != OK) {
				return;
			}
			tags.push_back(tag);
		}
		uint32_t list_size = 0;
		if (!read_u32(peer, list_size)) {
			return;
		}
		if (list_size != 0) {
			uint32_t compressed_size = 0;
			if (!read_u32(peer, compressed_size) || compressed_size > 1 << 20 || list_size > 1 << 20) {
				return;
			}
			std::vector<uint8_t> compressed(compressed_size);
			if (peer->get_data(compressed.data(), int(compressed_size)) != OK) {
				return;
			}
			std::string list(list_size, '\0');
			const int64_t got = Compression::decompress(reinterpret_cast<uint8_t *>(list.data()), list_size, compressed.data(), compressed_size, Compression::MODE_ZSTD);
			if (got != int64_t(list_size)) {
				return;
			}
			file_list = list;
		}
		if (received_password != password) {
			// The editor drops a device with the wrong password without a word.
			peer->disconnect_from_host();
			return;
		}

		peer->put_u32(uint32_t(files.size()));
		bool first = true;
		for (const ServedFile &f : files) {
			if (first && forced_path_length != 0) {
				peer->put_u32(forced_path_length);
				peer->put_data(reinterpret_cast<const uint8_t *>(f.path.data()), int(f.path.size()));
			} else {
				put_string(peer, f.path);
			}
			first = false;
			peer->put_u64(f.time);
		}
		for (const ServedFile &f : files) {
			if (f.time == 0) {
				continue;
			}
			peer->put_u64(uint64_t(f.content.size()));
			peer->put_data(reinterpret_cast<const uint8_t *>(f.content.data()), int(f.content.size()));
		}
		peer->put_data(reinterpret_cast<const uint8_t *>("ZEND"), 4);
		answered = true;
		// Give the device time to read before the connection closes.
		for (int i = 0; i < 100 && peer->get_status() == StreamPeerSocket::STATUS_CONNECTED; i++) {
			peer->wait(NetSocket::POLL_TYPE_IN, 50);
			peer->poll();
		}
	}
};

class RemoteFilesystemClientTest : public ScratchFolderTest {
	bool created_ip = false;

protected:
	RemoteFilesystemClient client;
	FakeFileServer fake;

	RemoteFilesystemClientTest() :
			ScratchFolderTest("zorvo_rfs_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		net_platform::install();
		if (IP::get_singleton() == nullptr) {
			IP::create();
			created_ip = true;
		}
		client.set_cache_base_dir(path("cache"));
		// Classes are set up on first use, which must happen on this thread
		// rather than the server's.
		Ref<StreamPeerTCP> warm;
		warm.instantiate();
	}
	void TearDown() override {
		fake.join();
		if (created_ip) {
			memdelete(IP::get_singleton());
			created_ip = false;
		}
		net_platform::remove();
		ScratchFolderTest::TearDown();
	}

	fs::path project_dir() const { return root / "cache" / "remote_filesystem" / "project"; }
	std::string cache_list() const { return read_file("cache/remote_filesystem/remote_filesystem_cache.txt"); }

	Error sync(const std::string &p_password, String *r_project = nullptr) {
		const int port = fake.start();
		String project;
		Error err = FAILED;
		capture_reports([&] { err = client.synchronize_with_server("127.0.0.1", port, String::from_utf8(p_password.c_str()), project); });
		fake.join();
		fake.files.clear();
		if (r_project) {
			*r_project = project;
		}
		return err;
	}
};

TEST_F(RemoteFilesystemClientTest, FirstSyncStoresFilesAndWritesTheList) {
	// A stale file the server says is gone.
	fs::create_directories(project_dir());
	write_file("cache/remote_filesystem/project/gone.txt", "old");

	fake.password = "secret";
	fake.files = {
		{ "project.zorvo", 10, "config" },
		{ "sub/dir/b.bin", 200, std::string("\x00\x01\x02", 3) },
		{ "gone.txt", 0, "" },
		{ "empty.txt", 30, "" },
	};
	client.set_tags(Vector<String>{ "s3tc", String::from_utf8("bptc") });
	EXPECT_FALSE(client.is_configured());
	String project;
	ASSERT_EQ(sync("secret", &project), OK);

	EXPECT_EQ(fake.magic, "ZRFS");
	EXPECT_EQ(fake.version, 1u);
	EXPECT_EQ(fake.received_password, "secret");
	EXPECT_EQ(fake.tags, (std::vector<std::string>{ "s3tc", "bptc" }));
	EXPECT_EQ(fake.file_list, "");

	EXPECT_TRUE(client.is_configured());
	EXPECT_EQ(project, client.get_cache_path());
	EXPECT_EQ(project, FileAccessOS::from_native(project_dir()));
	EXPECT_EQ(read_file("cache/remote_filesystem/project/project.zorvo"), "config");
	EXPECT_EQ(read_file("cache/remote_filesystem/project/sub/dir/b.bin"), std::string("\x00\x01\x02", 3));
	EXPECT_TRUE(fs::exists(project_dir() / "empty.txt"));
	EXPECT_FALSE(fs::exists(project_dir() / "gone.txt"));
	EXPECT_EQ(cache_list(), "project.zorvo::10\nsub/dir/b.bin::200\nempty.txt::30\n");
}

TEST_F(RemoteFilesystemClientTest, LaterSyncSendsTheCachedListAndApplies) {
	fake.password = "";
	fake.files = { { "a.txt", 100, "one" }, { "b.txt", 200, "two" } };
	ASSERT_EQ(sync(""), OK);
	EXPECT_EQ(fake.received_password, "");

	// The server asks to drop a.txt and sends a newer b.txt.
	fake.files = { { "a.txt", 0, "" }, { "b.txt", 300, "three" } };
	ASSERT_EQ(sync(""), OK);
	EXPECT_EQ(fake.file_list, "a.txt::100\nb.txt::200\n");
	EXPECT_FALSE(fs::exists(project_dir() / "a.txt"));
	EXPECT_EQ(read_file("cache/remote_filesystem/project/b.txt"), "three");
	EXPECT_EQ(cache_list(), "b.txt::300\n");

	// Nothing changed: an empty reply leaves everything as it is.
	ASSERT_EQ(sync(""), OK);
	EXPECT_EQ(fake.file_list, "b.txt::300\n");
	EXPECT_EQ(cache_list(), "b.txt::300\n");
}

TEST_F(RemoteFilesystemClientTest, PasswordIsThirtyTwoBytes) {
	fake.password = "0123456789abcdef0123456789abcdef";
	ASSERT_EQ(sync("0123456789abcdef0123456789abcdefXYZ"), OK);
	EXPECT_EQ(fake.received_password, "0123456789abcdef0123456789abcdef");
}

TEST_F(RemoteFilesystemClientTest, WrongPasswordFails) {
	fake.password = "right";
	fake.files = { { "a.txt", 100, "one" } };
	const int port = fake.start();
	String project = "untouched";
	Error err = OK;
	const std::string reports = capture_reports([&] { err = client.synchronize_with_server("127.0.0.1", port, "wrong", project); });
	fake.join();
	EXPECT_EQ(err, ERR_CONNECTION_ERROR);
	EXPECT_NE(reports.find("wrong password"), std::string::npos) << reports;
	EXPECT_FALSE(fake.answered);
	EXPECT_FALSE(client.is_configured());
	EXPECT_EQ(project, String("untouched"));
	EXPECT_FALSE(fs::exists(project_dir() / "a.txt"));
}

TEST_F(RemoteFilesystemClientTest, UnsafePathsFromTheServerAreRefused) {
	const char *paths[] = { "../escape.txt", "sub/../../escape.txt", "/escape.txt", "\\escape.txt", "..\\escape.txt", "C:/escape.txt", "res://escape.txt" };
	for (const char *p : paths) {
		fake.password = "";
		fake.files = { { "fine.txt", 5, "ok" }, { p, 7, "bad" } };
		EXPECT_EQ(sync(""), ERR_INVALID_DATA) << p;
		EXPECT_FALSE(fs::exists(root / "cache" / "remote_filesystem" / "escape.txt")) << p;
		EXPECT_FALSE(fs::exists(root / "cache" / "escape.txt")) << p;
		EXPECT_FALSE(fs::exists(project_dir() / "fine.txt")) << p;
	}
	EXPECT_FALSE(client.is_configured());
}

TEST_F(RemoteFilesystemClientTest, OversizedPathLengthIsRefused) {
	fake.password = "";
	fake.files = { { "a.txt", 5, "ok" } };
	fake.forced_path_length = 0x7FFFFFF0u;
	EXPECT_EQ(sync(""), ERR_INVALID_DATA);
	EXPECT_FALSE(client.is_configured());
}

TEST_F(RemoteFilesystemClientTest, NobodyListening) {
	Ref<TCPServer> probe;
	probe.instantiate();
	ASSERT_EQ(probe->listen(0, IPAddress("127.0.0.1")), OK);
	const int port = probe->get_local_port();
	probe->stop();
	String project;
	Error err = OK;
	capture_reports([&] { err = client.synchronize_with_server("127.0.0.1", port, "", project); });
	EXPECT_NE(err, OK);
	EXPECT_FALSE(client.is_configured());
}

TEST(RemoteFilesystemClientPaths, SafeRelativePaths) {
	struct Case {
		const char *path;
		bool safe;
	};
	const Case cases[] = {
		{ "project.zorvo", true },
		{ "a/b/c.png", true },
		{ ".import/x.ctex", true },
		{ "a/..b/c", true },
		{ "", false },
		{ "..", false },
		{ "../x", false },
		{ "a/../../x", false },
		{ "a\\..\\x", false },
		{ "/etc/x", false },
		{ "\\\\server\\share", false },
		{ "C:/x", false },
		{ "c:x", false },
		{ "user://x", false },
		{ "a//b", false },
		{ "a/", false },
		{ "./a", false },
		{ ".. /x", false },
		{ "a/.../x", false },
		{ "a/b.", false },
		{ "con", false },
		{ "sub/NUL.txt", false },
		{ "com1.png", false },
		{ "console.txt", true },
		{ "tab\tname", false },
		{ "a b/c d.txt", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(RemoteFilesystemClient::is_safe_relative_path(String(c.path)), c.safe) << c.path;
	}
}

} // namespace
