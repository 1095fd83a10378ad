#include "core/object/class_db.h"

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::string capture_error(const std::function<void()> &p_action) {
	testing::internal::CaptureStderr();
	p_action();
	return testing::internal::GetCapturedStderr();
}

int64_t static_sum(int64_t p_a, int64_t p_b) {
	return p_a + p_b;
}

// CdmBase <- CdmDerived. The base binds most methods; the derived class adds one.
class CdmBase : public Object {
	ZVCLASS(CdmBase, Object);

public:
	int64_t value = 0;

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void configure(int p_a, int p_b, int p_c) { value = p_a * 100 + p_b * 10 + p_c; }
	void configure_old(int p_a) { value = p_a; }
	Variant gather(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		return p_argcount > 0 ? *p_args[0] : Variant();
	}
	int two_args(int p_a, int p_b) { return p_a + p_b; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &CdmBase::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &CdmBase::get_value);
		ClassDB::bind_method(D_METHOD("configure", "a", "b", "c"), &CdmBase::configure, DEFVAL(2), DEFVAL(3));
		ClassDB::bind_compatibility_method(D_METHOD("configure", "a"), &CdmBase::configure_old);
		ClassDB::bind_static_method("CdmBase", D_METHOD("static_sum", "a", "b"), &static_sum, DEFVAL(int64_t(1)));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "gather", &CdmBase::gather, MethodInfo("gather", PropertyInfo(Variant::NIL, "first")));
		ClassDB::add_virtual_method(get_class_static(), MethodInfo(Variant::INT, "_compute", PropertyInfo(Variant::INT, "x")), true, Vector<String>{ "amount" });
	}
};

class CdmDerived : public CdmBase {
	ZVCLASS(CdmDerived, CdmBase);

public:
	void only_here() {}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("only_here"), &CdmDerived::only_here);
	}
};

// Declares a virtual of the same name as its ancestor's.
class CdmSibling : public CdmBase {
	ZVCLASS(CdmSibling, CdmBase);
};

class ClassDbMethodsTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		CdmDerived::initialize_class();
		CdmSibling::initialize_class();
	}
};

std::vector<std::string> names_of(const List<MethodInfo> &p_list) {
	std::vector<std::string> out;
	for (const MethodInfo &mi : p_list) {
		out.push_back(text_of(mi.name));
	}
	return out;
}

TEST_F(ClassDbMethodsTest, LookupWalksTheHierarchy) {
	MethodBind *set_value = ClassDB::get_method("CdmDerived", "set_value");
	ASSERT_NE(set_value, nullptr);
	EXPECT_EQ(set_value, ClassDB::get_method("CdmBase", "set_value"));
	EXPECT_EQ(set_value->get_instance_class(), StringName("CdmBase"));
	EXPECT_EQ(ClassDB::get_method("CdmBase", "only_here"), nullptr);
	EXPECT_EQ(ClassDB::get_method("NoSuchClass", "set_value"), nullptr);

	EXPECT_TRUE(ClassDB::has_method("CdmDerived", "configure"));
	EXPECT_FALSE(ClassDB::has_method("CdmDerived", "configure", true));
	EXPECT_TRUE(ClassDB::has_method("CdmDerived", "only_here", true));
	EXPECT_FALSE(ClassDB::has_method("NoSuchClass", "configure"));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count("CdmDerived", "configure", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("CdmDerived", "configure", &valid, true), 0);
	EXPECT_FALSE(valid);
}

