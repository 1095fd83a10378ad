#pragma once

// Installs the platform's socket and resolver factories for networking tests
// and removes them afterwards, so tests of other units never see a socket
// layer they did not ask for. NetPlatformTest also creates the resolver
// singleton (deleting it at the end) on top of the object-model set-up.

#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/object/ref_counted.h"
#include "core/object/object_test_fixture.h"

#ifdef WINDOWS_ENABLED
#include "platform/windows/ip_windows.h"
#include "platform/windows/net_socket_winsock.h"
#else
#include "platform/host/ip_posix.h"
#include "platform/host/net_socket_posix.h"
#endif

#include <gtest/gtest.h>

namespace net_platform {

#ifdef WINDOWS_ENABLED
using PlatformSocket = NetSocketWinSock;
using PlatformIP = IPWindows;
#else
using PlatformSocket = NetSocketPosix;
using PlatformIP = IPPosix;
#endif

// Installs the socket factory (starting the system's socket library where
// it needs one) and the resolver factory.
inline void install() {
	PlatformSocket::make_default();
	PlatformIP::make_default();
}

// Removes both factories again.
inline void remove() {
	PlatformIP::cleanup();
	PlatformSocket::cleanup();
}

} // namespace net_platform

class NetPlatformTest : public ObjectModelTest {
	bool created_ip = false;

protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		net_platform::install();
		if (IP::get_singleton() == nullptr) {
			IP::create();
			created_ip = true;
		}
	}
	void TearDown() override {
		if (created_ip) {
			memdelete(IP::get_singleton());
			created_ip = false;
		}
		net_platform::remove();
		ObjectModelTest::TearDown();
	}
};

// A networking test around one server of type T, created fresh for each test
// and dropped before the platform factories go.
template <typename T>
class NetServerTest : public NetPlatformTest {
protected:
	Ref<T> server;

	void SetUp() override {
		NetPlatformTest::SetUp();
		server.instantiate();
	}
	void TearDown() override {
		server.unref();
		NetPlatformTest::TearDown();
	}
};
