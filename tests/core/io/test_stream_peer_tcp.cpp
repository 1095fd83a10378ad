#include "core/io/stream_peer_tcp.h"

#include "core/io/ip_address.h"
#include "core/io/tcp_server.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "tests/core/io/net_platform_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// Polls p_peer until it leaves STATUS_CONNECTING (at most about five seconds).
StreamPeerSocket::Status settle(const Ref<StreamPeerTCP> &p_peer) {
	for (int i = 0; i < 100 && p_peer->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		p_peer->wait(NetSocket::POLL_TYPE_OUT, 50);
		p_peer->poll();
	}
	return p_peer->get_status();
}

// Waits until the server has a connection and takes it.
Ref<StreamPeerTCP> take(const Ref<TCPServer> &p_server) {
	for (int i = 0; i < 100 && !p_server->is_connection_available(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return p_server->take_connection();
}

class StreamPeerTCPTest : public NetPlatformTest {
protected:
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client;
	Ref<StreamPeerTCP> accepted;
	int port = 0;

	void SetUp() override {
		NetPlatformTest::SetUp();
		Variant::register_types();
		server.instantiate();
		client.instantiate();
	}
	void TearDown() override {
		accepted.unref();
		client.unref();
		server.unref();
		NetPlatformTest::TearDown();
	}

	// A connected pair over loopback: client and accepted.
	void connect_pair() {
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		port = server->get_local_port();
		ASSERT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), port), OK);
		ASSERT_EQ(settle(client), StreamPeerSocket::STATUS_CONNECTED);
		accepted = take(server);
		ASSERT_TRUE(accepted.is_valid());
	}
};

TEST_F(StreamPeerTCPTest, NewPeerIsIdle) {
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
	uint8_t b[4] = {};
	const std::string quiet = capture_reports([&] {
		EXPECT_EQ(client->get_data(b, 4), FAILED);
		EXPECT_EQ(client->put_data(b, 4), FAILED);
		int got = 7;
		EXPECT_EQ(client->get_partial_data(b, 4, got), FAILED);
		EXPECT_EQ(got, 7);
		EXPECT_EQ(client->get_connected_port(), 0);
		EXPECT_FALSE(client->get_connected_host().is_valid());
		EXPECT_EQ(client->get_local_port(), 0);
		EXPECT_EQ(client->poll(), OK);
	});
	EXPECT_EQ(quiet, "");
	const std::string reports = capture_reports([&] { EXPECT_EQ(client->wait(NetSocket::POLL_TYPE_IN, 0), ERR_UNAVAILABLE); });
	EXPECT_NE(reports.find("Condition \"_sock.is_null() || !_sock->is_open()\" is true. Returning: ERR_UNAVAILABLE"), std::string::npos) << reports;
	const std::string nodelay = capture_reports([&] { client->set_no_delay(true); });
	EXPECT_NE(nodelay.find("Condition \"_sock.is_null() || !_sock->is_open()\" is true."), std::string::npos) << nodelay;
}

