#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Vector<uint8_t> unhex(const char *p_hex) {
	Vector<uint8_t> out;
	for (const char *c = p_hex; c[0] && c[1]; c += 2) {
		const std::string pair(c, 2);
		out.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
	}
	return out;
}

std::string hex(const Vector<uint8_t> &p_bytes) {
	return std::string(String::hex_encode_buffer(p_bytes.ptr(), int(p_bytes.size())).utf8().get_data());
}

Vector<uint8_t> concat(const Vector<uint8_t> &p_a, const Vector<uint8_t> &p_b) {
	Vector<uint8_t> out = p_a;
	for (int64_t i = 0; i < p_b.size(); i++) {
		out.push_back(p_b[i]);
	}
	return out;
}

Vector<uint8_t> slice(const Vector<uint8_t> &p_src, int64_t p_from, int64_t p_to) {
	Vector<uint8_t> out;
	for (int64_t i = p_from; i < p_to; i++) {
		out.push_back(p_src[i]);
	}
	return out;
}

// Published CBC vectors: two blocks under a 128-bit key.
const char *const CBC_KEY = "2b7e151628aed2a6abf7158809cf4f3c";
const char *const CBC_IV = "000102030405060708090a0b0c0d0e0f";
const char *const CBC_PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
const char *const CBC_CIPHER = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2";

class AESContextTest : public ObjectModelTest {
protected:
	Ref<AESContext> aes;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		aes.instantiate();
	}
	void TearDown() override {
		aes.unref();
		ObjectModelTest::TearDown();
	}
};

TEST_F(AESContextTest, EcbKnownBlocks) {
	struct Case {
		const char *key;
		const char *cipher;
	};
	const char *plain = "00112233445566778899aabbccddeeff";
	const Case cases[] = {
		{ "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		// ECB needs no IV.
		ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, unhex(c.key)), OK);
		// Two equal blocks encrypt alike, block by block.
		const Vector<uint8_t> out = aes->update(concat(unhex(plain), unhex(plain)));
		EXPECT_EQ(hex(out), std::string(c.cipher) + c.cipher);
		aes->finish();
		ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, unhex(c.key), unhex("ff")), OK);
		EXPECT_EQ(hex(aes->update(unhex(c.cipher))), plain);
		aes->finish();
	}
}

TEST_F(AESContextTest, CbcChainsAcrossUpdates) {
	const Vector<uint8_t> key = unhex(CBC_KEY);
	const Vector<uint8_t> iv = unhex(CBC_IV);
	const Vector<uint8_t> plain = unhex(CBC_PLAIN);

	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	EXPECT_EQ(hex(aes->get_iv_state()), CBC_IV);
	EXPECT_EQ(hex(aes->update(plain)), CBC_CIPHER);
	aes->finish();

	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	const Vector<uint8_t> first = aes->update(slice(plain, 0, 16));
	EXPECT_EQ(hex(aes->get_iv_state()), hex(first));
	const Vector<uint8_t> second = aes->update(slice(plain, 16, 32));
	EXPECT_EQ(hex(concat(first, second)), CBC_CIPHER);
	aes->finish();
	capture_reports([&] { EXPECT_TRUE(aes->get_iv_state().is_empty()); });

	const Vector<uint8_t> cipher = unhex(CBC_CIPHER);
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, key, iv), OK);
	EXPECT_EQ(hex(aes->update(cipher)), CBC_PLAIN);
	EXPECT_EQ(hex(aes->get_iv_state()), hex(slice(cipher, 16, 32)));
	aes->finish();
}

