#include "core/io/stream_peer.h"

#include "core/object/class_db.h"
#include "core/templates/list.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "peer_extension_fixture.h"
#include "script_stub_fixture.h"
#include "../object/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const Ref<StreamPeerBuffer> &p_buf) {
	const Vector<uint8_t> data = p_buf->get_data_array();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

Vector<uint8_t> vec(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> out;
	for (uint8_t b : p_bytes) {
		out.push_back(b);
	}
	return out;
}

std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A script that supplies the transport: reads come from `source`, writes go
// to `sink`, and a partial write takes one byte less than offered.
class TransportScript : public StubScriptInstance {
public:
	std::string source;
	std::string sink;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = std::string(String(p_method).utf8().get_data());
		if (name == "_get_available_bytes") {
			return Variant(int64_t(source.size()));
		}
		if (p_argcount != 3 || (name != "_get_data" && name != "_put_partial_data")) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return Variant();
		}
		// The pointers arrive as integers.
		uint8_t *buffer = reinterpret_cast<uint8_t *>(uintptr_t(int64_t(*p_args[0])));
		const int64_t bytes = int64_t(*p_args[1]);
		int32_t *counter = reinterpret_cast<int32_t *>(uintptr_t(int64_t(*p_args[2])));
		if (name == "_get_data") {
			if (int64_t(source.size()) < bytes) {
				return Variant(int64_t(ERR_FILE_EOF));
			}
			memcpy(buffer, source.data(), size_t(bytes));
			source.erase(0, size_t(bytes));
			*counter = int32_t(bytes);
			return Variant(int64_t(OK));
		}
		sink.append(reinterpret_cast<const char *>(buffer), size_t(bytes - 1));
		*counter = int32_t(bytes - 1);
		return Variant(int64_t(OK));
	}
};

class StreamPeerTest : public ObjectModelTest {
protected:
	Ref<StreamPeerBuffer> buf;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		buf.instantiate();
	}
	void TearDown() override {
		buf.unref();
		ObjectModelTest::TearDown();
	}

	Variant call(const char *p_method, const Vector<Variant> &p_args = {}) {
		const Variant *ptrs[8] = {};
		for (int i = 0; i < p_args.size(); i++) {
			ptrs[i] = &p_args[i];
		}
		Callable::CallError ce;
		const Variant ret = buf->callp(StringName(p_method), ptrs, int(p_args.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

TEST_F(StreamPeerTest, TypedValuesFollowTheByteOrder) {
	struct Case {
		const char *name;
		void (*write)(StreamPeer *);
		std::vector<uint8_t> little;
	};
	const Case cases[] = {
		{ "u16", [](StreamPeer *p) { p->put_u16(0x1234); }, { 0x34, 0x12 } },
		{ "32", [](StreamPeer *p) { p->put_32(-2); }, { 0xFE, 0xFF, 0xFF, 0xFF } },
		{ "u64", [](StreamPeer *p) { p->put_u64(0x0102030405060708ull); }, { 8, 7, 6, 5, 4, 3, 2, 1 } },
		{ "float", [](StreamPeer *p) { p->put_float(1.0f); }, { 0x00, 0x00, 0x80, 0x3F } },
		{ "double", [](StreamPeer *p) { p->put_double(-2.0); }, { 0, 0, 0, 0, 0, 0, 0, 0xC0 } },
		{ "8", [](StreamPeer *p) { p->put_8(-1); }, { 0xFF } },
	};
	for (const Case &c : cases) {
		buf->clear();
		buf->set_big_endian(false);
		c.write(buf.ptr());
		EXPECT_EQ(bytes_of(buf), c.little) << c.name;

		buf->clear();
		buf->set_big_endian(true);
		c.write(buf.ptr());
		std::vector<uint8_t> big(c.little.rbegin(), c.little.rend());
		EXPECT_EQ(bytes_of(buf), big) << c.name;
	}
}

TEST_F(StreamPeerTest, ReadsSignAndZeroExtendInBothOrders) {
	for (bool big : { false, true }) {
		buf->clear();
		buf->set_big_endian(big);
		buf->put_32(-1);
		buf->put_16(-300);
		buf->put_u64(UINT64_MAX);
		buf->put_double(3.25);
		buf->seek(0);
		EXPECT_EQ(buf->get_u32(), 4294967295u);
		EXPECT_EQ(buf->get_16(), -300);
		EXPECT_EQ(buf->get_u64(), UINT64_MAX);
		EXPECT_EQ(buf->get_double(), 3.25);
		buf->seek(0);
		EXPECT_EQ(buf->get_32(), -1);
		EXPECT_EQ(buf->get_u16(), 65236);
	}
	// Scripts see u64 through the signed 64-bit integer.
	buf->clear();
	buf->put_u64(UINT64_MAX);
	buf->seek(0);
	EXPECT_EQ(int64_t(call("get_u64")), -1);
	// A script integer is narrowed to its low bits.
	buf->clear();
	call("put_u8", { Variant(int64_t(0x1FF)) });
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 0xFF }));
}

