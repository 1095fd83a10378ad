#include "core/io/packet_peer.h"

#include "core/io/marshalls.h"
#include "core/io/stream_peer.h"
#include "core/object/class_db.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../object/report_capture.h"
#include "peer_extension_fixture.h"
#include "script_stub_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

bool has(const std::string &p_reports, const char *p_text) {
	return p_reports.find(p_text) != std::string::npos;
}

std::string frame(const std::string &p_payload) {
	uint8_t prefix[4];
	encode_uint32(uint32_t(p_payload.size()), prefix);
	return std::string(reinterpret_cast<const char *>(prefix), 4) + p_payload;
}

// An in-memory stream: reads take from `inbound` (at most `chunk` bytes per
// read), writes go to `outbound`, or back to `inbound` when looped.
class PipeStream : public StreamPeer {
	ZVCLASS(PipeStream, StreamPeer);

public:
	std::string inbound;
	std::string outbound;
	int chunk = INT_MAX;
	bool loopback = false;
	Error read_error = OK;
	Error write_error = OK;
	int reads = 0;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		if (write_error != OK) {
			return write_error;
		}
		(loopback ? inbound : outbound).append(reinterpret_cast<const char *>(p_data), size_t(p_bytes));
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *, int) override { return FAILED; }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		reads++;
		r_received = 0;
		if (read_error != OK) {
			return read_error;
		}
		const size_t n = std::min({ size_t(p_bytes), size_t(chunk), inbound.size() });
		memcpy(p_buffer, inbound.data(), n);
		inbound.erase(0, n);
		r_received = int(n);
		return OK;
	}
	int get_available_bytes() const override { return int(inbound.size()); }
};

