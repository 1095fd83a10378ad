#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class SignalTest : public ObjectModelTest {};

} // namespace

TEST_F(SignalTest, TextFollowsTheObjectsLife) {
	Object *object = memnew(Object);
	const Signal signal(object, StringName("changed"));
	EXPECT_EQ(signal.get_object(), object);
	EXPECT_EQ(String(signal), String("Object::[signal]changed"));
	memdelete(object);

	EXPECT_EQ(signal.get_object(), nullptr);
	EXPECT_EQ(String(signal), String("null::[signal]changed"));
	EXPECT_EQ(String(Signal(ObjectID(), StringName("changed"))), String("null::[signal]changed"));

	testing::internal::CaptureStderr();
	const Signal from_null(static_cast<const Object *>(nullptr), StringName("changed"));
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(from_null.is_null());
	EXPECT_EQ(String(from_null), String("null::[signal]"));
}

TEST_F(SignalTest, EmptyNameOnAnObjectIsNotNull) {
	Object *object = memnew(Object);
	const Signal signal(object, StringName());
	EXPECT_FALSE(signal.is_null());
	EXPECT_EQ(signal.get_object_id(), object->get_instance_id());
	memdelete(object);
}

TEST_F(SignalTest, ComparisonsUseIdThenNameIdentity) {
	const StringName first("first_signal");
	const StringName second("second_signal");
	const Signal a(ObjectID(uint64_t(5)), first);
	const Signal b(ObjectID(uint64_t(5)), second);

	EXPECT_TRUE(a == Signal(ObjectID(uint64_t(5)), StringName("first_signal")));
	EXPECT_FALSE(a != Signal(ObjectID(uint64_t(5)), StringName("first_signal")));
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a != Signal(ObjectID(uint64_t(6)), first));
	EXPECT_TRUE(Signal() == Signal());
	EXPECT_FALSE(Signal() < Signal());

	// Same object: by the order of the names' shared entries, not their texts.
	const bool entry_order = std::less<const void *>()(first._get_data(), second._get_data());
	EXPECT_EQ(a < b, entry_order);
	EXPECT_EQ(b < a, !entry_order);

	// Different objects: by id, whatever the names.
	EXPECT_TRUE(Signal(ObjectID(uint64_t(4)), StringName("zzz")) < Signal(ObjectID(uint64_t(5)), StringName("aaa")));
	EXPECT_FALSE(Signal(ObjectID(uint64_t(5)), StringName("aaa")) < Signal(ObjectID(uint64_t(4)), StringName("zzz")));
	// Ids compare unsigned: the reference-counted bit makes an id large.
	EXPECT_TRUE(Signal(ObjectID(uint64_t(1)), first) < Signal(ObjectID(uint64_t(1) << 63), first));
}
