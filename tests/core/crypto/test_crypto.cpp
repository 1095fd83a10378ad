#include "core/crypto/crypto.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

PackedByteArray bytes_of(const char *p_text) {
	PackedByteArray out;
	out.resize(int64_t(strlen(p_text)));
	if (out.size() > 0) {
		memcpy(out.ptrw(), p_text, strlen(p_text));
	}
	return out;
}

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// What the stand-in implementations saw, reset by the fixture.
struct Calls {
	String last_path;
	bool last_public_only = false;
	int loads = 0;
	int saves = 0;
	Error load_result = OK;
	Error save_result = OK;
	bool created_public_only = false;
	bool last_notify = false;
	// Step of the HMAC stand-in that fails: 0 none, 1 start, 2 update.
	int hmac_fail_step = 0;
	String default_certificates_path;
	int default_certificates_calls = 0;
};
Calls calls;

class StubKey : public CryptoKey {
	ZVCLASS(StubKey, CryptoKey);

public:
	bool public_only = false;

	Error load(const String &p_path, bool p_public_only) override {
		calls.loads++;
		calls.last_path = p_path;
		calls.last_public_only = p_public_only;
		public_only = p_public_only;
		return calls.load_result;
	}
	Error save(const String &p_path, bool p_public_only) override {
		calls.saves++;
		calls.last_path = p_path;
		calls.last_public_only = p_public_only;
		return calls.save_result;
	}
	String save_to_string(bool) override { return String(); }
	Error load_from_string(const String &, bool) override { return OK; }
	bool is_public_only() const override { return public_only; }

	static CryptoKey *make(bool p_notify) {
		calls.last_notify = p_notify;
		StubKey *key = memnew(StubKey);
		key->public_only = calls.created_public_only;
		return key;
	}
};

class StubCertificate : public X509Certificate {
	ZVCLASS(StubCertificate, X509Certificate);

public:
	Error load(const String &p_path) override {
		calls.loads++;
		calls.last_path = p_path;
		return calls.load_result;
	}
	Error load_from_memory(const uint8_t *, uint32_t) override { return OK; }
	Error save(const String &p_path) override {
		calls.saves++;
		calls.last_path = p_path;
		return calls.save_result;
	}
	String save_to_string() override { return String(); }
	Error load_from_string(const String &) override { return OK; }

	static X509Certificate *make(bool p_notify) {
		calls.last_notify = p_notify;
		return memnew(StubCertificate);
	}
};

// "Digest" = key bytes followed by message bytes, so a test can see both
// reached the context.
class StubHMAC : public HMACContext {
	ZVCLASS(StubHMAC, HMACContext);

	PackedByteArray acc;

public:
	Error start(HashingContext::HashType, const PackedByteArray &p_key) override {
		acc = p_key;
		return calls.hmac_fail_step == 1 ? ERR_INVALID_PARAMETER : OK;
	}
	Error update(const PackedByteArray &p_data) override {
		acc.append_array(p_data);
		return calls.hmac_fail_step == 2 ? ERR_INVALID_PARAMETER : OK;
	}
	PackedByteArray finish() override { return acc; }

	static HMACContext *make(bool) { return memnew(StubHMAC); }
};

class StubCrypto : public Crypto {
	ZVCLASS(StubCrypto, Crypto);

public:
	String issuer;
	String not_before;
	String not_after;

	PackedByteArray generate_random_bytes(int) override { return PackedByteArray(); }
	Ref<CryptoKey> generate_rsa(int) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey>, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override {
		issuer = p_issuer_name;
		not_before = p_not_before;
		not_after = p_not_after;
		return Ref<X509Certificate>(StubCertificate::make(true));
	}
	PackedByteArray sign(HashingContext::HashType, const PackedByteArray &, Ref<CryptoKey>) override { return PackedByteArray(); }
	bool verify(HashingContext::HashType, const PackedByteArray &, const PackedByteArray &, Ref<CryptoKey>) override { return false; }
	PackedByteArray encrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }
	PackedByteArray decrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }

	static Crypto *make(bool p_notify) {
		calls.last_notify = p_notify;
		return memnew(StubCrypto);
	}
};

