#include "core/string/string_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The code points of a String, for readable comparisons.
std::u32string units(const String &p_string) {
	return std::u32string(p_string.get_data(), size_t(p_string.length()));
}

} // namespace

TEST(StringChunkBuilder, NothingOrOnlyEmptyPiecesJoinToAnEmptyString) {
	StringChunkBuilder builder;
	EXPECT_TRUE(builder.as_string().is_empty());

	builder.append(String()).append("").append(String("")).append("");
	const String joined = builder.as_string();
	EXPECT_TRUE(joined.is_empty());
	EXPECT_EQ(joined.size(), 0) << "an empty result holds no buffer";
}

TEST(StringChunkBuilder, MixedPiecesComeOutInAppendOrder) {
	const String world = String::from_utf8("w\xC3\xB6rld \xF0\x9F\x98\x80");
	StringChunkBuilder builder;
	builder.append(String("Hello")).append(", ").append("").append(world).append("!").append(String());

	const String joined = builder.as_string();
	EXPECT_EQ(units(joined), U"Hello, w\u00F6rld \U0001F600!");
	EXPECT_EQ(joined.length(), 15);
	EXPECT_EQ(joined.size(), 16) << "exactly the text and its terminator";
	EXPECT_EQ(joined[joined.length()], U'\0');
}

TEST(StringChunkBuilder, CStringBytesAreLatin1) {
	const char high[] = { '\x80', '\xA9', '\xFF', 'A', '\0' };
	StringChunkBuilder builder;
	builder.append(high);
	EXPECT_EQ(units(builder.as_string()), U"\u0080\u00A9\u00FFA");
}

TEST(StringChunkBuilder, JoiningLeavesTheBuilderUsable) {
	StringChunkBuilder builder;
	builder.append("one ").append(String("two"));
	const String first = builder.as_string();
	EXPECT_TRUE(first == builder.as_string());
	EXPECT_EQ(units(first), U"one two");

	builder.append(" three");
	EXPECT_EQ(units(builder.as_string()), U"one two three");
	EXPECT_EQ(units(first), U"one two") << "an earlier result is not touched";

	StringChunkBuilder copy = builder;
	copy.append("!");
	EXPECT_EQ(units(copy.as_string()), U"one two three!");
	EXPECT_EQ(units(builder.as_string()), U"one two three");
}

TEST(StringChunkBuilder, StringPiecesAreSharedNotCopied) {
	String big;
	big.resize(1001);
	char32_t *w = big.ptrw();
	for (int i = 0; i < 1000; i++) {
		w[i] = U'a' + char32_t(i % 26);
	}

	StringChunkBuilder builder;
	const uint64_t before = Memory::get_usage();
	for (int i = 0; i < 100; i++) {
		builder.append(big);
	}
	// Only the piece lists grew: far less than one more copy of the text.
	EXPECT_LT(Memory::get_usage() - before, uint64_t(big.size()) * sizeof(char32_t));

	const String joined = builder.as_string();
	ASSERT_EQ(joined.length(), 100000);
	EXPECT_EQ(joined[0], U'a');
	EXPECT_EQ(joined[99999], U'a' + char32_t(999 % 26));
}

TEST(StringChunkBuilder, CopiesShareThePiecesAndOutliveEachOther) {
	char mutable_text[] = "abc";
	const String piece = "piece";
	const char32_t *piece_buffer = piece.get_data();

	StringChunkBuilder *source = memnew(StringChunkBuilder);
	source->append(piece).append(mutable_text).append(String("!"));
	StringChunkBuilder copy(*source);
	EXPECT_EQ(units(copy.as_string()), U"pieceabc!");

	// The copy keeps the same C string pointer, not a copy of its text.
	mutable_text[0] = 'X';
	EXPECT_EQ(units(copy.as_string()), U"pieceXbc!");
	EXPECT_EQ(units(source->as_string()), U"pieceXbc!");

	memdelete(source);
	EXPECT_EQ(units(copy.as_string()), U"pieceXbc!") << "the copy does not depend on its source";
	copy.append("?");
	EXPECT_EQ(units(copy.as_string()), U"pieceXbc!?");

	StringChunkBuilder assigned;
	assigned.append("old");
	assigned = copy;
	EXPECT_EQ(units(assigned.as_string()), U"pieceXbc!?");

	StringChunkBuilder moved(std::move(assigned));
	EXPECT_EQ(units(moved.as_string()), U"pieceXbc!?");
	EXPECT_EQ(piece.get_data(), piece_buffer) << "no builder made the piece private";

	// Once every builder holding it is gone, the caller's buffer is private
	// again: writing to it copies nothing.
	String sole = String("solo");
	const char32_t *sole_buffer = sole.get_data();
	{
		StringChunkBuilder a;
		a.append(sole);
		StringChunkBuilder b(a);
		EXPECT_EQ(units(b.as_string()), U"solo");
	}
	EXPECT_EQ(sole.ptrw(), sole_buffer) << "both builders released their references";
}
