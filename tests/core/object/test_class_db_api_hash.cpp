#include "core/object/class_db.h"

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Independent model of the hash: the murmur block steps over 64-bit values,
// low word first, then the murmur finaliser.
class ReferenceHash {
	uint32_t h = 0x07F07C65u;

	static uint32_t rotl(uint32_t p_v, int p_r) { return (p_v << p_r) | (p_v >> (32 - p_r)); }
	void step(uint32_t p_k) {
		p_k *= 0xCC9E2D51u;
		p_k = rotl(p_k, 15);
		p_k *= 0x1B873593u;
		h ^= p_k;
		h = rotl(h, 13);
		h = h * 5u + 0xE6546B64u;
	}

public:
	ReferenceHash() {
		uint32_t v = 5381;
		for (const char c : std::string("4.7.2.stable")) {
			v = (v * 33u) ^ uint32_t(uint8_t(c));
		}
		feed(v);
	}
	ReferenceHash &feed(uint64_t p_value) {
		step(uint32_t(p_value));
		step(uint32_t(p_value >> 32));
		return *this;
	}
	ReferenceHash &feed_signed(int64_t p_value) { return feed(uint64_t(p_value)); }
	ReferenceHash &name(const char *p_name) { return feed(StringName(p_name).hash()); }
	ReferenceHash &text(const char *p_text) { return feed(String(p_text).hash()); }
	// One argument of a method: type, name, hint, hint string.
	ReferenceHash &argument(Variant::Type p_type, const char *p_name) {
		feed(uint32_t(p_type));
		text(p_name);
		feed(uint32_t(PROPERTY_HINT_NONE));
		return text("");
	}
	ReferenceHash &property_entry(Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string, uint32_t p_usage) {
		text(p_name);
		feed(uint32_t(p_type));
		feed(uint32_t(p_hint));
		text(p_hint_string);
		return feed(p_usage);
	}
	uint32_t finish() const {
		uint32_t r = h;
		r ^= r >> 16;
		r *= 0x85EBCA6Bu;
		r ^= r >> 13;
		r *= 0xC2B2AE35u;
		r ^= r >> 16;
		return r;
	}
};

// Members are declared out of text order on purpose: methods, constants and
// signals must come out sorted, the property list in declaration order.
class ApiHashShape : public Object {
	ZVCLASS(ApiHashShape, Object);

public:
	int64_t size = 0;
	void set_size(int64_t p_size) { size = p_size; }
	int64_t get_size() const { return size; }
	int64_t mix(int64_t p_a, int64_t p_b, int64_t p_c) const { return p_a + p_b + p_c; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_size", "size"), &ApiHashShape::set_size);
		ClassDB::bind_method(D_METHOD("mix", "a", "b", "c"), &ApiHashShape::mix, DEFVAL(7), DEFVAL(-2));
		ClassDB::bind_method(D_METHOD("get_size"), &ApiHashShape::get_size);
		ClassDB::bind_method(D_METHOD("_internal_size"), &ApiHashShape::get_size);

		ClassDB::bind_integer_constant(get_class_static(), StringName(), "ZETA", -3);
		ClassDB::bind_integer_constant(get_class_static(), StringName(), "ALPHA", 1);

		ADD_SIGNAL(MethodInfo("resized", PropertyInfo(Variant::INT, "width"), PropertyInfo(Variant::FLOAT, "height")));
		ADD_SIGNAL(MethodInfo("closed"));

		ADD_PROPERTY(PropertyInfo(Variant::INT, "size", PROPERTY_HINT_RANGE, "0,10"), "set_size", "get_size");
		ADD_GROUP("Look", "look_");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "alias"), "", "get_size");
	}
};

// Bare classes registered out of text order.
class ApiHashBareB : public Object {
	ZVCLASS(ApiHashBareB, Object);
};
class ApiHashBareA : public Object {
	ZVCLASS(ApiHashBareA, Object);
};

// Grows member by member inside a test.
class ApiHashGrowing : public Object {
	ZVCLASS(ApiHashGrowing, Object);

public:
	int64_t value = 0;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void poke() {}
};

// Registered under the core type while a test runs, after the first core hash.
class ApiHashLateCore : public Object {
	ZVCLASS(ApiHashLateCore, Object);
};

class ApiHashLateNone : public Object {
	ZVCLASS(ApiHashLateNone, Object);
};