void record_default_certificates(const String &p_path) {
	calls.default_certificates_calls++;
	calls.default_certificates_path = p_path;
}

// Starts with no TLS module installed; install() plays the module's start-up.
class CryptoTest : public ObjectModelTest {
protected:
	void install() {
		Crypto::create_func = &StubCrypto::make;
		Crypto::load_default_certificates_func = &record_default_certificates;
		CryptoKey::create_func = &StubKey::make;
		X509Certificate::create_func = &StubCertificate::make;
		HMACContext::create_func = &StubHMAC::make;
	}
	void uninstall() {
		Crypto::create_func = nullptr;
		Crypto::load_default_certificates_func = nullptr;
		CryptoKey::create_func = nullptr;
		X509Certificate::create_func = nullptr;
		HMACContext::create_func = nullptr;
	}

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		calls = Calls();
		uninstall();
	}
	void TearDown() override {
		uninstall();
		ObjectModelTest::TearDown();
	}
};

TEST_F(CryptoTest, FactoriesWithoutModule) {
	Crypto *crypto = nullptr;
	std::string out = capture_reports([&] { crypto = Crypto::create(true); });
	EXPECT_EQ(crypto, nullptr);
	EXPECT_NE(out.find("Method/function failed. Returning: nullptr | Crypto is not available when the mbedtls module is disabled."), std::string::npos) << out;

	HMACContext *hmac = nullptr;
	out = capture_reports([&] { hmac = HMACContext::create(true); });
	EXPECT_EQ(hmac, nullptr);
	EXPECT_NE(out.find("Method/function failed. Returning: nullptr | HMACContext is not available when the mbedtls module is disabled."), std::string::npos) << out;

	// Keys and certificates go quietly: the loader relies on that.
	CryptoKey *key = nullptr;
	X509Certificate *cert = nullptr;
	out = capture_reports([&] {
		key = CryptoKey::create(true);
		cert = X509Certificate::create(true);
		Crypto::load_default_certificates("res://certs.crt");
	});
	EXPECT_EQ(key, nullptr);
	EXPECT_EQ(cert, nullptr);
	EXPECT_EQ(out, "");
}

TEST_F(CryptoTest, FactoriesUseInstalledHooks) {
	install();
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create(false));
	ASSERT_TRUE(crypto.is_valid());
	EXPECT_NE(Object::cast_to<StubCrypto>(crypto.ptr()), nullptr);
	EXPECT_FALSE(calls.last_notify);

	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create(true));
	EXPECT_TRUE(calls.last_notify);
	EXPECT_NE(Object::cast_to<StubKey>(key.ptr()), nullptr);
	Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create(true));
	EXPECT_NE(Object::cast_to<StubCertificate>(cert.ptr()), nullptr);
	Ref<HMACContext> hmac = Ref<HMACContext>(HMACContext::create(true));
	EXPECT_NE(Object::cast_to<StubHMAC>(hmac.ptr()), nullptr);

	Crypto::load_default_certificates("res://bundle.crt");
	EXPECT_EQ(calls.default_certificates_calls, 1);
	EXPECT_EQ(str(calls.default_certificates_path), "res://bundle.crt");
}

TEST_F(CryptoTest, CreatingByClassNameGoesThroughTheFactory) {
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	std::string out = capture_reports([&] {
		EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
		EXPECT_EQ(ClassDB::instantiate("CryptoKey"), nullptr);
	});
	EXPECT_NE(out.find("Crypto is not available when the mbedtls module is disabled."), std::string::npos) << out;

	install();
	Ref<Crypto> crypto = Ref<Crypto>(Object::cast_to<Crypto>(ClassDB::instantiate("Crypto")));
	EXPECT_NE(Object::cast_to<StubCrypto>(crypto.ptr()), nullptr);
	Ref<CryptoKey> key = Ref<CryptoKey>(Object::cast_to<CryptoKey>(ClassDB::instantiate("CryptoKey")));
	EXPECT_NE(Object::cast_to<StubKey>(key.ptr()), nullptr);
}

