#include "core/variant/dictionary.h"

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class DictionaryTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Sorting and value comparison go through the operator table, which
		// start-up writes once; typed sides convert through the constructors.
		static bool registered = false;
		if (!registered) {
			Variant::register_operator_table();
			registered = true;
		}
		Variant::register_constructor_table();
	}
};

// Everything the reports printed while p_body ran.
std::string reports_of(const std::function<void()> &p_body) {
	testing::internal::CaptureStderr();
	p_body();
	return testing::internal::GetCapturedStderr();
}

int count_reports(const std::string &p_text) {
	int count = 0;
	for (size_t at = p_text.find("ERROR: "); at != std::string::npos; at = p_text.find("ERROR: ", at + 1)) {
		count++;
	}
	return count;
}

// The keys in chain order, as the test writes them.
std::vector<Variant> keys_of(const Dictionary &p_dictionary) {
	std::vector<Variant> keys;
	for (const KeyValue<Variant, Variant> &E : p_dictionary) {
		keys.push_back(E.key);
	}
	return keys;
}

void expect_keys(const Dictionary &p_dictionary, const std::vector<Variant> &p_expected) {
	const std::vector<Variant> keys = keys_of(p_dictionary);
	ASSERT_EQ(keys.size(), p_expected.size());
	for (size_t i = 0; i < keys.size(); i++) {
		EXPECT_EQ(keys[i].get_type(), p_expected[i].get_type()) << "at " << i;
		EXPECT_TRUE(keys[i] == p_expected[i]) << "at " << i;
	}
}

// A chain of dictionaries under the key "n"; the one at depth p_depth (the
// outermost is depth 0) holds p_leaf under "leaf".
Dictionary nested(int p_depth, const Variant &p_leaf) {
	Dictionary innermost;
	innermost[Variant("leaf")] = p_leaf;
	for (int depth = p_depth; depth > 0; depth--) {
		Dictionary outer;
		outer[Variant("n")] = Variant(innermost);
		innermost = outer;
	}
	return innermost;
}

void make_typed(Dictionary &r_dictionary, Variant::Type p_key, Variant::Type p_value) {
	r_dictionary.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
}

} // namespace

TEST_F(DictionaryTest, CopiesShareOneRecord) {
	Dictionary first;
	EXPECT_EQ(first.size(), 0);
	EXPECT_TRUE(first.is_empty());
	EXPECT_FALSE(first.is_read_only());
	{
		Dictionary second(first);
		Dictionary third;
		EXPECT_FALSE(third.is_same_record(first));
		third = second;
		EXPECT_TRUE(third.is_same_record(first));
		EXPECT_EQ(third.record_id(), first.record_id());
		third = third;
		EXPECT_TRUE(third.is_same_record(first));
		third[Variant("k")] = Variant(1);
		// Read-only state belongs to the record, so every handle sees it.
		second.make_read_only();
	}
	EXPECT_TRUE(first.is_read_only());
	EXPECT_EQ(first.size(), 1);
	first.make_read_only(); // A second call changes nothing.
	EXPECT_TRUE(first.is_read_only());
}

TEST_F(DictionaryTest, EntriesKeepFirstInsertionOrder) {
	Dictionary d;
	d[Variant("a")] = Variant(1);
	d[Variant("b")] = Variant(2);
	d[Variant("c")] = Variant(3);
	EXPECT_TRUE(d.set(Variant("b"), Variant(20))); // Overwrite keeps the place.
	EXPECT_TRUE(d.erase(Variant("a")));
	EXPECT_FALSE(d.erase(Variant("a")));
	d[Variant("a")] = Variant(10); // Back in, at the end.
	expect_keys(d, { Variant("b"), Variant("c"), Variant("a") });

	const Array values = d.values();
	ASSERT_EQ(values.size(), 3);
	EXPECT_EQ(int64_t(values[0]), 20);
	EXPECT_EQ(int64_t(values[1]), 3);
	EXPECT_EQ(int64_t(values[2]), 10);
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_TRUE(keys[2] == Variant("a"));

	const LocalVector<Variant> key_list = d.get_key_list();
	ASSERT_EQ(key_list.size(), 3u);
	EXPECT_TRUE(key_list[0] == Variant("b"));

	// next() walks the same chain and stops at the end or on strangers.
	const Variant *key = d.next();
	ASSERT_NE(key, nullptr);
	EXPECT_TRUE(*key == Variant("b"));
	key = d.next(key);
	ASSERT_NE(key, nullptr);
	EXPECT_TRUE(*key == Variant("c"));
	key = d.next(key);
	ASSERT_NE(key, nullptr);
	EXPECT_TRUE(*key == Variant("a"));
	EXPECT_EQ(d.next(key), nullptr);
	const Variant absent("zzz");
	EXPECT_EQ(d.next(&absent), nullptr);
	EXPECT_EQ(Dictionary().next(), nullptr);

	struct PositionCase {
		int position;
		Variant key;
		Variant value;
	};
	const PositionCase cases[] = {
		{ -1, Variant(), Variant() },
		{ 0, Variant("b"), Variant(20) },
		{ 2, Variant("a"), Variant(10) },
		{ 3, Variant(), Variant() },
	};
	for (const PositionCase &c : cases) {
		EXPECT_TRUE(d.get_key_at_position(c.position) == c.key) << c.position;
		EXPECT_TRUE(d.get_value_at_position(c.position) == c.value) << c.position;
	}
}

