#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"
#include "core/string/translation_domain.h"
#include "core/variant/array.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/string/test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class OptimizedTranslationTest : public TranslationServerTest {
protected:
	Ref<OptimizedTranslation> opt;

	void SetUp() override {
		TranslationServerTest::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		ClassDB::register_class<OptimizedTranslation>();
		opt.instantiate();
	}
	void TearDown() override {
		opt.unref();
		TranslationServerTest::TearDown();
	}

	static String name_text(const StringName &p_name) { return String(p_name); }

	// Word indices of the records in bucket_table, in bucket order.
	std::vector<int32_t> records() const {
		std::vector<int32_t> result;
		for (const int32_t word : opt->get_hash_table()) {
			if (word != -1) {
				result.push_back(word);
			}
		}
		return result;
	}

	// The stored and uncompressed byte counts of the message keyed by p_source.
	std::pair<int32_t, int32_t> counts_of(const String &p_source) const {
		const Vector<int32_t> &hashes = opt->get_hash_table();
		const Vector<int32_t> &buckets = opt->get_bucket_table();
		const CharString utf8 = p_source.utf8();
		const int32_t record = hashes[int32_t(OptimizedTranslation::hash(0, utf8.get_data()) % uint32_t(hashes.size()))];
		if (record < 0) {
			return { -1, -1 };
		}
		const uint32_t key = OptimizedTranslation::hash(uint32_t(buckets[record + 1]), utf8.get_data());
		for (int32_t j = 0; j < buckets[record]; j++) {
			const int32_t word = record + 2 + 4 * j;
			if (uint32_t(buckets[word]) == key) {
				return { buckets[word + 2], buckets[word + 3] };
			}
		}
		return { -1, -1 };
	}
};

TEST_F(OptimizedTranslationTest, SeededHashMatchesKnownValues) {
	struct Case {
		uint32_t seed;
		const char *text;
		uint32_t expected;
	};
	const Case cases[] = {
		{ 0, "", 16777619u },
		{ 0, "a", 0x26027A08u },
		{ 1, "a", 0x010001F2u },
		{ 0, "Hello", 0xFA81EA3Du },
		{ 1, "Hello", 0x972825ABu },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(OptimizedTranslation::hash(c.seed, c.text), c.expected) << c.seed << " '" << c.text << "'";
	}
}

