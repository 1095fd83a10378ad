#include "core/crypto/aes_context.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include <cstring>

Error AESContext::start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv) {
	ERR_FAIL_COND_V_MSG(mode != MODE_MAX, ERR_ALREADY_IN_USE, "AESContext already started. Call 'finish' before starting a new one.");
	ERR_FAIL_COND_V_MSG(p_mode < 0 || p_mode >= MODE_MAX, ERR_INVALID_PARAMETER, "Invalid mode requested.");
	const int key_bits = int(p_key.size()) * 8;
	// The core would take 192 bits too; scripts get 128 or 256 only.
	ERR_FAIL_COND_V_MSG(key_bits != 128 && key_bits != 256, ERR_INVALID_PARAMETER, "AES key must be either 16 or 32 bytes");
	if (p_mode == MODE_CBC_ENCRYPT || p_mode == MODE_CBC_DECRYPT) {
		ERR_FAIL_COND_V_MSG(p_iv.size() != 16, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes.");
		iv = p_iv;
		// Own the bytes now: update writes the chain into them.
		iv.ptrw();
	}
	// The sizes were checked above, so installing the key cannot fail.
	if (p_mode == MODE_ECB_ENCRYPT || p_mode == MODE_CBC_ENCRYPT) {
		(void)ctx.set_encode_key(p_key.ptr(), size_t(key_bits));
	} else {
		(void)ctx.set_decode_key(p_key.ptr(), size_t(key_bits));
	}
	mode = p_mode;
	return OK;
}

PackedByteArray AESContext::update(const PackedByteArray &p_src) {
	ERR_FAIL_COND_V_MSG(mode < 0 || mode >= MODE_MAX, PackedByteArray(), "AESContext not started. Call 'start' before calling 'update'.");
	const int64_t len = p_src.size();
	if (len % 16) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"len % 16\" is true. Returning: PackedByteArray()", "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
		return PackedByteArray();
	}
	PackedByteArray out;
	out.resize(len);
	const uint8_t *src = p_src.ptr();
	uint8_t *dst = out.ptrw();
	Error err = OK;
	switch (mode) {
		case MODE_ECB_ENCRYPT:
			for (int64_t i = 0; i < len && err == OK; i += 16) {
				err = ctx.encrypt_ecb(src + i, dst + i);
			}
			break;
		case MODE_ECB_DECRYPT:
			for (int64_t i = 0; i < len && err == OK; i += 16) {
				err = ctx.decrypt_ecb(src + i, dst + i);
			}
			break;
		case MODE_CBC_ENCRYPT:
			err = ctx.encrypt_cbc(size_t(len), iv.ptrw(), src, dst);
			break;
		case MODE_CBC_DECRYPT:
			err = ctx.decrypt_cbc(size_t(len), iv.ptrw(), src, dst);
			break;
		default:
			ERR_FAIL_V_MSG(PackedByteArray(), "Bug!");
	}
	if (err != OK) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err != OK\" is true. Returning: PackedByteArray()", "");
		return PackedByteArray();
	}
	return out;
}

PackedByteArray AESContext::get_iv_state() {
	if (mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT\" is true. Returning: PackedByteArray()", "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
		return PackedByteArray();
	}
	PackedByteArray out;
	out.resize(iv.size());
	memcpy(out.ptrw(), iv.ptr(), size_t(iv.size()));
	return out;
}

void AESContext::finish() {
	mode = MODE_MAX;
	iv.clear();
}

void AESContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "mode", "key", "iv"), &AESContext::start, DEFVAL(PackedByteArray()));
	ClassDB::bind_method(D_METHOD("update", "src"), &AESContext::update);
	ClassDB::bind_method(D_METHOD("get_iv_state"), &AESContext::get_iv_state);
	ClassDB::bind_method(D_METHOD("finish"), &AESContext::finish);

	BIND_ENUM_CONSTANT(MODE_ECB_ENCRYPT);
	BIND_ENUM_CONSTANT(MODE_ECB_DECRYPT);
	BIND_ENUM_CONSTANT(MODE_CBC_ENCRYPT);
	BIND_ENUM_CONSTANT(MODE_CBC_DECRYPT);
	BIND_ENUM_CONSTANT(MODE_MAX);
}