TEST_F(DictionaryTest, ListConstructorKeepsFirstPlaceAndLastValue) {
	Dictionary d = { { Variant(1), Variant("one") }, { Variant(2), Variant("two") }, { Variant(1), Variant("uno") } };
	expect_keys(d, { Variant(1), Variant(2) });
	EXPECT_TRUE(d[Variant(1)] == Variant("uno"));
}

TEST_F(DictionaryTest, StringAndStringNameKeysAreOneKey) {
	Dictionary d;
	d[Variant("a")] = Variant(1);
	EXPECT_TRUE(d.has(Variant(StringName("a"))));
	EXPECT_EQ(int64_t(d.get(Variant(StringName("a")), Variant())), 1);

	d[Variant(StringName("a"))] = Variant(2);
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(int64_t(d.get(Variant("a"), Variant())), 2);
	// The entry keeps the key it was created with.
	EXPECT_EQ(d.keys()[0].get_type(), Variant::STRING);
}

TEST_F(DictionaryTest, NanKeyFindsItself) {
	Dictionary d;
	d[Variant(std::nan(""))] = Variant("nan");
	EXPECT_TRUE(d.has(Variant(std::nan(""))));
	EXPECT_TRUE(d.get_valid(Variant(std::nan(""))) == Variant("nan"));
}

TEST_F(DictionaryTest, LookupsOfAbsentKeys) {
	Dictionary d;
	d[Variant(1)] = Variant("x");
	const Dictionary &constant = d;

	std::string reports = reports_of([&] {
		EXPECT_EQ(constant[Variant(2)].get_type(), Variant::NIL);
	});
	EXPECT_NE(reports.find("Bug: Dictionary::operator[] used when there was no value for the given key \"2\". Please report."), std::string::npos) << reports;

	reports = reports_of([&] {
		EXPECT_TRUE(d.get(Variant(2), Variant("default")) == Variant("default"));
		EXPECT_EQ(d.get_valid(Variant(2)).get_type(), Variant::NIL);
		EXPECT_EQ(constant.getptr(Variant(2)), nullptr);
		EXPECT_EQ(d.find_key(Variant("nothing")).get_type(), Variant::NIL);
	});
	EXPECT_EQ(reports, "");
	EXPECT_EQ(d.size(), 1);

	EXPECT_TRUE(d.find_key(Variant("x")) == Variant(1));
	EXPECT_TRUE(d.has_all(Array()));
	EXPECT_TRUE(d.has_all(Array({ Variant(1) })));
	EXPECT_FALSE(d.has_all(Array({ Variant(1), Variant(2) })));
}

