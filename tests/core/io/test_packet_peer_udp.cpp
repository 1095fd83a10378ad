#include "core/io/packet_peer_udp.h"

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "../object/report_capture.h"
#include "net_platform_fixture.h"
#include "udp_packet_fixture.h"
#include "stub_net_socket_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

bool has(const std::string &p_reports, const char *p_text) {
	return p_reports.find(p_text) != std::string::npos;
}

// Retries p_check for up to five seconds; datagrams on loopback arrive at once
// on most systems, but nothing promises it.
bool eventually(const std::function<bool()> &p_check) {
	for (int i = 0; i < 500; i++) {
		if (p_check()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return false;
}

// A resolver that knows two names and no others, so no test waits on DNS.
class TwoNameIP : public IP {
	ZVCLASS(TwoNameIP, IP);

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type) const override {
		if (p_hostname == "peer.test") {
			r_addresses.push_back(IPAddress("127.0.0.1"));
		}
	}
	void get_local_interfaces(HashMap<String, InterfaceInfo> *) const override {}

	static IP *create_two_name() { return memnew(TwoNameIP); }
	static void install() { _create = create_two_name; }
	static void remove() { _create = nullptr; }
};

// A socket whose sends and receives answer from scripted results.
class ScriptedSocket : public StubNetSocket {
	ZVCLASS(ScriptedSocket, StubNetSocket);

public:
	static inline std::vector<Error> send_results;
	static inline Error recv_result = ERR_BUSY;
	static inline int sends = 0;

	Error recv(uint8_t *, int, int &r_read) override {
		r_read = 0;
		return recv_result;
	}
	Error recvfrom(uint8_t *, int, int &r_read, IPAddress &, uint16_t &, bool) override {
		r_read = 0;
		return recv_result;
	}
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override {
		return sendto(p_buffer, p_len, r_sent, IPAddress(), 0);
	}
	Error sendto(const uint8_t *, int p_len, int &r_sent, IPAddress, uint16_t) override {
		sends++;
		Error result = OK;
		if (!send_results.empty()) {
			result = send_results.front();
			send_results.erase(send_results.begin());
		}
		r_sent = result == OK ? p_len : 0;
		return result;
	}

	static NetSocket *create_scripted() { return memnew(ScriptedSocket); }
	// Swaps the factory in, returning the one it replaces.
	static NetSocket *(*swap_factory(NetSocket *(*p_factory)()))() {
		NetSocket *(*old)() = _create;
		_create = p_factory;
		return old;
	}
};

class PacketPeerUDPTest : public ObjectModelTest {
protected:
	Ref<PacketPeerUDP> peer;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		net_platform::PlatformSocket::make_default();
		TwoNameIP::install();
		IP::create();
		peer.instantiate();
	}
	void TearDown() override {
		peer.unref();
		memdelete(IP::get_singleton());
		TwoNameIP::remove();
		net_platform::PlatformSocket::cleanup();
		ObjectModelTest::TearDown();
	}

	// A peer bound on loopback with a port the system chose.
	Ref<PacketPeerUDP> bound_peer(int p_recv_buf_size = 65536) {
		Ref<PacketPeerUDP> p;
		p.instantiate();
		EXPECT_EQ(p->bind(0, IPAddress("127.0.0.1"), p_recv_buf_size), OK);
		return p;
	}

	// A peer that sends to p_target's port on loopback.
	Ref<PacketPeerUDP> sender_to(const Ref<PacketPeerUDP> &p_target) {
		Ref<PacketPeerUDP> p = bound_peer();
		p->set_dest_address(IPAddress("127.0.0.1"), p_target->get_local_port());
		return p;
	}
};

