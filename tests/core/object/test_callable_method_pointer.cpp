#include "core/object/callable_method_pointer.h"

#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Identified by up to four words given at construction.
class WordsCallable : public CallableCustomMethodPointerBase {
	uint32_t words[4] = {};

public:
	WordsCallable(std::initializer_list<uint32_t> p_words) {
		uint32_t n = 0;
		for (uint32_t w : p_words) {
			words[n++] = w;
		}
		_setup(words, n * 4);
	}
	String get_text() const override { return "words"; }
	ObjectID get_object_id() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}
};

// The hash as the body steps define it, seed 0x7F07C65, chained word by word.
uint32_t expected_hash(std::initializer_list<uint32_t> p_words) {
	uint32_t h = 0x7F07C65;
	for (uint32_t k : p_words) {
		k *= 0xCC9E2D51u;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593u;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64u;
	}
	return h;
}

TEST(CallableCustomMethodPointerBase, HashIsChainedBodySteps) {
	EXPECT_EQ(WordsCallable({}).hash(), 0x7F07C65u);
	EXPECT_EQ(WordsCallable({ 1, 2 }).hash(), expected_hash({ 1, 2 }));
	EXPECT_NE(WordsCallable({ 1, 2 }).hash(), WordsCallable({ 2, 1 }).hash());
}

TEST(CallableCustomMethodPointerBase, EqualityAndOrder) {
	const WordsCallable a({ 1, 2 });
	const WordsCallable a2({ 1, 2 });
	const WordsCallable b({ 1, 3 });
	const WordsCallable shorter({ 9 });

	CallableCustom::EqualFunction eq = a.get_equal_function();
	CallableCustom::LessFunction less = a.get_less_function();
	EXPECT_TRUE(eq(&a, &a2));
	EXPECT_FALSE(eq(&a, &b));
	// Different word counts are never equal; fewer words order first.
	EXPECT_FALSE(eq(&a, &shorter));
	EXPECT_TRUE(less(&shorter, &a));
	EXPECT_FALSE(less(&a, &shorter));
	// Same count: memory-comparison order.
	EXPECT_TRUE(less(&a, &b));
	EXPECT_FALSE(less(&b, &a));
	EXPECT_FALSE(less(&a, &a2));
}

} // namespace