TEST_F(DictionaryTest, ReadOnlyRefusesChanges) {
	Dictionary d;
	d[Variant("k")] = Variant(1);
	Dictionary source;
	source[Variant("new")] = Variant(2);
	d.make_read_only();

	const std::function<void()> refusals[] = {
		[&] { EXPECT_FALSE(d.set(Variant("k"), Variant(5))); },
		[&] { EXPECT_FALSE(d.erase(Variant("k"))); },
		[&] { d.clear(); },
		[&] { d.reserve(100); },
		[&] { d.merge(source, true); },
		[&] { d.sort(); },
		[&] { make_typed(d, Variant::INT, Variant::INT); },
	};
	for (const std::function<void()> &refusal : refusals) {
		const std::string reports = reports_of(refusal);
		EXPECT_EQ(count_reports(reports), 1) << reports;
		EXPECT_NE(reports.find("Dictionary is in read-only state."), std::string::npos) << reports;
	}
	EXPECT_FALSE(d.is_typed());

	// Writable access hands out the scratch value, never the stored one.
	d[Variant("k")] = Variant(99);
	d[Variant("absent")] = Variant(7);
	*d.getptr(Variant("k")) = Variant(98);
	EXPECT_TRUE(d.get_or_add(Variant("other"), Variant(3)) == Variant(3));
	EXPECT_TRUE(d.get_or_add(Variant("k"), Variant(3)) == Variant(1));
	expect_keys(d, { Variant("k") });
	EXPECT_TRUE(d.get_valid(Variant("k")) == Variant(1));
	EXPECT_TRUE(Dictionary(d).is_read_only());
}

TEST_F(DictionaryTest, ReadOnlyScratchTakesTheValueTypesDefault) {
	Dictionary d;
	make_typed(d, Variant::STRING, Variant::INT);
	d.make_read_only();
	Variant &scratch = d[Variant("absent")];
	EXPECT_EQ(scratch.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(scratch), 0);
	EXPECT_EQ(d.size(), 0);
}