class PacketPeerStreamTest : public ObjectModelTest {
protected:
	Ref<PacketPeerStream> pps;
	Ref<PipeStream> pipe;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		pps.instantiate();
		pipe.instantiate();
		pps->set_stream_peer(pipe);
	}
	void TearDown() override {
		pps.unref();
		pipe.unref();
		ObjectModelTest::TearDown();
	}

	// The next packet as text, or "<error N>".
	std::string next_packet() {
		const uint8_t *buffer = nullptr;
		int size = -1;
		const Error err = pps->get_packet(&buffer, size);
		if (err != OK) {
			return "<error " + std::to_string(int(err)) + ">";
		}
		return std::string(reinterpret_cast<const char *>(buffer), size_t(size));
	}

	Variant call(const char *p_method, const Vector<Variant> &p_args = {}) {
		const Variant *ptrs[4] = {};
		for (int i = 0; i < p_args.size(); i++) {
			ptrs[i] = &p_args[i];
		}
		Callable::CallError ce;
		const Variant ret = pps->callp(StringName(p_method), ptrs, int(p_args.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

TEST_F(PacketPeerStreamTest, DefaultSizes) {
	EXPECT_EQ(pps->get_input_buffer_max_size(), 65532);
	EXPECT_EQ(pps->get_output_buffer_max_size(), 65532);
	EXPECT_EQ(pps->get_max_packet_size(), 65536);
	EXPECT_EQ(pps->get_encode_buffer_max_size(), 8 * 1024 * 1024);
}

TEST_F(PacketPeerStreamTest, FramesOnTheWire) {
	const uint8_t payload[3] = { 'a', 'b', 'c' };
	EXPECT_EQ(pps->put_packet(payload, 3), OK);
	// Empty packets are not framed at all.
	EXPECT_EQ(pps->put_packet(payload, 0), OK);
	EXPECT_EQ(pipe->outbound, std::string("\x03\x00\x00\x00" "abc", 7));

	// The largest payload the default output buffer takes, and one more.
	std::string big(65532, 'x');
	EXPECT_EQ(pps->put_packet(reinterpret_cast<const uint8_t *>(big.data()), 65532), OK);
	EXPECT_EQ(pipe->outbound.size(), 7u + 65536u);
	std::string reports = capture_reports([&] { EXPECT_EQ(pps->put_packet(reinterpret_cast<const uint8_t *>(big.data()), 65533), ERR_INVALID_PARAMETER); });
	EXPECT_TRUE(has(reports, "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER")) << reports;
	reports = capture_reports([&] { EXPECT_EQ(pps->put_packet(payload, -1), ERR_INVALID_PARAMETER); });
	EXPECT_TRUE(has(reports, "Condition \"p_buffer_size < 0\" is true. Returning: ERR_INVALID_PARAMETER")) << reports;
	reports = capture_reports([&] { EXPECT_EQ(pps->put_packet(payload, INT_MAX), ERR_INVALID_PARAMETER); });
	EXPECT_TRUE(has(reports, "p_buffer_size + 4 > output_buffer.size()")) << reports;
	EXPECT_EQ(pipe->outbound.size(), 7u + 65536u);
}

TEST_F(PacketPeerStreamTest, FramesSplitAndJoinedAcrossReads) {
	// Two whole frames in one read.
	pipe->inbound = frame("one") + frame("") + frame("three");
	EXPECT_EQ(pps->get_available_packet_count(), 3);
	EXPECT_EQ(next_packet(), "one");
	EXPECT_EQ(next_packet(), "");
	EXPECT_EQ(next_packet(), "three");

	// A frame trickling in three bytes per read completes with its last byte.
	pipe->chunk = 3;
	pipe->inbound = frame("abcdef");
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	EXPECT_EQ(next_packet(), "abcdef");
}

TEST_F(PacketPeerStreamTest, ValuesRoundTripThroughALoop) {
	pipe->loopback = true;
	Array list;
	list.push_back(Variant(int64_t(7)));
	list.push_back(Variant(String("seven")));
	EXPECT_EQ(pps->put_var(Variant(list)), OK);
	EXPECT_EQ(pps->put_var(Variant(3.5)), OK);

	Variant got;
	ASSERT_EQ(pps->get_var(got), OK);
	EXPECT_EQ(got, Variant(list));
	ASSERT_EQ(pps->get_var(got), OK);
	EXPECT_EQ(got, Variant(3.5));

	// Packets that are not encoded values fail to decode and leave the value.
	const uint8_t junk[2] = { 0xff, 0xff };
	ASSERT_EQ(pps->put_packet(junk, 2), OK);
	Variant untouched(int64_t(5));
	capture_reports([&] { EXPECT_NE(pps->get_var(untouched), OK); });
	EXPECT_EQ(untouched, Variant(int64_t(5)));
}

TEST_F(PacketPeerStreamTest, EncodeLimitIsInclusive) {
	pipe->loopback = true;
	pps->set_encode_buffer_max_size(1024);
	// Find a byte array whose encoding is exactly the limit.
	Vector<uint8_t> data;
	data.resize(1016);
	memset(data.ptrw(), 9, 1016);
	int len = 0;
	ASSERT_EQ(encode_variant(Variant(data), nullptr, len), OK);
	ASSERT_EQ(len, 1024);
	EXPECT_EQ(pps->put_var(Variant(data)), OK);
	EXPECT_EQ(pps->get_available_packet_count(), 1);

	data.resize(1017);
	std::string reports = capture_reports([&] { EXPECT_EQ(pps->put_var(Variant(data)), ERR_OUT_OF_MEMORY); });
	EXPECT_TRUE(has(reports, "Condition \"len > encode_buffer_max_size\" is true. Returning: ERR_OUT_OF_MEMORY | Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.")) << reports;
	EXPECT_EQ(pps->get_available_packet_count(), 1);
}

TEST_F(PacketPeerStreamTest, EncodeBufferMaxSizeSetter) {
	struct Case {
		int32_t request;
		int32_t expected;
		const char *report;
	};
	const Case cases[] = {
		{ 1023, 8 * 1024 * 1024, "Condition \"p_max_size < 1024\" is true. | Max encode buffer must be at least 1024 bytes" },
		{ 1025, 2048, nullptr },
		{ 1024, 1024, nullptr },
		{ 268435456, 268435456, nullptr },
		{ 268435457, 268435456, "Condition \"p_max_size > 256 * 1024 * 1024\" is true. | Max encode buffer cannot exceed 256 MiB" },
		{ -5, 268435456, "p_max_size < 1024" },
	};
	Ref<PacketPeerStream> peer;
	peer.instantiate();
	for (const Case &c : cases) {
		const std::string reports = capture_reports([&] { peer->set_encode_buffer_max_size(c.request); });
		EXPECT_EQ(peer->get_encode_buffer_max_size(), c.expected) << c.request;
		if (c.report) {
			EXPECT_TRUE(has(reports, c.report)) << c.request << ": " << reports;
		} else {
			EXPECT_EQ(reports, "") << c.request;
		}
	}
}

TEST_F(PacketPeerStreamTest, OversizedFrameNeverCompletes) {
	// 65,532 payload bytes plus the prefix are one byte more than the ring holds.
	const std::string payload(65532, 'z');
	pipe->inbound = frame(payload) + frame("after");
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	std::string reports = capture_reports([&] { EXPECT_EQ(next_packet(), "<error " + std::to_string(int(ERR_UNAVAILABLE)) + ">"); });
	EXPECT_TRUE(has(reports, "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE")) << reports;
	// The ring is full: the rest stays in the stream.
	EXPECT_EQ(pipe->inbound.size(), 4u + 65532u + 4u + 5u - 65535u);

	// Changing the stream drops the stuck bytes; what is left then flows.
	pps->set_stream_peer(Ref<StreamPeer>());
	pps->set_stream_peer(pipe);
	pipe->inbound = frame("next");
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	EXPECT_EQ(next_packet(), "next");

	// Setting the same stream again keeps what is buffered.
	pipe->inbound = frame("kept");
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	pps->set_stream_peer(pipe);
	EXPECT_EQ(next_packet(), "kept");
}

TEST_F(PacketPeerStreamTest, HugeLengthPrefixIsJustTooLarge) {
	// 2^31 and above must not turn into a negative length.
	pipe->inbound = std::string("\x00\x00\x00\x80" "abcd", 8);
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	std::string reports = capture_reports([&] { EXPECT_EQ(next_packet(), "<error " + std::to_string(int(ERR_UNAVAILABLE)) + ">"); });
	EXPECT_TRUE(has(reports, "remaining < (int)len")) << reports;
	// Nothing was consumed: the same report on the next try.
	reports = capture_reports([&] { next_packet(); });
	EXPECT_TRUE(has(reports, "remaining < (int)len")) << reports;

}

TEST_F(PacketPeerStreamTest, UnconfiguredAndEmpty) {
	Ref<PacketPeerStream> peer;
	peer.instantiate();
	const uint8_t *buffer = nullptr;
	int size = 0;
	std::string reports = capture_reports([&] { EXPECT_EQ(peer->get_packet(&buffer, size), ERR_UNCONFIGURED); });
	EXPECT_TRUE(has(reports, "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED")) << reports;
	reports = capture_reports([&] { EXPECT_EQ(peer->put_packet(buffer, 0), ERR_UNCONFIGURED); });
	EXPECT_TRUE(has(reports, "peer.is_null()")) << reports;
	capture_reports([&] { EXPECT_EQ(peer->get_available_packet_count(), 0); });

	// An empty ring reports on every call.
	for (int i = 0; i < 2; i++) {
		reports = capture_reports([&] { EXPECT_EQ(pps->get_packet(&buffer, size), ERR_UNAVAILABLE); });
		EXPECT_TRUE(has(reports, "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE")) << reports;
	}
}

TEST_F(PacketPeerStreamTest, StreamErrors) {
	pipe->inbound = frame("ok");
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	// A failing read is swallowed by the readers, which serve what is buffered...
	pipe->read_error = ERR_CONNECTION_ERROR;
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	EXPECT_EQ(next_packet(), "ok");
	// ...but stops a write before anything is sent, empty packets included.
	const uint8_t payload[2] = { 1, 2 };
	EXPECT_EQ(pps->put_packet(payload, 2), ERR_CONNECTION_ERROR);
	EXPECT_EQ(pps->put_packet(payload, 0), ERR_CONNECTION_ERROR);
	EXPECT_EQ(pipe->outbound, "");
	// The stream's write error comes back unchanged.
	pipe->read_error = OK;
	pipe->write_error = ERR_FILE_EOF;
	EXPECT_EQ(pps->put_packet(payload, 2), ERR_FILE_EOF);
}

TEST_F(PacketPeerStreamTest, BufferSizeSetters) {
	struct Case {
		bool input;
		int32_t request;
		int32_t expected;
		const char *report;
	};
	const Case cases[] = {
		{ true, 1000, 1020, nullptr },
		{ true, 0, 0, nullptr },
		{ true, -1, 0, "Condition \"p_max_size < 0\" is true. | Max size of input buffer size cannot be smaller than 0." },
		{ true, 4092, 4092, nullptr },
		{ false, 1000, 1020, nullptr },
		{ false, -1, 0, nullptr },
		{ false, -3, -3, nullptr },
		{ false, -4, -4, nullptr },
		{ false, INT_MIN, -4, nullptr },
		{ false, 60, 60, nullptr },
	};
	for (const Case &c : cases) {
		Ref<PacketPeerStream> peer;
		peer.instantiate();
		const std::string reports = capture_reports([&] {
			if (c.input) {
				peer->set_input_buffer_max_size(c.request);
			} else {
				peer->set_output_buffer_max_size(c.request);
			}
		});
		const int32_t got = c.input ? peer->get_input_buffer_max_size() : peer->get_output_buffer_max_size();
		const int32_t expected = c.report ? 65532 : c.expected;
		EXPECT_EQ(got, expected) << c.input << " " << c.request;
		if (c.report) {
			EXPECT_TRUE(has(reports, c.report)) << reports;
		} else {
			EXPECT_EQ(reports, "") << c.request;
		}
	}

	// No room for a non-empty packet once the output buffer is 4 bytes.
	pps->set_output_buffer_max_size(-1);
	const uint8_t one = 1;
	capture_reports([&] { EXPECT_EQ(pps->put_packet(&one, 1), ERR_INVALID_PARAMETER); });

	// The input side is refused while bytes wait in the ring.
	pipe->inbound = "\x01";
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	const std::string reports = capture_reports([&] { pps->set_input_buffer_max_size(100); });
	EXPECT_TRUE(has(reports, "Condition \"ring_buffer.data_left()\" is true. | Buffer in use, resizing would cause loss of data.")) << reports;
	EXPECT_EQ(pps->get_input_buffer_max_size(), 65532);

	// A smaller input side delivers frames that fit it.
	Ref<PacketPeerStream> peer;
	peer.instantiate();
	Ref<PipeStream> stream;
	stream.instantiate();
	peer->set_input_buffer_max_size(12); // 16-byte ring: 15 bytes of frames at once
	peer->set_stream_peer(stream);
	stream->inbound = frame("0123456789A") + frame("b");
	EXPECT_EQ(peer->get_available_packet_count(), 1);
	const uint8_t *buffer = nullptr;
	int size = 0;
	ASSERT_EQ(peer->get_packet(&buffer, size), OK);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(buffer), size_t(size)), "0123456789A");
	ASSERT_EQ(peer->get_packet(&buffer, size), OK);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(buffer), size_t(size)), "b");
}

