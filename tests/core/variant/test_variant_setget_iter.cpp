#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "tests/core/variant/test_variant_setget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Iterates from `start` down to 1 through the three iteration methods; the
// state is the current number, kept in the caller's iterator.
class Countdown : public Object {
	ZVCLASS(Countdown, Object);

public:
	int64_t start = 3;
	bool drop_state = false; // _iter_next empties the state array.

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("_iter_init") && p_argcount == 1) {
			Array state = p_args[0]->operator Array();
			state[0] = start;
			return start > 0 ? int64_t(1) : int64_t(0);
		}
		if (p_method == StringName("_iter_next") && p_argcount == 1) {
			Array state = p_args[0]->operator Array();
			if (drop_state) {
				state.clear();
				return true;
			}
			const int64_t next = state[0].operator int64_t() - 1;
			state[0] = next;
			return next > 0;
		}
		if (p_method == StringName("_iter_get") && p_argcount == 1) {
			return p_args[0]->operator int64_t() * 10;
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

class VariantIter : public VariantSetGetTest {
protected:
	// Runs the caller's protocol and collects the elements; stops after 100.
	static std::vector<Variant> visit(const Variant &p_value, bool *r_valid = nullptr) {
		std::vector<Variant> seen;
		Variant iter;
		bool valid = false;
		bool more = p_value.iter_init(iter, valid);
		while (valid && more && seen.size() < 100) {
			seen.push_back(p_value.iter_get(iter, valid));
			if (!valid) {
				break;
			}
			more = p_value.iter_next(iter, valid);
		}
		if (r_valid) {
			*r_valid = valid;
		}
		return seen;
	}
	static std::string joined(const std::vector<Variant> &p_values) {
		std::string out;
		for (const Variant &value : p_values) {
			out += (out.empty() ? "" : " ") + text(value) + ":" + Variant::get_type_name(value.get_type()).utf8().get_data();
		}
		return out;
	}
};

TEST_F(VariantIter, RangesAndContainers) {
	Dictionary dict;
	dict["a"] = int64_t(1);
	dict["b"] = int64_t(2);
	Array array;
	array.push_back("x");
	array.push_back(Vector2(1, 2));

	struct Case {
		Variant value;
		const char *expected;
	};
	const Case cases[] = {
		{ int64_t(3), "0:int 1:int 2:int" },
		{ int64_t(0), "" },
		{ int64_t(-2), "" },
		{ 2.5, "0.0:float 1.0:float 2.0:float" },
		{ Vector2(1.5f, 4.0f), "1.5:float 2.5:float 3.5:float" },
		{ Vector2(3, 3), "" },
		{ Vector2i(-1, 2), "-1:int 0:int 1:int" },
		{ Vector3(10, 0, -3), "10.0:float 7.0:float 4.0:float 1.0:float" },
		{ Vector3(0, 10, 0), "" },
		{ Vector3(0, 10, -1), "" },
		{ Vector3i(0, 10, 4), "0:int 4:int 8:int" },
		{ Vector3i(5, 5, 1), "" },
		{ Vector3i(3, -3, -3), "3:int 0:int" },
		{ "ab", "a:String b:String" },
		{ "", "" },
		{ dict, "a:String b:String" },
		{ Dictionary(), "" },
		{ array, "x:String (1.0, 2.0):Vector2" },
		{ Array(), "" },
		{ PackedByteArray({ 200, 7 }), "200:int 7:int" },
		{ PackedInt64Array({ -5 }), "-5:int" },
		{ PackedFloat32Array({ 0.5f }), "0.5:float" },
		{ PackedStringArray({ String("s") }), "s:String" },
		{ PackedColorArray(), "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.value));
		bool valid = false;
		EXPECT_EQ(joined(visit(c.value, &valid)), c.expected);
		EXPECT_TRUE(valid);
	}
}

TEST_F(VariantIter, NonIterableValues) {
	const Variant values[] = { Variant(), true, Rect2(), Color(), Vector4(), StringName("n"), NodePath(), Variant(static_cast<Object *>(nullptr)) };
	for (const Variant &value : values) {
		SCOPED_TRACE(Variant::get_type_name(value.get_type()).utf8().get_data());
		Variant iter;
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(iter, valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}
}

TEST_F(VariantIter, OutOfRangePositionsReport) {
	Array array;
	array.push_back(int64_t(1));
	array.push_back(int64_t(2));
	bool valid = true;
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant(array).iter_get(int64_t(5), valid), Variant());
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(valid);
	EXPECT_TRUE(reported(err, "iter_get: Index 5 is out of bounds for Array of size 2.", "iter_get"));

	valid = true;
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant(PackedVector3Array()).iter_get(int64_t(-1), valid), Variant());
	err = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(valid);
	EXPECT_TRUE(reported(err, "iter_get: Index -1 is out of bounds for PackedVector3Array of size 0.", "iter_get"));

	// Any numeric iterator is read through the conversions.
	valid = false;
	EXPECT_EQ(Variant(array).iter_get(1.0, valid), Variant(int64_t(2)));
	EXPECT_TRUE(valid);
	// Strings do not test the position.
	valid = false;
	EXPECT_EQ(Variant("ab").iter_get(int64_t(7), valid), Variant(""));
	EXPECT_TRUE(valid);
}

TEST_F(VariantIter, ShrinkingArrayStopsTheLoop) {
	Array array;
	array.push_back(int64_t(1));
	array.push_back(int64_t(2));
	array.push_back(int64_t(3));
	const Variant value = array;
	Variant iter;
	bool valid = false;
	ASSERT_TRUE(value.iter_init(iter, valid));
	ASSERT_TRUE(value.iter_next(iter, valid));
	array.resize(1);
	EXPECT_FALSE(value.iter_next(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter, Variant(int64_t(1))); // Left at its last value.
}

TEST_F(VariantIter, ObjectsDriveTheLoop) {
	Countdown *countdown = memnew(Countdown);
	const Variant value = countdown;
	bool valid = false;
	EXPECT_EQ(joined(visit(value, &valid)), "30:int 20:int 10:int");
	EXPECT_TRUE(valid);

	countdown->start = 0;
	Variant iter;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_TRUE(valid);

	// A method that leaves the state array with other than one element fails.
	countdown->start = 2;
	countdown->drop_state = true;
	ASSERT_TRUE(value.iter_init(iter, valid));
	EXPECT_FALSE(value.iter_next(iter, valid));
	EXPECT_FALSE(valid);

	memdelete(countdown);
	valid = true;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(value.iter_get(iter, valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(VariantIter, ObjectsWithoutTheMethodsAreNotIterable) {
	Object *plain = memnew(Object);
	const Variant value = plain;
	Variant iter;
	bool valid = true;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(value.iter_get(iter, valid), Variant());
	EXPECT_FALSE(valid);
	memdelete(plain);
}

} // namespace
