#include "core/io/udp_server.h"

#include "core/io/ip_address.h"
#include "core/io/packet_peer_udp.h"
#include "core/string/ustring.h"

#include "../object/report_capture.h"
#include "net_platform_fixture.h"
#include "udp_packet_fixture.h"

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

class UDPServerTest : public NetServerTest<UDPServer> {
protected:
	void listen() {
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	}

	// A client peer that sends to the server.
	Ref<PacketPeerUDP> client() {
		Ref<PacketPeerUDP> c;
		c.instantiate();
		EXPECT_EQ(c->bind(0, IPAddress("127.0.0.1")), OK);
		c->set_dest_address(IPAddress("127.0.0.1"), server->get_local_port());
		return c;
	}

	// Polls the server until p_check holds, for up to five seconds.
	bool poll_until(const std::function<bool()> &p_check) {
		for (int i = 0; i < 500; i++) {
			EXPECT_EQ(server->poll(), OK);
			if (p_check()) {
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	// Lets datagrams already sent reach the socket, then polls once; used
	// where the order in which sources arrive matters.
	void settle() {
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_EQ(server->poll(), OK);
	}
};

TEST_F(UDPServerTest, ListenStopAndListenAgain) {
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	capture_reports([&] { EXPECT_EQ(server->get_local_port(), 0); });
	EXPECT_EQ(server->get_max_pending_connections(), 16);

	ASSERT_EQ(server->listen(0), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_GT(server->get_local_port(), 0);
	EXPECT_EQ(server->poll(), OK);
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());

	std::string reports = capture_reports([&] { EXPECT_EQ(server->listen(0), ERR_ALREADY_IN_USE); });
	EXPECT_TRUE(has(reports, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE")) << reports;

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	listen();
	EXPECT_TRUE(server->is_listening());

	Ref<UDPServer> other;
	other.instantiate();
	reports = capture_reports([&] { EXPECT_EQ(other->listen(0, IPAddress("not an address")), ERR_INVALID_PARAMETER); });
	EXPECT_TRUE(has(reports, "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER")) << reports;
	EXPECT_FALSE(other->is_listening());
}

TEST_F(UDPServerTest, OnePeerPerSourceOldestFirst) {
	listen();
	Ref<PacketPeerUDP> a = client();
	Ref<PacketPeerUDP> b = client();
	ASSERT_EQ(send_text(a, "a1"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	ASSERT_EQ(send_text(b, "b1"), OK);
	ASSERT_EQ(send_text(a, "a2"), OK);
	settle();

	Ref<PacketPeerUDP> first = server->take_connection();
	ASSERT_TRUE(first.is_valid());
	// Known before any packet is read.
	EXPECT_TRUE(first->is_socket_connected());
	EXPECT_EQ(text(first->get_packet_ip()), "127.0.0.1");
	EXPECT_EQ(first->get_packet_port(), a->get_local_port());
	EXPECT_EQ(first->get_available_packet_count(), 2);
	EXPECT_EQ(next_packet(first), "a1");
	EXPECT_EQ(next_packet(first), "a2");

	Ref<PacketPeerUDP> second = server->take_connection();
	ASSERT_TRUE(second.is_valid());
	EXPECT_EQ(second->get_packet_port(), b->get_local_port());
	EXPECT_EQ(next_packet(second), "b1");
	EXPECT_TRUE(server->take_connection().is_null());

	// Later datagrams reach the taken peers; replies leave from the server's port.
	ASSERT_EQ(send_text(b, "b2"), OK);
	ASSERT_TRUE(poll_until([&] { return second->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_packet(second), "b2");
	ASSERT_EQ(send_text(second, "to b"), OK);
	bool got_reply = false;
	for (int i = 0; i < 500 && !got_reply; i++) {
		got_reply = b->get_available_packet_count() == 1;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	ASSERT_TRUE(got_reply);
	EXPECT_EQ(next_packet(b), "to b");
	EXPECT_EQ(b->get_packet_port(), server->get_local_port());
}

TEST_F(UDPServerTest, TakenPeerIsLockedToTheServer) {
	listen();
	Ref<PacketPeerUDP> a = client();
	ASSERT_EQ(send_text(a, "hi"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());

	std::string reports = capture_reports([&] { EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE); });
	EXPECT_TRUE(has(reports, "_sock->is_open()")) << reports;
	reports = capture_reports([&] { EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 1000), ERR_LOCKED); });
	EXPECT_TRUE(has(reports, "Condition \"udp_server\" is true. Returning: ERR_LOCKED")) << reports;
	reports = capture_reports([&] { EXPECT_EQ(peer->join_multicast_group(IPAddress("239.255.0.1"), "lo"), ERR_LOCKED); });
	EXPECT_TRUE(has(reports, "udp_server")) << reports;
	reports = capture_reports([&] { EXPECT_EQ(peer->leave_multicast_group(IPAddress("239.255.0.1"), "lo"), ERR_LOCKED); });
	EXPECT_TRUE(has(reports, "udp_server")) << reports;
	reports = capture_reports([&] { peer->set_broadcast_enabled(true); });
	EXPECT_TRUE(has(reports, "Condition \"udp_server\" is true.")) << reports;
}

TEST_F(UDPServerTest, PendingLimit) {
	listen();
	// 0 refuses new sources while taken peers keep receiving.
	Ref<PacketPeerUDP> a = client();
	ASSERT_EQ(send_text(a, "a"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> taken = server->take_connection();
	server->set_max_pending_connections(0);
	Ref<PacketPeerUDP> refused = client();
	ASSERT_EQ(send_text(refused, "r"), OK);
	ASSERT_EQ(send_text(a, "a2"), OK);
	ASSERT_TRUE(poll_until([&] { return taken->get_available_packet_count() == 2; }));
	EXPECT_FALSE(server->is_connection_available());

	// With room again the refused source's next datagram gets in.
	server->set_max_pending_connections(16);
	ASSERT_EQ(send_text(refused, "r2"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> late = server->take_connection();
	EXPECT_EQ(next_packet(late), "r2");
	EXPECT_EQ(late->get_available_packet_count(), 0);

	// Seventeen new sources with room for sixteen: the last waits for room.
	std::vector<Ref<PacketPeerUDP>> clients;
	for (int i = 0; i < 17; i++) {
		clients.push_back(client());
		ASSERT_EQ(send_text(clients.back(), std::to_string(i)), OK);
		settle();
	}
	std::vector<Ref<PacketPeerUDP>> peers;
	for (int i = 0; i < 16; i++) {
		peers.push_back(server->take_connection());
		ASSERT_TRUE(peers.back().is_valid()) << i;
		EXPECT_EQ(next_packet(peers.back()), std::to_string(i));
	}
	EXPECT_TRUE(server->take_connection().is_null());
	ASSERT_EQ(send_text(clients[16], "again"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	EXPECT_EQ(next_packet(server->take_connection()), "again");
}

TEST_F(UDPServerTest, LoweringTheLimitDropsTheNewest) {
	listen();
	std::vector<Ref<PacketPeerUDP>> clients;
	for (int i = 0; i < 5; i++) {
		clients.push_back(client());
		ASSERT_EQ(send_text(clients.back(), std::to_string(i)), OK);
		settle();
	}
	std::string reports = capture_reports([&] { server->set_max_pending_connections(-1); });
	EXPECT_TRUE(has(reports, "Condition \"p_max < 0\" is true. | Max pending connections value must be a positive number (0 means refuse new connections).")) << reports;
	EXPECT_EQ(server->get_max_pending_connections(), 16);

	server->set_max_pending_connections(300);
	server->set_max_pending_connections(2);
	EXPECT_EQ(server->get_max_pending_connections(), 2);
	EXPECT_EQ(next_packet(server->take_connection()), "0");
	EXPECT_EQ(next_packet(server->take_connection()), "1");
	EXPECT_TRUE(server->take_connection().is_null());
}

TEST_F(UDPServerTest, ClosingATakenPeerLetsItsSourceBackIn) {
	listen();
	Ref<PacketPeerUDP> a = client();
	ASSERT_EQ(send_text(a, "one"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> peer = server->take_connection();
	peer->close();
	EXPECT_FALSE(peer->is_socket_connected());
	EXPECT_FALSE(peer->is_bound());
	// The socket is the server's and stays open.
	EXPECT_TRUE(server->is_listening());

	ASSERT_EQ(send_text(a, "two"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> again = server->take_connection();
	EXPECT_EQ(next_packet(again), "two");
	EXPECT_EQ(peer->get_available_packet_count(), -1);

	// Dropping the last reference does the same as closing.
	again.unref();
	ASSERT_EQ(send_text(a, "three"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	EXPECT_EQ(next_packet(server->take_connection()), "three");
}

TEST_F(UDPServerTest, StopLeavesTakenPeersClosedButAlive) {
	listen();
	Ref<PacketPeerUDP> a = client();
	Ref<PacketPeerUDP> b = client();
	ASSERT_EQ(send_text(a, "a"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> taken = server->take_connection();
	ASSERT_EQ(send_text(b, "b"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	ASSERT_TRUE(taken.is_valid());
	EXPECT_FALSE(taken->is_socket_connected());
	EXPECT_FALSE(taken->is_bound());
	// Free to be used on its own now.
	EXPECT_EQ(taken->bind(0, IPAddress("127.0.0.1")), OK);

	listen();
	a->set_dest_address(IPAddress("127.0.0.1"), server->get_local_port());
	ASSERT_EQ(send_text(a, "after"), OK);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	EXPECT_EQ(next_packet(server->take_connection()), "after");

	// Destroying the server leaves its former peers usable.
	server.unref();
	EXPECT_TRUE(taken->is_bound());
}

} // namespace