TEST_F(StreamPeerTest, ShortTypedReadsDoNotReport) {
	buf->set_data_array(vec({ 0x01 }));
	std::string reports = capture_reports([&] {
		EXPECT_EQ(buf->get_u32(), 1u);
		EXPECT_EQ(buf->get_u8(), 0);
	});
	EXPECT_EQ(reports, "");
}

TEST_F(StreamPeerTest, HalfPrecisionTruncates) {
	const float nan = std::nanf("");
	struct Case {
		float value;
		uint16_t bits;
	};
	const Case cases[] = {
		{ 1.0f, 0x3C00 },
		{ 65536.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ 65519.0f, 0x7BFF }, // Truncated, not rounded up to infinity.
		{ -0.000001f, 0x0000 },
		{ 0.00006f, 0x0000 }, // Below 2^-14: no subnormals.
		{ -0.0f, 0x0000 },
		{ nan, 0x7FFF },
		{ -1.5f, 0xBE00 },
	};
	for (const Case &c : cases) {
		buf->clear();
		buf->put_half(c.value);
		EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ uint8_t(c.bits & 0xFF), uint8_t(c.bits >> 8) })) << c.value;
	}
	buf->clear();
	buf->put_half(65519.0f);
	buf->seek(0);
	EXPECT_EQ(buf->get_half(), 65504.0f);

	struct Back {
		uint16_t bits;
		double value;
	};
	const Back backs[] = {
		{ 0x0001, 5.960464477539063e-08 },
		{ 0x03FF, 6.097555160522461e-05 },
		{ 0x8400, -6.103515625e-05 },
		{ 0x3555, 0.333251953125 },
	};
	for (const Back &b : backs) {
		EXPECT_EQ(double(StreamPeer::half_to_float(b.bits)), b.value) << b.bits;
	}
	EXPECT_TRUE(std::isinf(StreamPeer::half_to_float(0xFC00)));
	const float back_nan = StreamPeer::half_to_float(0x7E01);
	uint32_t nan_bits;
	memcpy(&nan_bits, &back_nan, 4);
	EXPECT_EQ(nan_bits, 0x7FC02000u);
}

TEST_F(StreamPeerTest, StringsWithLengthPrefixes) {
	const String s = String::from_utf8("aéb");
	std::string reports = capture_reports([&] { buf->put_string(s); });
	EXPECT_NE(reports.find("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"), std::string::npos) << reports;
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 3, 0, 0, 0, 'a', ' ', 'b' }));

	buf->clear();
	buf->put_utf8_string(s);
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 4, 0, 0, 0, 'a', 0xC3, 0xA9, 'b' }));
	buf->seek(0);
	EXPECT_EQ(text(buf->get_utf8_string()), "aéb");

	// Explicit count: up to the first zero, all bytes consumed.
	buf->set_data_array(vec({ 'a', 'b', 0, 'c', 'd', 'z' }));
	EXPECT_EQ(text(buf->get_string(5)), "ab");
	EXPECT_EQ(buf->get_position(), 5);

	// Latin-1: every byte one code point.
	buf->set_data_array(vec({ 2, 0, 0, 0, 0xE9, 0xFF }));
	EXPECT_EQ(buf->get_string(), String::from_utf8("éÿ"));

	buf->set_data_array(vec({ 0xEF, 0xBB, 0xBF, 'a' }));
	EXPECT_EQ(text(buf->get_utf8_string(4)), "a");

	// Big-endian prefix.
	buf->clear();
	buf->set_big_endian(true);
	buf->put_string("hi");
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 0, 0, 0, 2, 'h', 'i' }));
	buf->seek(0);
	EXPECT_EQ(text(buf->get_string()), "hi");
}

