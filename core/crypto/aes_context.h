#pragma once

// AESContext: raw AES-128/AES-256 in ECB or CBC mode over 16-byte-aligned
// data, for scripts. No padding is ever added. In the CBC modes the chaining
// value carries over from one update to the next.

#include "core/crypto/crypto_core.h"
#include "core/error/error_list.h"
#include "core/object/method_bind_types.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

#include <cstdint>

class AESContext : public RefCounted {
	ZVCLASS(AESContext, RefCounted);

public:
	enum Mode {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX
	};

private:
	// MODE_MAX while not started.
	Mode mode = MODE_MAX;
	// Key schedule of the last start; finish leaves it in place.
	CryptoCore::AESContext ctx;
	// Current CBC chaining value; empty outside the CBC modes.
	Vector<uint8_t> iv;

protected:
	static void _bind_methods();

public:
	// The key is 16 or 32 bytes; p_iv (16 bytes) is used in the CBC modes only.
	Error start(Mode p_mode, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// p_src must be a multiple of 16 bytes long; empty on failure.
	Vector<uint8_t> update(const Vector<uint8_t> &p_src);
	// The chaining value so far (CBC modes only).
	Vector<uint8_t> get_iv_state();
	void finish();

	AESContext() {}
};

VARIANT_ENUM_CAST(AESContext::Mode);