TEST_F(ClassDbMethodsTest, BindingRecordsNamesDefaultsAndFlags) {
	MethodBind *configure = ClassDB::get_method("CdmBase", "configure");
	ASSERT_NE(configure, nullptr);
	EXPECT_EQ(configure->get_name(), StringName("configure"));
	EXPECT_EQ(configure->get_default_argument_count(), 2);
	// Two defaults for three arguments belong to arguments 1 and 2.
	EXPECT_FALSE(configure->has_default_argument(0));
	EXPECT_EQ(int64_t(configure->get_default_argument(1)), 2);
	EXPECT_EQ(int64_t(configure->get_default_argument(2)), 3);
	EXPECT_EQ(text_of(configure->get_argument_info(2).name), "c");

	MethodInfo info;
	ASSERT_TRUE(ClassDB::find_method_info("CdmDerived", "configure", &info));
	EXPECT_EQ(info.id, configure->get_method_id());
	ASSERT_EQ(info.arguments.size(), 3);
	EXPECT_EQ(text_of(info.arguments[0].name), "a");
	ASSERT_EQ(info.default_args.size(), 2);
	EXPECT_EQ(int64_t(info.default_args[0]), 2);

	MethodInfo getter;
	ASSERT_TRUE(ClassDB::find_method_info("CdmBase", "get_value", &getter));
	EXPECT_EQ(getter.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(getter.return_value.type, Variant::INT);

	MethodInfo stat;
	ASSERT_TRUE(ClassDB::find_method_info("CdmBase", "static_sum", &stat));
	EXPECT_EQ(stat.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));

	MethodInfo vararg;
	ASSERT_TRUE(ClassDB::find_method_info("CdmBase", "gather", &vararg));
	EXPECT_EQ(vararg.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));

	// A virtual is found through its own table, with the given argument names.
	MethodInfo virt;
	ASSERT_TRUE(ClassDB::find_method_info("CdmDerived", "_compute", &virt));
	EXPECT_EQ(virt.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VIRTUAL));
	EXPECT_EQ(text_of(virt.arguments[0].name), "amount");
	EXPECT_FALSE(ClassDB::find_method_info("CdmDerived", "_compute", nullptr, true));
}

TEST_F(ClassDbMethodsTest, RefusedBindingsAreReportedAndDestroyed) {
	struct Case {
		const char *what;
		std::function<MethodBind *()> bind;
		const char *message;
	};
	const Case cases[] = {
		{ "ancestor has it", [] { return ClassDB::bind_method(D_METHOD("set_value", "v"), &CdmDerived::set_value); }, "Class 'CdmBase' already has a method 'set_value'." },
		{ "too many names", [] { return ClassDB::bind_method(D_METHOD("two_args", "a", "b", "c"), &CdmBase::two_args); }, "Method definition provides more arguments than the method actually has 'CdmBase::two_args'." },
		{ "too many defaults", [] { return ClassDB::bind_method(D_METHOD("two_args"), &CdmBase::two_args, DEFVAL(1), DEFVAL(2), DEFVAL(3)); }, "Method definition for 'CdmBase::two_args' provides more default arguments than the method has arguments." },
		{ "unknown class", [] { return ClassDB::bind_static_method("CdmNowhere", D_METHOD("static_sum"), &static_sum); }, "Couldn't bind method 'static_sum' for instance 'CdmNowhere'." },
	};
	for (const Case &c : cases) {
		MethodBind *result = reinterpret_cast<MethodBind *>(1);
		const std::string err = capture_error([&] { result = c.bind(); });
		EXPECT_EQ(result, nullptr) << c.what;
		EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
	}
	EXPECT_FALSE(ClassDB::has_method("CdmBase", "two_args"));

	const std::string dup = capture_error([] { ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "gather", &CdmBase::gather); });
	EXPECT_NE(dup.find("Method already bound: 'CdmBase::gather'."), std::string::npos) << dup;
}

TEST_F(ClassDbMethodsTest, HashLookupPrefersTheCurrentSignature) {
	MethodBind *current = ClassDB::get_method("CdmBase", "configure");
	ASSERT_NE(current, nullptr);

	bool exists = false;
	bool compat = false;
	EXPECT_EQ(ClassDB::find_method_by_hash("CdmDerived", "configure", current->get_hash(), &exists, &compat), current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(compat);

	// The compatibility bind keeps the old one-argument signature reachable.
	MethodInfo old_signature;
	old_signature.arguments.push_back(PropertyInfo(Variant::INT, "a"));
	exists = false;
	MethodBind *old_bind = ClassDB::find_method_by_hash("CdmBase", "configure", old_signature.get_compatibility_hash(), &exists, &compat);
	ASSERT_NE(old_bind, nullptr);
	EXPECT_NE(old_bind, current);
	EXPECT_EQ(old_bind->get_argument_count(), 1);
	EXPECT_TRUE(compat);

	exists = false;
	compat = false;
	EXPECT_EQ(ClassDB::find_method_by_hash("CdmBase", "configure", 12345, &exists, &compat), nullptr);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(compat);
	exists = false;
	EXPECT_EQ(ClassDB::find_method_by_hash("CdmBase", "missing", 12345, &exists), nullptr);
	EXPECT_FALSE(exists);

	const Vector<uint32_t> compat_hashes = ClassDB::get_method_compatibility_hashes("CdmDerived", "configure");
	ASSERT_EQ(compat_hashes.size(), 1);
	EXPECT_EQ(compat_hashes[0], old_signature.get_compatibility_hash());
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("CdmDerived", "set_value").size(), 0);

	// Older virtual signatures are kept as hashes only, found through the chain.
	const MethodInfo old_virtual(Variant::INT, "_compute");
	ClassDB::add_virtual_compatibility_method("CdmBase", old_virtual);
	const Vector<uint32_t> virtual_hashes = ClassDB::get_virtual_method_compatibility_hashes("CdmDerived", "_compute");
	ASSERT_EQ(virtual_hashes.size(), 1);
	EXPECT_EQ(virtual_hashes[0], old_virtual.get_compatibility_hash());
}

