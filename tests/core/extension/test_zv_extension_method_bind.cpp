#include "core/extension/zv_extension_method_bind.h"

#include "core/math/transform_2d.h"
#include "core/object/class_db.h"

#include "test_zv_extension_fake_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xc::ExtensionTest;
using xc::XcInstance;
using xc::lookup;

// What the last call into the library saw.
struct Seen {
	void *userdata = nullptr;
	void *instance = reinterpret_cast<void *>(uintptr_t(1));
	int64_t argument_count = -1;
} seen;

Object *returned_object = nullptr;

// Adds the two arguments to the instance's value; too few arguments are
// reported through the call error.
void add_call(void *p_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error) {
	seen = { p_userdata, p_instance, p_count };
	if (p_count < 2) {
		r_error->error = ZVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error->expected = 2;
		return;
	}
	const int64_t base = p_instance != nullptr ? static_cast<XcInstance *>(p_instance)->value : 0;
	int64_t sum = base;
	for (ZVExtensionInt i = 0; i < p_count; i++) {
		sum += static_cast<const Variant *>(p_args[i])->operator int64_t();
	}
	*static_cast<Variant *>(r_return) = sum;
}

void add_ptrcall(void *p_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	seen = { p_userdata, p_instance, -1 };
	const int64_t base = p_instance != nullptr ? static_cast<XcInstance *>(p_instance)->value : 0;
	const int64_t sum = base + *static_cast<const int64_t *>(p_args[0]) + *static_cast<const int64_t *>(p_args[1]);
	if (r_ret != nullptr) {
		*static_cast<int64_t *>(r_ret) = sum;
	}
}

void transform_ptrcall(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr r_ret) {
	// The engine handed over an identity transform to overwrite.
	Transform2D *transform = static_cast<Transform2D *>(r_ret);
	EXPECT_EQ(*transform, Transform2D());
	transform->columns[2] = Vector2(3, 4);
}

void object_ptrcall(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr r_ret) {
	*static_cast<Object **>(r_ret) = returned_object;
}

void no_call(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstVariantPtr *, ZVExtensionInt, ZVExtensionVariantPtr, ZVExtensionCallError *) {
	ADD_FAILURE() << "the library was called";
}