TEST_F(StreamPeerTCPTest, ArgumentChecks) {
	struct Case {
		const char *name;
		int port;
		bool bind;
		Error expected;
		const char *report;
	};
	const Case cases[] = {
		{ "connect port 0", 0, false, ERR_INVALID_PARAMETER, "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER | The remote port number must be between 1 and 65535 (inclusive)." },
		{ "connect port 65536", 65536, false, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "bind port -1", -1, true, ERR_INVALID_PARAMETER, "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER | The local port number must be between 0 and 65535 (inclusive)." },
		{ "bind port 65536", 65536, true, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive)." },
	};
	for (const Case &c : cases) {
		Error err = OK;
		const std::string reports = capture_reports([&] {
			err = c.bind ? client->bind(c.port, IPAddress("*")) : client->connect_to_host(IPAddress("127.0.0.1"), c.port);
		});
		EXPECT_EQ(err, c.expected) << c.name;
		EXPECT_NE(reports.find(c.report), std::string::npos) << c.name << ": " << reports;
		EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE) << c.name;
	}
	const std::string reports = capture_reports([&] { EXPECT_EQ(client->connect_to_host(IPAddress(), 80), ERR_INVALID_PARAMETER); });
	EXPECT_NE(reports.find("Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << reports;
}

TEST_F(StreamPeerTCPTest, BindToPortZeroReportsTheChosenPort) {
	ASSERT_EQ(client->bind(0, IPAddress("127.0.0.1")), OK);
	const int local = client->get_local_port();
	EXPECT_GT(local, 0);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
	const std::string reports = capture_reports([&] { EXPECT_EQ(client->bind(0, IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;

	// The bound socket is the one that connects.
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	ASSERT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), server->get_local_port()), OK);
	ASSERT_EQ(settle(client), StreamPeerSocket::STATUS_CONNECTED);
	accepted = take(server);
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(accepted->get_connected_port(), local);
}

TEST_F(StreamPeerTCPTest, LoopbackExchange) {
	connect_pair();
	EXPECT_EQ(client->get_connected_port(), port);
	EXPECT_EQ(String(client->get_connected_host()), String("127.0.0.1"));
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(accepted->get_connected_port(), client->get_local_port());
	EXPECT_EQ(String(accepted->get_connected_host()), String("127.0.0.1"));

	// Nothing waiting: a partial read gives OK and no bytes.
	uint8_t buf[16];
	int got = 9;
	EXPECT_EQ(accepted->get_partial_data(buf, 16, got), OK);
	EXPECT_EQ(got, 0);

	Array value;
	value.push_back(Variant(int64_t(42)));
	value.push_back(Variant(String("hello")));
	client->put_var(Variant(value));
	client->put_utf8_string(String("done"));
	EXPECT_EQ(accepted->get_var(), Variant(value));
	EXPECT_EQ(accepted->get_utf8_string(), String("done"));

	accepted->set_big_endian(true);
	client->set_big_endian(true);
	accepted->put_u32(0xA1B2C3D4u);
	EXPECT_EQ(client->get_u32(), 0xA1B2C3D4u);
	client->set_no_delay(true);

	// Second connect while connected.
	const std::string reports = capture_reports([&] { EXPECT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), port), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;
}

TEST_F(StreamPeerTCPTest, PartialWriteStopsWhenTheSocketIsBusy) {
	connect_pair();
	std::vector<uint8_t> block(1 << 20, 0x5A);
	int64_t total = 0;
	int sent = -1;
	// Nobody reads, so the send buffers fill and a write comes back short.
	for (int i = 0; i < 64; i++) {
		ASSERT_EQ(client->put_partial_data(block.data(), int(block.size()), sent), OK);
		total += sent;
		if (sent < int(block.size())) {
			break;
		}
	}
	EXPECT_LT(sent, int(block.size()));
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTED);

	// The other side receives exactly what was reported sent.
	int64_t received = 0;
	std::vector<uint8_t> in(1 << 16);
	for (int i = 0; i < 10000 && received < total; i++) {
		int got = 0;
		ASSERT_EQ(accepted->get_partial_data(in.data(), int(in.size()), got), OK);
		received += got;
		if (got == 0) {
			accepted->wait(NetSocket::POLL_TYPE_IN, 50);
		}
	}
	EXPECT_EQ(received, total);
}

TEST_F(StreamPeerTCPTest, OtherSideClosing) {
	connect_pair();
	const uint8_t four[4] = { 1, 2, 3, 4 };
	ASSERT_EQ(accepted->put_data(four, 4), OK);
	accepted->disconnect_from_host();
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(accepted->get_connected_port(), 0);

	// A blocking read of 10 gets the 4 bytes, then the orderly close.
	uint8_t buf[10] = {};
	int got = -1;
	EXPECT_EQ(client->read(buf, 10, got, true), ERR_FILE_EOF);
	EXPECT_EQ(got, 4);
	EXPECT_EQ(buf[3], 4);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
}

TEST_F(StreamPeerTCPTest, PollNoticesTheClose) {
	connect_pair();
	accepted->disconnect_from_host();
	Error err = FAILED;
	for (int i = 0; i < 100 && client->get_status() == StreamPeerSocket::STATUS_CONNECTED; i++) {
		client->wait(NetSocket::POLL_TYPE_IN, 50);
		err = client->poll();
	}
	EXPECT_EQ(err, OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(client->get_connected_port(), 0);
}

TEST_F(StreamPeerTCPTest, RefusedConnectionEndsInError) {
	// A port nobody listens on any more.
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	port = server->get_local_port();
	server->stop();

	const Error err = client->connect_to_host(IPAddress("127.0.0.1"), port);
	if (err == FAILED) {
		// Refused at once: the socket is closed and the status is back to none.
		EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
		return;
	}
	ASSERT_EQ(err, OK);
	Error poll_err = OK;
	for (int i = 0; i < 100 && client->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		client->wait(NetSocket::POLL_TYPE_OUT, 50);
		poll_err = client->poll();
	}
	EXPECT_EQ(poll_err, ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_ERROR);
	capture_reports([&] { EXPECT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), port), ERR_ALREADY_IN_USE); });
	client->disconnect_from_host();
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);

	// After the disconnect the same peer connects again.
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	ASSERT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), server->get_local_port()), OK);
	EXPECT_EQ(settle(client), StreamPeerSocket::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, RegisteredConnectTakesTextAndResolves) {
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	port = server->get_local_port();
	const Variant host = Variant(String("127.0.0.1"));
	const Variant port_arg = Variant(int64_t(port));
	const Variant *args[2] = { &host, &port_arg };
	Callable::CallError ce;
	EXPECT_EQ(int64_t(client->callp(StringName("connect_to_host"), args, 2, ce)), int64_t(OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(settle(client), StreamPeerSocket::STATUS_CONNECTED);

	Ref<StreamPeerTCP> other;
	other.instantiate();
	const Variant bad = Variant(String("no-such-host.invalid"));
	const Variant *bad_args[2] = { &bad, &port_arg };
	Variant result;
	capture_reports([&] { result = other->callp(StringName("connect_to_host"), bad_args, 2, ce); });
	EXPECT_EQ(int64_t(result), int64_t(ERR_CANT_RESOLVE));
	EXPECT_EQ(other->get_status(), StreamPeerSocket::STATUS_NONE);

	// The compatibility form of get_status answers the same.
	EXPECT_EQ(int64_t(client->callp(StringName("get_status"), nullptr, 0, ce)), int64_t(StreamPeerSocket::STATUS_CONNECTED));
}

} // namespace
