#include "core/crypto/crypto_core.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/version.h>

#include <new>

// The one-shot and incremental digest calls lost their "_ret" suffix when
// the library's older void forms were removed.
#if MBEDTLS_VERSION_MAJOR >= 3
#define ZV_MBEDTLS_RET(m_name) m_name
#else
#define ZV_MBEDTLS_RET(m_name) m_name##_ret
#endif

static Error _result(int p_ret) {
	return p_ret == 0 ? OK : FAILED;
}

// The entropy source the library calls when it is built to take its
// entropy from the platform layer: the whole request in one OS call, or
// failure.
extern "C" int mbedtls_hardware_poll(void *p_data, unsigned char *r_output, size_t p_len, size_t *r_olen) {
	(void)p_data;
	*r_olen = 0;
	const Error err = OS::get_singleton() ? OS::get_singleton()->get_entropy(r_output, int(p_len)) : FAILED;
	if (err != OK) {
		_err_print_error_nomsg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err\" is true. Returning: -0x003C");
		return MBEDTLS_ERR_ENTROPY_SOURCE_FAILED;
	}
	*r_olen = p_len;
	return 0;
}

// Library contexts live in engine memory.
template <typename T>
static T *_new_context() {
	return static_cast<T *>(Memory::alloc_static(sizeof(T)));
}

// Random generator.

CryptoCore::RandomGenerator::RandomGenerator() {
	entropy = _new_context<mbedtls_entropy_context>();
	mbedtls_entropy_init(static_cast<mbedtls_entropy_context *>(entropy));
	ctx = _new_context<mbedtls_ctr_drbg_context>();
	mbedtls_ctr_drbg_init(static_cast<mbedtls_ctr_drbg_context *>(ctx));
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	mbedtls_ctr_drbg_free(static_cast<mbedtls_ctr_drbg_context *>(ctx));
	Memory::free_static(ctx);
	mbedtls_entropy_free(static_cast<mbedtls_entropy_context *>(entropy));
	Memory::free_static(entropy);
}

Error CryptoCore::RandomGenerator::init() {
	const int ret = mbedtls_ctr_drbg_seed(static_cast<mbedtls_ctr_drbg_context *>(ctx), mbedtls_entropy_func, entropy, nullptr, 0);
	if (ret) {
		ERR_FAIL_COND_V_MSG(ret, FAILED, vformat(" failed\n  ! mbedtls_ctr_drbg_seed returned an error %d.", ret));
	}
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int ret = mbedtls_ctr_drbg_random(static_cast<mbedtls_ctr_drbg_context *>(ctx), r_buffer, p_bytes);
	if (ret) {
		ERR_FAIL_COND_V_MSG(ret, FAILED, vformat(" failed\n  ! mbedtls_ctr_drbg_random returned an error %d.", ret));
	}
	return OK;
}

// Digest contexts.

CryptoCore::MD5Context::MD5Context() {
	ctx = _new_context<mbedtls_md5_context>();
	mbedtls_md5_init(static_cast<mbedtls_md5_context *>(ctx));
}

CryptoCore::MD5Context::~MD5Context() {
	mbedtls_md5_free(static_cast<mbedtls_md5_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::MD5Context::start() {
	return _result(ZV_MBEDTLS_RET(mbedtls_md5_starts)(static_cast<mbedtls_md5_context *>(ctx)));
}

Error CryptoCore::MD5Context::update(const uint8_t *p_src, size_t p_len) {
	return _result(ZV_MBEDTLS_RET(mbedtls_md5_update)(static_cast<mbedtls_md5_context *>(ctx), p_src, p_len));
}

Error CryptoCore::MD5Context::finish(unsigned char r_hash[16]) {
	return _result(ZV_MBEDTLS_RET(mbedtls_md5_finish)(static_cast<mbedtls_md5_context *>(ctx), r_hash));
}

CryptoCore::SHA1Context::SHA1Context() {
	ctx = _new_context<mbedtls_sha1_context>();
	mbedtls_sha1_init(static_cast<mbedtls_sha1_context *>(ctx));
}

CryptoCore::SHA1Context::~SHA1Context() {
	mbedtls_sha1_free(static_cast<mbedtls_sha1_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::SHA1Context::start() {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha1_starts)(static_cast<mbedtls_sha1_context *>(ctx)));
}

Error CryptoCore::SHA1Context::update(const uint8_t *p_src, size_t p_len) {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha1_update)(static_cast<mbedtls_sha1_context *>(ctx), p_src, p_len));
}

