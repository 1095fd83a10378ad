#include "core/io/net_socket.h"

#include "core/string/print_string.h"
#include "tests/core/io/net_platform_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

Ref<NetSocket> open_socket(NetSocket::Type p_type, IP::Type p_ip_type) {
	Ref<NetSocket> sock = NetSocket::create();
	if (sock.is_null()) {
		return sock;
	}
	IP::Type ip_type = p_ip_type;
	if (sock->open(NetSocket::Family::INET, p_type, ip_type) != OK) {
		return Ref<NetSocket>();
	}
	return sock;
}

// The port the system chose for a socket bound to port 0.
uint16_t local_port(const Ref<NetSocket> &p_sock) {
	NetSocket::Address addr;
	if (p_sock->get_socket_address(&addr) != OK) {
		return 0;
	}
	return addr.port();
}

// Whether this machine can bind the IPv6 loopback address.
bool ipv6_loopback_available() {
	Ref<NetSocket> sock = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV6);
	return sock.is_valid() && sock->bind(NetSocket::Address(IPAddress("::1"), 0)) == OK;
}

// Waits for the socket to become readable, without blocking the test forever.
Error wait_readable(const Ref<NetSocket> &p_sock) {
	return p_sock->poll(NetSocket::POLL_TYPE_IN, 5000);
}

std::string captured(const std::function<void()> &p_call) {
	testing::internal::CaptureStderr();
	p_call();
	return testing::internal::GetCapturedStderr();
}

} // namespace

class NetSocketFactoryTest : public ObjectModelTest {};

TEST_F(NetSocketFactoryTest, CreateWithoutFactoryReportsAndReturnsNull) {
	Ref<NetSocket> sock;
	const std::string err = captured([&] { sock = NetSocket::create(); });
	EXPECT_TRUE(sock.is_null());
	EXPECT_NE(err.find("Unable to create network socket, platform not supported"), std::string::npos) << err;
}

TEST_F(NetSocketFactoryTest, InstallingTwiceOrRemovingTwiceReports) {
	net_platform::PlatformSocket::make_default();
	std::string err = captured([] { net_platform::PlatformSocket::make_default(); });
	EXPECT_NE(err.find("Condition \"_create != nullptr\" is true."), std::string::npos) << err;

	Ref<NetSocket> sock = NetSocket::create();
	ASSERT_TRUE(sock.is_valid());
	EXPECT_FALSE(sock->is_open());
	sock.unref();

	net_platform::PlatformSocket::cleanup();
	err = captured([] { net_platform::PlatformSocket::cleanup(); });
	EXPECT_NE(err.find("Condition \"_create == nullptr\" is true."), std::string::npos) << err;
}

class NetSocketTest : public NetPlatformTest {};

TEST_F(NetSocketTest, OpenRefusals) {
	Ref<NetSocket> sock = NetSocket::create();
	ASSERT_TRUE(sock.is_valid());

	IP::Type bad_type = IP::Type(4);
	std::string err = captured([&] { EXPECT_EQ(sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, bad_type), ERR_INVALID_PARAMETER); });
	EXPECT_NE(err.find("ERR_INVALID_PARAMETER"), std::string::npos) << err;
	EXPECT_FALSE(sock->is_open());

	IP::Type none_type = IP::TYPE_ANY;
	EXPECT_EQ(sock->open(NetSocket::Family::NONE, NetSocket::TYPE_UDP, none_type), ERR_UNAVAILABLE);
	EXPECT_FALSE(sock->is_open());

	IP::Type ip_type = IP::TYPE_IPV4;
	ASSERT_EQ(sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type), OK);
	EXPECT_TRUE(sock->is_open());
	err = captured([&] { EXPECT_EQ(sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type), ERR_ALREADY_IN_USE); });
	EXPECT_NE(err.find("Returning: ERR_ALREADY_IN_USE"), std::string::npos) << err;

	sock->close();
	EXPECT_FALSE(sock->is_open());
	sock->close(); // Closing a closed socket does nothing.
	EXPECT_EQ(sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type), OK);
}

