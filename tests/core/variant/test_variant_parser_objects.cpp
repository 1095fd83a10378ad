#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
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

// Reads any ".ptres" path, except ones naming "missing".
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
		Ref<ParseTestRes> res;
		res.instantiate();
		*r_error = OK;
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("ptres");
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

} // namespace
