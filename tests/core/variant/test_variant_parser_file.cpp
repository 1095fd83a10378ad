#include "core/variant/variant_parser.h"

#include "core/io/file_access.h"
#include "core/io/file_access_os.h"
#include "core/math/vector2.h"
#include "core/variant/array.h"
#include "tests/core/io/scratch_folder_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads values from real files, so the file stream's blocks and end meet
// the token reader.
class VariantParserFileTest : public ScratchFolderTest {
protected:
	VariantParserFileTest() :
			ScratchFolderTest("zorvo_parser_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
	}

	Ref<FileAccess> open_with(const std::string &p_bytes) {
		write_file("values.txt", p_bytes);
		return FileAccess::open(path("values.txt"), FileAccess::READ);
	}
};

TEST_F(VariantParserFileTest, ValuesAcrossBlockBoundaries) {
	// The long string pushes later tokens past the first 2048-character block,
	// and the multi-byte text must be decoded as UTF-8, not as single bytes.
	const std::string filler(3000, 'f');
	const std::string text = "[\"" + filler + "\", \"caf\xC3\xA9 \\u00e9\", 42, Vector2(1.5, -2)]";
	for (const bool readahead : { true, false }) {
		Ref<FileAccess> f = open_with(text);
		ASSERT_TRUE(f.is_valid());
		VariantParser::StreamFile stream(f);
		stream.readahead_enabled = readahead;

		Variant value;
		String err;
		int line = 1;
		ASSERT_EQ(VariantParser::parse(&stream, value, err, line), OK) << u8(err);
		const Array items = value;
		ASSERT_EQ(items.size(), 4);
		EXPECT_EQ(u8(items[0]), filler);
		EXPECT_EQ(u8(items[1]), "caf\xC3\xA9 \xC3\xA9");
		EXPECT_TRUE(items[2] == Variant(int64_t(42)));
		EXPECT_TRUE(items[3] == Variant(Vector2(1.5, -2)));

		// Nothing follows: the stream reports its end.
		VariantParser::Token token;
		ASSERT_EQ(VariantParser::get_token(&stream, token, line, err), OK);
		EXPECT_EQ(token.type, VariantParser::TOKEN_EOF);
		EXPECT_TRUE(stream.is_eof()) << "read-ahead " << readahead;
	}
}

TEST_F(VariantParserFileTest, ErrorsCarryTheLine) {
	Ref<FileAccess> f = open_with("[1,\r\n2,\n?]");
	ASSERT_TRUE(f.is_valid());
	VariantParser::StreamFile stream(f);
	Variant value;
	String err;
	int line = 1;
	EXPECT_EQ(VariantParser::parse(&stream, value, err, line), ERR_PARSE_ERROR);
	EXPECT_EQ(u8(err), "Unexpected character");
	EXPECT_EQ(line, 3);
}

TEST_F(VariantParserFileTest, StreamHandsOutRawBytes) {
	Ref<FileAccess> f = open_with("\xC3\xA9z");
	ASSERT_TRUE(f.is_valid());
	VariantParser::StreamFile stream(f);
	EXPECT_TRUE(stream.is_utf8());
	EXPECT_EQ(stream.get_char(), char32_t(0xC3));
	EXPECT_EQ(stream.get_char(), char32_t(0xA9));
	EXPECT_EQ(stream.get_char(), char32_t('z'));
	EXPECT_FALSE(stream.is_eof());
	EXPECT_EQ(stream.get_char(), char32_t(0));
	EXPECT_TRUE(stream.is_eof());
}

} // namespace
