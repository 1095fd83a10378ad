#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "tests/core/io/script_stub_fixture.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A counted object with one property; counts its instances so a failed
// parse can be seen to leave none behind.
class ParseTestObject : public RefCounted {
	ZVCLASS(ParseTestObject, RefCounted);

	int64_t value = 0;
	String label;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ParseTestObject::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &ParseTestObject::get_value);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &ParseTestObject::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &ParseTestObject::get_label);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	}

public:
	static inline int live = 0;
	ParseTestObject() { live++; }
	~ParseTestObject() override { live--; }

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
};

// A plain object: the form must free it itself on failure.
class ParseTestPlain : public Object {
	ZVCLASS(ParseTestPlain, Object);

public:
	static inline int live = 0;
	ParseTestPlain() { live++; }
	~ParseTestPlain() override { live--; }
};

class ParseTestRes : public Resource {
	ZVCLASS(ParseTestRes, Resource);
};

// A script that answers only what typing a container by it asks, and may
// be made invalid.
class ParseTestScript : public StubScript {
	ZVCLASS(ParseTestScript, StubScript);

public:
	bool valid = true;

	bool is_valid() const override { return valid; }
};

// Reads any ".ptres" path, except ones naming "missing", and ".ptscript"
// paths as scripts (invalid ones when the path names "broken").
class ParseTestFormat : public ResourceFormatLoader {
	ZVCLASS(ParseTestFormat, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		(void)p_original_path;
		(void)p_use_sub_threads;
		(void)r_progress;
		(void)p_cache_mode;
		if (p_path.find("missing") >= 0) {
			*r_error = ERR_FILE_NOT_FOUND;
			return Ref<Resource>();
		}
		*r_error = OK;
		if (p_path.get_extension() == "ptscript") {
			Ref<ParseTestScript> script;
			script.instantiate();
			script->valid = p_path.find("broken") < 0;
			return script;
		}
		Ref<ParseTestRes> res;
		res.instantiate();
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("ptres");
		p_extensions->push_back("ptscript");
	}
	bool handles_type(const String &p_type) const override {
		return p_type == "ParseTestRes";
	}
};

class VariantParserObjects : public ObjectModelTest {
protected:
	Ref<ParseTestFormat> format;
	ResourceUID *uids = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<ParseTestObject>();
		ClassDB::register_class<ParseTestPlain>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ParseTestRes>();
		ClassDB::register_class<ParseTestScript>();
		format.instantiate();
		ResourceLoader::add_resource_format_loader(format);
		uids = memnew(ResourceUID);
	}

	void TearDown() override {
		memdelete(uids);
		ResourceLoader::remove_resource_format_loader(format);
		format.unref();
		ObjectModelTest::TearDown();
	}

	struct Parsed {
		Error err = OK;
		Variant value;
		std::string message;
	};

	static Parsed parse(const String &p_text) {
		Parsed out;
		VariantParser::StreamString ss;
		ss.s = p_text;
		String err_str;
		int line = 1;
		testing::internal::CaptureStderr();
		out.err = VariantParser::parse(&ss, out.value, err_str, line, nullptr);
		(void)testing::internal::GetCapturedStderr();
		out.message = err_str.utf8().get_data();
		return out;
	}
};

TEST_F(VariantParserObjects, ObjectFormSetsProperties) {
	Parsed p = parse("Object(ParseTestObject,\"value\":5,\"label\":\"x\",\"unknown\":1)");
	ASSERT_EQ(p.err, OK) << p.message;
	ParseTestObject *obj = Object::cast_to<ParseTestObject>(p.value.get_validated_object());
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_value(), 5);
	EXPECT_EQ(obj->get_label(), "x");
	// The value holds the one reference.
	EXPECT_EQ(obj->get_reference_count(), 1);
	p.value = Variant();
	EXPECT_EQ(ParseTestObject::live, 0);

	// A closing parenthesis may follow the comma after the type or a property.
	for (const char *text : { "Object(ParseTestObject,)", "Object(ParseTestObject,\"value\":2,)" }) {
		p = parse(text);
		ASSERT_EQ(p.err, OK) << text << ": " << p.message;
		EXPECT_NE(Object::cast_to<ParseTestObject>(p.value.get_validated_object()), nullptr) << text;
	}
	p.value = Variant();

	// Values nest: an object inside an array.
	p = parse("[Object(ParseTestObject,\"value\":7), 1]");
	ASSERT_EQ(p.err, OK) << p.message;
	EXPECT_EQ(Object::cast_to<ParseTestObject>(p.value.operator Array()[0].get_validated_object())->get_value(), 7);
	p.value = Variant();

	p = parse("Object(ParseTestPlain,)");
	ASSERT_EQ(p.err, OK) << p.message;
	Object *plain = p.value.get_validated_object();
	ASSERT_NE(Object::cast_to<ParseTestPlain>(plain), nullptr);
	p.value = Variant();
	memdelete(plain);
	EXPECT_EQ(ParseTestPlain::live, 0);
}