TEST_F(CryptoTest, ConstantTimeCompare) {
	struct Case {
		const char *trusted;
		const char *received;
		bool equal;
	};
	const Case cases[] = {
		{ "", "", true },
		{ "abc", "abc", true },
		{ "abc", "abd", false }, // last byte only
		{ "xbc", "abc", false }, // first byte only
		{ "abc", "abcd", false },
		{ "", "a", false },
	};
	install();
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create(true));
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.trusted) + " vs " + c.received);
		EXPECT_EQ(crypto->constant_time_compare(bytes_of(c.trusted), bytes_of(c.received)), c.equal);
	}
	// Bytes past an ASCII range, and a difference only in the high bit.
	PackedByteArray a = bytes_of("\x80\xff");
	PackedByteArray b = bytes_of("\x00\xff");
	EXPECT_FALSE(crypto->constant_time_compare(a, b));
}

TEST_F(CryptoTest, HmacDigestWithoutContextReportsBoth) {
	install();
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create(true));
	HMACContext::create_func = nullptr;
	PackedByteArray digest;
	const std::string out = capture_reports([&] { digest = crypto->hmac_digest(HashingContext::HASH_SHA256, bytes_of("k"), bytes_of("m")); });
	EXPECT_TRUE(digest.is_empty());
	EXPECT_NE(out.find("HMACContext is not available when the mbedtls module is disabled."), std::string::npos) << out;
	EXPECT_NE(out.find("Condition \"ctx.is_null()\" is true. Returning: PackedByteArray() | HMAC is not available without mbedtls module."), std::string::npos) << out;
}

TEST_F(CryptoTest, HmacDigestRunsTheContext) {
	install();
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create(true));
	EXPECT_EQ(crypto->hmac_digest(HashingContext::HASH_SHA1, bytes_of("key"), bytes_of("msg")), bytes_of("keymsg"));

	for (int step : { 1, 2 }) {
		SCOPED_TRACE(step);
		calls.hmac_fail_step = step;
		PackedByteArray digest = bytes_of("x");
		const std::string out = capture_reports([&] { digest = crypto->hmac_digest(HashingContext::HASH_SHA1, bytes_of("key"), bytes_of("msg")); });
		EXPECT_TRUE(digest.is_empty());
		EXPECT_NE(out.find("Condition \"err != OK\" is true. Returning: PackedByteArray()"), std::string::npos) << out;
	}
}

TEST_F(CryptoTest, SelfSignedCertificateDefaultsByName) {
	install();
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create(true));
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create(true));
	const Variant cert = crypto->call("generate_self_signed_certificate", Variant(key.ptr()));
	EXPECT_NE(Object::cast_to<StubCertificate>(cert.get_validated_object()), nullptr);
	const StubCrypto *stub = Object::cast_to<StubCrypto>(crypto.ptr());
	EXPECT_EQ(str(stub->issuer), "CN=myserver,O=myorganisation,C=IT");
	EXPECT_EQ(str(stub->not_before), "20140101000000");
	EXPECT_EQ(str(stub->not_after), "20340101000000");

	// Dispatch by name reaches the non-virtual helpers too.
	EXPECT_EQ(crypto->call("constant_time_compare", bytes_of("ab"), bytes_of("ab")), Variant(true));
}