TEST_F(NetSocketTest, OperationsOnClosedSocketReportAndFail) {
	Ref<NetSocket> sock = NetSocket::create();
	ASSERT_TRUE(sock.is_valid());
	uint8_t buf[4] = {};
	int count = 0;
	IPAddress ip;
	uint16_t port = 0;
	const NetSocket::Address loopback(IPAddress("127.0.0.1"), 4000);

	struct Case {
		const char *name;
		std::function<Error()> call;
		Error expected;
	};
	const Case cases[] = {
		{ "bind", [&] { return sock->bind(loopback); }, ERR_UNCONFIGURED },
		{ "listen", [&] { return sock->listen(4); }, ERR_UNCONFIGURED },
		{ "connect_to_host", [&] { return sock->connect_to_host(loopback); }, ERR_UNCONFIGURED },
		{ "poll", [&] { return sock->poll(NetSocket::POLL_TYPE_IN, 0); }, ERR_UNCONFIGURED },
		{ "recv", [&] { return sock->recv(buf, 4, count); }, ERR_UNCONFIGURED },
		{ "recvfrom", [&] { return sock->recvfrom(buf, 4, count, ip, port); }, ERR_UNCONFIGURED },
		{ "send", [&] { return sock->send(buf, 4, count); }, ERR_UNCONFIGURED },
		{ "sendto", [&] { return sock->sendto(buf, 4, count, IPAddress("127.0.0.1"), 4000); }, ERR_UNCONFIGURED },
		{ "get_socket_address", [&] { return sock->get_socket_address(nullptr); }, FAILED },
		{ "set_broadcasting_enabled", [&] { return sock->set_broadcasting_enabled(true); }, ERR_UNCONFIGURED },
		{ "join_multicast_group", [&] { return sock->join_multicast_group(IPAddress("224.0.0.251"), "lo"); }, ERR_UNCONFIGURED },
		{ "leave_multicast_group", [&] { return sock->leave_multicast_group(IPAddress("224.0.0.251"), "lo"); }, ERR_UNCONFIGURED },
		{ "get_available_bytes", [&] { return sock->get_available_bytes() == -1 ? FAILED : OK; }, FAILED },
		{ "accept", [&] { NetSocket::Address addr; return sock->accept(addr).is_null() ? FAILED : OK; }, FAILED },
	};
	for (const Case &c : cases) {
		Error result = OK;
		const std::string err = captured([&] { result = c.call(); });
		EXPECT_EQ(result, c.expected) << c.name;
		EXPECT_NE(err.find("Condition \"!is_open()\" is true."), std::string::npos) << c.name << ": " << err;
	}

	// The setters without a result report the same way.
	const std::string err = captured([&] {
		sock->set_blocking_enabled(false);
		sock->set_ipv6_only_enabled(true);
		sock->set_tcp_no_delay_enabled(true);
		sock->set_reuse_address_enabled(true);
	});
	size_t reports = 0;
	for (size_t at = err.find("Condition \"!is_open()\" is true."); at != std::string::npos; at = err.find("Condition \"!is_open()\" is true.", at + 1)) {
		reports++;
	}
	EXPECT_EQ(reports, 4u) << err;
}

TEST_F(NetSocketTest, BindChecksAddressAgainstIpType) {
	const bool has_ipv6 = ipv6_loopback_available();
	struct Case {
		IP::Type socket_type;
		const char *address;
		Error expected;
		bool needs_ipv6;
	};
	const Case cases[] = {
		{ IP::TYPE_IPV4, "127.0.0.1", OK, false },
		{ IP::TYPE_IPV4, "*", OK, false },
		{ IP::TYPE_IPV4, "::1", ERR_INVALID_PARAMETER, false },
		{ IP::TYPE_IPV4, "", ERR_INVALID_PARAMETER, false },
		{ IP::TYPE_ANY, "*", OK, true },
		{ IP::TYPE_ANY, "127.0.0.1", OK, true },
		{ IP::TYPE_ANY, "::1", OK, true },
		{ IP::TYPE_IPV6, "*", OK, true },
		{ IP::TYPE_IPV6, "::1", OK, true },
		{ IP::TYPE_IPV6, "127.0.0.1", ERR_INVALID_PARAMETER, true },
	};
	for (const Case &c : cases) {
		if (c.needs_ipv6 && !has_ipv6) {
			continue;
		}
		Ref<NetSocket> sock = open_socket(NetSocket::TYPE_UDP, c.socket_type);
		ASSERT_TRUE(sock.is_valid());
		Error result = OK;
		const IPAddress address = String(c.address).is_empty() ? IPAddress() : IPAddress(String(c.address));
		captured([&] { result = sock->bind(NetSocket::Address(address, 0)); });
		EXPECT_EQ(result, c.expected) << "socket type " << int(c.socket_type) << ", address " << c.address;
		if (result == OK) {
			EXPECT_NE(local_port(sock), 0) << c.address;
		}
		// A refused address leaves the socket open: only the system's refusal closes it.
		EXPECT_TRUE(sock->is_open()) << c.address;
	}
}