TEST_F(StreamPeerTest, StringReadFailures) {
	struct Case {
		const char *name;
		Vector<uint8_t> data;
		bool utf8;
		const char *report;
		int position_after;
	};
	const Case cases[] = {
		{ "negative length", vec({ 0xFF, 0xFF, 0xFF, 0xFF, 'x' }), false, "Condition \"p_bytes < 0\" is true. Returning: String()", 4 },
		{ "negative length utf8", vec({ 0xFF, 0xFF, 0xFF, 0xFF }), true, "Condition \"p_bytes < 0\" is true. Returning: String()", 4 },
		{ "short data", vec({ 5, 0, 0, 0, 'a', 'b' }), false, "Condition \"err != OK\" is true. Returning: String()", 6 },
		{ "huge claimed length", vec({ 0xFF, 0xFF, 0xFF, 0x7F, 'a' }), true, "Condition \"err != OK\" is true. Returning: String()", 5 },
	};
	for (const Case &c : cases) {
		buf->set_data_array(c.data);
		String got = "unset";
		const std::string reports = capture_reports([&] { got = c.utf8 ? buf->get_utf8_string() : buf->get_string(); });
		EXPECT_EQ(got, String()) << c.name;
		EXPECT_NE(reports.find(c.report), std::string::npos) << c.name << ": " << reports;
		EXPECT_EQ(buf->get_position(), c.position_after) << c.name;
	}
}

TEST_F(StreamPeerTest, VariantsRoundTrip) {
	Dictionary d;
	d[Variant("k")] = Variant(int64_t(5));
	Array a;
	a.push_back(Variant(1.5));
	a.push_back(Variant(String("s")));
	d[Variant(int64_t(2))] = a;

	buf->put_var(Variant(d));
	const std::vector<uint8_t> little = bytes_of(buf);
	buf->seek(0);
	EXPECT_EQ(buf->get_var(), Variant(d));

	Ref<StreamPeerBuffer> big;
	big.instantiate();
	big->set_big_endian(true);
	big->put_var(Variant(d));
	const std::vector<uint8_t> big_bytes = bytes_of(big);
	ASSERT_EQ(big_bytes.size(), little.size());
	EXPECT_TRUE(std::equal(little.begin() + 4, little.end(), big_bytes.begin() + 4));
	EXPECT_EQ(std::vector<uint8_t>(big_bytes.begin(), big_bytes.begin() + 4), std::vector<uint8_t>(little.rbegin() + int64_t(little.size()) - 4, little.rend()));
	big->seek(0);
	EXPECT_EQ(big->get_var(), Variant(d));
}

TEST_F(StreamPeerTest, VariantReadFailures) {
	struct Case {
		const char *name;
		Vector<uint8_t> data;
		std::vector<const char *> reports;
	};
	const Case cases[] = {
		{ "negative length", vec({ 0xFF, 0xFF, 0xFF, 0xFF }), { "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "Condition \"err != OK\" is true. Returning: Variant()" } },
		{ "short data", vec({ 8, 0, 0, 0, 2, 0, 0, 0 }), { "Condition \"err != OK\" is true. Returning: Variant()" } },
		{ "bad encoding", vec({ 4, 0, 0, 0, 0xEE, 0, 0, 0 }), { "Condition \"err != OK\" is true. Returning: Variant() | Error when trying to decode Variant." } },
	};
	for (const Case &c : cases) {
		buf->set_data_array(c.data);
		Variant got = Variant(int64_t(7));
		const std::string reports = capture_reports([&] { got = buf->get_var(); });
		EXPECT_EQ(got.get_type(), Variant::NIL) << c.name;
		for (const char *r : c.reports) {
			EXPECT_NE(reports.find(r), std::string::npos) << c.name << ": " << reports;
		}
	}
}