TEST_F(CryptoTest, TLSOptionsConstructors) {
	install();
	Ref<X509Certificate> chain = Ref<X509Certificate>(X509Certificate::create(true));
	Ref<X509Certificate> own = Ref<X509Certificate>(X509Certificate::create(true));
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create(true));

	Ref<TLSOptions> plain = TLSOptions::client();
	EXPECT_FALSE(plain->is_server());
	EXPECT_FALSE(plain->is_unsafe_client());
	EXPECT_TRUE(plain->get_common_name_override().is_empty());
	EXPECT_TRUE(plain->get_trusted_ca_chain().is_null());
	EXPECT_TRUE(plain->get_private_key().is_null());
	EXPECT_TRUE(plain->get_own_certificate().is_null());

	Ref<TLSOptions> client = TLSOptions::client(chain, "example.org");
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_EQ(client->get_trusted_ca_chain(), chain);
	EXPECT_EQ(str(client->get_common_name_override()), "example.org");

	Ref<TLSOptions> unsafe = TLSOptions::client_unsafe(chain);
	EXPECT_TRUE(unsafe->is_unsafe_client());
	EXPECT_FALSE(unsafe->is_server());
	EXPECT_EQ(unsafe->get_trusted_ca_chain(), chain);
	EXPECT_TRUE(unsafe->get_common_name_override().is_empty());

	Ref<TLSOptions> server = TLSOptions::server(key, own);
	EXPECT_TRUE(server->is_server());
	EXPECT_FALSE(server->is_unsafe_client());
	EXPECT_EQ(server->get_private_key(), key);
	EXPECT_EQ(server->get_own_certificate(), own);
	EXPECT_TRUE(server->get_trusted_ca_chain().is_null());

	// Each call makes a fresh object: options are shared, never mutated.
	EXPECT_NE(TLSOptions::client().ptr(), TLSOptions::client().ptr());
}

TEST_F(CryptoTest, TLSOptionsStaticConstructorsByName) {
	// Making one first binds the class's methods.
	Ref<TLSOptions> probe = TLSOptions::client();
	MethodBind *client = ClassDB::get_method("TLSOptions", "client");
	ASSERT_NE(client, nullptr);
	Callable::CallError ce;
	// No arguments: both defaults apply.
	Variant made = client->call(nullptr, nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	Ref<TLSOptions> opts = Ref<TLSOptions>(Object::cast_to<TLSOptions>(made.get_validated_object()));
	ASSERT_TRUE(opts.is_valid());
	EXPECT_FALSE(opts->is_server());
	EXPECT_FALSE(opts->is_unsafe_client());
	EXPECT_TRUE(opts->get_trusted_ca_chain().is_null());

	MethodBind *unsafe = ClassDB::get_method("TLSOptions", "client_unsafe");
	ASSERT_NE(unsafe, nullptr);
	made = unsafe->call(nullptr, nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	opts = Ref<TLSOptions>(Object::cast_to<TLSOptions>(made.get_validated_object()));
	ASSERT_TRUE(opts.is_valid());
	EXPECT_TRUE(opts->is_unsafe_client());
}

TEST_F(CryptoTest, LoaderTypesAndExtensions) {
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	std::string joined;
	for (const String &e : extensions) {
		joined += str(e) + ",";
	}
	EXPECT_EQ(joined, "crt,key,pub,");

	struct TypeCase {
		const char *path;
		const char *type;
	};
	const TypeCase types[] = {
		{ "res://a.crt", "X509Certificate" },
		{ "res://A.CRT", "X509Certificate" },
		{ "user://id.key", "CryptoKey" },
		{ "user://id.Pub", "CryptoKey" },
		{ "res://cert.pem", "" },
		{ "res://certs.crt/file", "" },
		{ "res://noext", "" },
		{ "res://a.crt.bak", "" },
	};
	for (const TypeCase &c : types) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(str(loader->get_resource_type(c.path)), c.type);
	}

	EXPECT_TRUE(loader->handles_type("X509Certificate"));
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("TLSOptions"));
}

