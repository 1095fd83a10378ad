// The container interface functions, looked up by name and called through C
// function types as a library calls them: element addresses in packed
// arrays with copy on write for the writable forms, Array and Dictionary
// element access, sharing and typing.

#include "core/extension/zv_extension_interface.h"
#include "core/math/color.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef void *(*Index)(void *, ZVExtensionInt);
typedef const void *(*IndexConst)(const void *, ZVExtensionInt);

// Fills a packed array with p_size default elements.
template <typename T>
Vector<T> filled(int p_size) {
	Vector<T> array;
	array.resize(p_size);
	return array;
}

} // namespace

class ExtensionContainersTest : public ExtensionInterfaceTest {
protected:
	void SetUp() override {
		ExtensionInterfaceTest::SetUp();
		Variant::register_types();
		zvextension_setup_interface_containers();
	}

	// Checks both forms of one packed array's index functions on an array of
	// three elements: addresses, bounds and the element width.
	template <typename T>
	void check_packed(const char *p_prefix, size_t p_width) {
		const std::string base = std::string("packed_") + p_prefix + "_array_operator_index";
		const Index index = fn<Index>(base.c_str());
		const IndexConst index_const = fn<IndexConst>((base + "_const").c_str());
		Vector<T> array = filled<T>(3);
		const unsigned char *start = reinterpret_cast<const unsigned char *>(array.ptr());
		for (ZVExtensionInt i = 0; i < 3; i++) {
			EXPECT_EQ(index_const(&array, i), start + i * p_width) << base << " " << i;
		}
		EXPECT_EQ(index_const(&array, 3), nullptr) << base;
		EXPECT_EQ(index_const(&array, -1), nullptr) << base;
		// Unshared storage: the writable form returns the same address.
		EXPECT_EQ(index(&array, 2), start + 2 * p_width) << base;
		EXPECT_EQ(index(&array, 3), nullptr) << base;
		EXPECT_EQ(index(&array, -1), nullptr) << base;

		Vector<T> empty;
		EXPECT_EQ(index_const(&empty, 0), nullptr) << base;
		EXPECT_EQ(index(&empty, 0), nullptr) << base;
	}
};

TEST_F(ExtensionContainersTest, TheTwentySevenFunctionsAreRegistered) {
	EXPECT_EQ(zvextension_get_interface_function_count(), 27);
	for (const char *name : { "array_operator_index", "array_operator_index_const", "array_ref", "array_set_typed",
				 "dictionary_operator_index", "dictionary_operator_index_const", "dictionary_set_typed" }) {
		EXPECT_NE(zvextension_get_interface_function(StringName(name)), nullptr) << name;
	}
}

TEST_F(ExtensionContainersTest, PackedElementsSitAtTheirWidth) {
	check_packed<uint8_t>("byte", 1);
	check_packed<int32_t>("int32", 4);
	check_packed<int64_t>("int64", 8);
	check_packed<float>("float32", 4);
	check_packed<double>("float64", 8);
	check_packed<String>("string", 8);
	check_packed<Vector2>("vector2", 8);
	check_packed<Vector3>("vector3", 12);
	check_packed<Color>("color", 16);
	check_packed<Vector4>("vector4", 16);
}

TEST_F(ExtensionContainersTest, WritableFormCopiesSharedStorageAndReadOnlyFormDoesNot) {
	PackedByteArray first = filled<uint8_t>(4);
	PackedByteArray second = first;
	const uint8_t *shared = first.ptr();
	EXPECT_EQ(fn<IndexConst>("packed_byte_array_operator_index_const")(&first, 1), shared + 1);
	EXPECT_EQ(second.ptr(), shared);

	uint8_t *element = static_cast<uint8_t *>(fn<Index>("packed_byte_array_operator_index")(&first, 1));
	ASSERT_NE(element, nullptr);
	EXPECT_NE(element, shared + 1);
	*element = 99;
	EXPECT_EQ(first[1], 99);
	EXPECT_EQ(second[1], 0);
	EXPECT_EQ(second.ptr(), shared);

	// String elements keep their own references in the copy.
	PackedStringArray names;
	names.push_back("one");
	PackedStringArray names_copy = names;
	String *name = static_cast<String *>(fn<Index>("packed_string_array_operator_index")(&names, 0));
	ASSERT_NE(name, nullptr);
	*name = "uno";
	EXPECT_EQ(names[0], String("uno"));
	EXPECT_EQ(names_copy[0], String("one"));
}

TEST_F(ExtensionContainersTest, ArrayElementsAreBoundedAndArraysShareOnRef) {
	Array array{ int64_t(1), int64_t(2) };
	Variant *element = static_cast<Variant *>(fn<Index>("array_operator_index")(&array, 1));
	ASSERT_NE(element, nullptr);
	*element = int64_t(20);
	EXPECT_EQ(array[1], Variant(int64_t(20)));
	EXPECT_EQ(fn<IndexConst>("array_operator_index_const")(&array, 0), &static_cast<const Array &>(array)[0]);
	for (ZVExtensionInt bad : { ZVExtensionInt(2), ZVExtensionInt(-1) }) {
		EXPECT_EQ(fn<Index>("array_operator_index")(&array, bad), nullptr) << bad;
		EXPECT_EQ(fn<IndexConst>("array_operator_index_const")(&array, bad), nullptr) << bad;
	}

	Array other;
	fn<void (*)(void *, const void *)>("array_ref")(&other, &array);
	other.push_back(3);
	EXPECT_EQ(array.size(), 3);
}

TEST_F(ExtensionContainersTest, TypingForwardsToTheContainers) {
	typedef void (*ArraySetTyped)(void *, ZVExtensionVariantType, const void *, const void *);
	const StringName no_class;
	const Variant no_script;
	Array typed;
	fn<ArraySetTyped>("array_set_typed")(&typed, ZVEXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::INT));

	// A class name for a type other than OBJECT is misuse.
	const StringName object_class("Object");
	Array refused;
	const std::string reports = capture_reports([&]() {
		fn<ArraySetTyped>("array_set_typed")(&refused, ZVEXTENSION_VARIANT_TYPE_INT, &object_class, &no_script);
	});
	EXPECT_NE(reports.find("Class names can only be set for type OBJECT"), std::string::npos) << reports;
	EXPECT_FALSE(refused.is_typed());

	typedef void (*DictionarySetTyped)(void *, ZVExtensionVariantType, const void *, const void *, ZVExtensionVariantType, const void *, const void *);
	Dictionary dictionary;
	fn<DictionarySetTyped>("dictionary_set_typed")(&dictionary, ZVEXTENSION_VARIANT_TYPE_STRING, &no_class, &no_script, ZVEXTENSION_VARIANT_TYPE_FLOAT, &no_class, &no_script);
	EXPECT_EQ(dictionary.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(dictionary.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST_F(ExtensionContainersTest, DictionaryIndexInsertsOrReads) {
	typedef void *(*DictIndex)(void *, const void *);
	typedef void *(*DictIndexConst)(const void *, const void *);
	Dictionary dictionary;
	const Variant key(String("k"));
	Variant *value = static_cast<Variant *>(fn<DictIndex>("dictionary_operator_index")(&dictionary, &key));
	ASSERT_NE(value, nullptr);
	*value = int64_t(5);
	EXPECT_EQ(dictionary.size(), 1);
	EXPECT_EQ(dictionary[key], Variant(int64_t(5)));
	const Variant *read = static_cast<const Variant *>(fn<DictIndexConst>("dictionary_operator_index_const")(&dictionary, &key));
	EXPECT_EQ(read, value);
}
