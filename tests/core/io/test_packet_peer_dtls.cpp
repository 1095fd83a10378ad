#include "core/io/packet_peer_dtls.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StubDTLS : public PacketPeerDTLS {
	ZVCLASS(StubDTLS, PacketPeerDTLS);

public:
	String hostname;
	Ref<TLSOptions> options;
	int connects = 0;
	int polls = 0;
	bool disconnected = false;
	Status status = STATUS_DISCONNECTED;

	int get_available_packet_count() const override { return 0; }
	Error get_packet(const uint8_t **, int &) override { return ERR_UNAVAILABLE; }
	Error put_packet(const uint8_t *, int) override { return OK; }
	int get_max_packet_size() const override { return 0; }

	void poll() override { polls++; }
	Error connect_to_peer(Ref<PacketPeerUDP>, const String &p_hostname, Ref<TLSOptions> p_options) override {
		connects++;
		hostname = p_hostname;
		options = p_options;
		return OK;
	}
	void disconnect_from_peer() override { disconnected = true; }
	Status get_status() const override { return status; }
};

PacketPeerDTLS *make_stub(bool) {
	return memnew(StubDTLS);
}

class PacketPeerDTLSTest : public ObjectModelTest {
protected:
	void set_module(bool p_installed) {
		PacketPeerDTLS::create_func = p_installed ? &make_stub : nullptr;
		PacketPeerDTLS::available = p_installed;
	}
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_custom_instance_class<PacketPeerDTLS>();
		set_module(false);
	}
	void TearDown() override {
		set_module(false);
		ObjectModelTest::TearDown();
	}
};

TEST_F(PacketPeerDTLSTest, FactoryFollowsTheInstalledModule) {
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_EQ(PacketPeerDTLS::create(true), nullptr);
	EXPECT_EQ(ClassDB::instantiate("PacketPeerDTLS"), nullptr);

	set_module(true);
	EXPECT_TRUE(PacketPeerDTLS::is_available());
	Ref<PacketPeerDTLS> peer = Ref<PacketPeerDTLS>(PacketPeerDTLS::create(true));
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);
	Ref<PacketPeerDTLS> by_name = Ref<PacketPeerDTLS>(Object::cast_to<PacketPeerDTLS>(ClassDB::instantiate("PacketPeerDTLS")));
	EXPECT_NE(Object::cast_to<StubDTLS>(by_name.ptr()), nullptr);

	set_module(false);
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_EQ(PacketPeerDTLS::create(true), nullptr);
}

TEST_F(PacketPeerDTLSTest, ScriptCallsReachTheImplementation) {
	Ref<StubDTLS> peer;
	peer.instantiate();

	EXPECT_EQ(peer->call("connect_to_peer", Variant(), "game.example.org"), Variant(int64_t(OK)));
	EXPECT_EQ(peer->connects, 1);
	EXPECT_EQ(std::string(peer->hostname.utf8().get_data()), "game.example.org");
	EXPECT_TRUE(peer->options.is_null());

	Ref<TLSOptions> unsafe = TLSOptions::client_unsafe();
	peer->call("connect_to_peer", Variant(), "h", Variant(unsafe.ptr()));
	EXPECT_EQ(peer->options, unsafe);

	peer->call("poll");
	EXPECT_EQ(peer->polls, 1);
	peer->status = PacketPeerDTLS::STATUS_HANDSHAKING;
	EXPECT_EQ(peer->call("get_status"), Variant(int64_t(1)));
	peer->call("disconnect_from_peer");
	EXPECT_TRUE(peer->disconnected);
}

TEST_F(PacketPeerDTLSTest, StatusConstants) {
	const char *names[] = { "STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR", "STATUS_ERROR_HOSTNAME_MISMATCH" };
	for (int64_t i = 0; i < 5; i++) {
		SCOPED_TRACE(names[i]);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("PacketPeerDTLS", names[i], &found), i);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("PacketPeerDTLS", names[i]), StringName("Status"));
	}
}

} // namespace
