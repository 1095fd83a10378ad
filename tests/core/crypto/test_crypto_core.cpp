#include "core/crypto/crypto_core.h"

#include "core/string/ustring.h"

#include "../object/report_capture.h"
#include "../os/headless_test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hex(const uint8_t *p_bytes, size_t p_len) {
	return std::string(String::hex_encode_buffer(p_bytes, int(p_len)).utf8().get_data());
}

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

const uint8_t *bytes_of(const char *p_text) {
	return reinterpret_cast<const uint8_t *>(p_text);
}

TEST(CryptoCore, OneShotDigestsOfKnownInputs) {
	struct Case {
		const char *input;
		const char *md5;
		const char *sha1;
		const char *sha256;
	};
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
	};
	for (const Case &c : cases) {
		unsigned char md5[16];
		unsigned char sha1[20];
		unsigned char sha256[32];
		const size_t len = strlen(c.input);
		ASSERT_EQ(CryptoCore::md5(bytes_of(c.input), len, md5), OK);
		ASSERT_EQ(CryptoCore::sha1(bytes_of(c.input), len, sha1), OK);
		ASSERT_EQ(CryptoCore::sha256(bytes_of(c.input), len, sha256), OK);
		EXPECT_EQ(hex(md5, 16), c.md5);
		EXPECT_EQ(hex(sha1, 20), c.sha1);
		EXPECT_EQ(hex(sha256, 32), c.sha256);
	}
	EXPECT_EQ(text_of(String("abc").sha256_text()), cases[1].sha256);
}

TEST(CryptoCore, IncrementalContextsMatchOneShot) {
	const char *text = "The quick brown fox jumps over the lazy dog";
	const size_t len = strlen(text);
	unsigned char expected[32];
	ASSERT_EQ(CryptoCore::sha256(bytes_of(text), len, expected), OK);

	CryptoCore::SHA256Context ctx;
	ASSERT_EQ(ctx.start(), OK);
	ASSERT_EQ(ctx.update(bytes_of(text), 10), OK);
	ASSERT_EQ(ctx.update(bytes_of(text), 0), OK); // A zero length changes nothing.
	ASSERT_EQ(ctx.update(bytes_of(text) + 10, len - 10), OK);
	unsigned char got[32];
	ASSERT_EQ(ctx.finish(got), OK);
	EXPECT_EQ(hex(got, 32), hex(expected, 32));

	CryptoCore::MD5Context md5;
	unsigned char md5_digest[16];
	ASSERT_EQ(md5.start(), OK);
	ASSERT_EQ(md5.update(bytes_of(text), len), OK);
	ASSERT_EQ(md5.finish(md5_digest), OK);
	EXPECT_EQ(hex(md5_digest, 16), "9e107d9d372bb6826bd81d3542a419d6");

	CryptoCore::SHA1Context sha1;
	unsigned char sha1_digest[20];
	ASSERT_EQ(sha1.start(), OK);
	ASSERT_EQ(sha1.update(bytes_of(text), len), OK);
	ASSERT_EQ(sha1.finish(sha1_digest), OK);
	EXPECT_EQ(hex(sha1_digest, 20), "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12");
}

TEST(CryptoCore, Base64) {
	struct Case {
		const char *input;
		const char *encoded;
	};
	const Case cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foobar", "Zm9vYmFy" } };
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(CryptoCore::b64_encode_str(bytes_of(c.input), strlen(c.input))), c.encoded);
		uint8_t decoded[16] = {};
		size_t written = 0;
		ASSERT_EQ(CryptoCore::b64_decode(decoded, sizeof(decoded), &written, bytes_of(c.encoded), strlen(c.encoded)), OK);
		EXPECT_EQ(std::string(reinterpret_cast<const char *>(decoded), written), c.input);
	}
	uint8_t out[16];
	size_t written = 0;
	EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &written, bytes_of("Zm9v!"), 5), FAILED);
	EXPECT_EQ(CryptoCore::b64_encode(out, 4, &written, bytes_of("foo"), 3), FAILED); // No room for the terminator.
}

TEST(CryptoCore, AesModes) {
	// The first block of the FIPS-197 appendix C.1 example (AES-128).
	uint8_t key[16];
	uint8_t plain[16];
	for (int i = 0; i < 16; i++) {
		key[i] = uint8_t(i);
		plain[i] = uint8_t(i * 0x11);
	}
	CryptoCore::AESContext aes;
	ASSERT_EQ(aes.set_encode_key(key, 128), OK);
	uint8_t cipher[16];
	ASSERT_EQ(aes.encrypt_ecb(plain, cipher), OK);
	EXPECT_EQ(hex(cipher, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
	ASSERT_EQ(aes.set_decode_key(key, 128), OK);
	uint8_t back[16];
	ASSERT_EQ(aes.decrypt_ecb(cipher, back), OK);
	EXPECT_EQ(memcmp(back, plain, 16), 0);

	uint8_t key192[24] = {};
	EXPECT_EQ(aes.set_encode_key(key192, 192), OK);
	EXPECT_EQ(aes.set_encode_key(key, 100), FAILED);

	// CBC: lengths must be whole blocks; the IV carries the chain.
	ASSERT_EQ(aes.set_encode_key(key, 128), OK);
	uint8_t iv[16] = {};
	uint8_t data[32];
	for (int i = 0; i < 32; i++) {
		data[i] = uint8_t(i);
	}
	uint8_t encrypted[32];
	EXPECT_EQ(aes.encrypt_cbc(0, iv, data, encrypted), OK);
	EXPECT_EQ(aes.encrypt_cbc(20, iv, data, encrypted), FAILED);
	ASSERT_EQ(aes.encrypt_cbc(32, iv, data, encrypted), OK);
	ASSERT_EQ(aes.set_decode_key(key, 128), OK);
	uint8_t iv2[16] = {};
	uint8_t decrypted[32];
	ASSERT_EQ(aes.decrypt_cbc(32, iv2, encrypted, decrypted), OK);
	EXPECT_EQ(memcmp(decrypted, data, 32), 0);

	// CFB decrypts with the encoding key, any length, in place.
	ASSERT_EQ(aes.set_encode_key(key, 128), OK);
	uint8_t stream[21];
	memcpy(stream, data, 21);
	uint8_t cfb_iv[16] = { 1 };
	ASSERT_EQ(aes.encrypt_cfb(21, cfb_iv, stream, stream), OK);
	EXPECT_NE(memcmp(stream, data, 21), 0);
	uint8_t cfb_iv2[16] = { 1 };
	ASSERT_EQ(aes.decrypt_cfb(21, cfb_iv2, stream, stream), OK);
	EXPECT_EQ(memcmp(stream, data, 21), 0);
}

TEST(CryptoCore, RandomGeneratorDrawsUpToItsRequestLimit) {
	TestOS os;
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	std::vector<uint8_t> first(1024), second(1024);
	EXPECT_EQ(rng.get_random_bytes(first.data(), 0), OK);
	ASSERT_EQ(rng.get_random_bytes(first.data(), 1024), OK);
	ASSERT_EQ(rng.get_random_bytes(second.data(), 1024), OK);
	EXPECT_NE(first, second);
	std::vector<uint8_t> too_many(1025);
	const std::string report = capture_reports([&] { EXPECT_EQ(rng.get_random_bytes(too_many.data(), 1025), FAILED); });
	EXPECT_NE(report.find("Condition \"ret\" is true. Returning: FAILED"), std::string::npos) << report;
}

} // namespace