TEST_F(PacketPeerStreamTest, ScriptFacingMethods) {
	pipe->loopback = true;
	Vector<uint8_t> data;
	data.push_back(4);
	data.push_back(2);
	EXPECT_EQ(int64_t(call("put_packet", { Variant(data) })), int64_t(OK));
	EXPECT_EQ(int64_t(call("get_available_packet_count")), 1);
	EXPECT_EQ(Vector<uint8_t>(call("get_packet")), data);
	EXPECT_EQ(int64_t(call("get_packet_error")), int64_t(OK));

	std::string reports = capture_reports([&] { EXPECT_EQ(Vector<uint8_t>(call("get_packet")).size(), 0); });
	EXPECT_EQ(int64_t(call("get_packet_error")), int64_t(ERR_UNAVAILABLE));

	reports = capture_reports([&] { EXPECT_EQ(call("get_var"), Variant()); });
	EXPECT_TRUE(has(reports, "Condition \"err != OK\" is true. Returning: Variant()")) << reports;

	EXPECT_EQ(int64_t(call("put_var", { Variant(String("hi")) })), int64_t(OK));
	EXPECT_EQ(call("get_var"), Variant(String("hi")));

	call("set_encode_buffer_max_size", { Variant(int64_t(5000)) });
	EXPECT_EQ(int64_t(call("get_encode_buffer_max_size")), 8192);
	call("set_output_buffer_max_size", { Variant(int64_t(100)) });
	EXPECT_EQ(int64_t(call("get_output_buffer_max_size")), 124);
	EXPECT_EQ(Ref<StreamPeer>(call("get_stream_peer")).ptr(), pipe.ptr());
}