TEST_F(AESContextTest, StartIsRefused) {
	struct Case {
		int mode;
		const char *key;
		const char *iv;
		const char *report;
	};
	const char *k16 = "000102030405060708090a0b0c0d0e0f";
	const char *k24 = "000102030405060708090a0b0c0d0e0f1011121314151617";
	const char *iv15 = "000102030405060708090a0b0c0d0e";
	const char *key_report = "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER | AES key must be either 16 or 32 bytes";
	const char *iv_report = "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER | The initialization vector (IV) must be exactly 16 bytes.";
	const char *mode_report = "Condition \"p_mode < 0 || p_mode >= MODE_MAX\" is true. Returning: ERR_INVALID_PARAMETER | Invalid mode requested.";
	const Case cases[] = {
		{ AESContext::MODE_ECB_ENCRYPT, k24, "", key_report },
		{ AESContext::MODE_CBC_DECRYPT, "", CBC_IV, key_report },
		{ AESContext::MODE_CBC_ENCRYPT, k16, iv15, iv_report },
		{ AESContext::MODE_CBC_DECRYPT, k16, "", iv_report },
		{ AESContext::MODE_MAX, k16, CBC_IV, mode_report },
		{ 7, k16, CBC_IV, mode_report },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.report);
		Error err = OK;
		const std::string reports = capture_reports([&] { err = aes->start(AESContext::Mode(c.mode), unhex(c.key), unhex(c.iv)); });
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
		// Still not started.
		capture_reports([&] { EXPECT_TRUE(aes->update(unhex(CBC_PLAIN)).is_empty()); });
	}

	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, unhex(k16)), OK);
	Error err = OK;
	const std::string reports = capture_reports([&] { err = aes->start(AESContext::MODE_CBC_ENCRYPT, unhex(k16), unhex(CBC_IV)); });
	EXPECT_EQ(err, ERR_ALREADY_IN_USE);
	EXPECT_NE(reports.find("Condition \"mode != MODE_MAX\" is true. Returning: ERR_ALREADY_IN_USE | AESContext already started. Call 'finish' before starting a new one."), std::string::npos) << reports;
	// The running context is untouched: still ECB, so no IV state.
	capture_reports([&] { EXPECT_TRUE(aes->get_iv_state().is_empty()); });
	aes->finish();
	EXPECT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, unhex(k16), unhex(CBC_IV)), OK);
}

TEST_F(AESContextTest, UpdateAndIvStateErrors) {
	const Vector<uint8_t> key = unhex(CBC_KEY);
	std::string reports = capture_reports([&] { EXPECT_TRUE(aes->update(unhex(CBC_PLAIN)).is_empty()); });
	EXPECT_NE(reports.find("Condition \"mode < 0 || mode >= MODE_MAX\" is true. Returning: PackedByteArray() | AESContext not started. Call 'start' before calling 'update'."), std::string::npos) << reports;

	for (AESContext::Mode mode : { AESContext::MODE_ECB_ENCRYPT, AESContext::MODE_CBC_DECRYPT }) {
		SCOPED_TRACE(int(mode));
		ASSERT_EQ(aes->start(mode, key, unhex(CBC_IV)), OK);
		reports = capture_reports([&] { EXPECT_TRUE(aes->update(Vector<uint8_t>()).is_empty()); });
		EXPECT_EQ(reports, "");
		reports = capture_reports([&] { EXPECT_TRUE(aes->update(slice(unhex(CBC_PLAIN), 0, 15)).is_empty()); });
		EXPECT_NE(reports.find("Condition \"len % 16\" is true. Returning: PackedByteArray() | The number of bytes to be encrypted must be multiple of 16. Add padding if needed"), std::string::npos) << reports;
		aes->finish();
	}

	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key), OK);
	reports = capture_reports([&] { EXPECT_TRUE(aes->get_iv_state().is_empty()); });
	EXPECT_NE(reports.find("Condition \"mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT\" is true. Returning: PackedByteArray() | Calling 'get_iv_state' only makes sense when the context is started in CBC mode."), std::string::npos) << reports;
}

TEST_F(AESContextTest, IvArgumentIsCopied) {
	Vector<uint8_t> iv = unhex(CBC_IV);
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, unhex(CBC_KEY), iv), OK);
	aes->update(slice(unhex(CBC_PLAIN), 0, 16));
	// The caller's array keeps its bytes while the chain moves on.
	EXPECT_EQ(hex(iv), CBC_IV);
}

TEST_F(AESContextTest, ScriptInterface) {
	ClassDB::register_class<AESContext>();
	bool ok = false;
	EXPECT_EQ(ClassDB::get_integer_constant(StringName("AESContext"), StringName("MODE_CBC_DECRYPT"), &ok), 3);
	EXPECT_TRUE(ok);
	Object *obj = ClassDB::instantiate(StringName("AESContext"));
	ASSERT_NE(obj, nullptr);
	Ref<AESContext> script_aes(static_cast<AESContext *>(obj));
	Callable::CallError ce;
	// The IV is optional.
	const Variant mode(int64_t(AESContext::MODE_ECB_ENCRYPT));
	const Variant key(unhex("000102030405060708090a0b0c0d0e0f"));
	const Variant *start_args[] = { &mode, &key };
	EXPECT_EQ(int64_t(script_aes->callp(StringName("start"), start_args, 2, ce)), int64_t(OK));
	const Variant src(unhex("00112233445566778899aabbccddeeff"));
	const Variant *update_args[] = { &src };
	const Vector<uint8_t> out = script_aes->callp(StringName("update"), update_args, 1, ce);
	EXPECT_EQ(hex(out), "69c4e0d86a7b0430d8cdb78070b4c55a");
	script_aes->callp(StringName("finish"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

} // namespace
