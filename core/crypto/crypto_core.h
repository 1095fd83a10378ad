#pragma once

// The engine's always-present layer over the TLS library: a strong random
// generator, incremental and one-shot MD5, SHA-1 and SHA-256, base64, and a
// raw AES block cipher with ECB, CBC and CFB-128 modes. Library result codes
// become OK (zero) or FAILED; only the random generator prints anything.

#include "core/error/error_list.h"
#include "core/string/ustring.h"

#include <cstddef>
#include <cstdint>

class CryptoCore {
public:
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;

	public:
		// Seeds the generator from the entropy collector; once, before the
		// first draw.
		Error init();
		// At most 1024 bytes per call.
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);

		RandomGenerator();
		~RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;
	};

	class MD5Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// Writes 16 bytes.
		Error finish(unsigned char r_hash[16]);

		MD5Context();
		~MD5Context();
		MD5Context(const MD5Context &) = delete;
		MD5Context &operator=(const MD5Context &) = delete;
	};

	class SHA1Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// Writes 20 bytes.
		Error finish(unsigned char r_hash[20]);

		SHA1Context();
		~SHA1Context();
		SHA1Context(const SHA1Context &) = delete;
		SHA1Context &operator=(const SHA1Context &) = delete;
	};

	class SHA256Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// Writes 32 bytes.
		Error finish(unsigned char r_hash[32]);

		SHA256Context();
		~SHA256Context();
		SHA256Context(const SHA256Context &) = delete;
		SHA256Context &operator=(const SHA256Context &) = delete;
	};

	// The key schedule only: callers keep the IV and pass it to each CBC or
	// CFB call, which updates it in place.
	class AESContext {
		void *ctx = nullptr;

	public:
		Error set_encode_key(const uint8_t *p_key, size_t p_bits);
		Error set_decode_key(const uint8_t *p_key, size_t p_bits);
		Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		// CFB runs the cipher forwards both ways: decrypting needs the
		// encoding key.
		Error encrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst);

		AESContext();
		~AESContext();
		AESContext(const AESContext &) = delete;
		AESContext &operator=(const AESContext &) = delete;
	};

	static String b64_encode_str(const uint8_t *p_src, size_t p_src_len);
	static Error b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);

	static Error md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]);
};
