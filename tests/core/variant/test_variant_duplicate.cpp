#include "core/variant/variant.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class VariantDuplicate : public ObjectModelTest {};

TEST_F(VariantDuplicate, ShallowSharesNestedContainersAndDeepCopiesThem) {
	Array inner;
	inner.push_back(int64_t(1));
	Array outer;
	outer.push_back(inner);
	Dictionary map;
	map[String("inner")] = inner;
	outer.push_back(map);

	const Array shallow = Variant(outer).duplicate(false).operator Array();
	EXPECT_NE(shallow.record_id(), outer.record_id());
	EXPECT_EQ(shallow[0].operator Array().record_id(), inner.record_id());

	const Array deep = Variant(outer).duplicate(true).operator Array();
	EXPECT_NE(deep[0].operator Array().record_id(), inner.record_id());
	const Dictionary deep_map = deep[1].operator Dictionary();
	EXPECT_NE(deep_map[String("inner")].operator Array().record_id(), inner.record_id());

	// The copies hold equal contents.
	EXPECT_EQ(int64_t(deep[0].operator Array()[0]), 1);
}

TEST_F(VariantDuplicate, PackedArraysBecomeIndependent) {
	PackedInt32Array source;
	source.push_back(7);
	Variant original(source);
	Variant copy = original.duplicate();
	PackedInt32Array written = copy.operator PackedInt32Array();
	written.write[0] = 8;
	copy = written;
	EXPECT_EQ(original.operator PackedInt32Array()[0], 7);
	EXPECT_EQ(copy.operator PackedInt32Array()[0], 8);
}

TEST_F(VariantDuplicate, ObjectsAndPlainValuesAreShared) {
	Object *object = memnew(Object);
	Variant value(object);
	EXPECT_EQ(value.duplicate(true).get_object_ptr(), object);
	EXPECT_EQ(value.duplicate_deep(2).get_object_ptr(), object);
	memdelete(object);

	EXPECT_EQ(String(Variant(String("text")).duplicate()), String("text"));
	EXPECT_EQ(Variant(int64_t(5)).duplicate(true).get_type(), Variant::INT);
}

TEST_F(VariantDuplicate, BadSubresourceModeIsAnIndexError) {
	Array array;
	const int modes[] = { 3, -1 };
	for (int mode : modes) {
		testing::internal::CaptureStderr();
		Variant result = Variant(array).duplicate_deep(mode);
		const std::string reports = testing::internal::GetCapturedStderr();
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_NE(reports.find("p_deep_subresources_mode"), std::string::npos) << reports;
		EXPECT_NE(reports.find("RESOURCE_DEEP_DUPLICATE_MAX"), std::string::npos) << reports;
	}
	EXPECT_EQ(Variant(array).duplicate_deep(0).get_type(), Variant::ARRAY);
}

// Resources met while duplicating values: the mode decides which are copied,
// and one deep duplication copies each resource once.
class DupTestRes : public Resource {
	ZVCLASS(DupTestRes, Resource);

	int64_t value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &DupTestRes::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &DupTestRes::get_value);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
};

class VariantDuplicateResources : public ObjectModelTest {
protected:
	Ref<DupTestRes> built_in;
	Ref<DupTestRes> external;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<DupTestRes>();
		built_in.instantiate();
		built_in->set_value(1);
		external.instantiate();
		external->set_value(2);
		external->set_path("res://dup_external.res");
	}

	void TearDown() override {
		built_in.unref();
		external.unref();
		ObjectModelTest::TearDown();
	}

	static Variant v(const Ref<DupTestRes> &p_res) { return Variant(static_cast<const Object *>(p_res.ptr())); }
	static Object *obj(const Variant &p_value) { return p_value.get_validated_object(); }
};

