#pragma once

// The engine-facing face of public-key cryptography and TLS set-up. Crypto,
// CryptoKey, X509Certificate and HMACContext are abstract: the TLS library
// module installs one creation hook per class at start-up and clears it at
// shutdown, and without it each factory yields nothing. TLSOptions says how
// a TLS client or server authenticates. The resource format loader and
// saver read and write keys and certificates as "crt", "key" and "pub"
// files through those classes.

#include "core/crypto/hashing_context.h"
#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

#include <cstdint>

class CryptoKey : public Resource {
	ZVCLASS(CryptoKey, Resource);

protected:
	static void _bind_methods();

public:
	// Installed by the TLS library module; null without it.
	static inline CryptoKey *(*create_func)(bool p_notify_postinitialize) = nullptr;
	// The module's new key, or null (silently) without the module.
	static CryptoKey *create(bool p_notify_postinitialize = true);

	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	// True when only the public half is held.
	virtual bool is_public_only() const = 0;
};

class X509Certificate : public Resource {
	ZVCLASS(X509Certificate, Resource);

protected:
	static void _bind_methods();

public:
	static inline X509Certificate *(*create_func)(bool p_notify_postinitialize) = nullptr;
	// The module's new certificate, or null (silently) without the module.
	static X509Certificate *create(bool p_notify_postinitialize = true);

	virtual Error load(const String &p_path) = 0;
	// Parses certificates already in memory (bundles, generated ones); not
	// offered to scripts.
	virtual Error load_from_memory(const uint8_t *p_buffer, uint32_t p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string) = 0;
};

class HMACContext : public RefCounted {
	ZVCLASS(HMACContext, RefCounted);

protected:
	static void _bind_methods();

public:
	static inline HMACContext *(*create_func)(bool p_notify_postinitialize) = nullptr;
	// The module's new context; reports and returns null without the module.
	static HMACContext *create(bool p_notify_postinitialize = true);

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;
};

class Crypto : public RefCounted {
	ZVCLASS(Crypto, RefCounted);

protected:
	static void _bind_methods();

public:
	static inline Crypto *(*create_func)(bool p_notify_postinitialize) = nullptr;
	// Loads the certificates TLS clients trust by default.
	static inline void (*load_default_certificates_func)(const String &p_path) = nullptr;

	// The module's new object; reports and returns null without the module.
	static Crypto *create(bool p_notify_postinitialize = true);
	// Does nothing without the module.
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bits) = 0;
	// Dates are 14 digits (year to second); the issuer a comma-separated
	// list of X.509 name attributes.
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;
	virtual PackedByteArray sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, Ref<CryptoKey> p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, Ref<CryptoKey> p_key) = 0;
	virtual PackedByteArray encrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_plaintext) = 0;
	virtual PackedByteArray decrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_ciphertext) = 0;

	// One-shot HMAC through an HMACContext; empty when none is available or
	// it fails.
	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Time depends on the length only, never on where the bytes differ.
	bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);
};

class TLSOptions : public RefCounted {
	ZVCLASS(TLSOptions, RefCounted);

public:
	enum Mode {
		MODE_CLIENT = 0,
		MODE_CLIENT_UNSAFE = 1,
		MODE_SERVER = 2,
	};

private:
	// Set once by the static constructors, read-only afterwards, so any
	// thread may read them.
	Mode mode = MODE_CLIENT;
	String common_name;
	Ref<X509Certificate> trusted_cas;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

protected:
	static void _bind_methods();

public:
	// Verifies the server against p_trusted_chain (the default certificates
	// when null) and its name against p_common_name_override (the host name
	// when empty).
	static Ref<TLSOptions> client(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	// Skips the name check, and all verification when the chain is null.
	static Ref<TLSOptions> client_unsafe(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate);

	bool is_server() const { return mode == MODE_SERVER; }
	bool is_unsafe_client() const { return mode == MODE_CLIENT_UNSAFE; }
	String get_common_name_override() const { return common_name; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_cas; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }
};

// Reads "crt" files as certificates, "key" files as keys and "pub" files
// as public keys, through the TLS module's classes.
class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
	// A file that fails to parse still yields its object; null only when no
	// implementation exists or the extension is not ours. r_error is left
	// untouched: the implementation reports its own failures.
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};

// Writes certificates and keys; a private key saved under "pub" writes only
// its public half.
class ResourceFormatSaverCrypto : public RefCounted {
	ZVCLASS(ResourceFormatSaverCrypto, RefCounted);

public:
	// p_flags are ignored.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	bool recognize(const Ref<Resource> &p_resource) const;
};
