#include "core/io/stream_peer_socket.h"

#include "core/io/stream_peer_tcp.h"
#include "core/os/memory.h"

#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/os/headless_test_os.h"
#include "tests/core/io/stub_net_socket_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One scripted answer of the fake socket's recv or send.
struct Step {
	Error err;
	// recv: the bytes delivered; send: how many bytes are taken at most.
	std::string data;
	int take = 0;
};

// A socket whose answers the test scripts, so the peer's state machine can
// be driven through busy, failed and closed sockets at will.
class FakeSocket : public StubNetSocket {
	ZVCLASS(FakeSocket, StubNetSocket);

public:
	static inline FakeSocket *last = nullptr;

	Error connect_result = OK;
	Error poll_in = ERR_BUSY;
	Error poll_out = OK;
	Error poll_in_out = ERR_BUSY;
	int available = 0;
	std::deque<Step> recv_steps;
	std::deque<Step> send_steps;
	std::string sent;

	static NetSocket *create_fake() {
		last = memnew(FakeSocket);
		return last;
	}
	static void install() { _create = &create_fake; }
	static void remove() { _create = nullptr; }

	Error connect_to_host(Address) override { return connect_result; }
	Error poll(PollType p_type, int) const override {
		switch (p_type) {
			case POLL_TYPE_IN:
				return poll_in;
			case POLL_TYPE_OUT:
				return poll_out;
			default:
				return poll_in_out;
		}
	}
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		if (recv_steps.empty()) {
			return ERR_BUSY;
		}
		Step step = recv_steps.front();
		recv_steps.pop_front();
		if (step.err == OK) {
			r_read = std::min(p_len, int(step.data.size()));
			memcpy(p_buffer, step.data.data(), size_t(r_read));
		}
		return step.err;
	}
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override {
		if (send_steps.empty()) {
			return ERR_BUSY;
		}
		Step step = send_steps.front();
		send_steps.pop_front();
		if (step.err == OK) {
			r_sent = std::min(p_len, step.take);
			sent.append(reinterpret_cast<const char *>(p_buffer), size_t(r_sent));
		}
		return step.err;
	}
	int get_available_bytes() const override { return open_flag ? available : -1; }
	Error get_socket_address(Address *) const override { return FAILED; }
};

// One row of the read and write tables: the socket's scripted answers, what
// the wait on the socket gives, and the outcome.
struct TransferCase {
	const char *name;
	bool block;
	std::vector<Step> steps;
	Error poll;
	Error expected;
	int count; // Bytes received or sent.
	StreamPeerSocket::Status status;
};

class StreamPeerSocketTest : public ObjectModelTest {
protected:
	TestOS *os = nullptr;
	Ref<StreamPeerTCP> peer;
	FakeSocket *sock = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		os = memnew(TestOS);
		FakeSocket::install();
		peer.instantiate();
		sock = FakeSocket::last;
	}
	void TearDown() override {
		peer.unref();
		FakeSocket::remove();
		memdelete(os);
		ObjectModelTest::TearDown();
	}

	void connect_now() {
		sock->connect_result = OK;
		ASSERT_EQ(peer->connect_to_host(IPAddress("10.1.2.3"), 4242), OK);
		ASSERT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	}
};