TEST_F(StreamPeerTest, ScriptFacingDataMethods) {
	buf->set_data_array(vec({ 1, 2, 3 }));
	Array r = call("get_partial_data", { Variant(int64_t(5)) });
	EXPECT_EQ(int64_t(r[0]), int64_t(OK));
	EXPECT_EQ(Vector<uint8_t>(r[1]), vec({ 1, 2, 3 }));
	EXPECT_EQ(buf->get_position(), 3);

	r = call("get_data", { Variant(int64_t(1)) });
	EXPECT_EQ(int64_t(r[0]), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_EQ(Vector<uint8_t>(r[1]).size(), 1);
	EXPECT_EQ(buf->get_position(), 3);

	capture_reports([&] { r = call("get_data", { Variant(int64_t(-1)) }); });
	EXPECT_EQ(int64_t(r[0]), int64_t(ERR_OUT_OF_MEMORY));
	EXPECT_EQ(Vector<uint8_t>(r[1]).size(), 0);
	capture_reports([&] { r = call("get_partial_data", { Variant(int64_t(-1)) }); });
	EXPECT_EQ(int64_t(r[0]), int64_t(ERR_OUT_OF_MEMORY));

	r = call("put_partial_data", { Variant(Vector<uint8_t>()) });
	EXPECT_EQ(int64_t(r[0]), int64_t(OK));
	EXPECT_EQ(int64_t(r[1]), 0);
	EXPECT_EQ(buf->get_size(), 3);

	r = call("put_partial_data", { Variant(vec({ 7, 8 })) });
	EXPECT_EQ(int64_t(r[1]), 2);
	EXPECT_EQ(int64_t(call("put_data", { Variant(vec({ 9 })) })), int64_t(OK));
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 1, 2, 3, 7, 8, 9 }));

	call("set_big_endian", { Variant(true) });
	EXPECT_TRUE(buf->get(StringName("big_endian")).booleanize());
}

TEST_F(StreamPeerTest, BufferPositionSeekAndResize) {
	buf->set_data_array(vec({ 1, 2, 3 }));
	buf->seek(3);
	EXPECT_EQ(buf->get_position(), 3);
	std::string reports = capture_reports([&] { buf->seek(4); });
	EXPECT_NE(reports.find("Condition \"p_pos > data.size()\" is true."), std::string::npos) << reports;
	reports = capture_reports([&] { buf->seek(-1); });
	EXPECT_NE(reports.find("Condition \"p_pos < 0\" is true."), std::string::npos) << reports;
	EXPECT_EQ(buf->get_position(), 3);

	buf->resize(1);
	EXPECT_EQ(buf->get_position(), 3);
	EXPECT_EQ(buf->get_available_bytes(), -2);
	uint8_t b = 0;
	int got = 5;
	EXPECT_EQ(buf->get_partial_data(&b, 1, got), OK);
	EXPECT_EQ(got, 0);
	buf->put_u8(9);
	ASSERT_EQ(buf->get_size(), 4);
	EXPECT_EQ(bytes_of(buf)[0], 1);
	EXPECT_EQ(bytes_of(buf)[3], 9);
	EXPECT_EQ(buf->get_position(), 4);

	// Null or empty writes do nothing.
	EXPECT_EQ(buf->put_data(nullptr, 5), OK);
	EXPECT_EQ(buf->put_data(&b, 0), OK);
	EXPECT_EQ(buf->get_size(), 4);

	buf->clear();
	EXPECT_EQ(buf->get_size(), 0);
	EXPECT_EQ(buf->get_position(), 0);
}