TEST_F(CryptoTest, LoaderLoads) {
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	EXPECT_TRUE(loader->load("res://a.crt").is_null());
	EXPECT_TRUE(loader->load("res://a.key").is_null());
	EXPECT_EQ(calls.loads, 0);

	install();
	struct LoadCase {
		const char *path;
		bool is_key;
		bool public_only;
	};
	const LoadCase cases[] = {
		{ "res://a.crt", false, false },
		{ "res://a.key", true, false },
		{ "res://a.PUB", true, true },
	};
	for (const LoadCase &c : cases) {
		SCOPED_TRACE(c.path);
		calls.loads = 0;
		Ref<Resource> res = loader->load(c.path);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(calls.loads, 1);
		EXPECT_EQ(str(calls.last_path), c.path);
		if (c.is_key) {
			const CryptoKey *key = Object::cast_to<CryptoKey>(res.ptr());
			ASSERT_NE(key, nullptr);
			EXPECT_EQ(calls.last_public_only, c.public_only);
			EXPECT_EQ(key->is_public_only(), c.public_only);
		} else {
			EXPECT_NE(Object::cast_to<X509Certificate>(res.ptr()), nullptr);
		}
	}

	// A file that fails to load still yields its object; the error slot is
	// not the loader's to fill.
	calls.load_result = ERR_FILE_NOT_FOUND;
	Error err = ERR_BUSY;
	Ref<Resource> missing = loader->load("res://missing.key", String(), &err);
	EXPECT_NE(Object::cast_to<CryptoKey>(missing.ptr()), nullptr);
	EXPECT_EQ(err, ERR_BUSY);

	calls.loads = 0;
	EXPECT_TRUE(loader->load("res://a.pem").is_null());
	EXPECT_EQ(calls.loads, 0);
}

TEST_F(CryptoTest, SaverRecognizesAndOffersExtensions) {
	install();
	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<Resource> cert = Ref<X509Certificate>(X509Certificate::create(true));
	Ref<Resource> private_key = Ref<CryptoKey>(CryptoKey::create(true));
	calls.created_public_only = true;
	Ref<Resource> public_key = Ref<CryptoKey>(CryptoKey::create(true));
	Ref<Resource> other;
	other.instantiate();

	struct Case {
		Ref<Resource> res;
		bool recognized;
		const char *extensions;
	};
	const Case cases[] = {
		{ cert, true, "crt," },
		{ private_key, true, "key,pub," },
		{ public_key, true, "pub," },
		{ other, false, "" },
		{ Ref<Resource>(), false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extensions);
		EXPECT_EQ(saver->recognize(c.res), c.recognized);
		List<String> extensions;
		saver->get_recognized_extensions(c.res, &extensions);
		std::string joined;
		for (const String &e : extensions) {
			joined += str(e) + ",";
		}
		EXPECT_EQ(joined, c.extensions);
	}
}

TEST_F(CryptoTest, SaverSaves) {
	install();
	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<Resource> cert = Ref<X509Certificate>(X509Certificate::create(true));
	Ref<Resource> key = Ref<CryptoKey>(CryptoKey::create(true));

	EXPECT_EQ(saver->save(cert, "user://c.crt"), OK);
	EXPECT_EQ(str(calls.last_path), "user://c.crt");

	struct KeyCase {
		const char *path;
		bool public_only;
	};
	const KeyCase key_cases[] = {
		{ "user://k.key", false },
		{ "user://k.pub", true },
		{ "user://k.PUB", true },
		{ "user://k.pub/k.key", false },
	};
	for (const KeyCase &c : key_cases) {
		SCOPED_TRACE(c.path);
		calls.last_public_only = !c.public_only;
		EXPECT_EQ(saver->save(key, c.path, 0xffffffffu), OK);
		EXPECT_EQ(calls.last_public_only, c.public_only);
	}

	Ref<Resource> other;
	other.instantiate();
	Error err = OK;
	std::string out = capture_reports([&] { err = saver->save(other, "user://r.key"); });
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_NE(out.find("Method/function failed. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << out;

	calls.save_result = ERR_FILE_CANT_WRITE;
	out = capture_reports([&] { err = saver->save(key, "user://k.key"); });
	EXPECT_EQ(err, ERR_FILE_CANT_WRITE);
	EXPECT_NE(out.find("Condition \"err != OK\" is true. Returning: err | Cannot save Crypto resource to file 'user://k.key'."), std::string::npos) << out;
}

} // namespace