TEST_F(VariantParserObjects, ObjectFormFailuresLeaveNothingBehind) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(ParseTestObject)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		// A number is read by looking one character past it: the end shows.
		{ "Object(ParseTestObject,\"value\":1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(ParseTestPlain,\"a\":12", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(ParseTestObject,", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(ParseTestObject,\"value\":", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		{ "Object(ParseTestObject,\"val", ERR_PARSE_ERROR, "" },
		{ "Object(ParseTestObject,\"value\":1,\"label\" \"x\")", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(ParseTestObject,value:1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(ParseTestObject,\"value\":1;)", ERR_PARSE_ERROR, "" },
		{ "Object(ParseTestObject,\"value\":1 \"label\":2)", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "Object(ParseTestPlain,\"a\":1 2)", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "Object(ParseTestObject,\"value\":[1,)", ERR_PARSE_ERROR, "" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse(c.text);
		EXPECT_EQ(p.err, c.err) << c.text << ": " << p.message;
		if (c.message[0] != '\0') {
			EXPECT_EQ(p.message, c.message) << c.text;
		}
		EXPECT_EQ(ParseTestObject::live, 0) << c.text;
		EXPECT_EQ(ParseTestPlain::live, 0) << c.text;
	}
}

TEST_F(VariantParserObjects, ResourceReferencesLoad) {
	uids->add_id(34, "res://by_uid.ptres");
	uids->add_id(35, "res://missing_by_uid.ptres");
	struct Case {
		const char *text;
		const char *loaded_path;
	};
	const Case cases[] = {
		{ "Resource(\"res://plain.ptres\")", "res://plain.ptres" },
		{ "ExtResource(\"res://ext.ptres\")", "res://ext.ptres" },
		{ "SubResource(\"res://sub.ptres\")", "res://sub.ptres" },
		// The identifier first, in either order; the path when it fails.
		{ "Resource(\"uid://ba\", \"res://fallback.ptres\")", "res://by_uid.ptres" },
		{ "Resource(\"res://fallback.ptres\", \"uid://ba\")", "res://by_uid.ptres" },
		{ "Resource(\"uid://ca\", \"res://fallback.ptres\")", "res://fallback.ptres" },
		{ "Resource(\"uid://bb\", \"res://fallback2.ptres\")", "res://fallback2.ptres" },
		{ "Resource(\"uid://ba\")", "res://by_uid.ptres" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse(c.text);
		ASSERT_EQ(p.err, OK) << c.text << ": " << p.message;
		Resource *res = Object::cast_to<Resource>(p.value.get_validated_object());
		ASSERT_NE(res, nullptr) << c.text;
		EXPECT_EQ(std::string(res->get_path().utf8().get_data()), c.loaded_path) << c.text;
	}

	// Loads reuse the cache.
	Parsed a = parse("Resource(\"res://shared.ptres\")");
	Parsed b = parse("[Resource(\"res://shared.ptres\")]");
	EXPECT_EQ(a.value.get_validated_object(), b.value.operator Array()[0].get_validated_object());
}

TEST_F(VariantParserObjects, ResourceReferenceFailures) {
	uids->add_id(35, "res://missing_by_uid.ptres");
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Resource(\"uid://zz\")", "Can't load resource at path:  with uid: uid://zz" },
		{ "Resource(\"uid://bb\")", "Can't load resource at path:  with uid: uid://bb" },
		{ "ExtResource(\"res://missing.ptres\")", "Can't load resource at path: res://missing.ptres with uid: " },
		{ "Resource(\"res://other.unknown\", \"uid://bb\")", "Can't load resource at path: res://other.unknown with uid: uid://bb" },
		{ "Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a.ptres\", \"res://b.ptres\")", "Two non-uid paths in one Resource reference" },
		{ "Resource(\"res://a.ptres\" 1)", "Expected ')'" },
		{ "Resource(res)", "Expected string as argument for Resource()" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse(c.text);
		EXPECT_EQ(p.err, ERR_PARSE_ERROR) << c.text;
		EXPECT_EQ(p.message, c.message) << c.text;
	}
}

TEST_F(VariantParserObjects, ContainersTypedByAScript) {
	const Parsed typed = parse("Array[Resource(\"res://enemy.ptscript\")]([])");
	ASSERT_EQ(typed.err, OK) << typed.message;
	const Array array = typed.value;
	EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(array.get_typed_class_name(), StringName("RefCounted"));
	const Object *script = array.get_typed_script().get_validated_object();
	ASSERT_NE(script, nullptr);
	EXPECT_EQ(std::string(Object::cast_to<Resource>(const_cast<Object *>(script))->get_path().utf8().get_data()), "res://enemy.ptscript");

	// A script that is not valid, or any other resource, leaves the side untyped.
	for (const char *text : { "Array[Resource(\"res://broken.ptscript\")]([])", "Array[Resource(\"res://plain.ptres\")]([])" }) {
		const Parsed untyped = parse(text);
		ASSERT_EQ(untyped.err, OK) << text << ": " << untyped.message;
		EXPECT_FALSE(Array(untyped.value).is_typed()) << text;
	}

	// Dictionaries type either side the same way.
	const Parsed dict = parse("Dictionary[String, Resource(\"res://enemy.ptscript\")]({})");
	ASSERT_EQ(dict.err, OK) << dict.message;
	const Dictionary d = dict.value;
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(d.get_typed_value_class_name(), StringName("RefCounted"));
}

} // namespace