TEST_F(StreamPeerSocketTest, ConnectAttemptTimesOut) {
	sock->connect_result = ERR_BUSY;
	os->ticks_usec = 5000 * 1000;
	ASSERT_EQ(peer->connect_to_host(IPAddress("10.1.2.3"), 4242), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	EXPECT_EQ(peer->get_connected_port(), 4242);

	// 30 seconds by default; the deadline itself still counts as in time.
	os->ticks_usec = 35000 * 1000;
	EXPECT_EQ(peer->poll(), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	os->ticks_usec = 35001 * 1000;
	EXPECT_EQ(peer->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_ERROR);
	EXPECT_FALSE(sock->is_open());
	EXPECT_EQ(peer->get_connected_port(), 0);

	const std::string reports = capture_reports([&] { EXPECT_EQ(peer->connect_to_host(IPAddress("10.1.2.3"), 4242), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;
	peer->disconnect_from_host();
	sock->connect_result = OK;
	EXPECT_EQ(peer->connect_to_host(IPAddress("10.1.2.3"), 4242), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
}

TEST_F(StreamPeerSocketTest, ConnectOutcomes) {
	struct Case {
		Error socket_says;
		Error poll_says;
		Error expected_connect;
		StreamPeerSocket::Status after_connect;
		Error expected_poll;
		StreamPeerSocket::Status after_poll;
	};
	const Case cases[] = {
		{ OK, OK, OK, StreamPeerSocket::STATUS_CONNECTED, OK, StreamPeerSocket::STATUS_CONNECTED },
		{ ERR_BUSY, OK, OK, StreamPeerSocket::STATUS_CONNECTING, OK, StreamPeerSocket::STATUS_CONNECTED },
		{ ERR_BUSY, FAILED, OK, StreamPeerSocket::STATUS_CONNECTING, ERR_CONNECTION_ERROR, StreamPeerSocket::STATUS_ERROR },
		{ FAILED, FAILED, FAILED, StreamPeerSocket::STATUS_NONE, OK, StreamPeerSocket::STATUS_NONE },
	};
	for (const Case &c : cases) {
		peer->disconnect_from_host();
		sock->connect_result = c.socket_says;
		Error err = OK;
		const std::string reports = capture_reports([&] { err = peer->connect_to_host(IPAddress("10.1.2.3"), 80); });
		EXPECT_EQ(err, c.expected_connect) << c.socket_says;
		EXPECT_EQ(peer->get_status(), c.after_connect) << c.socket_says;
		EXPECT_EQ(reports.find("Connection to remote host failed!") != std::string::npos, c.expected_connect == FAILED) << reports;
		sock->connect_result = c.poll_says;
		EXPECT_EQ(peer->poll(), c.expected_poll) << c.socket_says;
		EXPECT_EQ(peer->get_status(), c.after_poll) << c.socket_says;
	}
}

TEST_F(StreamPeerSocketTest, PollWhileConnected) {
	struct Case {
		Error poll_in;
		int available;
		Error poll_in_out;
		Error expected;
		StreamPeerSocket::Status status;
	};
	const Case cases[] = {
		{ OK, 0, OK, OK, StreamPeerSocket::STATUS_NONE }, // Readable but empty: closed.
		{ OK, 5, OK, OK, StreamPeerSocket::STATUS_CONNECTED },
		{ ERR_BUSY, 0, ERR_BUSY, OK, StreamPeerSocket::STATUS_CONNECTED },
		{ ERR_BUSY, 0, FAILED, FAILED, StreamPeerSocket::STATUS_ERROR },
		{ OK, 3, ERR_UNAVAILABLE, ERR_UNAVAILABLE, StreamPeerSocket::STATUS_ERROR },
	};
	for (const Case &c : cases) {
		peer->disconnect_from_host();
		connect_now();
		sock->poll_in = c.poll_in;
		sock->available = c.available;
		sock->poll_in_out = c.poll_in_out;
		EXPECT_EQ(peer->poll(), c.expected) << int(&c - cases);
		EXPECT_EQ(peer->get_status(), c.status) << int(&c - cases);
		EXPECT_EQ(sock->is_open(), c.status == StreamPeerSocket::STATUS_CONNECTED) << int(&c - cases);
	}
}

TEST_F(StreamPeerSocketTest, Reads) {
	const TransferCase cases[] = {
		{ "one receive per partial call", false, { { OK, "abc" }, { OK, "def" } }, OK, OK, 3, StreamPeerSocket::STATUS_CONNECTED },
		{ "nothing waiting", false, { { ERR_BUSY, "" } }, OK, OK, 0, StreamPeerSocket::STATUS_CONNECTED },
		{ "blocking waits for the rest", true, { { OK, "ab" }, { ERR_BUSY, "" }, { OK, "cdef" } }, OK, OK, 6, StreamPeerSocket::STATUS_CONNECTED },
		{ "failed wait", true, { { OK, "ab" }, { ERR_BUSY, "" } }, FAILED, FAILED, 0, StreamPeerSocket::STATUS_NONE },
		{ "socket error", false, { { OK, "ab" }, { FAILED, "" } }, OK, OK, 2, StreamPeerSocket::STATUS_CONNECTED },
		{ "socket error blocking", true, { { OK, "ab" }, { FAILED, "" } }, OK, FAILED, 0, StreamPeerSocket::STATUS_NONE },
		{ "orderly close", true, { { OK, "ab" }, { OK, "" } }, OK, ERR_FILE_EOF, 2, StreamPeerSocket::STATUS_NONE },
	};
	for (const TransferCase &c : cases) {
		peer->disconnect_from_host();
		connect_now();
		sock->recv_steps.assign(c.steps.begin(), c.steps.end());
		sock->poll_in = c.poll;
		uint8_t buf[6] = {};
		int got = -1;
		const Error err = c.block ? peer->read(buf, 6, got, true) : peer->get_partial_data(buf, 6, got);
		EXPECT_EQ(err, c.expected) << c.name;
		EXPECT_EQ(got, c.count) << c.name;
		EXPECT_EQ(peer->get_status(), c.status) << c.name;
	}
}

TEST_F(StreamPeerSocketTest, Writes) {
	const TransferCase cases[] = {
		{ "partial keeps sending until busy", false, { { OK, "", 3 }, { OK, "", 0 }, { OK, "", 2 }, { ERR_BUSY, "" } }, OK, OK, 5, StreamPeerSocket::STATUS_CONNECTED },
		{ "partial sends everything", false, { { OK, "", 4 }, { OK, "", 6 } }, OK, OK, 10, StreamPeerSocket::STATUS_CONNECTED },
		{ "blocking waits while busy", true, { { OK, "", 4 }, { ERR_BUSY, "" }, { OK, "", 6 } }, OK, OK, 10, StreamPeerSocket::STATUS_CONNECTED },
		{ "failed wait", true, { { ERR_BUSY, "" } }, FAILED, FAILED, -1, StreamPeerSocket::STATUS_NONE },
		{ "socket error", false, { { OK, "", 4 }, { FAILED, "" } }, OK, FAILED, -1, StreamPeerSocket::STATUS_NONE },
	};
	const uint8_t data[10] = { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9' };
	for (const TransferCase &c : cases) {
		peer->disconnect_from_host();
		connect_now();
		sock->send_steps.assign(c.steps.begin(), c.steps.end());
		sock->sent.clear();
		sock->poll_out = c.poll;
		int sent = -1;
		const Error err = peer->write(data, 10, sent, c.block);
		EXPECT_EQ(err, c.expected) << c.name;
		EXPECT_EQ(sent, c.count) << c.name;
		EXPECT_EQ(peer->get_status(), c.status) << c.name;
		if (c.expected == OK) {
			EXPECT_EQ(sock->sent, std::string(reinterpret_cast<const char *>(data), size_t(c.count))) << c.name;
		}
	}
	// A zero-byte write does not touch the socket.
	peer->disconnect_from_host();
	connect_now();
	sock->send_steps.clear();
	int sent = -1;
	EXPECT_EQ(peer->put_partial_data(data, 0, sent), OK);
	EXPECT_EQ(sent, 0);
}

} // namespace