class ClassDbApiHashTest : public ObjectModelTest {
	struct Saved {
		StringName name;
		ClassDB::APIType api_type;
		bool exposed;
	};
	std::vector<Saved> saved;

protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		ApiHashShape::initialize_class();
		ApiHashBareB::initialize_class();
		ApiHashBareA::initialize_class();
		ApiHashGrowing::initialize_class();
	}
	void TearDown() override {
		// Other tests of the process must see these classes as they were.
		for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
			ClassDB::ClassRecord *record = ClassDB::_get_class_record(it->name);
			record->api_type = it->api_type;
			record->exposed = it->exposed;
		}
		ObjectModelTest::TearDown();
	}

	void expose(const StringName &p_class, ClassDB::APIType p_api, bool p_exposed = true) {
		ClassDB::ClassRecord *record = ClassDB::_get_class_record(p_class);
		ASSERT_NE(record, nullptr);
		saved.push_back({ p_class, record->api_type, record->exposed });
		record->api_type = p_api;
		record->exposed = p_exposed;
	}
};

TEST_F(ClassDbApiHashTest, WithoutExposedClassesIsTheFinalisedStartValue) {
	const uint32_t start = ReferenceHash().finish();
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), start);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EDITOR_EXTENSION), start);

	// Registered but not exposed: still nothing.
	expose(ApiHashBareA::get_class_static(), ClassDB::API_EXTENSION, false);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), start);
}

TEST_F(ClassDbApiHashTest, BareClassesFeedTheirIdentityInTextOrder) {
	expose(ApiHashBareB::get_class_static(), ClassDB::API_EXTENSION);
	expose(ApiHashBareA::get_class_static(), ClassDB::API_EXTENSION);

	ReferenceHash expected;
	expected.name("ApiHashBareA").name("Object");
	expected.name("ApiHashBareB").name("Object");
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), expected.finish());
}

TEST_F(ClassDbApiHashTest, FullClassFeedsEveryMemberKindInItsOrder) {
	expose(ApiHashShape::get_class_static(), ClassDB::API_EXTENSION);

	const uint32_t normal = METHOD_FLAGS_DEFAULT;
	const uint32_t normal_const = METHOD_FLAGS_DEFAULT | METHOD_FLAG_CONST;

	ReferenceHash expected;
	expected.name("ApiHashShape").name("Object");

	// Methods by name; "_internal_size" is left out.
	expected.name("get_size").feed_signed(0).feed(uint32_t(Variant::INT)).feed_signed(0).feed(normal_const);
	expected.name("mix").feed_signed(3).feed(uint32_t(Variant::INT));
	expected.argument(Variant::INT, "a").argument(Variant::INT, "b").argument(Variant::INT, "c");
	// Two defaults, for arguments 1 and 2 only.
	expected.feed_signed(2).feed(Variant(7).hash()).feed(Variant(-2).hash()).feed(normal_const);
	expected.name("set_size").feed_signed(1).feed(uint32_t(Variant::NIL));
	expected.argument(Variant::INT, "size").feed_signed(0).feed(normal);

	// Constants by name, values sign-extended.
	expected.name("ALPHA").feed_signed(1);
	expected.name("ZETA").feed_signed(-3);

	// Signals by name with their argument types.
	expected.name("closed");
	expected.name("resized").feed(uint32_t(Variant::INT)).feed(uint32_t(Variant::FLOAT));

	// Accessors by property name; an absent setter is the empty name.
	expected.name("alias").name("").name("get_size");
	expected.name("size").name("set_size").name("get_size");

	// The property list as declared, the group entry included.
	expected.property_entry(Variant::INT, "size", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_DEFAULT);
	expected.property_entry(Variant::NIL, "Look", PROPERTY_HINT_NONE, "look_", PROPERTY_USAGE_GROUP);
	expected.property_entry(Variant::INT, "alias", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT);

	const uint32_t hash = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	EXPECT_EQ(hash, expected.finish());
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), hash);
}

TEST_F(ClassDbApiHashTest, EveryAddedMemberChangesTheHash) {
	const StringName cls = ApiHashGrowing::get_class_static();
	expose(cls, ClassDB::API_EXTENSION);

	std::vector<uint32_t> hashes = { ClassDB::get_api_hash(ClassDB::API_EXTENSION) };
	ClassDB::bind_method(D_METHOD("set_value", "value"), &ApiHashGrowing::set_value);
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));
	ClassDB::bind_method(D_METHOD("get_value"), &ApiHashGrowing::get_value);
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));
	ClassDB::bind_integer_constant(cls, StringName(), "LIMIT", 4);
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));
	ClassDB::add_signal(cls, MethodInfo("changed"));
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));
	// A group adds no accessor but is part of the property list.
	ClassDB::add_property_group(cls, "Extra", "extra_");
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));
	ClassDB::add_property_subgroup(cls, "More", "more_");
	hashes.push_back(ClassDB::get_api_hash(ClassDB::API_EXTENSION));

	for (size_t i = 0; i < hashes.size(); i++) {
		for (size_t j = i + 1; j < hashes.size(); j++) {
			EXPECT_NE(hashes[i], hashes[j]) << "after steps " << i << " and " << j;
		}
	}

	// A method whose name starts with "_" is not part of the interface.
	ClassDB::bind_method(D_METHOD("_poke"), &ApiHashGrowing::poke);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), hashes.back());
}