// --- PacketPeerExtension ---

// A script transport: _get_packet hands out `packet`, _put_packet records
// what it is given; the count and size hooks answer from fields.
class PacketScript : public StubScriptInstance {
public:
	std::string packet = "pkt";
	std::string sent;
	bool has_data_hooks = true;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = text(String(p_method));
		if (name == "_get_available_packet_count") {
			return Variant(int64_t(3));
		}
		if (name == "_get_max_packet_size") {
			return Variant(int64_t(1400));
		}
		if (has_data_hooks && p_argcount == 2 && name == "_get_packet") {
			// Both arguments are addresses passed as integers.
			const uint8_t **r_buffer = reinterpret_cast<const uint8_t **>(uintptr_t(int64_t(*p_args[0])));
			int32_t *r_size = reinterpret_cast<int32_t *>(uintptr_t(int64_t(*p_args[1])));
			*r_buffer = reinterpret_cast<const uint8_t *>(packet.data());
			*r_size = int32_t(packet.size());
			return Variant(int64_t(OK));
		}
		if (has_data_hooks && p_argcount == 2 && name == "_put_packet") {
			const uint8_t *buffer = reinterpret_cast<const uint8_t *>(uintptr_t(int64_t(*p_args[0])));
			sent.append(reinterpret_cast<const char *>(buffer), size_t(int64_t(*p_args[1])));
			return Variant(int64_t(ERR_BUSY));
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

TEST_F(PacketPeerStreamTest, ExtensionRunsScriptHooks) {
	Ref<PacketPeerExtension> ext;
	ext.instantiate();
	PacketScript *script = memnew(PacketScript);
	script->owner = ext.ptr();
	ext->set_script_instance(script);

	EXPECT_EQ(ext->get_available_packet_count(), 3);
	EXPECT_EQ(ext->get_max_packet_size(), 1400);
	const uint8_t *buffer = nullptr;
	int size = 0;
	ASSERT_EQ(ext->get_packet(&buffer, size), OK);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(buffer), size_t(size)), "pkt");
	const uint8_t payload[2] = { 'h', 'i' };
	EXPECT_EQ(ext->put_packet(payload, 2), ERR_BUSY);
	EXPECT_EQ(script->sent, "hi");

