#pragma once

// StubNetSocket: a socket that touches no system socket. It opens and
// closes, takes every option and moves no data; the fakes of the peer tests
// derive from it and script only the calls they drive.

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

#include <cstdint>

class StubNetSocket : public NetSocket {
	ZVCLASS(StubNetSocket, NetSocket);

public:
	bool open_flag = false;

	Error open(Family, Type, IP::Type &) override {
		open_flag = true;
		return OK;
	}
	void close() override { open_flag = false; }
	Error bind(Address) override { return OK; }
	Error listen(int) override { return OK; }
	Error connect_to_host(Address) override { return OK; }
	Error poll(PollType, int) const override { return OK; }
	Error recv(uint8_t *, int, int &r_read) override {
		r_read = 0;
		return FAILED;
	}
	Error recvfrom(uint8_t *, int, int &r_read, IPAddress &, uint16_t &, bool) override {
		r_read = 0;
		return FAILED;
	}
	Error send(const uint8_t *, int, int &r_sent) override {
		r_sent = 0;
		return FAILED;
	}
	Error sendto(const uint8_t *, int, int &r_sent, IPAddress, uint16_t) override {
		r_sent = 0;
		return FAILED;
	}
	Ref<NetSocket> accept(Address &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return 0; }
	Error get_socket_address(Address *) const override { return OK; }
	Error set_broadcasting_enabled(bool) override { return OK; }
	void set_blocking_enabled(bool) override {}
	void set_ipv6_only_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return OK; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return OK; }
};
