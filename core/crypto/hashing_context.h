#pragma once

// HashingContext: incremental MD5, SHA-1 or SHA-256 over data fed in chunks,
// for scripts (engine code calls the crypto core directly). start, any number
// of update, finish; then start again.

#include "core/error/error_list.h"
#include "core/object/method_bind_types.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

#include <cstdint>

class HashingContext : public RefCounted {
	ZVCLASS(HashingContext, RefCounted);

public:
	enum HashType {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256,
	};

private:
	// The crypto core's context of the hash in progress (which class is
	// chosen by type), owned; null while idle.
	void *ctx = nullptr;
	HashType type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	// Refuses an empty chunk.
	Error update(const Vector<uint8_t> &p_chunk);
	// The digest (16, 20 or 32 bytes), empty on failure; back to idle either way.
	Vector<uint8_t> finish();

	HashingContext() {}
	~HashingContext();
};

VARIANT_ENUM_CAST(HashingContext::HashType);
