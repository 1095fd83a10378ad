// Callables made from a library's callback record, through the interface
// table: calling, validity, text, hash and the two comparators with and
// without the library's own functions, user data lookup by token, the first
// record generation, and release with the last copy.

#include "core/extension/zv_extension_callable_custom.h"

#include "core/extension/zv_extension_interface.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

struct CceData {
	int64_t bias = 0;
	int free_count = 0;
	int hash_calls = 0;
	bool valid = true;
	bool text_valid = true;
	int order = 0;
};

CceData *data_of(void *p_userdata) {
	return static_cast<CceData *>(p_userdata);
}

void cce_call(void *p_userdata, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error) {
	if (p_argument_count != 1) {
		r_error->error = ZVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error->argument = 0;
		r_error->expected = 1;
		return;
	}
	*static_cast<Variant *>(r_return) = int64_t(*static_cast<const Variant *>(p_args[0])) + data_of(p_userdata)->bias;
}
void cce_other_call(void *, const ZVExtensionConstVariantPtr *, ZVExtensionInt, ZVExtensionVariantPtr, ZVExtensionCallError *) {}
ZVExtensionBool cce_is_valid(void *p_userdata) {
	return data_of(p_userdata)->valid;
}
void cce_free(void *p_userdata) {
	data_of(p_userdata)->free_count++;
}
uint32_t cce_hash(void *p_userdata) {
	data_of(p_userdata)->hash_calls++;
	return 0xABCD1234u;
}
// Equal when the biases are equal; ordered by bias.
ZVExtensionBool cce_equal(void *p_a, void *p_b) {
	return data_of(p_a)->bias == data_of(p_b)->bias;
}
ZVExtensionBool cce_other_equal(void *, void *) {
	return true;
}
ZVExtensionBool cce_less(void *p_a, void *p_b) {
	return data_of(p_a)->order < data_of(p_b)->order;
}
ZVExtensionBool cce_other_less(void *, void *) {
	return true;
}
void cce_to_string(void *p_userdata, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr r_out) {
	*static_cast<String *>(r_out) = "adder";
	*r_is_valid = data_of(p_userdata)->text_valid;
}
ZVExtensionInt cce_argument_count(void *, ZVExtensionBool *r_is_valid) {
	*r_is_valid = true;
	return 1;
}

int token_a = 0;
int token_b = 0;

ZVExtensionCallableCustomInfo2 record(CceData *p_data) {
	ZVExtensionCallableCustomInfo2 info = {};
	info.callable_userdata = p_data;
	info.token = &token_a;
	info.call_func = &cce_call;
	return info;
}

std::string u8(const String &p_text) {
	return p_text.utf8().get_data();
}

} // namespace

class ExtensionCallableCustomTest : public ExtensionInterfaceTest {
protected:
	void SetUp() override {
		ExtensionInterfaceTest::SetUp();
		Variant::register_types();
		zvextension_setup_interface_callable_custom();
	}

	template <typename F>
	static F fn(const char *p_name) {
		return proc_address_function<F>(p_name);
	}

	static Callable make(ZVExtensionCallableCustomInfo2 p_info) {
		alignas(Callable) unsigned char storage[sizeof(Callable)];
		fn<ZVExtensionInterfaceCallableCustomCreate2>("callable_custom_create2")(storage, &p_info);
		Callable *made = reinterpret_cast<Callable *>(storage);
		Callable result = *made;
		made->~Callable();
		return result;
	}
	static void *userdata(const Callable &p_callable, void *p_token) {
		return fn<ZVExtensionInterfaceCallableCustomGetUserData>("callable_custom_get_userdata")(&p_callable, p_token);
	}
};

TEST_F(ExtensionCallableCustomTest, TheThreeFunctionsAreRegistered) {
	EXPECT_EQ(zvextension_get_interface_function_count(), 3);
	for (const char *name : { "callable_custom_create", "callable_custom_create2", "callable_custom_get_userdata" }) {
		EXPECT_NE(zvextension_get_proc_address(name), nullptr) << name;
	}
}

