#include "core/io/resource_loader.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LoaderTestRes : public Resource {
	ZVCLASS(LoaderTestRes, Resource);

public:
	String loaded_from;
};

// Reads ".tstres" files without touching the disk: every path loads unless
// its name says "missing"; counts its loads and records what it was asked.
class LoaderTestFormat : public ResourceFormatLoader {
	ZVCLASS(LoaderTestFormat, ResourceFormatLoader);

public:
	int loads = 0;
	String last_original_path;
	CacheMode last_cache_mode = CACHE_MODE_IGNORE;
	String extension = "tstres";

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		(void)p_use_sub_threads;
		(void)r_progress;
		loads++;
		last_original_path = p_original_path;
		last_cache_mode = p_cache_mode;
		if (p_path.find("missing") >= 0) {
			*r_error = ERR_FILE_NOT_FOUND;
			return Ref<Resource>();
		}
		Ref<LoaderTestRes> res;
		res.instantiate();
		res->loaded_from = p_path;
		*r_error = OK;
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back(extension);
	}
	bool handles_type(const String &p_type) const override {
		return p_type == "LoaderTestRes" || p_type == "Resource";
	}
	String get_resource_type(const String &p_path) const override {
		return p_path.get_extension() == extension ? String("LoaderTestRes") : String();
	}
	int64_t get_resource_uid(const String &p_path) const override {
		return p_path == "res://with_uid.tstres" ? 4242 : ResourceUID::INVALID_ID;
	}
	bool exists(const String &p_path) const override {
		return p_path.find("missing") < 0;
	}
};

class ResourceLoaderTest : public ObjectModelTest {
protected:
	Ref<LoaderTestFormat> format;
	// Loaders registered elsewhere before this test.
	int32_t base_count = 0;

	void SetUp() override {
		ObjectModelTest::SetUp();
		base_count = ResourceLoader::get_loader_count();
		format.instantiate();
		ResourceLoader::add_resource_format_loader(format);
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(format);
		format.unref();
		ObjectModelTest::TearDown();
	}
};