TEST_F(ClassDbMethodsTest, MethodListsInBindingOrder) {
	List<MethodInfo> own;
	ClassDB::get_method_list("CdmBase", &own, true);
	const std::vector<std::string> expected = { "_compute", "set_value", "get_value", "configure", "static_sum", "gather" };
	EXPECT_EQ(names_of(own), expected);

	List<MethodInfo> inherited;
	ClassDB::get_method_list("CdmDerived", &inherited);
	const std::vector<std::string> names = names_of(inherited);
	ASSERT_FALSE(names.empty());
	EXPECT_EQ(names.front(), "only_here");
	// Then the base's own methods, then Object's.
	List<MethodInfo> object_methods;
	ClassDB::get_method_list("Object", &object_methods, true);
	EXPECT_EQ(names.size(), expected.size() + 1 + size_t(object_methods.size()));

	ClassDB::add_accessor_method("CdmBase", "set_value");
	List<MethodInfo> without_accessors;
	ClassDB::get_method_list("CdmBase", &without_accessors, true, true);
	const std::vector<std::string> no_setter = { "_compute", "get_value", "configure", "static_sum", "gather" };
	EXPECT_EQ(names_of(without_accessors), no_setter);

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("CdmDerived", &virtuals);
	ASSERT_FALSE(virtuals.is_empty());
	EXPECT_EQ(names_of(virtuals).front(), "_compute"); // Object's virtuals follow.
	List<MethodInfo> own_virtuals;
	ClassDB::get_virtual_methods("CdmDerived", &own_virtuals, true);
	EXPECT_TRUE(own_virtuals.is_empty());
}

TEST_F(ClassDbMethodsTest, FlagsErrorsAndVirtualRefusals) {
	ClassDB::set_method_flags("CdmBase", "set_value", METHOD_FLAGS_DEFAULT | METHOD_FLAG_EDITOR);
	EXPECT_EQ(ClassDB::get_method("CdmBase", "set_value")->get_hint_flags(), uint32_t(METHOD_FLAGS_DEFAULT | METHOD_FLAG_EDITOR));
	ClassDB::set_method_flags("CdmBase", "set_value", METHOD_FLAGS_DEFAULT);
	EXPECT_NE(capture_error([] { ClassDB::set_method_flags("CdmDerived", "set_value", 1); }).find("Condition \"!check->method_map.has(p_method)\" is true."), std::string::npos);

	ClassDB::set_method_error_return_values("CdmBase", "configure", Vector<Error>{ ERR_INVALID_PARAMETER, FAILED });
	EXPECT_EQ(ClassDB::get_method_error_return_values("CdmBase", "configure").size(), 2);
	EXPECT_EQ(ClassDB::get_method_error_return_values("CdmDerived", "configure").size(), 0);

	const std::string dup = capture_error([] { ClassDB::add_virtual_method("CdmBase", MethodInfo("_compute")); });
	EXPECT_NE(dup.find("Virtual method already bound 'CdmBase::_compute'."), std::string::npos) << dup;
	const std::string mismatch = capture_error([] { ClassDB::add_virtual_method("CdmSibling", MethodInfo("_compute", PropertyInfo(Variant::INT, "own"))); });
	EXPECT_NE(mismatch.find("Mismatch argument name count for virtual method: 'CdmSibling::_compute'."), std::string::npos) << mismatch;
	List<MethodInfo> derived_virtuals;
	ClassDB::get_virtual_methods("CdmSibling", &derived_virtuals, true);
	ASSERT_EQ(derived_virtuals.size(), 1);
	EXPECT_EQ(text_of(derived_virtuals.front()->get().arguments[0].name), "own");

	const std::string missing = capture_error([] { ClassDB::add_virtual_method("CdmNowhere", MethodInfo("_x")); });
	EXPECT_NE(missing.find("Request for nonexistent class 'CdmNowhere'."), std::string::npos) << missing;
}

} // namespace