TEST_F(PacketPeerUDPTest, NewPeer) {
	EXPECT_FALSE(peer->is_bound());
	EXPECT_FALSE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_available_packet_count(), -1);
	const uint8_t *buffer = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	std::string reports = capture_reports([&] { EXPECT_EQ(send_text(peer, "x"), ERR_UNCONFIGURED); });
	EXPECT_TRUE(has(reports, "Condition \"!peer_addr.is_valid()\" is true. Returning: ERR_UNCONFIGURED")) << reports;
	EXPECT_EQ(text(peer->get_packet_ip()), "");
	EXPECT_EQ(peer->get_packet_port(), 0);
	EXPECT_EQ(peer->get_max_packet_size(), 512);
	capture_reports([&] { EXPECT_EQ(peer->get_local_port(), 0); });
	reports = capture_reports([&] { EXPECT_EQ(peer->leave_multicast_group(IPAddress("239.1.2.3"), "lo"), ERR_UNCONFIGURED); });
	EXPECT_TRUE(has(reports, "Condition \"!_sock->is_open()\" is true. Returning: ERR_UNCONFIGURED")) << reports;
}

TEST_F(PacketPeerUDPTest, BindArguments) {
	ASSERT_EQ(peer->bind(0, IPAddress("127.0.0.1")), OK);
	EXPECT_TRUE(peer->is_bound());
	EXPECT_GT(peer->get_local_port(), 0);
	std::string reports = capture_reports([&] { EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE); });
	EXPECT_TRUE(has(reports, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE")) << reports;

	const char *port_report = "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER | The local port number must be between 0 and 65535 (inclusive).";
	const char *address_report = "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER";
	struct Case {
		int32_t port;
		const char *address;
		int32_t recv_buf_size;
		const char *report;
	};
	const Case cases[] = {
		{ -1, "*", 65536, port_report },
		{ 65536, "*", 65536, port_report },
		{ 0, "not an address", 65536, address_report },
		// The address is checked before the port.
		{ -1, "", 65536, address_report },
		{ 0, "*", -1, "The receive buffer size must be between 0 and 1073741823 (inclusive)." },
		{ 0, "*", 1 << 30, "The receive buffer size must be between 0 and 1073741823 (inclusive)." },
	};
	for (const Case &c : cases) {
		Ref<PacketPeerUDP> p;
		p.instantiate();
		reports = capture_reports([&] { EXPECT_EQ(p->bind(c.port, IPAddress(String(c.address)), c.recv_buf_size), ERR_INVALID_PARAMETER) << c.port; });
		EXPECT_TRUE(has(reports, c.report)) << c.port << " " << c.address << ": " << reports;
		EXPECT_FALSE(p->is_bound());
	}

	// A port in use: the socket's error, and the peer stays closed.
	Ref<PacketPeerUDP> second;
	second.instantiate();
	capture_reports([&] { EXPECT_NE(second->bind(peer->get_local_port(), IPAddress("127.0.0.1")), OK); });
	EXPECT_FALSE(second->is_bound());
}

TEST_F(PacketPeerUDPTest, PacketsArriveInOrderWithTheirSource) {
	Ref<PacketPeerUDP> receiver = bound_peer();
	Ref<PacketPeerUDP> a = sender_to(receiver);
	Ref<PacketPeerUDP> b = sender_to(receiver);

	ASSERT_EQ(send_text(a, "first"), OK);
	ASSERT_EQ(send_text(b, ""), OK);
	ASSERT_EQ(send_text(a, "third"), OK);
	ASSERT_TRUE(eventually([&] { return receiver->get_available_packet_count() == 3; }));

	struct Expected {
		const char *payload;
		int port;
	};
	const Expected expected[] = { { "first", a->get_local_port() }, { "", b->get_local_port() }, { "third", a->get_local_port() } };
	for (const Expected &e : expected) {
		EXPECT_EQ(next_packet(receiver), e.payload);
		EXPECT_EQ(text(receiver->get_packet_ip()), "127.0.0.1");
		EXPECT_EQ(receiver->get_packet_port(), e.port);
	}
	EXPECT_EQ(next_packet(receiver), "<error " + std::to_string(int(ERR_UNAVAILABLE)) + ">");
	EXPECT_EQ(receiver->get_available_packet_count(), 0);

	// Values travel as one datagram each; a reply goes back by the source.
	ASSERT_EQ(a->put_var(Variant(String("value"))), OK);
	ASSERT_TRUE(eventually([&] { return receiver->get_available_packet_count() == 1; }));
	Variant got;
	ASSERT_EQ(receiver->get_var(got), OK);
	EXPECT_EQ(got, Variant(String("value")));
	receiver->set_dest_address(receiver->get_packet_ip_address(), receiver->get_packet_port());
	ASSERT_EQ(send_text(receiver, "reply"), OK);
	ASSERT_TRUE(eventually([&] { return a->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_packet(a), "reply");
	EXPECT_EQ(a->get_packet_port(), receiver->get_local_port());
}

TEST_F(PacketPeerUDPTest, FullQueueDropsWithAWarning) {
	struct Case {
		int recv_buf_size;
		int expected_queued;
	};
	// 1,000 gives a 1,024-byte ring: two 400-byte datagrams (424 bytes each
	// with their record header) fit, a third does not. 0 holds nothing.
	const Case cases[] = { { 1000, 2 }, { 0, 0 } };
	for (const Case &c : cases) {
		Ref<PacketPeerUDP> receiver = bound_peer(c.recv_buf_size);
		Ref<PacketPeerUDP> sender = sender_to(receiver);
		const std::string payload(400, 'p');
		for (int i = 0; i < 3; i++) {
			ASSERT_EQ(send_text(sender, payload), OK);
		}
		// All three must wait in the socket before one receive step reads them.
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		int count = -2;
		const std::string reports = capture_reports([&] { count = receiver->get_available_packet_count(); });
		EXPECT_EQ(count, c.expected_queued) << c.recv_buf_size;
		size_t warnings = 0;
		for (size_t at = reports.find("Buffer full, dropping packets!"); at != std::string::npos; at = reports.find("Buffer full, dropping packets!", at + 1)) {
			warnings++;
		}
		// Each lost datagram is reported (through the handler and the console).
		EXPECT_GE(warnings, size_t(3 - c.expected_queued)) << reports;

		// Room made by reading lets later datagrams in.
		if (c.expected_queued > 0) {
			EXPECT_EQ(next_packet(receiver), payload);
			ASSERT_EQ(send_text(sender, "late"), OK);
			ASSERT_TRUE(eventually([&] { return receiver->get_available_packet_count() == 2; }));
			EXPECT_EQ(next_packet(receiver), payload);
			EXPECT_EQ(next_packet(receiver), "late");
		}
	}
}

TEST_F(PacketPeerUDPTest, ConnectedPeerTalksToOneRemote) {
	Ref<PacketPeerUDP> remote = bound_peer();
	Ref<PacketPeerUDP> stranger = bound_peer();
	ASSERT_EQ(peer->bind(0, IPAddress("127.0.0.1")), OK);
	stranger->set_dest_address(IPAddress("127.0.0.1"), peer->get_local_port());
	ASSERT_EQ(send_text(stranger, "before"), OK);
	ASSERT_TRUE(eventually([&] { return peer->get_available_packet_count() == 1; }));

	ASSERT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), remote->get_local_port()), OK);
	EXPECT_TRUE(peer->is_socket_connected());
	// What came from elsewhere before the connection is gone.
	EXPECT_EQ(peer->get_available_packet_count(), 0);

	ASSERT_EQ(send_text(peer, "hello"), OK);
	ASSERT_TRUE(eventually([&] { return remote->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_packet(remote), "hello");
	EXPECT_EQ(remote->get_packet_port(), peer->get_local_port());

	ASSERT_EQ(send_text(stranger, "ignored"), OK);
	remote->set_dest_address(remote->get_packet_ip_address(), remote->get_packet_port());
	ASSERT_EQ(send_text(remote, "back"), OK);
	ASSERT_TRUE(eventually([&] { return peer->get_available_packet_count() >= 1; }));
	EXPECT_EQ(next_packet(peer), "back");
	EXPECT_EQ(text(peer->get_packet_ip()), "127.0.0.1");
	EXPECT_EQ(peer->get_packet_port(), remote->get_local_port());
	EXPECT_EQ(peer->get_available_packet_count(), 0);

	// The destination is fixed while connected; the script form still says OK.
	std::string reports = capture_reports([&] { peer->set_dest_address(IPAddress("127.0.0.1"), 9); });
	EXPECT_TRUE(has(reports, "Condition \"connected\" is true. | Destination address cannot be set for connected sockets")) << reports;
	Variant ret;
	reports = capture_reports([&] {
		const Variant host = Variant(String("127.0.0.1"));
		const Variant port = Variant(int64_t(9));
		const Variant *args[2] = { &host, &port };
		Callable::CallError ce;
		ret = peer->callp(StringName("set_dest_address"), args, 2, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	});
	EXPECT_EQ(ret.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(ret), int64_t(OK));
	EXPECT_TRUE(has(reports, "Destination address cannot be set for connected sockets")) << reports;
	ASSERT_EQ(send_text(peer, "still"), OK);
	ASSERT_TRUE(eventually([&] { return remote->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_packet(remote), "still");

	// Closing ends the connection and empties the queue for good.
	peer->close();
	EXPECT_FALSE(peer->is_socket_connected());
	EXPECT_FALSE(peer->is_bound());
}

TEST_F(PacketPeerUDPTest, ConnectArguments) {
	struct Case {
		const char *host;
		int32_t port;
		const char *report;
	};
	const char *port_report = "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER | The remote port number must be between 1 and 65535 (inclusive).";
	const Case cases[] = {
		{ "", 1000, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "*", 1000, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "127.0.0.1", 0, port_report },
		{ "127.0.0.1", 65536, port_report },
	};
	for (const Case &c : cases) {
		const std::string reports = capture_reports([&] { EXPECT_EQ(peer->connect_to_host(IPAddress(String(c.host)), c.port), ERR_INVALID_PARAMETER); });
		EXPECT_TRUE(has(reports, c.report)) << c.host << ":" << c.port << " " << reports;
		EXPECT_FALSE(peer->is_socket_connected());
		EXPECT_FALSE(peer->is_bound());
	}
}

TEST_F(PacketPeerUDPTest, DestinationByTextOrName) {
	Ref<PacketPeerUDP> receiver = bound_peer();
	const int port = receiver->get_local_port();
	struct Case {
		const char *host;
		Error expected;
	};
	const Case cases[] = { { "127.0.0.1", OK }, { "peer.test", OK }, { "unknown.test", ERR_CANT_RESOLVE }, { "", ERR_CANT_RESOLVE } };
	for (const Case &c : cases) {
		Ref<PacketPeerUDP> sender;
		sender.instantiate();
		const Variant host = Variant(String(c.host));
		const Variant port_arg = Variant(int64_t(port));
		const Variant *args[2] = { &host, &port_arg };
		Callable::CallError ce;
		const Variant ret = sender->callp(StringName("set_dest_address"), args, 2, ce);
		ASSERT_EQ(ce.error, Callable::CallError::CALL_OK) << ce.argument << " " << ce.expected;
		EXPECT_EQ(int64_t(ret), int64_t(c.expected)) << c.host;
		if (c.expected == OK) {
			// An unbound peer opens its socket at the first send.
			ASSERT_EQ(send_text(sender, c.host), OK);
			EXPECT_TRUE(sender->is_bound());
			ASSERT_TRUE(eventually([&] { return receiver->get_available_packet_count() == 1; }));
			EXPECT_EQ(next_packet(receiver), c.host);
		} else {
			// Nothing was stored.
			capture_reports([&] { EXPECT_EQ(send_text(sender, "x"), ERR_UNCONFIGURED); });
		}
	}
}

TEST_F(PacketPeerUDPTest, PortBeyondRangeWrapsToItsLow16Bits) {
	Ref<PacketPeerUDP> receiver;
	receiver.instantiate();
	if (receiver->bind(4464, IPAddress("127.0.0.1")) != OK) {
		GTEST_SKIP() << "port 4464 is taken on this machine";
	}
	Ref<PacketPeerUDP> sender = bound_peer();
	sender->set_dest_address(IPAddress("127.0.0.1"), 70000);
	ASSERT_EQ(send_text(sender, "wrapped"), OK);
	ASSERT_TRUE(eventually([&] { return receiver->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_packet(receiver), "wrapped");
}

TEST_F(PacketPeerUDPTest, CloseForgetsWhatWasQueued) {
	ASSERT_EQ(peer->bind(0, IPAddress("127.0.0.1")), OK);
	Ref<PacketPeerUDP> sender = sender_to(peer);
	ASSERT_EQ(send_text(sender, "old"), OK);
	ASSERT_TRUE(eventually([&] { return peer->get_available_packet_count() == 1; }));
	peer->close();
	EXPECT_EQ(peer->get_available_packet_count(), -1);

	ASSERT_EQ(peer->bind(0, IPAddress("127.0.0.1")), OK);
	sender->set_dest_address(IPAddress("127.0.0.1"), peer->get_local_port());
	ASSERT_EQ(send_text(sender, "new"), OK);
	ASSERT_TRUE(eventually([&] { return peer->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_packet(peer), "new");

	// wait returns once something can be read.
	ASSERT_EQ(send_text(sender, "wake"), OK);
	EXPECT_EQ(peer->wait(), OK);
}

TEST_F(PacketPeerUDPTest, MulticastOpensTheSocket) {
	std::string reports = capture_reports([&] { EXPECT_EQ(peer->join_multicast_group(IPAddress(), "lo"), ERR_INVALID_PARAMETER); });
	EXPECT_TRUE(has(reports, "Condition \"!p_multi_address.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER")) << reports;
	EXPECT_FALSE(peer->is_bound());

	// Whether the system lets the group be joined on that interface varies;
	// either way the socket is now open.
	capture_reports([&] { peer->join_multicast_group(IPAddress("239.255.0.1"), "lo"); });
	EXPECT_TRUE(peer->is_bound());
	reports = capture_reports([&] { EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE); });
	EXPECT_TRUE(has(reports, "_sock->is_open()")) << reports;
	capture_reports([&] { peer->leave_multicast_group(IPAddress("239.255.0.1"), "lo"); });
}

class ScriptedSocketTest : public PacketPeerUDPTest {
protected:
	NetSocket *(*platform_factory)() = nullptr;

	void SetUp() override {
		PacketPeerUDPTest::SetUp();
		platform_factory = ScriptedSocket::swap_factory(&ScriptedSocket::create_scripted);
		ScriptedSocket::send_results.clear();
		ScriptedSocket::recv_result = ERR_BUSY;
		ScriptedSocket::sends = 0;
		peer.instantiate();
	}
	void TearDown() override {
		peer.unref();
		ScriptedSocket::swap_factory(platform_factory);
		PacketPeerUDPTest::TearDown();
	}
};

TEST_F(ScriptedSocketTest, BusySocketRetriesOnlyWhenBlocking) {
	struct Case {
		bool blocking;
		std::vector<Error> results;
		Error expected;
		int sends;
	};
	const Case cases[] = {
		{ true, { ERR_BUSY, ERR_BUSY, OK }, OK, 3 },
		{ false, { ERR_BUSY }, ERR_BUSY, 1 },
		{ true, { ERR_BUSY, ERR_CONNECTION_ERROR }, FAILED, 2 },
		{ false, { ERR_OUT_OF_MEMORY }, FAILED, 1 },
	};
	for (const Case &c : cases) {
		Ref<PacketPeerUDP> p;
		p.instantiate();
		p->set_blocking_send(c.blocking);
		p->set_dest_address(IPAddress("10.1.2.3"), 5000);
		ScriptedSocket::send_results = c.results;
		ScriptedSocket::sends = 0;
		EXPECT_EQ(send_text(p, "x"), c.expected) << c.blocking << " " << c.sends;
		EXPECT_EQ(ScriptedSocket::sends, c.sends);
	}
}

TEST_F(ScriptedSocketTest, ReceiveErrorsFailTheStep) {
	ASSERT_EQ(peer->bind(0), OK);
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	ScriptedSocket::recv_result = ERR_CONNECTION_ERROR;
	EXPECT_EQ(peer->get_available_packet_count(), -1);
	const uint8_t *buffer = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
}

} // namespace
