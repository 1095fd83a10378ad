#include "core/crypto/hashing_context.h"

#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

Vector<uint8_t> bytes_of(const char *p_text) {
	Vector<uint8_t> out;
	out.resize(int64_t(strlen(p_text)));
	if (out.size() > 0) {
		memcpy(out.ptrw(), p_text, strlen(p_text));
	}
	return out;
}

std::string hex(const Vector<uint8_t> &p_bytes) {
	return std::string(String::hex_encode_buffer(p_bytes.ptr(), int(p_bytes.size())).utf8().get_data());
}

class HashingContextTest : public ObjectModelTest {
protected:
	Ref<HashingContext> ctx;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ctx.instantiate();
	}
	void TearDown() override {
		ctx.unref();
		ObjectModelTest::TearDown();
	}
};

struct DigestCase {
	HashingContext::HashType type;
	const char *empty;
	const char *abc;
};

const DigestCase DIGESTS[] = {
	{ HashingContext::HASH_MD5, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72" },
	{ HashingContext::HASH_SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d" },
	{ HashingContext::HASH_SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
};

TEST_F(HashingContextTest, DigestsOverChunks) {
	for (const DigestCase &c : DIGESTS) {
		SCOPED_TRACE(int(c.type));
		// No update at all: the digest of empty input.
		ASSERT_EQ(ctx->start(c.type), OK);
		EXPECT_EQ(hex(ctx->finish()), c.empty);

		// The same object goes on with the next hash; chunks add up, and a
		// refused empty chunk changes nothing.
		ASSERT_EQ(ctx->start(c.type), OK);
		EXPECT_EQ(ctx->update(bytes_of("a")), OK);
		Error err = OK;
		const std::string reports = capture_reports([&] { err = ctx->update(Vector<uint8_t>()); });
		EXPECT_EQ(err, FAILED);
		EXPECT_NE(reports.find("Condition \"len == 0\" is true. Returning: FAILED"), std::string::npos) << reports;
		EXPECT_EQ(ctx->update(bytes_of("bc")), OK);
		EXPECT_EQ(hex(ctx->finish()), c.abc);
	}
}

TEST_F(HashingContextTest, CallOrderErrors) {
	std::string reports = capture_reports([&] {
		EXPECT_EQ(ctx->update(bytes_of("x")), ERR_UNCONFIGURED);
		EXPECT_TRUE(ctx->finish().is_empty());
	});
	EXPECT_NE(reports.find("Parameter \"ctx\" is null."), std::string::npos) << reports;

	reports = capture_reports([&] { EXPECT_EQ(ctx->start(HashingContext::HashType(3)), ERR_UNAVAILABLE); });
	EXPECT_NE(reports.find("Parameter \"ctx\" is null."), std::string::npos) << reports;

	// A second start is refused and the first hash goes on.
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	EXPECT_EQ(ctx->update(bytes_of("ab")), OK);
	reports = capture_reports([&] { EXPECT_EQ(ctx->start(HashingContext::HASH_MD5), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;
	EXPECT_EQ(ctx->update(bytes_of("c")), OK);
	EXPECT_EQ(hex(ctx->finish()), DIGESTS[2].abc);

	// finish returned to idle.
	capture_reports([&] { EXPECT_TRUE(ctx->finish().is_empty()); });
}

TEST_F(HashingContextTest, DestroyingAnActiveHashIsClean) {
	Ref<HashingContext> other;
	other.instantiate();
	ASSERT_EQ(other->start(HashingContext::HASH_SHA1), OK);
	EXPECT_EQ(other->update(bytes_of("abc")), OK);
	other.unref();
}

TEST_F(HashingContextTest, ScriptInterface) {
	ClassDB::register_class<HashingContext>();
	bool ok = false;
	EXPECT_EQ(ClassDB::get_integer_constant(StringName("HashingContext"), StringName("HASH_SHA256"), &ok), 2);
	EXPECT_TRUE(ok);
	Object *obj = ClassDB::instantiate(StringName("HashingContext"));
	ASSERT_NE(obj, nullptr);
	Ref<HashingContext> script_ctx(static_cast<HashingContext *>(obj));
	Callable::CallError ce;
	const Variant type(int64_t(HashingContext::HASH_MD5));
	const Variant *start_args[] = { &type };
	EXPECT_EQ(int64_t(script_ctx->callp(StringName("start"), start_args, 1, ce)), int64_t(OK));
	const Variant chunk(bytes_of("abc"));
	const Variant *update_args[] = { &chunk };
	EXPECT_EQ(int64_t(script_ctx->callp(StringName("update"), update_args, 1, ce)), int64_t(OK));
	const Vector<uint8_t> digest = script_ctx->callp(StringName("finish"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(hex(digest), DIGESTS[0].abc);
}

} // namespace