TEST_F(StreamPeerTest, DuplicateSharesBytesButNotState) {
	buf->set_data_array(vec({ 1, 2, 3 }));
	buf->seek(2);
	buf->set_big_endian(true);
	Ref<StreamPeerBuffer> copy = buf->duplicate();
	EXPECT_EQ(bytes_of(copy), bytes_of(buf));
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());

	copy->put_u8(42);
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 1, 2, 3 }));
	buf->put_u8(77);
	EXPECT_EQ(bytes_of(copy), std::vector<uint8_t>({ 42, 2, 3 }));
	EXPECT_EQ(bytes_of(buf), std::vector<uint8_t>({ 1, 2, 77 }));

	// Arrays handed out stay as they were when the buffer changes.
	const Vector<uint8_t> out = buf->get_data_array();
	buf->seek(0);
	buf->put_u8(5);
	EXPECT_EQ(out, vec({ 1, 2, 77 }));
}

TEST_F(StreamPeerTest, ExtensionWithoutHooksWarnsOnce) {
	Ref<StreamPeerExtension> ext;
	ext.instantiate();
	uint8_t b[4] = {};
	std::string first = capture_reports([&] { EXPECT_EQ(ext->get_data(b, 4), FAILED); });
	std::string second = capture_reports([&] { EXPECT_EQ(ext->get_data(b, 4), FAILED); });
	// Another test of this process may already have triggered the warning.
	EXPECT_EQ(second, "");
	if (!first.empty()) {
		EXPECT_NE(first.find("StreamPeerExtension::_get_data is unimplemented!"), std::string::npos) << first;
	}
	int sent = 0;
	capture_reports([&] { EXPECT_EQ(ext->put_partial_data(b, 4, sent), FAILED); });
	std::string avail = capture_reports([&] { EXPECT_EQ(ext->get_available_bytes(), 0); });
	if (!avail.empty()) {
		EXPECT_NE(avail.find("Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling."), std::string::npos) << avail;
	}
	// Typed reads run through the hooks too, and read 0.
	capture_reports([&] { EXPECT_EQ(ext->get_u32(), 0u); });
}

TEST_F(StreamPeerTest, ExtensionRunsTheScriptHooks) {
	Ref<StreamPeerExtension> ext;
	ext.instantiate();
	TransportScript *script = memnew(TransportScript);
	script->owner = ext.ptr();
	script->source = std::string("\x34\x12\x02\x00\x00\x00hi", 8);
	ext->set_script_instance(script);

	EXPECT_EQ(ext->get_available_bytes(), 8);
	EXPECT_EQ(ext->get_u16(), 0x1234);
	EXPECT_EQ(text(ext->get_string()), "hi");
	uint8_t b[2];
	EXPECT_EQ(ext->get_data(b, 2), ERR_FILE_EOF);

	int sent = 0;
	const uint8_t data[3] = { 'a', 'b', 'c' };
	EXPECT_EQ(ext->put_partial_data(data, 3, sent), OK);
	EXPECT_EQ(sent, 2);
	EXPECT_EQ(script->sink, "ab");
	// No _put_data hook: the write fails (the warning comes once per process).
	capture_reports([&] { EXPECT_EQ(ext->put_data(data, 3), FAILED); });
}

TEST_F(StreamPeerTest, ExtensionHooksAreRegistered) {
	StreamPeerExtension::initialize_class();
	auto find = [](const char *p_name) {
		return find_own_virtual(StreamPeerExtension::get_class_static(), p_name);
	};
	MethodInfo info = find("_get_data");
	ASSERT_EQ(info.arguments.size(), 3);
	EXPECT_EQ(info.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(text(info.arguments[0].hint_string), "uint8_t");
	EXPECT_EQ(text(info.arguments[0].name), "r_buffer");
	EXPECT_EQ(text(info.arguments[2].hint_string), "int32_t");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_VIRTUAL));
	info = find("_put_partial_data");
	ASSERT_EQ(info.arguments.size(), 3);
	EXPECT_EQ(text(info.arguments[0].hint_string), "const uint8_t");
	info = find("_get_available_bytes");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED));
}

} // namespace