TEST_F(ExtensionCallableCustomTest, CallsPassArgumentsAndTheCallError) {
	CceData data;
	data.bias = 100;
	ZVExtensionCallableCustomInfo2 info = record(&data);
	info.object_id = 77;
	const Callable callable = make(info);
	ASSERT_TRUE(callable.is_custom());
	EXPECT_EQ(uint64_t(callable.get_object_id()), 77u);
	EXPECT_EQ(callable.get_method(), StringName());

	const Variant argument = int64_t(5);
	const Variant *args[] = { &argument };
	Variant result;
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	callable.callp(args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(result), 105);

	callable.callp(args, 2, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
}

TEST_F(ExtensionCallableCustomTest, ValidityFollowsTheCallbackAndTheCallFunction) {
	CceData data;
	struct Case {
		bool with_call;
		bool with_is_valid;
		bool library_says;
		bool expected;
	} cases[] = {
		{ true, false, false, true },
		{ true, true, true, true },
		{ true, true, false, false },
		{ false, false, false, false },
		{ false, true, true, false },
	};
	for (const Case &c : cases) {
		ZVExtensionCallableCustomInfo2 info = record(&data);
		info.call_func = c.with_call ? &cce_call : nullptr;
		info.is_valid_func = c.with_is_valid ? &cce_is_valid : nullptr;
		data.valid = c.library_says;
		EXPECT_EQ(make(info).is_valid(), c.expected) << c.with_call << c.with_is_valid << c.library_says;
	}
}

TEST_F(ExtensionCallableCustomTest, TextComesFromTheLibraryOnlyWhenItSaysValid) {
	CceData data;
	ZVExtensionCallableCustomInfo2 info = record(&data);
	EXPECT_EQ(u8(String(make(info))), "<CallableCustom>");
	info.to_string_func = &cce_to_string;
	EXPECT_EQ(u8(String(make(info))), "adder");
	data.text_valid = false;
	EXPECT_EQ(u8(String(make(info))), "<CallableCustom>");
}

TEST_F(ExtensionCallableCustomTest, HashIsTheLibrarysOrThatOfFunctionAndUserData) {
	CceData data;
	ZVExtensionCallableCustomInfo2 info = record(&data);
	const Callable a = make(info);
	const Callable b = make(info);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_TRUE(a == b);
	uint32_t expected = hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(&cce_call)));
	expected = hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(&data)), expected);
	EXPECT_EQ(a.get_custom()->hash(), expected);

	CceData other;
	info.callable_userdata = &other;
	EXPECT_NE(make(info).get_custom()->hash(), a.get_custom()->hash());
	EXPECT_FALSE(make(info) == a);

	// The library's hash is asked once, at creation.
	info.hash_func = &cce_hash;
	const Callable hashed = make(info);
	EXPECT_EQ(hashed.get_custom()->hash(), 0xABCD1234u);
	hashed.get_custom()->hash();
	EXPECT_EQ(other.hash_calls, 1);
}

TEST_F(ExtensionCallableCustomTest, EqualityUsesTheLibraryFunctionOnlyWhenBothShareIt) {
	CceData first, second, third;
	first.bias = 1;
	second.bias = 1;
	third.bias = 2;
	ZVExtensionCallableCustomInfo2 info = record(&first);
	info.equal_func = &cce_equal;
	const Callable a = make(info);
	info.callable_userdata = &second;
	const Callable b = make(info);
	info.callable_userdata = &third;
	const Callable c = make(info);
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a == c);

	// A different equality function never matches, even where it would say equal.
	info.callable_userdata = &second;
	info.equal_func = &cce_other_equal;
	EXPECT_FALSE(make(info) == a);
	// Without one, the same pair of function and data is not enough against
	// a callable that has one: the comparators differ.
	info.equal_func = nullptr;
	info.callable_userdata = &first;
	EXPECT_FALSE(make(info) == a);
	// Without one on both sides: function and data decide.
	EXPECT_TRUE(make(info) == make(info));
	info.call_func = &cce_other_call;
	EXPECT_FALSE(make(info) == make(record(&first)));
}

