#include "core/variant/variant_call.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"

#include "tests/core/math/math_report_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using CE = Callable::CallError;

using Report = MathReport;

struct Outcome {
	Variant result;
	CE error;
	std::vector<Report> reports;
};

class PackedByteArrayCompressionTest : public MathReportTest {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		MathReportTest::SetUp();
	}

	// A checked call by name, with the reports it made.
	Outcome call(const PackedByteArray &p_bytes, const char *p_method, std::vector<Variant> p_args = {}) {
		Variant base = p_bytes;
		std::vector<const Variant *> argptrs;
		for (const Variant &arg : p_args) {
			argptrs.push_back(&arg);
		}
		Outcome outcome;
		reports.clear();
		testing::internal::CaptureStderr();
		base.callp(StringName(p_method), argptrs.data(), int(argptrs.size()), outcome.result, outcome.error);
		testing::internal::GetCapturedStderr();
		outcome.reports = std::move(reports);
		reports.clear();
		return outcome;
	}

	PackedByteArray call_ok(const PackedByteArray &p_bytes, const char *p_method, std::vector<Variant> p_args = {}) {
		Outcome outcome = call(p_bytes, p_method, std::move(p_args));
		EXPECT_EQ(outcome.error.error, CE::CALL_OK) << p_method;
		EXPECT_TRUE(outcome.reports.empty()) << p_method << ": " << (outcome.reports.empty() ? "" : outcome.reports[0].message);
		EXPECT_EQ(outcome.result.get_type(), Variant::PACKED_BYTE_ARRAY) << p_method;
		return outcome.result;
	}
};

PackedByteArray sample_text(int p_repeats) {
	PackedByteArray bytes;
	for (int i = 0; i < p_repeats; i++) {
		for (const char *c = "a scene of nodes, "; *c; c++) {
			bytes.push_back(uint8_t(*c));
		}
	}
	return bytes;
}

TEST_F(PackedByteArrayCompressionTest, RowsFollowHexEncodeWithTheirDefaults) {
	List<StringName> names;
	Variant::get_builtin_method_list(Variant::PACKED_BYTE_ARRAY, &names);
	std::vector<std::string> order;
	for (const StringName &name : names) {
		order.push_back(String(name).utf8().get_data());
	}
	const auto at = std::find(order.begin(), order.end(), "hex_encode");
	ASSERT_NE(at, order.end());
	ASSERT_GE(order.end() - at, 4);
	EXPECT_EQ(*(at + 1), "compress");
	EXPECT_EQ(*(at + 2), "decompress");
	EXPECT_EQ(*(at + 3), "decompress_dynamic");

	const struct {
		const char *name;
		std::vector<const char *> args;
	} rows[] = {
		{ "compress", { "compression_mode" } },
		{ "decompress", { "buffer_size", "compression_mode" } },
		{ "decompress_dynamic", { "max_output_size", "compression_mode" } },
	};
	const Variant::Type type = Variant::PACKED_BYTE_ARRAY;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		const StringName name(row.name);
		ASSERT_EQ(Variant::get_builtin_method_argument_count(type, name), int(row.args.size()));
		for (size_t a = 0; a < row.args.size(); a++) {
			EXPECT_EQ(Variant::get_builtin_method_argument_name(type, name, int(a)), String(row.args[a]));
			EXPECT_EQ(Variant::get_builtin_method_argument_type(type, name, int(a)), Variant::INT);
		}
		// Only the mode has a default: FastLZ.
		const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(type, name);
		ASSERT_EQ(defaults.size(), 1);
		EXPECT_EQ(defaults[0].get_type(), Variant::INT);
		EXPECT_EQ(int64_t(defaults[0]), int64_t(Compression::MODE_FASTLZ));
		EXPECT_TRUE(Variant::has_builtin_method_return_value(type, name));
		EXPECT_EQ(Variant::get_builtin_method_return_type(type, name), Variant::PACKED_BYTE_ARRAY);
		EXPECT_TRUE(Variant::is_builtin_method_const(type, name));
		EXPECT_FALSE(Variant::is_builtin_method_static(type, name));
		EXPECT_FALSE(Variant::is_builtin_method_vararg(type, name));
	}
}

TEST_F(PackedByteArrayCompressionTest, CompressAndDecompressRoundTripInEveryMode) {
	const PackedByteArray text = sample_text(200);
	for (int64_t mode : { 0, 1, 2, 3 }) {
		SCOPED_TRACE(mode);
		const PackedByteArray packed = call_ok(text, "compress", { mode });
		ASSERT_FALSE(packed.is_empty());
		EXPECT_LT(packed.size(), text.size());
		EXPECT_LE(packed.size(), Compression::get_max_compressed_buffer_size(text.size(), Compression::Mode(mode)));
		// The array itself is left alone.
		EXPECT_EQ(text, sample_text(200));

		EXPECT_EQ(call_ok(packed, "decompress", { text.size(), mode }), text);
		// A larger buffer is cut to the real size.
		EXPECT_EQ(call_ok(packed, "decompress", { text.size() + 1000, mode }), text);
		// A buffer too small fails without a report of the method's own.
		Outcome small = call(packed, "decompress", { text.size() - 1, mode });
		EXPECT_TRUE(PackedByteArray(small.result).is_empty());
		for (const Report &r : small.reports) {
			EXPECT_NE(r.function, "func_PackedByteArray_decompress");
		}
	}
	// The default mode is FastLZ: its stream decodes only as FastLZ.
	const PackedByteArray by_default = call_ok(text, "compress");
	EXPECT_EQ(by_default, call_ok(text, "compress", { int64_t(0) }));
	EXPECT_EQ(call_ok(by_default, "decompress", { text.size() }), text);
}

