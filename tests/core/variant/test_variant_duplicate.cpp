#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