TEST_F(NetSocketTest, SocketAddressReportsTheEphemeralPort) {
	Ref<NetSocket> sock = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(sock.is_valid());
	ASSERT_EQ(sock->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);

	NetSocket::Address addr;
	ASSERT_EQ(sock->get_socket_address(&addr), OK);
	EXPECT_TRUE(addr.is_inet());
	EXPECT_EQ(addr.ip(), IPAddress("127.0.0.1"));
	EXPECT_NE(addr.port(), 0);
	// A null record is allowed and written to nowhere.
	EXPECT_EQ(sock->get_socket_address(nullptr), OK);
}

TEST_F(NetSocketTest, BindRefusedBySystemClosesSocket) {
	Ref<NetSocket> first = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(first.is_valid());
	ASSERT_EQ(first->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	ASSERT_EQ(first->listen(4), OK);

	Ref<NetSocket> second = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(second.is_valid());
	EXPECT_EQ(second->bind(NetSocket::Address(IPAddress("127.0.0.1"), local_port(first))), ERR_UNAVAILABLE);
	EXPECT_FALSE(second->is_open());
}

TEST_F(NetSocketTest, TcpLoopbackConnectAcceptAndTransfer) {
	struct Case {
		IP::Type ip_type;
		const char *loopback;
	};
	const Case cases[] = {
		{ IP::TYPE_IPV4, "127.0.0.1" },
		{ IP::TYPE_IPV6, "::1" },
	};
	const bool has_ipv6 = ipv6_loopback_available();
	for (const Case &c : cases) {
		if (c.ip_type == IP::TYPE_IPV6 && !has_ipv6) {
			continue;
		}
		SCOPED_TRACE(c.loopback);
		const IPAddress loopback(c.loopback);
		Ref<NetSocket> server = open_socket(NetSocket::TYPE_TCP, c.ip_type);
		ASSERT_TRUE(server.is_valid());
		server->set_reuse_address_enabled(true);
		server->set_blocking_enabled(false);
		ASSERT_EQ(server->bind(NetSocket::Address(loopback, 0)), OK);
		ASSERT_EQ(server->listen(8), OK);
		const uint16_t port = local_port(server);
		ASSERT_NE(port, 0);

		// Nothing pending yet.
		EXPECT_EQ(server->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
		NetSocket::Address remote;
		EXPECT_TRUE(server->accept(remote).is_null());

		Ref<NetSocket> client = open_socket(NetSocket::TYPE_TCP, c.ip_type);
		ASSERT_TRUE(client.is_valid());
		client->set_blocking_enabled(false);
		client->set_tcp_no_delay_enabled(true);
		const NetSocket::Address target(loopback, port);
		const Error first = client->connect_to_host(target);
		EXPECT_TRUE(first == OK || first == ERR_BUSY) << first;

		ASSERT_EQ(wait_readable(server), OK);
		Ref<NetSocket> accepted = server->accept(remote);
		ASSERT_TRUE(accepted.is_valid());
		EXPECT_TRUE(accepted->is_open());
		EXPECT_TRUE(remote.is_inet());
		EXPECT_EQ(remote.ip(), loopback);
		EXPECT_EQ(remote.port(), local_port(client));

		// Repeating the connect finishes it; already connected counts as success.
		ASSERT_EQ(client->poll(NetSocket::POLL_TYPE_OUT, 5000), OK);
		EXPECT_EQ(client->connect_to_host(target), OK);
		EXPECT_EQ(client->connect_to_host(target), OK);

		// The accepted socket is non-blocking already.
		uint8_t buf[16] = {};
		int count = -1;
		EXPECT_EQ(accepted->recv(buf, sizeof(buf), count), ERR_BUSY);

		int sent = 0;
		ASSERT_EQ(client->send(reinterpret_cast<const uint8_t *>("hello"), 5, sent), OK);
		EXPECT_EQ(sent, 5);
		ASSERT_EQ(wait_readable(accepted), OK);
		for (int i = 0; i < 100 && accepted->get_available_bytes() < 5; i++) {
			accepted->poll(NetSocket::POLL_TYPE_IN, 50);
		}
		EXPECT_EQ(accepted->get_available_bytes(), 5);
		ASSERT_EQ(accepted->recv(buf, sizeof(buf), count), OK);
		EXPECT_EQ(count, 5);
		EXPECT_EQ(memcmp(buf, "hello", 5), 0);
		EXPECT_EQ(accepted->recv(buf, sizeof(buf), count), ERR_BUSY);

		// An orderly close on the other side reads as zero bytes.
		client->close();
		ASSERT_EQ(wait_readable(accepted), OK);
		ASSERT_EQ(accepted->recv(buf, sizeof(buf), count), OK);
		EXPECT_EQ(count, 0);
	}
}

TEST_F(NetSocketTest, ConnectRefusedClosesSocket) {
	// A port that was just free: bound and released again.
	uint16_t port = 0;
	{
		Ref<NetSocket> probe = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
		ASSERT_TRUE(probe.is_valid());
		ASSERT_EQ(probe->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
		port = local_port(probe);
	}
	Ref<NetSocket> client = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(client.is_valid());
	EXPECT_EQ(client->connect_to_host(NetSocket::Address(IPAddress("127.0.0.1"), port)), FAILED);
	EXPECT_FALSE(client->is_open());

	// Without blocking the refusal arrives later: waiting for the socket to
	// become writable reports it as a failure, never as ready.
	client = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(client.is_valid());
	client->set_blocking_enabled(false);
	const Error started = client->connect_to_host(NetSocket::Address(IPAddress("127.0.0.1"), port));
	if (started == ERR_BUSY) {
		EXPECT_EQ(client->poll(NetSocket::POLL_TYPE_OUT, 5000), FAILED);
	} else {
		EXPECT_EQ(started, FAILED);
	}
}

TEST_F(NetSocketTest, ConnectAndBindRefuseIncompatibleAddresses) {
	Ref<NetSocket> sock = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(sock.is_valid());
	// Connecting needs a real address: the wildcard is only for binding.
	std::string err = captured([&] { EXPECT_EQ(sock->connect_to_host(NetSocket::Address(IPAddress("*"), 80)), ERR_INVALID_PARAMETER); });
	EXPECT_NE(err.find("Returning: ERR_INVALID_PARAMETER"), std::string::npos) << err;
	err = captured([&] { EXPECT_EQ(sock->connect_to_host(NetSocket::Address(IPAddress("::1"), 80)), ERR_INVALID_PARAMETER); });
	EXPECT_NE(err.find("Returning: ERR_INVALID_PARAMETER"), std::string::npos) << err;
	// An empty record is no family this socket layer offers.
	EXPECT_EQ(sock->connect_to_host(NetSocket::Address()), ERR_UNAVAILABLE);
	EXPECT_EQ(sock->bind(NetSocket::Address()), ERR_UNAVAILABLE);
	EXPECT_TRUE(sock->is_open());
}

TEST_F(NetSocketTest, UdpLoopbackSendReceivePeekAndWouldBlock) {
	Ref<NetSocket> a = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	Ref<NetSocket> b = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(a.is_valid() && b.is_valid());
	ASSERT_EQ(a->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	ASSERT_EQ(b->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	b->set_blocking_enabled(false);
	const uint16_t a_port = local_port(a);
	const uint16_t b_port = local_port(b);

	uint8_t buf[64] = {};
	int count = -1;
	IPAddress from;
	uint16_t from_port = 0;
	// Idle: nothing to read, but writable.
	EXPECT_EQ(b->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
	EXPECT_EQ(b->poll(NetSocket::POLL_TYPE_OUT, 0), OK);
	EXPECT_EQ(b->poll(NetSocket::POLL_TYPE_IN_OUT, 0), OK);
	EXPECT_EQ(b->recvfrom(buf, sizeof(buf), count, from, from_port), ERR_BUSY);

	int sent = 0;
	ASSERT_EQ(a->sendto(reinterpret_cast<const uint8_t *>("datagram"), 8, sent, IPAddress("127.0.0.1"), b_port), OK);
	EXPECT_EQ(sent, 8);
	ASSERT_EQ(wait_readable(b), OK);

	// A peek leaves the datagram queued.
	ASSERT_EQ(b->recvfrom(buf, sizeof(buf), count, from, from_port, true), OK);
	EXPECT_EQ(count, 8);
	EXPECT_EQ(from, IPAddress("127.0.0.1"));
	EXPECT_EQ(from_port, a_port);
	memset(buf, 0, sizeof(buf));
	ASSERT_EQ(b->recvfrom(buf, sizeof(buf), count, from, from_port), OK);
	EXPECT_EQ(count, 8);
	EXPECT_EQ(memcmp(buf, "datagram", 8), 0);
	EXPECT_EQ(b->recvfrom(buf, sizeof(buf), count, from, from_port), ERR_BUSY);

	// A datagram larger than the buffer is a buffer error, not a short read.
	uint8_t big[100];
	memset(big, 7, sizeof(big));
	ASSERT_EQ(a->sendto(big, sizeof(big), sent, IPAddress("127.0.0.1"), b_port), OK);
	ASSERT_EQ(wait_readable(b), OK);
	EXPECT_EQ(b->recvfrom(buf, 10, count, from, from_port), ERR_OUT_OF_MEMORY);
}

TEST_F(NetSocketTest, DualStackSocketReceivesIpv4AsMappedAddress) {
	if (!ipv6_loopback_available()) {
		GTEST_SKIP() << "no IPv6 loopback";
	}
	IP::Type any = IP::TYPE_ANY;
	Ref<NetSocket> receiver = NetSocket::create();
	ASSERT_EQ(receiver->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, any), OK);
	EXPECT_EQ(any, IP::TYPE_ANY);
	ASSERT_EQ(receiver->bind(NetSocket::Address(IPAddress("*"), 0)), OK);

	Ref<NetSocket> sender = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(sender.is_valid());
	ASSERT_EQ(sender->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	int sent = 0;
	ASSERT_EQ(sender->sendto(reinterpret_cast<const uint8_t *>("v4"), 2, sent, IPAddress("127.0.0.1"), local_port(receiver)), OK);

	ASSERT_EQ(wait_readable(receiver), OK);
	uint8_t buf[8] = {};
	int count = 0;
	IPAddress from;
	uint16_t from_port = 0;
	ASSERT_EQ(receiver->recvfrom(buf, sizeof(buf), count, from, from_port), OK);
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(from.is_ipv4());
	EXPECT_EQ(String(from), String("127.0.0.1"));
	EXPECT_EQ(from_port, local_port(sender));

	// And the other way: a dual-stack socket sends to an IPv4 address.
	ASSERT_EQ(receiver->sendto(reinterpret_cast<const uint8_t *>("back"), 4, sent, IPAddress("127.0.0.1"), local_port(sender)), OK);
	ASSERT_EQ(wait_readable(sender), OK);
	ASSERT_EQ(sender->recvfrom(buf, sizeof(buf), count, from, from_port), OK);
	EXPECT_EQ(count, 4);
}

TEST_F(NetSocketTest, SendtoRefusesDestinationOfTheWrongFamily) {
	const bool has_ipv6 = ipv6_loopback_available();
	struct Case {
		IP::Type socket_type;
		const char *destination;
		const char *report;
	};
	const Case cases[] = {
		{ IP::TYPE_IPV4, "::1", "Condition \"!p_ip.is_wildcard() && !p_ip.is_ipv4()\" is true. Returning: 0" },
		{ IP::TYPE_IPV6, "127.0.0.1", "Condition \"!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4()\" is true. Returning: 0" },
	};
	for (const Case &c : cases) {
		if (c.socket_type == IP::TYPE_IPV6 && !has_ipv6) {
			continue;
		}
		Ref<NetSocket> sock = open_socket(NetSocket::TYPE_UDP, c.socket_type);
		ASSERT_TRUE(sock.is_valid());
		int sent = -1;
		Error result = OK;
		const std::string err = captured([&] { result = sock->sendto(reinterpret_cast<const uint8_t *>("x"), 1, sent, IPAddress(String(c.destination)), 9); });
		EXPECT_NE(result, OK) << c.destination;
		EXPECT_NE(err.find(c.report), std::string::npos) << err;
	}
}

TEST_F(NetSocketTest, BroadcastSettingFollowsIpType) {
	Ref<NetSocket> v4 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(v4.is_valid());
	EXPECT_EQ(v4->set_broadcasting_enabled(true), OK);
	EXPECT_EQ(v4->set_broadcasting_enabled(false), OK);

	if (!ipv6_loopback_available()) {
		GTEST_SKIP() << "no IPv6";
	}
	Ref<NetSocket> v6 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV6);
	ASSERT_TRUE(v6.is_valid());
	EXPECT_EQ(v6->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
}

TEST_F(NetSocketTest, OptionSettersCheckSocketKind) {
	Ref<NetSocket> udp = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(udp.is_valid());
	// No delay is a stream option; IPv6-only an IPv6 one.
	std::string err = captured([&] { udp->set_tcp_no_delay_enabled(true); });
	EXPECT_NE(err.find("is true."), std::string::npos) << err;
	err = captured([&] { udp->set_ipv6_only_enabled(true); });
	EXPECT_NE(err.find("is true."), std::string::npos) << err;
	// The options that apply report nothing.
	Ref<NetSocket> tcp = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(tcp.is_valid());
	err = captured([&] {
		tcp->set_tcp_no_delay_enabled(true);
		tcp->set_reuse_address_enabled(true);
		tcp->set_blocking_enabled(false);
		tcp->set_blocking_enabled(true);
	});
	EXPECT_EQ(err, "");
}

TEST_F(NetSocketTest, MulticastGroupNeedsAnInterfaceWithIpv4Address) {
	Ref<NetSocket> sock = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(sock.is_valid());
	ASSERT_EQ(sock->bind(NetSocket::Address(IPAddress("*"), 0)), OK);

	std::string err = captured([&] { EXPECT_EQ(sock->join_multicast_group(IPAddress("224.0.0.251"), "no-such-interface"), ERR_INVALID_PARAMETER); });
	EXPECT_NE(err.find("Condition \"!if_ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << err;
	err = captured([&] { EXPECT_EQ(sock->join_multicast_group(IPAddress(), "no-such-interface"), ERR_INVALID_PARAMETER); });
	EXPECT_NE(err.find("Returning: ERR_INVALID_PARAMETER"), std::string::npos) << err;
}

TEST_F(NetSocketTest, MulticastJoinAndLeaveOnLoopbackInterface) {
	// The interface that carries 127.0.0.1, whatever the system calls it.
	HashMap<String, IP::InterfaceInfo> interfaces;
	IP::get_singleton()->get_local_interfaces(&interfaces);
	String loopback;
	for (const KeyValue<String, IP::InterfaceInfo> &E : interfaces) {
		if (E.value.addresses.find(IPAddress("127.0.0.1")) != nullptr) {
			loopback = E.key;
		}
	}
	if (loopback.is_empty()) {
		GTEST_SKIP() << "no interface lists 127.0.0.1";
	}
	Ref<NetSocket> sock = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(sock.is_valid());
	ASSERT_EQ(sock->bind(NetSocket::Address(IPAddress("*"), 0)), OK);
	EXPECT_EQ(sock->join_multicast_group(IPAddress("224.0.0.251"), loopback), OK);
	EXPECT_EQ(sock->leave_multicast_group(IPAddress("224.0.0.251"), loopback), OK);
	// Leaving a group not joined is the system's refusal.
	EXPECT_EQ(sock->leave_multicast_group(IPAddress("224.0.0.251"), loopback), FAILED);
}

// Refusals by the system explain themselves in verbose mode.
class NetSocketVerboseTest : public NetSocketTest {
	bool was_verbose = false;

protected:
	void SetUp() override {
		NetSocketTest::SetUp();
		was_verbose = _print_verbose_enabled;
		_print_verbose_enabled = true;
	}
	void TearDown() override {
		_print_verbose_enabled = was_verbose;
		NetSocketTest::TearDown();
	}
};

TEST_F(NetSocketVerboseTest, SystemRefusalsPrintTheirMessages) {
	Ref<NetSocket> server = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(server.is_valid());
	server->set_blocking_enabled(false);
	ASSERT_EQ(server->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	ASSERT_EQ(server->listen(4), OK);
	const uint16_t port = local_port(server);

	struct Case {
		const char *message;
		std::function<void()> call;
	};
	const Case cases[] = {
		{ "Failed to bind socket. Error: 3.", [&] {
			 Ref<NetSocket> other = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
			 EXPECT_EQ(other->bind(NetSocket::Address(IPAddress("127.0.0.1"), port)), ERR_UNAVAILABLE);
		 } },
		{ "Error when accepting socket connection.", [&] {
			 NetSocket::Address addr;
			 EXPECT_TRUE(server->accept(addr).is_null());
		 } },
		{ "Connection to remote host failed.", [&] {
			 uint16_t free_port = 0;
			 {
				 Ref<NetSocket> probe = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
				 ASSERT_EQ(probe->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
				 free_port = local_port(probe);
			 }
			 Ref<NetSocket> client = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
			 EXPECT_EQ(client->connect_to_host(NetSocket::Address(IPAddress("127.0.0.1"), free_port)), FAILED);
		 } },
	};
	for (const Case &c : cases) {
		testing::internal::CaptureStdout();
		c.call();
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_NE(out.find(c.message), std::string::npos) << c.message << " not in: " << out;
	}
}

#ifdef WINDOWS_ENABLED

TEST_F(NetSocketTest, LocalSocketsAreUnavailable) {
	Ref<NetSocket> sock = NetSocket::create();
	IP::Type ip_type = IP::TYPE_NONE;
	EXPECT_EQ(sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type), ERR_UNAVAILABLE);
	EXPECT_FALSE(sock->is_open());
	EXPECT_EQ(sock->bind(NetSocket::Address(CharString("x"))), ERR_UNAVAILABLE);
	EXPECT_EQ(sock->connect_to_host(NetSocket::Address(CharString("x"))), ERR_UNAVAILABLE);
}

#else

TEST_F(NetSocketTest, LocalSocketConnectAcceptTransfer) {
	const std::string unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000);
	const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zorvo_ns_" + unique + ".sock");
	const CharString cpath = String::from_utf8(path.string().c_str()).utf8();

	IP::Type none = IP::TYPE_NONE;
	Ref<NetSocket> server = NetSocket::create();
	ASSERT_EQ(server->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, none), OK);
	server->set_blocking_enabled(false);
	ASSERT_EQ(server->bind(NetSocket::Address(cpath)), OK);
	ASSERT_EQ(server->listen(4), OK);
	NetSocket::Address local;
	ASSERT_EQ(server->get_socket_address(&local), OK);
	EXPECT_TRUE(local.is_unix());
	EXPECT_STREQ(local.get_path().get_data(), cpath.get_data());

	Ref<NetSocket> client = NetSocket::create();
	ASSERT_EQ(client->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, none), OK);
	client->set_blocking_enabled(false);
	const Error connected = client->connect_to_host(NetSocket::Address(cpath));
	EXPECT_TRUE(connected == OK || connected == ERR_BUSY) << connected;

	ASSERT_EQ(wait_readable(server), OK);
	NetSocket::Address remote;
	Ref<NetSocket> accepted = server->accept(remote);
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_TRUE(remote.is_unix());

	int sent = 0;
	ASSERT_EQ(client->send(reinterpret_cast<const uint8_t *>("local"), 5, sent), OK);
	ASSERT_EQ(wait_readable(accepted), OK);
	uint8_t buf[8] = {};
	int count = 0;
	ASSERT_EQ(accepted->recv(buf, sizeof(buf), count), OK);
	EXPECT_EQ(count, 5);
	EXPECT_EQ(memcmp(buf, "local", 5), 0);

	// The socket file goes with the server that bound it.
	EXPECT_TRUE(std::filesystem::exists(path));
	server->close();
	EXPECT_FALSE(std::filesystem::exists(path));

	// An internet record on a local socket, and the reverse, are refused.
	Ref<NetSocket> inet = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	captured([&] { EXPECT_EQ(inet->bind(NetSocket::Address(cpath)), ERR_INVALID_PARAMETER); });
	captured([&] { EXPECT_EQ(client->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), ERR_INVALID_PARAMETER); });
}

#endif