TEST_F(ClassDbApiHashTest, OnlyClassesOfTheRequestedTypeCount) {
	const uint32_t start = ReferenceHash().finish();
	expose(ApiHashBareA::get_class_static(), ClassDB::API_EXTENSION);
	expose(ApiHashBareB::get_class_static(), ClassDB::API_EDITOR_EXTENSION);

	ReferenceHash extension;
	extension.name("ApiHashBareA").name("Object");
	ReferenceHash editor_extension;
	editor_extension.name("ApiHashBareB").name("Object");
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), extension.finish());
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EDITOR_EXTENSION), editor_extension.finish());

	expose(ApiHashBareA::get_class_static(), ClassDB::API_EXTENSION, false);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), start);
}

TEST_F(ClassDbApiHashTest, EmptyMethodNameIsReportedAndSkipped) {
	const StringName cls = ApiHashBareA::get_class_static();
	expose(cls, ClassDB::API_EXTENSION);
	const uint32_t clean = ClassDB::get_api_hash(ClassDB::API_EXTENSION);

	// Borrow a bind of another class under an empty name; the record does not own it.
	ClassDB::ClassRecord *record = ClassDB::_get_class_record(cls);
	MethodBind *borrowed = ClassDB::get_method(ApiHashShape::get_class_static(), "get_size");
	ASSERT_NE(borrowed, nullptr);
	record->method_map.insert(StringName(), borrowed);

	testing::internal::CaptureStderr();
	const uint32_t hash = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	const std::string report = testing::internal::GetCapturedStderr();
	record->method_map.erase(StringName());

	EXPECT_EQ(hash, clean);
	EXPECT_NE(report.find("Condition \"name.is_empty()\" is true. Continuing."), std::string::npos) << report;
}

TEST_F(ClassDbApiHashTest, CacheableTypesKeepTheFirstResult) {
	struct Case {
		ClassDB::APIType api;
		bool cached;
	};
	const Case cases[] = {
		{ ClassDB::API_CORE, true },
		{ ClassDB::API_EDITOR, true },
		{ ClassDB::API_EXTENSION, false },
		{ ClassDB::API_EDITOR_EXTENSION, false },
		{ ClassDB::API_NONE, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.api));
		const uint32_t first = ClassDB::get_api_hash(c.api);
		expose(ApiHashBareA::get_class_static(), c.api);
		const uint32_t second = ClassDB::get_api_hash(c.api);
		expose(ApiHashBareA::get_class_static(), c.api, false);
		if (c.cached) {
			EXPECT_EQ(second, first);
		} else {
			EXPECT_NE(second, first);
		}
	}
}

TEST_F(ClassDbApiHashTest, ClassesRegisteredAfterTheFirstCoreHashDoNotChangeIt) {
	const uint32_t core = ClassDB::get_api_hash(ClassDB::API_CORE);
	const uint32_t none = ClassDB::get_api_hash(ClassDB::API_NONE);

	const ClassDB::APIType previous = ClassDB::get_current_api();
	ClassDB::set_current_api(ClassDB::API_CORE);
	ApiHashLateCore::initialize_class();
	ClassDB::set_current_api(ClassDB::API_NONE);
	ApiHashLateNone::initialize_class();
	ClassDB::set_current_api(previous);
	expose(ApiHashLateCore::get_class_static(), ClassDB::API_CORE);
	expose(ApiHashLateNone::get_class_static(), ClassDB::API_NONE);

	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_CORE), core);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_NONE), none);
}

TEST_F(ClassDbApiHashTest, CallableWhileHoldingTheLockForWriting) {
	expose(ApiHashBareA::get_class_static(), ClassDB::API_EXTENSION);
	const uint32_t outside = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	{
		ClassDB::Lock lock(ClassDB::Lock::STATE_WRITE);
		EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), outside);
		EXPECT_EQ(ClassDB::Lock::get_thread_state(), ClassDB::Lock::STATE_WRITE);
	}
	EXPECT_EQ(ClassDB::Lock::get_thread_state(), ClassDB::Lock::STATE_NONE);
}

} // namespace