	// The shared operations run on top of the hooks.
	Vector<uint8_t> got;
	ASSERT_EQ(ext->get_packet_bytes(got), OK);
	EXPECT_EQ(got.size(), 3);
}

TEST_F(PacketPeerStreamTest, ExtensionWithoutHooks) {
	Ref<PacketPeerExtension> ext;
	ext.instantiate();
	const uint8_t *buffer = nullptr;
	int size = 0;
	const std::string first = capture_reports([&] { EXPECT_EQ(ext->get_packet(&buffer, size), FAILED); });
	const std::string second = capture_reports([&] { EXPECT_EQ(ext->get_packet(&buffer, size), FAILED); });
	// Printed once per process; another test may have printed it already.
	EXPECT_EQ(second, "");
	if (!first.empty()) {
		EXPECT_TRUE(has(first, "PacketPeerExtension::_get_packet_native is unimplemented!")) << first;
	}
	const uint8_t payload = 1;
	const std::string put = capture_reports([&] { EXPECT_EQ(ext->put_packet(&payload, 1), FAILED); });
	if (!put.empty()) {
		EXPECT_TRUE(has(put, "PacketPeerExtension::_put_packet_native is unimplemented!")) << put;
	}
	const std::string count = capture_reports([&] { EXPECT_EQ(ext->get_available_packet_count(), 0); });
	if (!count.empty()) {
		EXPECT_TRUE(has(count, "Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden before calling.")) << count;
	}
	capture_reports([&] { EXPECT_EQ(ext->get_max_packet_size(), 0); });
	EXPECT_EQ(capture_reports([&] { ext->get_max_packet_size(); }), "");
}

TEST_F(PacketPeerStreamTest, ExtensionHooksAreRegistered) {
	PacketPeerExtension::initialize_class();
	auto find = [](const char *p_name) {
		return find_own_virtual(PacketPeerExtension::get_class_static(), p_name);
	};
	MethodInfo info = find("_get_packet");
	ASSERT_EQ(info.arguments.size(), 2);
	EXPECT_EQ(text(info.arguments[0].name), "r_buffer");
	EXPECT_EQ(info.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(text(info.arguments[0].hint_string), "const uint8_t *");
	EXPECT_EQ(text(info.arguments[1].hint_string), "int32_t");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_VIRTUAL));
	info = find("_put_packet");
	ASSERT_EQ(info.arguments.size(), 2);
	EXPECT_EQ(text(info.arguments[0].hint_string), "const uint8_t");
	EXPECT_EQ(text(info.arguments[1].name), "buffer_size");
	EXPECT_EQ(info.arguments[1].type, Variant::INT);
	info = find("_get_max_packet_size");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED));
	EXPECT_EQ(info.return_value.type, Variant::INT);
}

} // namespace