TEST_F(ExtensionCallableCustomTest, OrderingUsesTheLibraryFunctionOrAddresses) {
	CceData data[2];
	data[0].order = 2;
	data[1].order = 1;
	ZVExtensionCallableCustomInfo2 info = record(&data[0]);
	info.less_than_func = &cce_less;
	const Callable high = make(info);
	info.callable_userdata = &data[1];
	const Callable low = make(info);
	EXPECT_TRUE(low < high);
	EXPECT_FALSE(high < low);

	// Different library functions: ordered by data address (data[0] comes
	// first), where either library function would have said the opposite.
	info.less_than_func = &cce_other_less;
	const Callable other_low = make(info);
	const CallableCustom *custom_high = high.get_custom();
	const CallableCustom *custom_other = other_low.get_custom();
	ASSERT_EQ(custom_high->get_less_function(), custom_other->get_less_function());
	EXPECT_TRUE(custom_high->get_less_function()(custom_high, custom_other));
	EXPECT_FALSE(custom_other->get_less_function()(custom_other, custom_high));

	// Without one: by call function address, then data address.
	info.less_than_func = nullptr;
	const Callable plain_1 = make(info);
	info.callable_userdata = &data[0];
	const Callable plain_0 = make(info);
	EXPECT_TRUE(plain_0 < plain_1);
	EXPECT_FALSE(plain_1 < plain_0);
}

TEST_F(ExtensionCallableCustomTest, UserDataIsGivenOnlyForTheOwningToken) {
	CceData data;
	const Callable callable = make(record(&data));
	EXPECT_EQ(userdata(callable, &token_a), &data);
	EXPECT_EQ(userdata(callable, &token_b), nullptr);

	Object *object = memnew(Object);
	EXPECT_EQ(userdata(Callable(object, "free"), &token_a), nullptr);
	EXPECT_EQ(userdata(Callable(), &token_a), nullptr);
	// A custom callable of another kind.
	EXPECT_EQ(userdata(Callable::create(Variant(String("text")), "length"), &token_a), nullptr);
	memdelete(object);
}

TEST_F(ExtensionCallableCustomTest, FreeRunsOnceWithTheLastCopy) {
	CceData data;
	ZVExtensionCallableCustomInfo2 info = record(&data);
	info.free_func = &cce_free;
	{
		Callable first = make(info);
		{
			const Callable copy = first;
			Variant stored = first;
		}
		EXPECT_EQ(data.free_count, 0);
	}
	EXPECT_EQ(data.free_count, 1);
}

TEST_F(ExtensionCallableCustomTest, ArgumentCountComesOnlyFromTheCurrentRecord) {
	CceData data;
	ZVExtensionCallableCustomInfo2 info = record(&data);
	info.get_argument_count_func = &cce_argument_count;
	bool valid = false;
	EXPECT_EQ(make(info).get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);

	ZVExtensionCallableCustomInfo old_info = {};
	old_info.callable_userdata = &data;
	old_info.token = &token_a;
	old_info.call_func = &cce_call;
	old_info.free_func = &cce_free;
	old_info.to_string_func = &cce_to_string;
	{
		alignas(Callable) unsigned char storage[sizeof(Callable)];
		fn<ZVExtensionInterfaceCallableCustomCreate>("callable_custom_create")(storage, &old_info);
		Callable *old = reinterpret_cast<Callable *>(storage);
		valid = true;
		EXPECT_EQ(old->get_argument_count(&valid), 0);
		EXPECT_FALSE(valid);
		EXPECT_EQ(u8(String(*old)), "adder");
		EXPECT_EQ(userdata(*old, &token_a), &data);
		old->~Callable();
	}
	EXPECT_EQ(data.free_count, 1);
}

TEST_F(ExtensionCallableCustomTest, AMissingRecordLeavesANullCallableAndIsReported) {
	for (const char *function : { "callable_custom_create", "callable_custom_create2" }) {
		alignas(Callable) unsigned char storage[sizeof(Callable)];
		const std::string reports = capture_reports([&]() {
			// Both generations take the record last; null is null in either form.
			fn<ZVExtensionInterfaceCallableCustomCreate2>(function)(storage, nullptr);
		});
		EXPECT_NE(reports.find("Parameter \"p_callable_custom_info\" is null."), std::string::npos) << function << ": " << reports;
		EXPECT_NE(reports.find(std::string("zvextension_") + function + " "), std::string::npos) << reports;
		Callable *made = reinterpret_cast<Callable *>(storage);
		EXPECT_TRUE(made->is_null()) << function;
		made->~Callable();
	}
}
