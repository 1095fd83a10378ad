#include "core/variant/binder_types.h"

#include "core/object/method_bind.h"
#include "core/object/method_bind_common.h"
#include "core/object/method_bind_types.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "bind_holder.h"
#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

enum BtFlags {
	BT_FLAG_A = 1,
	BT_FLAG_B = 2,
};

} // namespace

// Declared under a three-part name: only the last two parts name the class.
namespace bt_outer {
struct Holder {
	enum Mode {
		MODE_X,
	};
};
} // namespace bt_outer

VARIANT_ENUM_CAST(BtFlags)
template <>
struct EnumQualifiedName<bt_outer::Holder::Mode> {
	static constexpr const char *name = "bt_outer::Holder::Mode";
};

namespace {

struct BtGlyph {
	int index = 0;
};

} // namespace

ZV_NATIVE_TYPE_NAME(BtGlyph)

namespace {

class BtPlain : public Object {
	ZVCLASS(BtPlain, Object);

public:
	Object *got = reinterpret_cast<Object *>(uintptr_t(1));
	int64_t got_flags = -1;
	const BtGlyph *got_glyph = nullptr;

	void take_required(RequiredParam<BtPlain> p_object) { got = p_object.ptr(); }
	void take_flags(BitField<BtFlags> p_flags) { got_flags = int64_t(p_flags); }
	BitField<BtFlags> all_flags() const { return BitField<BtFlags>(int64_t(-1)); }
	void take_glyph(ZVExtensionConstPtr<BtGlyph> p_glyph) { got_glyph = p_glyph.ptr(); }
	RequiredResult<BtPlain> self() { return RequiredResult<BtPlain>(this); }
};

class BtCounted : public RefCounted {
	ZVCLASS(BtCounted, RefCounted);
};

class BtCountedUser : public Object {
	ZVCLASS(BtCountedUser, Object);

public:
	Object *got = nullptr;
	void take_required(RequiredParam<BtCounted> p_object) { got = p_object.ptr(); }
};

Variant call_one(MethodBind *p_bind, Object *p_object, const Variant &p_arg, Callable::CallError &r_error) {
	const Variant *args[1] = { &p_arg };
	return p_bind->call(p_object, args, 1, r_error);
}

class BinderTypesTest : public ObjectModelTest {};

TEST_F(BinderTypesTest, DescriptionsOfTheWrapperKinds) {
	// Bit fields differ from their enumeration only in the usage.
	const PropertyInfo flags = BoundTypeInfo<BitField<BtFlags>>::describe();
	EXPECT_EQ(flags.type, Variant::INT);
	EXPECT_EQ(flags.usage, 518u);
	EXPECT_EQ(flags.class_name, StringName("BtFlags"));
	EXPECT_EQ(BoundTypeInfo<BtFlags>::describe().usage, 65542u);
	EXPECT_TRUE(flags.name.is_empty());

	const PropertyInfo nested = BoundTypeInfo<bt_outer::Holder::Mode>::describe();
	EXPECT_EQ(nested.class_name, StringName("Holder.Mode"));

	// A required object follows its class: a reference for counted classes,
	// a plain object pointer otherwise; both carry the "required" metadata.
	const PropertyInfo plain = BoundTypeInfo<RequiredParam<BtPlain>>::describe();
	EXPECT_EQ(plain.type, Variant::OBJECT);
	EXPECT_EQ(plain.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(plain.class_name, StringName("BtPlain"));
	const PropertyInfo counted = BoundTypeInfo<RequiredResult<BtCounted>>::describe();
	EXPECT_EQ(counted.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(text_of(counted.hint_string), "BtCounted");
	EXPECT_EQ(counted.class_name, StringName("BtCounted"));
	EXPECT_EQ(BoundTypeInfo<RequiredParam<BtPlain>>::METADATA, META_REQUIRED);
	EXPECT_EQ(BoundTypeInfo<RequiredResult<BtCounted>>::METADATA, META_REQUIRED);

	// Native pointers are integers hinted as pointers, naming the pointee as
	// declared.
	struct Case {
		PropertyInfo info;
		const char *pointee;
	};
	const Case pointers[] = {
		{ BoundTypeInfo<void *>::describe(), "void" },
		{ BoundTypeInfo<const void *>::describe(), "const void" },
		{ BoundTypeInfo<const BtGlyph *>::describe(), "const BtGlyph" },
		{ BoundTypeInfo<const uint8_t **>::describe(), "const uint8_t *" },
		{ BoundTypeInfo<ZVExtensionConstPtr<const void>>::describe(), "const void" },
		{ BoundTypeInfo<ZVExtensionConstPtr<BtGlyph>>::describe(), "BtGlyph" },
	};
	for (const Case &c : pointers) {
		EXPECT_EQ(c.info.type, Variant::INT);
		EXPECT_EQ(c.info.hint, PROPERTY_HINT_INT_IS_POINTER);
		EXPECT_EQ(text_of(c.info.hint_string), c.pointee);
		EXPECT_EQ(c.info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_TRUE(c.info.class_name == StringName());
	}
	EXPECT_EQ(BoundTypeInfo<ObjectID>::describe().hint, PROPERTY_HINT_INT_IS_OBJECTID);
}

TEST_F(BinderTypesTest, RequiredParametersArriveNullWithoutAReport) {
	BtPlain *plain = memnew(BtPlain);
	BtCountedUser *user = memnew(BtCountedUser);
	BindHolder take(make_method_bind(&BtPlain::take_required));
	BindHolder take_counted(make_method_bind(&BtCountedUser::take_required));

	Callable::CallError error;
	call_one(take.bind, plain, Variant(plain), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(plain->got, plain);

	// Another class gives null and no error, unlike a plain object pointer.
	call_one(take.bind, plain, Variant(user), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(plain->got, nullptr);

	// A counted object is looked up by id and passed without a reference.
	Ref<BtCounted> counted;
	counted.instantiate();
	call_one(take_counted.bind, user, Variant(counted.ptr()), error);
	EXPECT_EQ(user->got, counted.ptr());
	EXPECT_EQ(counted->get_reference_count(), 1);
	call_one(take_counted.bind, user, Variant(plain), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(user->got, nullptr);

	memdelete(user);
	memdelete(plain);
}

TEST_F(BinderTypesTest, BitFieldsAndAddressesUseAllSixtyFourBits) {
	BtPlain *plain = memnew(BtPlain);
	BindHolder take(make_method_bind(&BtPlain::take_flags));
	BindHolder give(make_method_bind(&BtPlain::all_flags));
	BindHolder glyph(make_method_bind(&BtPlain::take_glyph));
	BindHolder self(make_method_bind(&BtPlain::self));

	Callable::CallError error;
	call_one(take.bind, plain, Variant(int64_t(0x7000000000000003LL)), error);
	EXPECT_EQ(plain->got_flags, int64_t(0x7000000000000003LL));
	EXPECT_EQ(give->get_argument_type(-1), Variant::INT);
	const Variant all = give->call(plain, nullptr, 0, error);
	EXPECT_EQ(all.get_type(), Variant::INT);
	EXPECT_EQ(all.operator int64_t(), int64_t(-1));

	// The pointer path reads a flag set from a 64-bit slot.
	const int64_t slot = BT_FLAG_A | BT_FLAG_B;
	const void *ptr_args[1] = { &slot };
	take->ptrcall(plain, ptr_args, nullptr);
	EXPECT_EQ(plain->got_flags, 3);

	// An address travels as an integer on the dynamic path; on the pointer
	// path the slot itself is the address.
	BtGlyph data;
	call_one(glyph.bind, plain, Variant(uint64_t(uintptr_t(&data))), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(plain->got_glyph, &data);
	const void *glyph_args[1] = { &data };
	plain->got_glyph = nullptr;
	glyph->ptrcall(plain, glyph_args, nullptr);
	EXPECT_EQ(plain->got_glyph, &data);

	// A promised plain object comes back as the object itself.
	const Variant me = self->call(plain, nullptr, 0, error);
	EXPECT_EQ(me.get_type(), Variant::OBJECT);
	EXPECT_EQ(me.get_object_ptr(), plain);
	EXPECT_EQ(self->get_argument_meta(-1), META_REQUIRED);

	memdelete(plain);
}

} // namespace