Error CryptoCore::SHA1Context::finish(unsigned char r_hash[20]) {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha1_finish)(static_cast<mbedtls_sha1_context *>(ctx), r_hash));
}

CryptoCore::SHA256Context::SHA256Context() {
	ctx = _new_context<mbedtls_sha256_context>();
	mbedtls_sha256_init(static_cast<mbedtls_sha256_context *>(ctx));
}

CryptoCore::SHA256Context::~SHA256Context() {
	mbedtls_sha256_free(static_cast<mbedtls_sha256_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::SHA256Context::start() {
	// The second argument picks SHA-256 over SHA-224.
	return _result(ZV_MBEDTLS_RET(mbedtls_sha256_starts)(static_cast<mbedtls_sha256_context *>(ctx), 0));
}

Error CryptoCore::SHA256Context::update(const uint8_t *p_src, size_t p_len) {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha256_update)(static_cast<mbedtls_sha256_context *>(ctx), p_src, p_len));
}

Error CryptoCore::SHA256Context::finish(unsigned char r_hash[32]) {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha256_finish)(static_cast<mbedtls_sha256_context *>(ctx), r_hash));
}

// AES.

CryptoCore::AESContext::AESContext() {
	ctx = _new_context<mbedtls_aes_context>();
	mbedtls_aes_init(static_cast<mbedtls_aes_context *>(ctx));
}

CryptoCore::AESContext::~AESContext() {
	mbedtls_aes_free(static_cast<mbedtls_aes_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t *p_key, size_t p_bits) {
	return _result(mbedtls_aes_setkey_enc(static_cast<mbedtls_aes_context *>(ctx), p_key, (unsigned int)p_bits));
}

Error CryptoCore::AESContext::set_decode_key(const uint8_t *p_key, size_t p_bits) {
	return _result(mbedtls_aes_setkey_dec(static_cast<mbedtls_aes_context *>(ctx), p_key, (unsigned int)p_bits));
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return _result(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return _result(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return _result(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return _result(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t offset = 0;
	return _result(mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_length, &offset, p_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t offset = 0;
	return _result(mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_length, &offset, p_iv, p_src, r_dst));
}

// Base64.

String CryptoCore::b64_encode_str(const uint8_t *p_src, size_t p_src_len) {
	const size_t size = p_src_len / 3 * 4 + 5;
	Vector<uint8_t> buffer;
	if (buffer.resize(int64_t(size)) != OK) {
		return String();
	}
	uint8_t *w = buffer.ptrw();
	size_t written = 0;
	const int ret = mbedtls_base64_encode(w, size, &written, p_src, p_src_len);
	w[written] = 0;
	if (ret) {
		return String();
	}
	return String(reinterpret_cast<const char *>(w));
}

Error CryptoCore::b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	return _result(mbedtls_base64_encode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}

Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	return _result(mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}

// One-shot digests.

Error CryptoCore::md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]) {
	return _result(ZV_MBEDTLS_RET(mbedtls_md5)(p_src, p_src_len, r_hash));
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]) {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha1)(p_src, p_src_len, r_hash));
}

Error CryptoCore::sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]) {
	return _result(ZV_MBEDTLS_RET(mbedtls_sha256)(p_src, p_src_len, r_hash, 0));
}