TEST_F(DictionaryTest, TypedSidesConvertOrRefuse) {
	Dictionary d;
	make_typed(d, Variant::FLOAT, Variant::INT);
	ASSERT_TRUE(d.is_typed());
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_TRUE(d.is_typed_value());
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(d.get_typed_key_script().get_type(), Variant::OBJECT);
	EXPECT_EQ(d.key_validator().label, std::string("TypedDictionary.Key"));
	// keys() and values() are typed like their side, even when empty.
	EXPECT_EQ(d.keys().get_element_type_info().type, Variant::FLOAT);
	EXPECT_EQ(d.values().get_element_type_info().type, Variant::INT);
	EXPECT_FALSE(Dictionary().keys().is_typed());

	// Strict conversions: an int key becomes a float, a bool value an int.
	EXPECT_TRUE(d.set(Variant(1), Variant(true)));
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 1);
	EXPECT_EQ(keys[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(d.values()[0].get_type(), Variant::INT);
	EXPECT_TRUE(d.has(Variant(1.0)));

	std::string reports = reports_of([&] { EXPECT_FALSE(d.set(Variant("x"), Variant(1))); });
	EXPECT_EQ(count_reports(reports), 2) << reports;
	EXPECT_NE(reports.find("Attempted to set a variable of type 'String' into a TypedDictionary.Key of type 'float'."), std::string::npos) << reports;

	reports = reports_of([&] { EXPECT_FALSE(d.set(Variant(2), Variant("v"))); });
	EXPECT_NE(reports.find("Attempted to set a variable of type 'String' into a TypedDictionary.Value of type 'int'."), std::string::npos) << reports;
	EXPECT_EQ(d.size(), 1);

	reports = reports_of([&] { EXPECT_FALSE(d.has(Variant("x"))); });
	EXPECT_NE(reports.find("Attempted to use 'has' a variable of type 'String'"), std::string::npos) << reports;
	EXPECT_NE(reports.find("Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false"), std::string::npos) << reports;

	// A refused key in the index operator gets the fallback, which never
	// reaches the dictionary.
	reports = reports_of([&] {
		Variant &fallback = d[Variant("x")];
		EXPECT_EQ(fallback.get_type(), Variant::INT);
		fallback = Variant(5);
		EXPECT_EQ(int64_t(d[Variant("y")]), 0);
	});
	EXPECT_EQ(count_reports(reports), 4) << reports;
	EXPECT_EQ(d.size(), 1);

	// get_or_add hands back a refused default without storing it.
	reports = reports_of([&] { EXPECT_TRUE(d.get_or_add(Variant(3), Variant("text")) == Variant("text")); });
	EXPECT_NE(reports.find("Attempted to add a variable of type 'String' into a TypedDictionary.Value"), std::string::npos) << reports;
	EXPECT_FALSE(d.has(Variant(3)));

	// Erase validates before it looks at the read-only state; set the other
	// way round.
	d.make_read_only();
	reports = reports_of([&] { EXPECT_FALSE(d.erase(Variant("x"))); });
	EXPECT_NE(reports.find("Attempted to erase"), std::string::npos) << reports;
	EXPECT_EQ(reports.find("read-only"), std::string::npos) << reports;
	reports = reports_of([&] { EXPECT_FALSE(d.set(Variant("x"), Variant(1))); });
	EXPECT_EQ(count_reports(reports), 1) << reports;
	EXPECT_NE(reports.find("Dictionary is in read-only state."), std::string::npos) << reports;
}

TEST_F(DictionaryTest, NewEntriesOfTypedValuesStartAtTheDefault) {
	struct DefaultCase {
		Variant::Type type;
		Variant expected;
	};
	const DefaultCase cases[] = {
		{ Variant::INT, Variant(int64_t(0)) },
		{ Variant::STRING, Variant(String()) },
		{ Variant::COLOR, Variant(Color(0, 0, 0, 1)) },
		{ Variant::QUATERNION, Variant(Quaternion()) },
	};
	for (const DefaultCase &c : cases) {
		Dictionary d;
		make_typed(d, Variant::NIL, c.type);
		EXPECT_TRUE(d[Variant("k")] == c.expected) << Variant::get_type_name(c.type).utf8().get_data();
	}
	// Containers get a fresh one per entry.
	Dictionary d;
	make_typed(d, Variant::NIL, Variant::ARRAY);
	Variant first = d[Variant(1)];
	Variant second = d[Variant(2)];
	ASSERT_EQ(first.get_type(), Variant::ARRAY);
	EXPECT_FALSE(Array(first).is_same_record(Array(second)));
}

TEST_F(DictionaryTest, SetTypedPreconditions) {
	struct Refusal {
		const char *message;
		std::function<void(Dictionary &, Dictionary &)> prepare;
		Variant::Type key_type;
		const char *key_class;
	};
	const Refusal refusals[] = {
		{ "Type can only be set when dictionary is empty.", [](Dictionary &d, Dictionary &) { d[Variant(1)] = Variant(); }, Variant::INT, "" },
		{ "Type can only be set when dictionary has no more than one user.", [](Dictionary &d, Dictionary &r_other) { r_other = d; }, Variant::INT, "" },
		{ "Type can only be set once.", [](Dictionary &d, Dictionary &) { make_typed(d, Variant::NIL, Variant::INT); }, Variant::INT, "" },
		{ "Class names can only be set for type OBJECT.", [](Dictionary &, Dictionary &) {}, Variant::INT, "Node" },
	};
	for (const Refusal &refusal : refusals) {
		Dictionary d;
		Dictionary other;
		refusal.prepare(d, other);
		const bool was_typed_value = d.is_typed_value();
		const std::string reports = reports_of([&] {
			d.set_typed(refusal.key_type, StringName(refusal.key_class), Variant(), Variant::NIL, StringName(), Variant());
		});
		EXPECT_NE(reports.find(refusal.message), std::string::npos) << reports;
		EXPECT_FALSE(d.is_typed_key()) << refusal.message;
		EXPECT_EQ(d.is_typed_value(), was_typed_value);
	}

	// NIL for both sides leaves the dictionary untyped and open to typing;
	// a key script that is not a script counts as none.
	Dictionary d;
	make_typed(d, Variant::NIL, Variant::NIL);
	EXPECT_FALSE(d.is_typed());
	Ref<RefCounted> not_a_script = memnew(RefCounted);
	d.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(not_a_script.ptr()), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_EQ(d.get_typed_key_class_name(), StringName("RefCounted"));
	EXPECT_EQ(d.get_typed_key_script().get_validated_object(), nullptr);

	Dictionary same;
	same.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(d.is_same_typed(same));
	EXPECT_FALSE(d.is_same_typed(Dictionary()));
	EXPECT_TRUE(d.is_same_typed_value(Dictionary()));
}

TEST_F(DictionaryTest, ReserveRefusesNegativeCapacity) {
	Dictionary d;
	const std::string reports = reports_of([&] { d.reserve(-1); });
	EXPECT_NE(reports.find("New capacity must be non-negative."), std::string::npos) << reports;
	d.reserve(1000);
	d[Variant(1)] = Variant(1);
	EXPECT_EQ(d.size(), 1);
}

TEST_F(DictionaryTest, MergeWithAndWithoutOverwrite) {
	Dictionary base = { { Variant("a"), Variant(1) }, { Variant("b"), Variant(2) } };
	const Dictionary source = { { Variant("c"), Variant(30) }, { Variant("a"), Variant(10) }, { Variant("d"), Variant(40) } };

	Dictionary kept = base.merged(source, false);
	expect_keys(kept, { Variant("a"), Variant("b"), Variant("c"), Variant("d") });
	EXPECT_EQ(int64_t(kept[Variant("a")]), 1);
	EXPECT_EQ(base.size(), 2); // merged leaves both inputs alone.
	EXPECT_EQ(source.size(), 3);

	base.merge(source, true);
	expect_keys(base, { Variant("a"), Variant("b"), Variant("c"), Variant("d") });
	EXPECT_EQ(int64_t(base[Variant("a")]), 10);
	EXPECT_EQ(int64_t(base[Variant("c")]), 30);
}

TEST_F(DictionaryTest, MergeIntoTypedValuesStopsAtFirstRefusal) {
	Dictionary typed;
	make_typed(typed, Variant::NIL, Variant::INT);
	const Dictionary source = { { Variant("a"), Variant(1) }, { Variant("b"), Variant("bad") }, { Variant("c"), Variant(3) } };
	const std::string reports = reports_of([&] { typed.merge(source); });
	EXPECT_EQ(count_reports(reports), 2) << reports;
	expect_keys(typed, { Variant("a") });

	// merged keeps this dictionary's typing.
	const Dictionary copy = typed.merged(Dictionary());
	EXPECT_TRUE(copy.is_same_typed(typed));
}

TEST_F(DictionaryTest, SortOrdersByKeyAndKeepsUnorderedRuns) {
	Dictionary d = { { Variant("b"), Variant(2) }, { Variant("c"), Variant(3) }, { Variant("a"), Variant(1) } };
	d.sort();
	expect_keys(d, { Variant("a"), Variant("b"), Variant("c") });
	EXPECT_EQ(int64_t(d[Variant("a")]), 1); // Values travel with their keys.
	EXPECT_EQ(int64_t(d.get_value_at_position(2)), 3);
	const Variant *second = d.next(d.next());
	ASSERT_NE(second, nullptr);
	EXPECT_TRUE(*second == Variant("b"));

	// A String does not compare with an int: it stays behind the key it
	// followed within its run, and the sorted prefix merges in last.
	Dictionary mixed = { { Variant(1), Variant() }, { Variant(3), Variant() }, { Variant(2), Variant() }, { Variant("s"), Variant() }, { Variant(0), Variant() } };
	mixed.sort();
	expect_keys(mixed, { Variant(0), Variant(1), Variant(2), Variant(3), Variant("s") });

	// Sorted, single and empty dictionaries stay as they are.
	Dictionary sorted = { { Variant(1), Variant() }, { Variant(2), Variant() } };
	sorted.sort();
	expect_keys(sorted, { Variant(1), Variant(2) });
	Dictionary single = { { Variant(5), Variant() } };
	single.sort();
	expect_keys(single, { Variant(5) });
	Dictionary empty;
	empty.sort();
	EXPECT_TRUE(empty.is_empty());

	// Lookups still work after relinking.
	EXPECT_TRUE(mixed.has(Variant("s")));
	EXPECT_TRUE(mixed.erase(Variant(2)));
	expect_keys(mixed, { Variant(0), Variant(1), Variant(3), Variant("s") });
}

TEST_F(DictionaryTest, AssignBetweenUntypedCopiesEntries) {
	Array nested;
	Dictionary source = { { Variant("x"), Variant(1) }, { Variant("n"), Variant(nested) } };
	Dictionary target = { { Variant("old"), Variant() } };
	target.make_read_only(); // assign ignores the read-only state.
	target.assign(source);
	expect_keys(target, { Variant("x"), Variant("n") });
	source[Variant("x")] = Variant(2);
	source[Variant("y")] = Variant(3);
	EXPECT_EQ(int64_t(target.get_valid(Variant("x"))), 1);
	EXPECT_EQ(target.size(), 2);
	EXPECT_TRUE(Array(target.get_valid(Variant("n"))).is_same_record(nested));
}

TEST_F(DictionaryTest, AssignConvertsIntoTheTyping) {
	// Untyped source into float keys: 1 and 1.0 become one key, in the first
	// one's place, with the later value.
	Dictionary source = { { Variant(1), Variant("first") }, { Variant(2.5), Variant("mid") }, { Variant(1.0), Variant("last") } };
	Dictionary target;
	make_typed(target, Variant::FLOAT, Variant::NIL);
	target.assign(source);
	expect_keys(target, { Variant(1.0), Variant(2.5) });
	EXPECT_TRUE(target.get_valid(Variant(1.0)) == Variant("last"));

	// Typed float values into typed int values: every value built anew.
	Dictionary floats;
	make_typed(floats, Variant::NIL, Variant::FLOAT);
	floats[Variant("a")] = Variant(2.0);
	Dictionary ints;
	make_typed(ints, Variant::NIL, Variant::INT);
	ints.assign(floats);
	EXPECT_EQ(ints.get_valid(Variant("a")).get_type(), Variant::INT);

	// The typed constructor does the same from its base.
	const Dictionary built(floats, Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_TRUE(built.is_same_typed(ints));
	EXPECT_EQ(built.get_valid(Variant("a")).get_type(), Variant::INT);
}

TEST_F(DictionaryTest, AssignRefusalsLeaveTheDictionaryAlone) {
	Dictionary object_keys;
	object_keys.set_typed(Variant::OBJECT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary int_keys;
	make_typed(int_keys, Variant::INT, Variant::NIL);
	int_keys[Variant(7)] = Variant("kept");
	Dictionary string_keys;
	make_typed(string_keys, Variant::STRING, Variant::NIL);
	Dictionary int_values;
	make_typed(int_values, Variant::NIL, Variant::INT);
	int_values[Variant("kept")] = Variant(1);
	const Dictionary untyped_string = { { Variant("s"), Variant(1) } };
	const Dictionary untyped_values = { { Variant("a"), Variant(1) }, { Variant("b"), Variant("text") } };

	struct AssignCase {
		Dictionary target;
		Dictionary source;
		const char *message;
	};
	const AssignCase cases[] = {
		{ object_keys, untyped_string, "Unable to convert key from \"String\" to \"Object\"." },
		// Decided on the typing alone, so an empty source is refused too.
		{ int_keys, object_keys, "Cannot assign contents of \"Dictionary[Object, Nil]\" to \"Dictionary[int, Nil]\"." },
		{ int_keys, string_keys, "Cannot assign contents of \"Dictionary[String, Nil]\" to \"Dictionary[int, Nil]." },
		{ int_values, untyped_values, "Unable to convert value at key \"b\" from \"String\" to \"int\"." },
	};
	for (const AssignCase &c : cases) {
		Dictionary target = c.target;
		const std::vector<Variant> before = keys_of(target);
		const std::string reports = reports_of([&] { target.assign(c.source); });
		EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
		expect_keys(target, before);
	}
}

TEST_F(DictionaryTest, AssignChecksObjectsAgainstTheClass) {
	Ref<RefCounted> counted = memnew(RefCounted);
	Dictionary source = { { Variant(counted.ptr()), Variant(1) }, { Variant(), Variant(2) } };
	Dictionary target;
	target.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(), Variant::NIL, StringName(), Variant());
	target.assign(source);
	EXPECT_EQ(target.size(), 2);
	EXPECT_TRUE(target.has(Variant(counted.ptr())));
}

TEST_F(DictionaryTest, DuplicateShallowAndDeep) {
	Dictionary inner = { { Variant("leaf"), Variant(1) } };
	Dictionary original;
	make_typed(original, Variant::STRING, Variant::NIL);
	original[Variant("inner")] = Variant(inner);
	original[Variant("packed")] = Variant(PackedInt32Array({ 1, 2 }));
	const Array list = { Variant(1) };
	original[Variant("list")] = Variant(list);
	original.make_read_only();

	const Dictionary shallow = original.duplicate();
	EXPECT_FALSE(shallow.is_read_only());
	EXPECT_TRUE(shallow.is_same_typed(original));
	EXPECT_EQ(shallow.key_validator().label, std::string("TypedDictionary.Key"));
	EXPECT_FALSE(shallow.is_same_record(original));
	EXPECT_TRUE(Dictionary(shallow.get_valid(Variant("inner"))).is_same_record(inner));

	const Dictionary deep = original.duplicate(true);
	const Dictionary deep_inner = deep.get_valid(Variant("inner"));
	EXPECT_FALSE(deep_inner.is_same_record(inner));
	EXPECT_TRUE(deep_inner == inner);
	EXPECT_TRUE(deep == original);
	EXPECT_TRUE(shallow.get_valid(Variant("packed")).identity_compare(original.get_valid(Variant("packed"))));
	EXPECT_FALSE(deep.get_valid(Variant("packed")).identity_compare(original.get_valid(Variant("packed"))));
	EXPECT_TRUE(Array(shallow.get_valid(Variant("list"))).is_same_record(list));
	EXPECT_FALSE(Array(deep.get_valid(Variant("list"))).is_same_record(list));
}

TEST_F(DictionaryTest, EqualityIgnoresOrderButHashDoesNot) {
	const Dictionary ab = { { Variant("a"), Variant(1) }, { Variant("b"), Variant(2) } };
	const Dictionary ba = { { Variant("b"), Variant(2) }, { Variant("a"), Variant(1) } };
	EXPECT_TRUE(ab == ba);
	EXPECT_FALSE(ab != ba);
	EXPECT_NE(ab.hash(), ba.hash());
	EXPECT_EQ(ab.hash(), Dictionary(ab).duplicate().hash());

	const Dictionary string_name_keys = { { Variant(StringName("a")), Variant(1) }, { Variant("b"), Variant(2) } };
	EXPECT_TRUE(ab == string_name_keys);

	const Dictionary other_value = { { Variant("a"), Variant(1) }, { Variant("b"), Variant(3) } };
	EXPECT_FALSE(ab == other_value);
	const Dictionary more = { { Variant("a"), Variant(1) }, { Variant("b"), Variant(2) }, { Variant("c"), Variant() } };
	EXPECT_FALSE(ab == more);

	// Values compare strictly: NaN differs from NaN.
	const Dictionary nan_a = { { Variant("k"), Variant(std::nan("")) } };
	const Dictionary nan_b = { { Variant("k"), Variant(std::nan("")) } };
	EXPECT_FALSE(nan_a == nan_b);
	EXPECT_TRUE(nan_a == nan_a);

	EXPECT_EQ(Dictionary().hash(), 0xA0C1B158u);
}

TEST_F(DictionaryTest, SelfContainingDictionariesStopAtTheRecursionLimit) {
	Dictionary first;
	Dictionary second;
	first[Variant("self")] = Variant(first);
	second[Variant("self")] = Variant(second);

	std::string reports = reports_of([&] { EXPECT_TRUE(first == Dictionary(first)); });
	EXPECT_EQ(reports, "");

	reports = reports_of([&] { EXPECT_TRUE(first == second); });
	EXPECT_NE(reports.find("Max recursion reached"), std::string::npos) << reports;
	EXPECT_EQ(count_reports(reports), 1) << reports;

	reports = reports_of([&] { (void)first.hash(); });
	EXPECT_NE(reports.find("Max recursion reached"), std::string::npos) << reports;
	EXPECT_EQ(count_reports(reports), 1) << reports;

	reports = reports_of([&] {
		const Dictionary copy = first.duplicate(true);
		EXPECT_EQ(copy.size(), 1);
		copy.get_valid(Variant("self")); // Drops the chain below.
	});
	EXPECT_NE(reports.find("Max recursion reached"), std::string::npos) << reports;
	EXPECT_EQ(count_reports(reports), 1) << reports;

	// Break the cycles so the records can go.
	first.clear();
	second.clear();
}

TEST_F(DictionaryTest, RecursionLimitsCountNestingLevels) {
	// Equality adds 2 per level, so the 51st nested level is the first one
	// taken as equal unseen.
	std::string reports = reports_of([&] { EXPECT_FALSE(nested(50, Variant(1)) == nested(50, Variant(2))); });
	EXPECT_EQ(reports, "");
	reports = reports_of([&] { EXPECT_TRUE(nested(51, Variant(1)) == nested(51, Variant(2))); });
	EXPECT_EQ(count_reports(reports), 1) << reports;

	// Hashing adds 1 per level: the 101st level hashes as 0 whatever it holds.
	reports = reports_of([&] { EXPECT_NE(nested(100, Variant(1)).hash(), nested(100, Variant(2)).hash()); });
	EXPECT_EQ(reports, "");
	reports = reports_of([&] { EXPECT_EQ(nested(101, Variant(1)).hash(), nested(101, Variant(2)).hash()); });
	EXPECT_EQ(count_reports(reports), 2) << reports;
}
