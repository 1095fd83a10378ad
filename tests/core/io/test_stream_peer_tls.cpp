#include "core/io/stream_peer_tls.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what reached the virtual operations.
class StubTLS : public StreamPeerTLS {
	ZVCLASS(StubTLS, StreamPeerTLS);

public:
	Ref<StreamPeer> base;
	Ref<TLSOptions> options;
	String common_name;
	int connects = 0;
	int accepts = 0;
	int polls = 0;
	bool disconnected = false;
	Status status = STATUS_DISCONNECTED;

	Error put_data(const uint8_t *, int) override { return OK; }
	Error put_partial_data(const uint8_t *, int, int &r_sent) override {
		r_sent = 0;
		return OK;
	}
	Error get_data(uint8_t *, int) override { return OK; }
	Error get_partial_data(uint8_t *, int, int &r_received) override {
		r_received = 0;
		return OK;
	}
	int get_available_bytes() const override { return 0; }

	void poll() override { polls++; }
	Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override {
		accepts++;
		base = p_base;
		options = p_options;
		return OK;
	}
	Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) override {
		connects++;
		base = p_base;
		common_name = p_common_name;
		options = p_options;
		return OK;
	}
	Status get_status() const override { return status; }
	Ref<StreamPeer> get_stream() const override { return base; }
	void disconnect_from_stream() override { disconnected = true; }
};

bool last_notify = false;

StreamPeerTLS *make_stub(bool p_notify) {
	last_notify = p_notify;
	return memnew(StubTLS);
}

class StreamPeerTLSTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_custom_instance_class<StreamPeerTLS>();
		StreamPeerTLS::create_func = nullptr;
	}
	void TearDown() override {
		StreamPeerTLS::create_func = nullptr;
		ObjectModelTest::TearDown();
	}
};

TEST_F(StreamPeerTLSTest, FactoryFollowsTheInstalledModule) {
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_EQ(StreamPeerTLS::create(true), nullptr);
	EXPECT_EQ(ClassDB::instantiate("StreamPeerTLS"), nullptr);

	StreamPeerTLS::create_func = &make_stub;
	EXPECT_TRUE(StreamPeerTLS::is_available());
	Ref<StreamPeerTLS> peer = Ref<StreamPeerTLS>(StreamPeerTLS::create(false));
	EXPECT_NE(Object::cast_to<StubTLS>(peer.ptr()), nullptr);
	EXPECT_FALSE(last_notify);
	Ref<StreamPeerTLS> by_name = Ref<StreamPeerTLS>(Object::cast_to<StreamPeerTLS>(ClassDB::instantiate("StreamPeerTLS")));
	EXPECT_NE(Object::cast_to<StubTLS>(by_name.ptr()), nullptr);

	// Uninstalling (module shutdown) makes it unavailable again.
	StreamPeerTLS::create_func = nullptr;
	EXPECT_FALSE(StreamPeerTLS::is_available());
}

TEST_F(StreamPeerTLSTest, ScriptCallsReachTheImplementation) {
	Ref<StubTLS> peer;
	peer.instantiate();
	Ref<StubTLS> base;
	base.instantiate();

	// Two arguments: the options default to null for the implementation to
	// replace with default client options.
	EXPECT_EQ(peer->call("connect_to_stream", Variant(base.ptr()), "example.org"), Variant(int64_t(OK)));
	EXPECT_EQ(peer->connects, 1);
	EXPECT_EQ(peer->base, Ref<StreamPeer>(base));
	EXPECT_EQ(std::string(peer->common_name.utf8().get_data()), "example.org");
	EXPECT_TRUE(peer->options.is_null());

	Ref<TLSOptions> server = TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>());
	EXPECT_EQ(peer->call("accept_stream", Variant(base.ptr()), Variant(server.ptr())), Variant(int64_t(OK)));
	EXPECT_EQ(peer->accepts, 1);
	EXPECT_EQ(peer->options, server);

	peer->call("poll");
	EXPECT_EQ(peer->polls, 1);
	peer->status = StreamPeerTLS::STATUS_ERROR_HOSTNAME_MISMATCH;
	EXPECT_EQ(peer->call("get_status"), Variant(int64_t(4)));
	EXPECT_EQ(peer->call("get_stream").get_validated_object(), base.ptr());
	peer->call("disconnect_from_stream");
	EXPECT_TRUE(peer->disconnected);
}

TEST_F(StreamPeerTLSTest, StatusConstants) {
	const char *names[] = { "STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR", "STATUS_ERROR_HOSTNAME_MISMATCH" };
	for (int64_t i = 0; i < 5; i++) {
		SCOPED_TRACE(names[i]);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("StreamPeerTLS", names[i], &found), i);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("StreamPeerTLS", names[i]), StringName("Status"));
	}
}

} // namespace
