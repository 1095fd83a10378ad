#include "core/io/tcp_server.h"

#include "core/io/ip_address.h"
#include "core/io/stream_peer_tcp.h"
#include "core/string/ustring.h"

#include "tests/core/io/net_platform_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

bool wait_for_connection(const Ref<TCPServer> &p_server) {
	for (int i = 0; i < 100; i++) {
		if (p_server->is_connection_available()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return false;
}

class TCPServerTest : public NetServerTest<TCPServer> {};

TEST_F(TCPServerTest, ListenOnPortZeroAndRestart) {
	EXPECT_FALSE(server->is_listening());
	std::string reports = capture_reports([&] { EXPECT_EQ(server->get_local_port(), 0); });
	ASSERT_EQ(server->listen(0), OK);
	EXPECT_TRUE(server->is_listening());
	const int port = server->get_local_port();
	EXPECT_GT(port, 0);

	reports = capture_reports([&] { EXPECT_EQ(server->listen(0), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;

	server->stop();
	EXPECT_FALSE(server->is_listening());
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	EXPECT_TRUE(server->is_listening());
}

TEST_F(TCPServerTest, BadBindAddresses) {
	struct Case {
		const char *address;
	};
	const Case cases[] = { { "300.1.1.1" }, { "" }, { "not an address" } };
	for (const Case &c : cases) {
		Error err = OK;
		const std::string reports = capture_reports([&] { err = server->listen(0, IPAddress(String(c.address))); });
		EXPECT_EQ(err, ERR_INVALID_PARAMETER) << c.address;
		EXPECT_NE(reports.find("Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << c.address << ": " << reports;
		EXPECT_FALSE(server->is_listening());
	}
}

TEST_F(TCPServerTest, PortInUse) {
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	Ref<TCPServer> second;
	second.instantiate();
	EXPECT_EQ(second->listen(uint16_t(server->get_local_port()), IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(second->is_listening());
}

TEST_F(TCPServerTest, NothingToTake) {
	const std::string reports = capture_reports([&] {
		EXPECT_TRUE(server->take_connection().is_null());
		EXPECT_FALSE(server->is_connection_available());
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		EXPECT_FALSE(server->is_connection_available());
		EXPECT_TRUE(server->take_connection().is_null());
	});
	EXPECT_EQ(reports, "");
}

TEST_F(TCPServerTest, TakesEachWaitingConnection) {
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	const int port = server->get_local_port();
	Ref<StreamPeerTCP> clients[3];
	for (Ref<StreamPeerTCP> &c : clients) {
		c.instantiate();
		ASSERT_EQ(c->connect_to_host(IPAddress("127.0.0.1"), port), OK);
	}
	int taken = 0;
	Ref<StreamPeerTCP> peers[3];
	for (int i = 0; i < 3; i++) {
		ASSERT_TRUE(wait_for_connection(server));
		Ref<StreamPeerSocket> peer = server->take_socket_connection();
		ASSERT_TRUE(peer.is_valid());
		peers[taken] = peer;
		ASSERT_TRUE(peers[taken].is_valid());
		EXPECT_EQ(peers[taken]->get_status(), StreamPeerSocket::STATUS_CONNECTED);
		EXPECT_EQ(String(peers[taken]->get_connected_host()), String("127.0.0.1"));
		taken++;
	}
	EXPECT_EQ(taken, 3);

	// Connections already taken outlive the listener.
	server->stop();
	for (Ref<StreamPeerTCP> &c : clients) {
		for (int i = 0; i < 100 && c->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
			c->wait(NetSocket::POLL_TYPE_OUT, 50);
			c->poll();
		}
		ASSERT_EQ(c->get_status(), StreamPeerSocket::STATUS_CONNECTED);
		c->put_u8(uint8_t(7));
	}
	for (Ref<StreamPeerTCP> &p : peers) {
		EXPECT_EQ(p->get_u8(), 7);
	}
}

// Without a platform socket layer every operation refuses.
class TCPServerNoSocketTest : public ObjectModelTest {};

TEST_F(TCPServerNoSocketTest, NoSocketFactory) {
	Ref<TCPServer> lonely;
	Ref<StreamPeerTCP> peer;
	capture_reports([&] {
		lonely.instantiate();
		peer.instantiate();
	});
	struct Case {
		const char *name;
		std::function<void()> action;
		const char *report;
	};
	const Case cases[] = {
		{ "listen", [&] { EXPECT_EQ(lonely->listen(0), ERR_UNAVAILABLE); }, "Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE" },
		{ "is_listening", [&] { EXPECT_FALSE(lonely->is_listening()); }, "Condition \"_sock.is_null()\" is true. Returning: false" },
		{ "is_connection_available", [&] { EXPECT_FALSE(lonely->is_connection_available()); }, "Condition \"_sock.is_null()\" is true. Returning: false" },
		{ "connect", [&] { EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 80), ERR_UNAVAILABLE); }, "Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE" },
		{ "available", [&] { EXPECT_EQ(peer->get_available_bytes(), -1); }, "Condition \"_sock.is_null()\" is true. Returning: -1" },
		{ "put_data", [&] { EXPECT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>("x"), 1), ERR_UNAVAILABLE); }, "Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE" },
	};
	for (const Case &c : cases) {
		const std::string reports = capture_reports(c.action);
		EXPECT_NE(reports.find(c.report), std::string::npos) << c.name << ": " << reports;
	}
	EXPECT_EQ(lonely->get_local_port(), 0);
}

} // namespace