TEST_F(VariantDuplicateResources, ModesInNestedContainers) {
	struct Case {
		int mode; // -1: duplicate(true)
		bool copies_built_in;
		bool copies_external;
	};
	const Case cases[] = {
		{ -1, false, false },
		{ Resource::DEEP_DUPLICATE_NONE, false, false },
		{ Resource::DEEP_DUPLICATE_INTERNAL, true, false },
		{ Resource::DEEP_DUPLICATE_ALL, true, true },
	};
	// [R, [R], {"k": R, "e": E}, E]: one built-in resource R reached three
	// times, one resource E with a file of its own reached twice.
	Array inner;
	inner.push_back(v(built_in));
	Dictionary map;
	map[String("k")] = v(built_in);
	map[String("e")] = v(external);
	Array source;
	source.push_back(v(built_in));
	source.push_back(inner);
	source.push_back(map);
	source.push_back(v(external));

	for (const Case &c : cases) {
		const Array copy = c.mode < 0 ? source.duplicate(true) : source.duplicate_deep(c.mode);
		Object *r0 = obj(copy[0]);
		Object *r1 = obj(copy[1].operator Array()[0]);
		const Dictionary copied_map = copy[2];
		Object *r2 = obj(copied_map[String("k")]);
		Object *e0 = obj(copied_map[String("e")]);
		Object *e1 = obj(copy[3]);

		EXPECT_EQ(r0 != built_in.ptr(), c.copies_built_in) << c.mode;
		EXPECT_EQ(e1 != external.ptr(), c.copies_external) << c.mode;
		// One copy per resource within one duplication.
		EXPECT_EQ(r1, r0) << c.mode;
		EXPECT_EQ(r2, r0) << c.mode;
		EXPECT_EQ(e0, e1) << c.mode;
		EXPECT_EQ(Object::cast_to<DupTestRes>(r0)->get_value(), 1);
		EXPECT_EQ(Object::cast_to<DupTestRes>(e1)->get_value(), 2);
	}
	// The source is untouched.
	EXPECT_EQ(obj(source[0]), built_in.ptr());
	EXPECT_EQ(ResourceCache::get_ref("res://dup_external.res"), external);
}

TEST_F(VariantDuplicateResources, EachDuplicationStartsAfresh) {
	Array source;
	source.push_back(v(built_in));
	const Array first = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	const Array second = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	EXPECT_NE(obj(first[0]), obj(second[0]));

	// The same through a dictionary at the top.
	Dictionary map;
	map[String("a")] = v(built_in);
	map[String("b")] = source;
	const Dictionary d1 = map.duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL);
	const Dictionary d2 = map.duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL);
	EXPECT_EQ(obj(d1[String("a")]), obj(d1[String("b")].operator Array()[0]));
	EXPECT_NE(obj(d1[String("a")]), built_in.ptr());
	EXPECT_NE(obj(d1[String("a")]), obj(d2[String("a")]));

	// The copies made are released with the duplication: nothing else holds them.
	Object *held = obj(first[0]);
	EXPECT_EQ(Object::cast_to<RefCounted>(held)->get_reference_count(), 1);
}

TEST_F(VariantDuplicateResources, ResourceValueItselfIsAlwaysCopied) {
	// At the top, a resource value is duplicated whatever the mode and path.
	const Variant values[] = { v(built_in), v(external) };
	for (const Variant &value : values) {
		const Variant shallow = value.duplicate();
		const Variant deep = value.duplicate_deep(Resource::DEEP_DUPLICATE_NONE);
		EXPECT_NE(obj(shallow), obj(value));
		EXPECT_NE(obj(deep), obj(value));
		EXPECT_EQ(Object::cast_to<DupTestRes>(obj(shallow))->get_value(), Object::cast_to<DupTestRes>(obj(value))->get_value());
		EXPECT_TRUE(Object::cast_to<Resource>(obj(shallow))->get_path().is_empty());
	}
}

TEST_F(VariantDuplicateResources, ThreadsKeepTheirOwnTables) {
	Array inner;
	inner.push_back(v(built_in));
	Array source;
	source.push_back(v(built_in));
	source.push_back(inner);

	// Each thread's copies are shared within its own duplications only.
	constexpr int thread_count = 4;
	constexpr int rounds = 50;
	bool consistent[thread_count] = {};
	std::vector<std::thread> threads;
	// Filling a copy emits nothing, so no call is queued for the main thread.
	testing::internal::CaptureStderr();
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t] {
			bool ok = true;
			// The previous copy stays alive so its address cannot come back.
			Array previous;
			for (int i = 0; i < rounds; i++) {
				const Array copy = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
				Object *first = copy[0].get_validated_object();
				ok = ok && first != built_in.ptr() && first == copy[1].operator Array()[0].get_validated_object();
				ok = ok && (previous.is_empty() || first != previous[0].get_validated_object());
				previous = copy;
			}
			consistent[t] = ok;
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	const std::string reports = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reports.empty()) << reports;
	for (int t = 0; t < thread_count; t++) {
		EXPECT_TRUE(consistent[t]) << t;
	}
}

} // namespace
