#include "core/io/stream_peer_uds.h"

#include "core/io/file_access_os.h"
#include "core/io/uds_server.h"
#include "core/string/ustring.h"

#include "tests/core/io/net_platform_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

class StreamPeerUDSTest : public NetPlatformTest {
protected:
	Ref<UDSServer> server;
	Ref<StreamPeerUDS> client;
	std::filesystem::path folder;

	void SetUp() override {
		NetPlatformTest::SetUp();
		server.instantiate();
		client.instantiate();
		const std::string unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000);
		folder = std::filesystem::temp_directory_path() / ("zuds" + unique);
		std::filesystem::create_directories(folder);
	}
	void TearDown() override {
		client.unref();
		server.unref();
		std::error_code ec;
		std::filesystem::remove_all(folder, ec);
		NetPlatformTest::TearDown();
	}

	String socket_path(const std::string &p_name) const {
		return FileAccessOS::from_native(folder / std::filesystem::u8path(p_name));
	}
};

TEST_F(StreamPeerUDSTest, ArgumentChecks) {
	std::string reports = capture_reports([&] { EXPECT_EQ(client->connect_to_host(String()), ERR_INVALID_PARAMETER); });
	EXPECT_NE(reports.find("Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << reports;
	reports = capture_reports([&] { EXPECT_EQ(server->listen(String()), ERR_INVALID_PARAMETER); });
	EXPECT_NE(reports.find("Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << reports;
	EXPECT_EQ(client->get_connected_path(), String());
}

#ifdef WINDOWS_ENABLED

TEST_F(StreamPeerUDSTest, NoLocalSocketsOnWindows) {
	capture_reports([&] {
		EXPECT_EQ(server->listen(socket_path("s")), ERR_CANT_CREATE);
		EXPECT_EQ(client->bind(socket_path("c")), ERR_UNAVAILABLE);
		EXPECT_EQ(client->connect_to_host(socket_path("s")), ERR_UNAVAILABLE);
	});
	EXPECT_FALSE(server->is_listening());
}

#else

TEST_F(StreamPeerUDSTest, LocalExchange) {
	const String path = socket_path("sock_\xC3\xA9");
	ASSERT_EQ(server->listen(path), OK);
	EXPECT_TRUE(server->is_listening());
	const std::string reports = capture_reports([&] { EXPECT_EQ(server->listen(path), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;

	ASSERT_EQ(client->connect_to_host(path), OK);
	for (int i = 0; i < 100 && client->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		client->wait(NetSocket::POLL_TYPE_OUT, 50);
		client->poll();
	}
	ASSERT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(client->get_connected_path(), path);

	for (int i = 0; i < 100 && !server->is_connection_available(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	Ref<StreamPeerUDS> accepted = server->take_connection();
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(accepted->get_connected_path(), String());

	client->put_utf8_string(String::from_utf8("h\xC3\xA9llo"));
	EXPECT_EQ(accepted->get_utf8_string(), String::from_utf8("h\xC3\xA9llo"));

	// Connected: a second connect is refused while the socket is open.
	const std::string again = capture_reports([&] { EXPECT_EQ(client->connect_to_host(path), ERR_ALREADY_IN_USE); });
	EXPECT_NE(again.find("Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << again;
	client->disconnect_from_host();
	EXPECT_EQ(client->get_connected_path(), String());
}

TEST_F(StreamPeerUDSTest, ConnectAfterBindIsRefused) {
	ASSERT_EQ(client->bind(socket_path("c")), OK);
	const std::string reports = capture_reports([&] { EXPECT_EQ(client->connect_to_host(socket_path("s")), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;
}

TEST_F(StreamPeerUDSTest, ConnectToMissingPathFails) {
	Error err = OK;
	const std::string reports = capture_reports([&] { err = client->connect_to_host(socket_path("nobody")); });
	EXPECT_EQ(err, FAILED);
	EXPECT_NE(reports.find("Connection to remote host failed!"), std::string::npos) << reports;
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
}

#endif

} // namespace