TEST_F(ResourceLoaderTest, ReuseLoadsOnceAndCaches) {
	Error err = FAILED;
	Ref<Resource> first = ResourceLoader::load("res://a.tstres", String(), ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(first->get_path(), "res://a.tstres");
	EXPECT_EQ(Ref<LoaderTestRes>(first)->loaded_from, "res://a.tstres");
	EXPECT_EQ(format->last_cache_mode, ResourceFormatLoader::CACHE_MODE_REUSE);

	Ref<Resource> second = ResourceLoader::load("res://a.tstres");
	EXPECT_EQ(second, first);
	EXPECT_EQ(format->loads, 1);
	EXPECT_TRUE(ResourceCache::has("res://a.tstres"));

	// Once every holder lets go, the next load reads again.
	first.unref();
	second.unref();
	EXPECT_FALSE(ResourceCache::has("res://a.tstres"));
	Ref<Resource> third = ResourceLoader::load("res://a.tstres");
	EXPECT_EQ(format->loads, 2);
}

TEST_F(ResourceLoaderTest, IgnoreAndReplace) {
	Ref<Resource> cached = ResourceLoader::load("res://b.tstres");
	ASSERT_TRUE(cached.is_valid());

	// Ignore: a fresh resource that knows its path but leaves the cache alone.
	for (ResourceFormatLoader::CacheMode mode : { ResourceFormatLoader::CACHE_MODE_IGNORE, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP }) {
		Ref<Resource> fresh = ResourceLoader::load("res://b.tstres", String(), mode);
		ASSERT_TRUE(fresh.is_valid());
		EXPECT_NE(fresh, cached);
		EXPECT_EQ(fresh->get_path(), "res://b.tstres");
		EXPECT_EQ(ResourceCache::get_ref("res://b.tstres"), cached);
		EXPECT_EQ(format->last_cache_mode, mode);
	}
	EXPECT_EQ(format->loads, 3);

	// Replace: the new resource takes the path over; the old one loses it.
	Ref<Resource> replaced = ResourceLoader::load("res://b.tstres", String(), ResourceFormatLoader::CACHE_MODE_REPLACE);
	ASSERT_TRUE(replaced.is_valid());
	EXPECT_NE(replaced, cached);
	EXPECT_EQ(ResourceCache::get_ref("res://b.tstres"), replaced);
	EXPECT_TRUE(cached->get_path().is_empty());
	EXPECT_EQ(ResourceLoader::load("res://b.tstres"), replaced);
	EXPECT_EQ(format->loads, 4);
}

TEST_F(ResourceLoaderTest, Failures) {
	struct Case {
		const char *path;
		const char *type_hint;
		Error error;
		const char *report;
	};
	const Case cases[] = {
		{ "res://a.unknown", "", ERR_FILE_UNRECOGNIZED, "No loader found for resource: res://a.unknown (expected type: )" },
		{ "res://noextension", "", ERR_FILE_UNRECOGNIZED, "No loader found for resource: res://noextension (expected type: )" },
		// A type the loader does not make is not its file either.
		{ "res://a.tstres", "Texture", ERR_FILE_UNRECOGNIZED, "No loader found for resource: res://a.tstres (expected type: Texture)" },
		{ "res://missing.tstres", "", ERR_FILE_NOT_FOUND, "Failed loading resource: res://missing.tstres." },
	};
	for (const Case &c : cases) {
		Error err = OK;
		Ref<Resource> res;
		const std::string report = capture_reports([&] { res = ResourceLoader::load(c.path, c.type_hint, ResourceFormatLoader::CACHE_MODE_REUSE, &err); });
		EXPECT_TRUE(res.is_null()) << c.path;
		EXPECT_EQ(err, c.error) << c.path;
		EXPECT_NE(report.find(c.report), std::string::npos) << report;
	}
	EXPECT_FALSE(ResourceCache::has("res://missing.tstres"));
	// Without an error out-parameter the failure is only reported.
	const std::string report = capture_reports([] { EXPECT_TRUE(ResourceLoader::load("res://x.unknown").is_null()); });
	EXPECT_FALSE(report.empty());
}

TEST_F(ResourceLoaderTest, PathsByUidAndRelativePaths) {
	ResourceUID *uids = memnew(ResourceUID);
	uids->add_id(77, "res://by_uid.tstres");
	const String text = uids->id_to_text(77);

	Ref<Resource> res = ResourceLoader::load(text);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_path(), "res://by_uid.tstres");
	EXPECT_EQ(format->last_original_path, text);
	// The cache is keyed by the path: loading it by path gives the same one.
	EXPECT_EQ(ResourceLoader::load("res://by_uid.tstres"), res);
	EXPECT_EQ(format->loads, 1);

	// A relative path is a project path.
	Ref<Resource> relative = ResourceLoader::load("sub/../rel.tstres");
	ASSERT_TRUE(relative.is_valid());
	EXPECT_EQ(relative->get_path(), "res://rel.tstres");
	EXPECT_EQ(ResourceLoader::_validate_local_path("a/./b.tstres"), "res://a/b.tstres");
	EXPECT_EQ(ResourceLoader::_validate_local_path("user://keep.tstres"), "user://keep.tstres");

	// An unknown uid stays a uid text, which no loader reads.
	Error err = OK;
	const std::string report = capture_reports([&] { EXPECT_TRUE(ResourceLoader::load("uid://bbbb", String(), ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null()); });
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_NE(report.find("uid://bbbb"), std::string::npos) << report;

	res.unref();
	relative.unref();
	memdelete(uids);
}

TEST_F(ResourceLoaderTest, QueriesAskTheLoaders) {
	EXPECT_TRUE(ResourceLoader::exists("res://any.tstres"));
	EXPECT_TRUE(ResourceLoader::exists("res://any.tstres", "LoaderTestRes"));
	EXPECT_FALSE(ResourceLoader::exists("res://any.tstres", "Texture"));
	EXPECT_FALSE(ResourceLoader::exists("res://missing.tstres"));
	EXPECT_FALSE(ResourceLoader::exists("res://any.other"));

	// A cached path exists whatever the loaders say.
	Ref<LoaderTestRes> cached;
	cached.instantiate();
	cached->set_path("res://cached.other");
	EXPECT_TRUE(ResourceLoader::exists("res://cached.other"));

	EXPECT_EQ(ResourceLoader::get_resource_type("res://any.tstres"), "LoaderTestRes");
	EXPECT_TRUE(ResourceLoader::get_resource_type("res://any.other").is_empty());

	EXPECT_EQ(ResourceLoader::get_resource_uid("res://with_uid.tstres"), 4242);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://without.tstres"), ResourceUID::INVALID_ID);
	EXPECT_EQ(ResourceUID::path_to_uid("res://without.tstres"), "res://without.tstres");

	// Outside the editor the id table answers instead of the loaders.
	ResourceUID *uids = memnew(ResourceUID);
	EXPECT_EQ(ResourceUID::path_to_uid("res://with_uid.tstres"), uids->id_to_text(4242));
	uids->set_ids_by_path_enabled(true);
	uids->add_id(9, "res://without.tstres");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://without.tstres"), 9);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://with_uid.tstres"), ResourceUID::INVALID_ID);
	memdelete(uids);

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("LoaderTestRes", &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "tstres");
	extensions.clear();
	ResourceLoader::get_recognized_extensions_for_type("Texture", &extensions);
	EXPECT_EQ(extensions.size(), 0);
}

TEST_F(ResourceLoaderTest, RegistryOrderAndLimits) {
	// A loader added at the front is asked first.
	Ref<LoaderTestFormat> front;
	front.instantiate();
	ResourceLoader::add_resource_format_loader(front, true);
	Ref<Resource> res = ResourceLoader::load("res://order.tstres", String(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_EQ(front->loads, 1);
	EXPECT_EQ(format->loads, 0);
	ResourceLoader::remove_resource_format_loader(front);
	res = ResourceLoader::load("res://order.tstres", String(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_EQ(format->loads, 1);

	std::string report = capture_reports([] { ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>()); });
	EXPECT_NE(report.find("Condition \"p_format_loader.is_null()\" is true."), std::string::npos) << report;

	// At most MAX_LOADERS; the ones already registered count.
	Vector<Ref<LoaderTestFormat>> extra;
	for (int32_t i = base_count + 1; i < ResourceLoader::MAX_LOADERS; i++) {
		Ref<LoaderTestFormat> l;
		l.instantiate();
		ResourceLoader::add_resource_format_loader(l);
		extra.push_back(l);
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
	Ref<LoaderTestFormat> one_too_many;
	one_too_many.instantiate();
	report = capture_reports([&] { ResourceLoader::add_resource_format_loader(one_too_many); });
	EXPECT_NE(report.find("Condition \"loader_count >= MAX_LOADERS\" is true."), std::string::npos) << report;
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
	for (const Ref<LoaderTestFormat> &l : extra) {
		ResourceLoader::remove_resource_format_loader(l);
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), base_count + 1);
}

} // namespace