TEST_F(PackedByteArrayCompressionTest, CompressEdgesAndRefusals) {
	// Empty in, empty out, with no call into the service.
	EXPECT_TRUE(call_ok(PackedByteArray(), "compress", { int64_t(4) }).is_empty());

	const PackedByteArray text = sample_text(10);
	Outcome brotli = call(text, "compress", { int64_t(Compression::MODE_BROTLI) });
	EXPECT_EQ(brotli.error.error, CE::CALL_OK);
	EXPECT_TRUE(PackedByteArray(brotli.result).is_empty());
	// The bound is refused, the resize refuses the negative size, and the
	// service refuses the mode again.
	ASSERT_EQ(brotli.reports.size(), 3u);
	EXPECT_EQ(brotli.reports[0].message, "Only brotli decompression is supported.");
	EXPECT_EQ(brotli.reports[1].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(brotli.reports[2].message, "Only brotli decompression is supported.");

	Outcome unknown = call(text, "compress", { int64_t(17) });
	EXPECT_TRUE(PackedByteArray(unknown.result).is_empty());
	EXPECT_FALSE(unknown.reports.empty());
}

TEST_F(PackedByteArrayCompressionTest, DecompressRefusals) {
	const PackedByteArray packed = call_ok(sample_text(5), "compress", { int64_t(1) });
	const struct {
		const char *name;
		PackedByteArray source;
		int64_t buffer_size;
		const char *message;
	} cases[] = {
		{ "zero buffer", packed, 0, "Decompression buffer size must be greater than zero." },
		{ "negative buffer", packed, -5, "Decompression buffer size must be greater than zero." },
		{ "empty source", PackedByteArray(), 100, "Compressed buffer size must be greater than zero." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Outcome outcome = call(c.source, "decompress", { c.buffer_size, int64_t(1) });
		EXPECT_EQ(outcome.error.error, CE::CALL_OK);
		EXPECT_TRUE(PackedByteArray(outcome.result).is_empty());
		ASSERT_EQ(outcome.reports.size(), 1u);
		EXPECT_EQ(outcome.reports[0].function, "func_PackedByteArray_decompress");
		EXPECT_EQ(outcome.reports[0].error, "Method/function failed. Returning: decompressed");
		EXPECT_EQ(outcome.reports[0].message, c.message);
	}
	// Corrupt data: an empty result and no report of the method's own.
	PackedByteArray corrupt = packed;
	corrupt.set(0, 0x00);
	Outcome outcome = call(corrupt, "decompress", { int64_t(1000), int64_t(1) });
	EXPECT_TRUE(PackedByteArray(outcome.result).is_empty());
	EXPECT_TRUE(outcome.reports.empty());
}

TEST_F(PackedByteArrayCompressionTest, DecompressDynamic) {
	const PackedByteArray text = sample_text(300);
	for (int64_t mode : { 1, 3 }) {
		SCOPED_TRACE(mode);
		const PackedByteArray packed = call_ok(text, "compress", { mode });
		EXPECT_EQ(call_ok(packed, "decompress_dynamic", { int64_t(-1), mode }), text);
		EXPECT_EQ(call_ok(packed, "decompress_dynamic", { text.size(), mode }), text);

		// Past the limit: the service's -5 becomes the method's report.
		Outcome over = call(packed, "decompress_dynamic", { text.size() - 1, mode });
		EXPECT_TRUE(PackedByteArray(over.result).is_empty());
		ASSERT_EQ(over.reports.size(), 1u);
		EXPECT_EQ(over.reports[0].function, "func_PackedByteArray_decompress_dynamic");
		EXPECT_EQ(over.reports[0].error, "Method/function failed. Returning: decompressed");
		EXPECT_EQ(over.reports[0].message, "Decompression failed.");
	}

	// The default mode, FastLZ, is never accepted.
	const PackedByteArray fastlz = call_ok(text, "compress");
	Outcome by_default = call(fastlz, "decompress_dynamic", { int64_t(-1) });
	EXPECT_TRUE(PackedByteArray(by_default.result).is_empty());
	ASSERT_EQ(by_default.reports.size(), 2u);
	EXPECT_EQ(by_default.reports[0].message, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");
	EXPECT_EQ(by_default.reports[1].message, "Decompression failed.");

	// An empty source: the service's condition, then the method's report.
	Outcome empty = call(PackedByteArray(), "decompress_dynamic", { int64_t(-1), int64_t(1) });
	EXPECT_TRUE(PackedByteArray(empty.result).is_empty());
	ASSERT_EQ(empty.reports.size(), 2u);
	EXPECT_EQ(empty.reports[0].error, "Condition \"p_src_size <= 0\" is true. Returning: (-3)");
	EXPECT_EQ(empty.reports[1].message, "Decompression failed.");
}

TEST_F(PackedByteArrayCompressionTest, ValidatedAndPointerCallsRunTheSameBodies) {
	const PackedByteArray text = sample_text(50);
	PackedByteArray base = text;
	Variant variant_base = text;

	const Variant mode = int64_t(3);
	const Variant *args[] = { &mode };
	Variant validated = PackedByteArray();
	Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, StringName("compress"))(&variant_base, args, 1, &validated);
	const PackedByteArray gz = validated;
	ASSERT_FALSE(gz.is_empty());
	EXPECT_EQ(gz[0], 0x1f);

	const int64_t size = text.size();
	const int64_t gzip_mode = 3;
	const void *ptr_args[] = { &size, &gzip_mode };
	PackedByteArray pointer_result;
	PackedByteArray source = gz;
	Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, StringName("decompress"))(&source, ptr_args, &pointer_result, 2);
	EXPECT_EQ(pointer_result, text);
	EXPECT_EQ(base, text);
}

} // namespace