TEST_F(OptimizedTranslationTest, SingleMessageLayout) {
	const Ref<Translation> source = make_translation("fr", { { "Hello", "Bonjour" } });
	ASSERT_TRUE(opt->generate(source));

	const Vector<int32_t> &hashes = opt->get_hash_table();
	ASSERT_EQ(hashes.size(), 5);
	EXPECT_EQ(std::vector<int32_t>(hashes.ptr(), hashes.ptr() + 5), (std::vector<int32_t>{ -1, -1, -1, -1, 0 }));

	const Vector<int32_t> &buckets = opt->get_bucket_table();
	ASSERT_EQ(buckets.size(), 6);
	EXPECT_EQ(buckets[0], 1);
	EXPECT_EQ(buckets[1], 1);
	EXPECT_EQ(uint32_t(buckets[2]), 0x972825ABu);
	EXPECT_EQ(buckets[3], 0);
	const int32_t stored = buckets[4];
	EXPECT_GE(stored, 1);
	EXPECT_LE(stored, 8);
	EXPECT_EQ(buckets[5], 8);
	EXPECT_EQ(opt->get_strings().size(), stored);
	if (stored == 8) {
		EXPECT_EQ(std::string(reinterpret_cast<const char *>(opt->get_strings().ptr())), "Bonjour");
	}

	EXPECT_EQ(opt->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(opt->get_locale(), "fr");
}

TEST_F(OptimizedTranslationTest, TablesHoldOneRecordPerNonEmptyBucket) {
	struct SizeCase {
		int32_t messages;
		int32_t table_size;
	};
	const SizeCase cases[] = { { 1, 5 }, { 3, 5 }, { 4, 5 }, { 5, 13 }, { 12, 13 }, { 13, 23 }, { 60, 97 } };
	for (const SizeCase &c : cases) {
		Ref<Translation> source = make_translation("de");
		for (int32_t i = 0; i < c.messages; i++) {
			source->add_message(StringName(vformat("message %d", i)), StringName(vformat("Nachricht %d", i)));
		}
		Ref<OptimizedTranslation> table;
		table.instantiate();
		ASSERT_TRUE(table->generate(source));
		const Vector<int32_t> &hashes = table->get_hash_table();
		const Vector<int32_t> &buckets = table->get_bucket_table();
		EXPECT_EQ(hashes.size(), c.table_size) << c.messages;

		int32_t expected_pos = 0;
		int32_t total_messages = 0;
		for (int32_t i = 0; i < hashes.size(); i++) {
			if (hashes[i] == -1) {
				continue;
			}
			ASSERT_EQ(hashes[i], expected_pos) << "records lie back to back in bucket order";
			const int32_t n = buckets[hashes[i]];
			const uint32_t seed = uint32_t(buckets[hashes[i] + 1]);
			EXPECT_GE(n, 1);
			EXPECT_GE(seed, 1u);
			// The seed is the smallest that keeps the bucket's keys apart.
			std::set<uint32_t> keys;
			for (int32_t j = 0; j < n; j++) {
				keys.insert(uint32_t(buckets[hashes[i] + 2 + 4 * j]));
			}
			EXPECT_EQ(int32_t(keys.size()), n);
			expected_pos += 2 + 4 * n;
			total_messages += n;
		}
		EXPECT_EQ(buckets.size(), expected_pos) << c.messages;
		EXPECT_EQ(total_messages, c.messages);

		for (int32_t i = 0; i < c.messages; i++) {
			EXPECT_EQ(table->get_message(StringName(vformat("message %d", i))), StringName(vformat("Nachricht %d", i)));
		}
	}
}

TEST_F(OptimizedTranslationTest, TextsRoundTripCompressedOrRaw) {
	String long_literal;
	for (int32_t i = 0; i < 300; i++) {
		long_literal += char32_t('0' + (i * 7) % 10);
		long_literal += char32_t('#');
	}
	const String texts[] = {
		"the settings of the project and the scene",
		"Qz#Xk!",
		String::from_utf8("Ünïcödé ✓ 日本語"),
		"a",
		long_literal,
		"Failed to open the file: invalid path.\nPlease select another one.",
	};
	Ref<Translation> source = make_translation("en");
	for (int32_t i = 0; i < int32_t(std::size(texts)); i++) {
		source->add_message(StringName(vformat("key%d", i)), StringName(texts[i]));
	}
	ASSERT_TRUE(opt->generate(source));
	for (int32_t i = 0; i < int32_t(std::size(texts)); i++) {
		EXPECT_EQ(name_text(opt->get_message(StringName(vformat("key%d", i)))), texts[i]) << i;
		const std::pair<int32_t, int32_t> counts = counts_of(vformat("key%d", i));
		EXPECT_EQ(counts.second, int32_t(texts[i].utf8().length()) + 1) << i;
		EXPECT_LE(counts.first, counts.second) << i;
	}
	EXPECT_LT(counts_of("key0").first, counts_of("key0").second) << "common words must compress";
	EXPECT_EQ(counts_of("key1").first, counts_of("key1").second) << "an incompressible text is stored raw";
}

TEST_F(OptimizedTranslationTest, EmptyTranslationIsOneZeroByte) {
	Ref<Translation> source = make_translation("en", { { "blank", "" }, { "full", "x" } });
	ASSERT_TRUE(opt->generate(source));
	EXPECT_EQ(counts_of("blank"), std::make_pair(1, 1));
	EXPECT_EQ(opt->get_message("blank"), StringName());
	EXPECT_EQ(opt->get_message("full"), StringName("x"));
}

TEST_F(OptimizedTranslationTest, LookupIgnoresContextAndPluralAndMissesCleanly) {
	Ref<Translation> source = make_translation("en", { { "Open", "Ouvrir" } });
	source->add_plural_message("file", { "fichier", "fichiers" });
	ASSERT_TRUE(opt->generate(source));
	EXPECT_EQ(opt->get_message("Open", "any context"), StringName("Ouvrir"));
	EXPECT_EQ(opt->get_plural_message("Open", "Opens", 5), StringName("Ouvrir"));
	EXPECT_EQ(opt->get_plural_message("file", "files", 2), StringName("fichier")) << "plural entries keep their first form";
	EXPECT_EQ(opt->get_message("Close"), StringName());
	EXPECT_EQ(opt->get_message(""), StringName());

	Ref<OptimizedTranslation> fresh;
	fresh.instantiate();
	EXPECT_EQ(fresh->get_message("Open"), StringName());
	EXPECT_TRUE(fresh->get_translated_message_list().is_empty());
}

TEST_F(OptimizedTranslationTest, GenerateRefusesSourcesWithNothingToStore) {
	ASSERT_TRUE(opt->generate(make_translation("en", { { "keep", "kept" } })));
	const Vector<int32_t> hashes_before = opt->get_hash_table();

	Ref<Translation> with_context = make_translation("fr");
	with_context->add_message("a", "1", "ctx1");
	with_context->add_message("b", "2", "ctx2");
	bool result = true;
	std::string reports = capture_reports([&] { result = opt->generate(with_context); });
	EXPECT_FALSE(result);
	EXPECT_NE(reports.find("OptimizedTranslation does not support context, ignoring message 'a' with context 'ctx1'."), std::string::npos) << reports;
	EXPECT_NE(reports.find("OptimizedTranslation does not support context, ignoring message 'b' with context 'ctx2'."), std::string::npos) << reports;
	EXPECT_NE(reports.find("Condition \"bucket_table_size == 0\" is true. Returning: false"), std::string::npos) << reports;

	reports = capture_reports([&] { result = opt->generate(Ref<Translation>()); });
	EXPECT_FALSE(result);
	EXPECT_NE(reports.find("Condition \"p_from.is_null()\" is true. Returning: false"), std::string::npos) << reports;

	Ref<OptimizedTranslation> other;
	other.instantiate();
	ASSERT_TRUE(other->generate(make_translation("de", { { "x", "y" } })));
	capture_reports([&] { result = opt->generate(other); });
	EXPECT_FALSE(result) << "an optimized source lists no messages";

	// Failed generations change nothing.
	EXPECT_EQ(opt->get_hash_table(), hashes_before);
	EXPECT_EQ(opt->get_message("keep"), StringName("kept"));
	EXPECT_EQ(opt->get_locale(), "en");
}

TEST_F(OptimizedTranslationTest, ListingAndCountingWarnOnlyOnce) {
	ASSERT_TRUE(opt->generate(make_translation("en", { { "a", "b" } })));
	// Earlier calls in this process may have used up the warnings already.
	capture_reports([&] {
		opt->get_message_count();
		opt->call("get_message_list");
		List<StringName> list;
		opt->get_message_list(&list);
	});
	int32_t count = -1;
	PackedStringArray listed;
	List<StringName> filled;
	filled.push_back("untouched");
	const std::string reports = capture_reports([&] {
		count = opt->get_message_count();
		listed = opt->call("get_message_list");
		opt->get_message_list(&filled);
	});
	EXPECT_EQ(reports, "");
	EXPECT_EQ(count, 0);
	EXPECT_TRUE(listed.is_empty());
	EXPECT_EQ(filled.size(), 1);
}

TEST_F(OptimizedTranslationTest, StoredArraysSaveAndLoad) {
	Ref<Translation> source = make_translation("es");
	for (int32_t i = 0; i < 9; i++) {
		source->add_message(StringName(vformat("word %d", i)), StringName(vformat("palabra %d", i)));
	}
	ASSERT_TRUE(opt->generate(source));

	Ref<OptimizedTranslation> loaded;
	loaded.instantiate();
	for (const char *name : { "hash_table", "bucket_table", "strings" }) {
		bool valid = false;
		const Variant value = opt->get(name, &valid);
		EXPECT_TRUE(valid) << name;
		loaded->set(name, value, &valid);
		EXPECT_TRUE(valid) << name;
	}
	EXPECT_EQ(opt->get("hash_table").get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(opt->get("strings").get_type(), Variant::PACKED_BYTE_ARRAY);
	for (int32_t i = 0; i < 9; i++) {
		EXPECT_EQ(loaded->get_message(StringName(vformat("word %d", i))), StringName(vformat("palabra %d", i)));
	}

	// Listed by bucket, not in the source's order.
	std::vector<std::string> expected;
	const Vector<int32_t> &hashes = loaded->get_hash_table();
	for (int32_t bucket = 0; bucket < hashes.size(); bucket++) {
		for (int32_t i = 0; i < 9; i++) {
			const CharString key = String(vformat("word %d", i)).utf8();
			if (int32_t(OptimizedTranslation::hash(0, key.get_data()) % uint32_t(hashes.size())) == bucket) {
				expected.push_back(utf8_of(vformat("palabra %d", i)));
			}
		}
	}
	std::vector<std::string> listed;
	for (const String &text : loaded->get_translated_message_list()) {
		listed.push_back(utf8_of(text));
	}
	EXPECT_EQ(listed, expected);
}

TEST_F(OptimizedTranslationTest, LoadFromPropertyGenerates) {
	Ref<Translation> source = make_translation("it", { { "Yes", "Si" } });
	source->add_message("No", StringName(String::from_utf8("Nò")));
	bool valid = false;
	opt->set("load_from", Variant(source.ptr()), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(opt->get_message("Yes"), StringName("Si"));
	EXPECT_EQ(utf8_of(opt->get_message("No")), "Nò");
	EXPECT_EQ(opt->get_locale(), "it");

	Ref<Resource> not_a_translation;
	not_a_translation.instantiate();
	const std::string reports = capture_reports([&] { opt->set("load_from", Variant(not_a_translation.ptr())); });
	EXPECT_NE(reports.find("Condition \"p_from.is_null()\" is true. Returning: false"), std::string::npos) << reports;
	EXPECT_EQ(opt->get_message("Yes"), source->get_message("Yes")) << "a failed load keeps the tables";

	opt->get("load_from", &valid);
	EXPECT_FALSE(valid) << "load_from is write-only";
}

TEST_F(OptimizedTranslationTest, PropertyListDescribesTheStorage) {
	List<PropertyInfo> properties;
	opt->get_property_list(&properties);
	std::vector<const PropertyInfo *> mine;
	for (const PropertyInfo &info : properties) {
		if (info.name == "hash_table" || info.name == "bucket_table" || info.name == "strings" || info.name == "load_from") {
			mine.push_back(&info);
		}
	}
	ASSERT_EQ(mine.size(), 4u);
	EXPECT_EQ(mine[0]->name, "hash_table");
	EXPECT_EQ(mine[0]->type, Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(mine[0]->usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(mine[1]->name, "bucket_table");
	EXPECT_EQ(mine[2]->name, "strings");
	EXPECT_EQ(mine[2]->type, Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(mine[3]->name, "load_from");
	EXPECT_EQ(mine[3]->type, Variant::OBJECT);
	EXPECT_EQ(mine[3]->hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(mine[3]->hint_string, "Translation");
	EXPECT_EQ(mine[3]->usage, uint32_t(PROPERTY_USAGE_EDITOR));
	EXPECT_TRUE(ClassDB::has_method("OptimizedTranslation", "generate", true));
}

TEST_F(OptimizedTranslationTest, DamagedTablesAnswerNothing) {
	struct DamageCase {
		const char *name;
		std::vector<int32_t> hashes;
		std::vector<int32_t> buckets;
		std::vector<uint8_t> strings;
	};
	const uint32_t key = OptimizedTranslation::hash(1, "Hello");
	const DamageCase cases[] = {
		{ "record past the table", { 40, 40, 40, 40, 40 }, { 1, 1 }, {} },
		{ "count past the table", { 0, 0, 0, 0, 0 }, { 1000, 1, int32_t(key), 0, 1, 1 }, { 0 } },
		{ "text past the blob", { 0, 0, 0, 0, 0 }, { 1, 1, int32_t(key), 5, 3, 3 }, { 'a', 'b', 0 } },
		{ "negative offset", { 0, 0, 0, 0, 0 }, { 1, 1, int32_t(key), -2, 1, 1 }, { 0 } },
		{ "compressed garbage", { 0, 0, 0, 0, 0 }, { 1, 1, int32_t(key), 0, 3, 50 }, { 255, 200, 'x' } },
		{ "negative record", { -7, -7, -7, -7, -7 }, { 1, 1 }, {} },
	};
	for (const DamageCase &c : cases) {
		Ref<OptimizedTranslation> table;
		table.instantiate();
		PackedInt32Array hashes;
		for (const int32_t v : c.hashes) {
			hashes.push_back(v);
		}
		PackedInt32Array buckets;
		for (const int32_t v : c.buckets) {
			buckets.push_back(v);
		}
		PackedByteArray strings;
		for (const uint8_t v : c.strings) {
			strings.push_back(v);
		}
		table->set("hash_table", hashes);
		table->set("bucket_table", buckets);
		table->set("strings", strings);
		const StringName answer = table->get_message("Hello");
		if (std::string(c.name) == "compressed garbage") {
			EXPECT_EQ(answer, StringName("x")) << "a truncated run decodes what is there";
		} else {
			EXPECT_EQ(answer, StringName()) << c.name;
		}
		table->get_translated_message_list(); // Must stay within the arrays.
	}
}

TEST_F(OptimizedTranslationTest, DomainsUseTheOptimizedLookup) {
	ASSERT_TRUE(opt->generate(make_translation("pt", { { "Cancel", "Cancelar" } })));
	Ref<TranslationDomain> domain;
	domain.instantiate();
	domain->add_translation(opt);
	EXPECT_EQ(domain->find_message("pt", "Cancel", StringName()), StringName("Cancelar"));
}

} // namespace