void no_ptrcall(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {
	ADD_FAILURE() << "the library was called";
}

// The description of one method, kept alive by the test for as long as it
// registers it.
struct MethodRecord {
	StringName name;
	StringName arg_names[2] = { StringName("a"), StringName("b") };
	ZVExtensionPropertyInfo return_info = {};
	ZVExtensionPropertyInfo arguments[2] = {};
	int32_t metadata[2] = { ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64, ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT8 };
	ZVExtensionClassMethodInfo info = {};

	MethodRecord(const char *p_name, uint32_t p_flags, Variant::Type p_return, uint32_t p_argument_count) :
			name(p_name) {
		return_info.type = uint32_t(p_return);
		return_info.usage = PROPERTY_USAGE_DEFAULT;
		for (int i = 0; i < 2; i++) {
			arguments[i].type = uint32_t(Variant::INT);
			arguments[i].name = &arg_names[i];
			arguments[i].usage = PROPERTY_USAGE_DEFAULT;
		}
		info.name = &name;
		info.method_userdata = this;
		info.call_func = &add_call;
		info.ptrcall_func = &add_ptrcall;
		info.method_flags = p_flags;
		info.has_return_value = p_return != Variant::NIL;
		info.return_value_info = &return_info;
		info.return_value_metadata = ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT32;
		info.argument_count = p_argument_count;
		info.arguments_info = arguments;
		info.arguments_metadata = metadata;
	}
};

class ZVExtensionMethodBindTest : public ExtensionTest {
protected:
	xc::XcClass xc_class{ "XcBound" };
	Object *object = nullptr;

	void SetUp() override {
		ExtensionTest::SetUp();
		register_class6("XcBound", "XcHost", xc::creation_info(&xc_class));
		object = static_cast<Object *>(xc::create_instance(&xc_class, true));
		static_cast<XcInstance *>(object->_get_extension_instance())->value = 100;
	}
	void TearDown() override {
		memdelete(object);
		xc::reports_of([&]() { unregister_class("XcBound"); });
		ExtensionTest::TearDown();
	}

	MethodBind *bind(MethodRecord &p_record) {
		const StringName class_name("XcBound");
		lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(library.ptr(), &class_name, &p_record.info);
		return ClassDB::get_method("XcBound", p_record.name);
	}
};

TEST_F(ZVExtensionMethodBindTest, DescribesTheMethodAsTheLibraryGaveIt) {
	MethodRecord add("xc_add", ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_CONST, Variant::INT, 2);
	MethodBind *method = bind(add);
	ASSERT_NE(method, nullptr);
	EXPECT_EQ(method->get_instance_class(), StringName("XcBound"));
	EXPECT_EQ(method->get_argument_count(), 2);
	EXPECT_TRUE(method->is_const());
	EXPECT_FALSE(method->is_static());
	EXPECT_TRUE(method->has_return());
	EXPECT_FALSE(method->is_vararg());
	EXPECT_EQ(method->get_hint_flags(), uint32_t(ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_CONST));
	EXPECT_EQ(method->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(method->get_argument_type(1), Variant::INT);
	EXPECT_EQ(xc::text_of(method->build_argument_info(1).name), "b");
	EXPECT_EQ(method->get_argument_meta(-1), ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT32);
	EXPECT_EQ(method->get_argument_meta(1), ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT8);

	MethodRecord none("xc_none", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::NIL, 0);
	// The return description is ignored when the method returns nothing.
	none.return_info.type = uint32_t(Variant::STRING);
	MethodBind *no_return = bind(none);
	ASSERT_NE(no_return, nullptr);
	EXPECT_FALSE(no_return->has_return());
	EXPECT_EQ(no_return->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(no_return->get_return_info().usage, 6u);
}

TEST_F(ZVExtensionMethodBindTest, DefaultArgumentsAreCopiedAtRegistration) {
	MethodRecord add("xc_add_defaults", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::INT, 2);
	Variant *defaults[1] = { memnew(Variant(int64_t(7))) };
	add.info.default_argument_count = 1;
	add.info.default_arguments = reinterpret_cast<ZVExtensionVariantPtr *>(defaults);
	MethodBind *method = bind(add);
	memdelete(defaults[0]);
	ASSERT_NE(method, nullptr);
	ASSERT_EQ(method->get_default_argument_count(), 1);
	EXPECT_EQ(method->get_default_argument(1), Variant(int64_t(7)));
}

TEST_F(ZVExtensionMethodBindTest, StaticMethodsGetNoInstanceOthersTheObjectsOwn) {
	struct Case {
		const char *name;
		uint32_t flags;
		bool expect_instance;
	};
	const Case cases[] = {
		{ "xc_member", ZVEXTENSION_METHOD_FLAGS_DEFAULT, true },
		{ "xc_static", ZVEXTENSION_METHOD_FLAG_STATIC, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MethodRecord record(c.name, c.flags, Variant::INT, 2);
		MethodBind *method = bind(record);
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->is_static(), !c.expect_instance);
		void *expected_instance = c.expect_instance ? object->_get_extension_instance() : nullptr;
		const int64_t base = c.expect_instance ? 100 : 0;

		const Variant a = int64_t(2);
		const Variant b = int64_t(3);
		const Variant *args[2] = { &a, &b };
		Callable::CallError error;
		EXPECT_EQ(method->call(object, args, 2, error), Variant(base + 5));
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(seen.instance, expected_instance);
		EXPECT_EQ(seen.userdata, &record);
		EXPECT_EQ(seen.argument_count, 2);

		const int64_t raw_a = 20;
		const int64_t raw_b = 30;
		const void *raw_args[2] = { &raw_a, &raw_b };
		int64_t raw_ret = 0;
		method->ptrcall(object, raw_args, &raw_ret);
		EXPECT_EQ(raw_ret, base + 50);
		EXPECT_EQ(seen.instance, expected_instance);

		// The validated path passes the values' own storage.
		Variant result = String("old");
		method->validated_call(object, args, &result);
		EXPECT_EQ(result, Variant(base + 5));
		method->validated_call(object, args, nullptr);
		EXPECT_EQ(seen.instance, expected_instance);
	}
}

TEST_F(ZVExtensionMethodBindTest, CallErrorsComeBackFromTheLibrary) {
	MethodRecord add("xc_add_errors", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::INT, 2);
	MethodBind *method = bind(add);
	ASSERT_NE(method, nullptr);
	const Variant a = int64_t(2);
	const Variant *args[1] = { &a };
	Callable::CallError error;
	EXPECT_EQ(method->call(object, args, 1, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	EXPECT_EQ(seen.argument_count, 1);
}

TEST_F(ZVExtensionMethodBindTest, ValidatedCallBuildsTheEmptyReturnValue) {
	MethodRecord transform("xc_transform", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::TRANSFORM2D, 0);
	transform.info.ptrcall_func = &transform_ptrcall;
	MethodBind *method = bind(transform);
	ASSERT_NE(method, nullptr);
	Variant result = String("text");
	method->validated_call(object, nullptr, &result);
	ASSERT_EQ(result.get_type(), Variant::TRANSFORM2D);
	EXPECT_EQ(result.operator Transform2D(), Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4)));

	MethodRecord make("xc_make", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::OBJECT, 0);
	make.info.ptrcall_func = &object_ptrcall;
	MethodBind *maker = bind(make);
	ASSERT_NE(maker, nullptr);
	returned_object = memnew(Object);
	Variant made = int64_t(5);
	maker->validated_call(object, nullptr, &made);
	ASSERT_EQ(made.get_type(), Variant::OBJECT);
	// The id is stored beside the pointer, so the value resolves the live object.
	EXPECT_EQ(made.get_validated_object(), returned_object);
	made = Variant();
	memdelete(returned_object);
	returned_object = nullptr;
}

TEST_F(ZVExtensionMethodBindTest, VarargMethodsOnlyTakeTheGeneralCall) {
	MethodRecord sum("xc_sum", ZVEXTENSION_METHOD_FLAG_VARARG, Variant::INT, 0);
	MethodBind *method = bind(sum);
	ASSERT_NE(method, nullptr);
	EXPECT_TRUE(method->is_vararg());
	const Variant a = int64_t(1);
	const Variant b = int64_t(2);
	const Variant c = int64_t(3);
	const Variant *args[3] = { &a, &b, &c };
	Callable::CallError error;
	EXPECT_EQ(method->call(object, args, 3, error), Variant(int64_t(106)));

	sum.info.ptrcall_func = &no_ptrcall;
	static_cast<ZVExtensionMethodBind *>(method)->update(&sum.info);
	Variant result;
	int64_t raw = 0;
	const std::string reports = xc::reports_of([&]() {
		method->ptrcall(object, nullptr, &raw);
		method->validated_call(object, args, &result);
	});
	EXPECT_EQ(reports, "Condition \"vararg\" is true. | Vararg methods don't have ptrcall support. This is most likely an engine bug.\n"
					   "Condition \"vararg\" is true. | Vararg methods don't have validated call support. This is most likely an engine bug.\n");
}

// Calls a two-argument bind through each of its three paths, with the
// variant call's result in r_ret, and returns the reports they made.
std::string reports_of_every_path(MethodBind *p_method, Object *p_object, Variant &r_ret) {
	const Variant a = int64_t(2);
	const Variant *args[2] = { &a, &a };
	Callable::CallError error;
	int64_t raw = 0;
	const int64_t raw_a = 1;
	const void *raw_args[2] = { &raw_a, &raw_a };
	return xc::reports_of([&]() {
		r_ret = p_method->call(p_object, args, 2, error);
		p_method->ptrcall(p_object, raw_args, &raw);
		p_method->validated_call(p_object, args, &r_ret);
	});
}

TEST_F(ZVExtensionMethodBindTest, RetiredBindsRefuseEveryPath) {
	MethodRecord add("xc_retired", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::INT, 2);
	add.info.call_func = &no_call;
	add.info.ptrcall_func = &no_ptrcall;
	ZVExtensionMethodBind *method = static_cast<ZVExtensionMethodBind *>(bind(add));
	ASSERT_NE(method, nullptr);
	method->invalidate();
	EXPECT_FALSE(method->is_valid());

	Variant ret = int64_t(9);
	const std::string reports = reports_of_every_path(method, object, ret);
	const std::string message = "Cannot call invalid ZVExtension method bind 'xc_retired'. It's probably cached - you may need to restart Zorvo.\n";
	EXPECT_EQ(reports, "Condition \"!valid\" is true. Returning: Variant() | " + message + "Condition \"!valid\" is true. | " + message + "Condition \"!valid\" is true. | " + message);
	EXPECT_EQ(ret, Variant());
}

TEST_F(ZVExtensionMethodBindTest, PlaceholderObjectsAreRefusedOnEveryPath) {
	MethodRecord add("xc_on_placeholder", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::INT, 2);
	add.info.call_func = &no_call;
	add.info.ptrcall_func = &no_ptrcall;
	MethodBind *method = bind(add);
	ASSERT_NE(method, nullptr);
	Object *placeholder = memnew(xc::XcHost);
	placeholder->reset_internal_extension(ClassDB::get_placeholder_extension("XcBound"));
	ASSERT_TRUE(placeholder->is_extension_placeholder());

	Variant ret = int64_t(9);
	const std::string reports = reports_of_every_path(method, placeholder, ret);
	const std::string condition = "Condition \"p_object && p_object->is_extension_placeholder()\" is true.";
	const std::string message = " | Cannot call ZVExtension method bind 'xc_on_placeholder' on placeholder instance.\n";
	EXPECT_EQ(reports, condition + " Returning: Variant()" + message + condition + message + condition + message);
	EXPECT_EQ(ret, Variant());
	memdelete(placeholder);
}

TEST_F(ZVExtensionMethodBindTest, SignatureComparisonLooksAtTypesAndFlagsOnly) {
	MethodRecord original("xc_shape", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::INT, 2);
	ZVExtensionMethodBind method(&original.info);

	struct Case {
		const char *label;
		void (*change)(MethodRecord &);
		bool unchanged;
	};
	const Case cases[] = {
		{ "same", [](MethodRecord &) {}, true },
		{ "argument renamed", [](MethodRecord &r) { r.arguments[0].name = &r.arg_names[1]; }, true },
		{ "metadata changed", [](MethodRecord &r) { r.metadata[0] = ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT8; }, true },
		{ "argument type", [](MethodRecord &r) { r.arguments[1].type = uint32_t(Variant::FLOAT); }, false },
		{ "argument count", [](MethodRecord &r) { r.info.argument_count = 1; }, false },
		{ "return type", [](MethodRecord &r) { r.return_info.type = uint32_t(Variant::STRING); }, false },
		{ "no return", [](MethodRecord &r) { r.info.has_return_value = false; }, false },
		{ "static", [](MethodRecord &r) { r.info.method_flags |= ZVEXTENSION_METHOD_FLAG_STATIC; }, false },
		{ "vararg", [](MethodRecord &r) { r.info.method_flags |= ZVEXTENSION_METHOD_FLAG_VARARG; }, false },
		{ "const", [](MethodRecord &r) { r.info.method_flags |= ZVEXTENSION_METHOD_FLAG_CONST; }, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		MethodRecord changed("xc_shape", ZVEXTENSION_METHOD_FLAGS_DEFAULT, Variant::INT, 2);
		c.change(changed);
		EXPECT_EQ(method.is_signature_unchanged(&changed.info), c.unchanged);
	}
}

} // namespace
