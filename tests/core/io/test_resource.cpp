#include "core/io/resource.h"

#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A resource with a plain value, a sub-resource and an array of values: the
// three kinds of stored property that duplication treats differently.
class ResTestData : public Resource {
	ZVCLASS(ResTestData, Resource);

	int64_t value = 0;
	Ref<Resource> sub;
	Array items;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ResTestData::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &ResTestData::get_value);
		ClassDB::bind_method(D_METHOD("set_sub", "sub"), &ResTestData::set_sub);
		ClassDB::bind_method(D_METHOD("get_sub"), &ResTestData::get_sub);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &ResTestData::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &ResTestData::get_items);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub", "get_sub");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
	}

public:
	void set_value(int64_t p_value) {
		value = p_value;
		emit_changed();
	}
	int64_t get_value() const { return value; }
	void set_sub(const Ref<Resource> &p_sub) { sub = p_sub; }
	Ref<Resource> get_sub() const { return sub; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
};

class ResTestOther : public Resource {
	ZVCLASS(ResTestOther, Resource);
};

class ResourceTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResTestData>();
		ClassDB::register_class<ResTestOther>();
	}

	static Ref<ResTestData> make(int64_t p_value, const String &p_path = String()) {
		Ref<ResTestData> res;
		res.instantiate();
		res->set_value(p_value);
		if (!p_path.is_empty()) {
			res->set_path(p_path);
		}
		return res;
	}
};

TEST_F(ResourceTest, PathEntersAndLeavesTheCache) {
	const String path = "res://cache_a.res";
	{
		Ref<ResTestData> res = make(1, path);
		EXPECT_EQ(res->get_path(), path);
		EXPECT_EQ(res->get_path_copy(), path);
		EXPECT_TRUE(ResourceCache::has(path));
		EXPECT_EQ(ResourceCache::get_ref(path), res);

		// Moving the path frees the old entry.
		res->set_path("res://cache_b.res");
		EXPECT_FALSE(ResourceCache::has(path));
		EXPECT_TRUE(ResourceCache::has("res://cache_b.res"));

		res->set_path(String());
		EXPECT_FALSE(ResourceCache::has("res://cache_b.res"));
		EXPECT_TRUE(res->get_path().is_empty());

		// The path text alone does not claim the cache entry.
		res->set_path_cache(path);
		EXPECT_EQ(res->get_path(), path);
		EXPECT_FALSE(ResourceCache::has(path));
		res->set_path(path);
	}
	// The last reference gone, the entry is gone with it.
	EXPECT_FALSE(ResourceCache::has(path));
	EXPECT_TRUE(ResourceCache::get_ref(path).is_null());
}

TEST_F(ResourceTest, PathClashIsRefusedUnlessTakenOver) {
	const String path = "res://clash.res";
	Ref<ResTestData> first = make(1, path);
	Ref<ResTestData> second = make(2, "res://second.res");

	testing::internal::CaptureStderr();
	second->set_path(path);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Resource path 'res://clash.res' is already held by another loaded resource."), std::string::npos) << report;
	EXPECT_EQ(second->get_path(), "res://second.res");
	EXPECT_EQ(ResourceCache::get_ref(path), first);

	second->take_over_path(path);
	EXPECT_EQ(second->get_path(), path);
	EXPECT_TRUE(first->get_path().is_empty());
	EXPECT_EQ(ResourceCache::get_ref(path), second);
	EXPECT_FALSE(ResourceCache::has("res://second.res"));

	// The loser's release must not remove the winner's entry.
	first.unref();
	EXPECT_EQ(ResourceCache::get_ref(path), second);
}

TEST_F(ResourceTest, BuiltInAndBaseExtension) {
	struct Case {
		const char *path;
		bool built_in;
	};
	const Case cases[] = {
		{ "", true },
		{ "res://scene.scn::Resource_1", true },
		{ "local://3", true },
		{ "res://icon.res", false },
		{ "user://save.res", false },
	};
	Ref<ResTestData> res = make(0);
	for (const Case &c : cases) {
		res->set_path_cache(c.path);
		EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
	}
	EXPECT_EQ(res->get_base_extension(), "res");
	EXPECT_EQ(res->get_rid(), RID());
}

TEST_F(ResourceTest, ShallowDuplicateCopiesValuesAndSharesSubresources) {
	Ref<ResTestData> sub = make(7);
	Ref<ResTestData> source = make(3, "res://shallow.res");
	source->set_name("named");
	source->set_scene_unique_id("abc12");
	source->set_local_to_scene(true);
	source->set_sub(sub);
	Array items;
	items.push_back(int64_t(1));
	source->set_items(items);

	Ref<ResTestData> copy = source->duplicate();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy, source);
	EXPECT_EQ(copy->get_class_name(), StringName("ResTestData"));
	EXPECT_EQ(copy->get_value(), 3);
	EXPECT_EQ(copy->get_name(), "named");
	EXPECT_TRUE(copy->is_local_to_scene());
	// Where a resource lives and its id in a scene are not part of its data.
	EXPECT_TRUE(copy->get_path().is_empty());
	EXPECT_TRUE(copy->get_scene_unique_id().is_empty());
	EXPECT_EQ(copy->get_sub(), sub);
	// The array is a copy: writing it leaves the source alone.
	EXPECT_NE(copy->get_items().record_id(), items.record_id());
	copy->get_items().push_back(int64_t(2));
	EXPECT_EQ(source->get_items().size(), 1);
	// The source keeps its own state.
	EXPECT_EQ(source->get_path(), "res://shallow.res");
	EXPECT_EQ(ResourceCache::get_ref("res://shallow.res"), source);
}

// Which sub-resources a deep duplicate copies, by mode and by whether the
// sub-resource has a file of its own.
TEST_F(ResourceTest, DeepDuplicateFollowsTheMode) {
	struct Case {
		Resource::DeepDuplicateMode mode;
		bool copies_built_in;
		bool copies_external;
	};
	const Case cases[] = {
		{ Resource::DEEP_DUPLICATE_NONE, false, false },
		{ Resource::DEEP_DUPLICATE_INTERNAL, true, false },
		{ Resource::DEEP_DUPLICATE_ALL, true, true },
	};
	Ref<ResTestData> built_in = make(1);
	Ref<ResTestData> external = make(2, "res://deep_external.res");
	Ref<ResTestData> source = make(3);
	source->set_sub(built_in);
	Array nested;
	nested.push_back(Variant(external.ptr()));
	Array items;
	items.push_back(nested);
	source->set_items(items);

	for (const Case &c : cases) {
		Ref<ResTestData> copy = source->duplicate_deep(c.mode);
		ASSERT_TRUE(copy.is_valid());
		Ref<ResTestData> copied_sub = copy->get_sub();
		Array copied_nested = copy->get_items()[0];
		Ref<ResTestData> copied_external = copied_nested[0];
		EXPECT_NE(copied_nested.record_id(), nested.record_id()) << c.mode;
		EXPECT_EQ(copied_sub != built_in, c.copies_built_in) << c.mode;
		EXPECT_EQ(copied_external != external, c.copies_external) << c.mode;
		EXPECT_EQ(copied_sub->get_value(), 1);
		EXPECT_EQ(copied_external->get_value(), 2);
		// A copy never takes over the source's file.
		EXPECT_EQ(ResourceCache::get_ref("res://deep_external.res"), external);
	}
	// duplicate(true) is the internal mode.
	Ref<ResTestData> copy = source->duplicate(true);
	EXPECT_NE(copy->get_sub(), built_in);
	EXPECT_EQ(Ref<ResTestData>(Array(copy->get_items()[0])[0]), external);
}

TEST_F(ResourceTest, DeepDuplicateCopiesASharedSubresourceOnce) {
	Ref<ResTestData> shared = make(5);
	Ref<ResTestData> source = make(1);
	source->set_sub(shared);
	Array items;
	items.push_back(Variant(shared.ptr()));
	items.push_back(Variant(source.ptr())); // the resource itself, reached again
	source->set_items(items);

	Ref<ResTestData> copy = source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	Ref<ResTestData> copied_shared = copy->get_sub();
	EXPECT_NE(copied_shared, shared);
	EXPECT_EQ(Ref<ResTestData>(copy->get_items()[0]), copied_shared);
	EXPECT_EQ(Ref<ResTestData>(copy->get_items()[1]), copy);

	// A later duplication starts afresh.
	Ref<ResTestData> again = source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	EXPECT_NE(again->get_sub(), copied_shared);

	// Break the cycles so the resources can go.
	source->set_items(Array());
	copy->set_items(Array());
	again->set_items(Array());
}

TEST_F(ResourceTest, UncountedResourceSurvivesItsDuplication) {
	// Made without a reference: the duplication must not adopt and free it.
	ResTestData *floating = memnew(ResTestData);
	floating->set_value(6);
	Ref<ResTestData> copy = floating->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_value(), 6);
	EXPECT_EQ(floating->get_value(), 6);
	EXPECT_EQ(floating->get_reference_count(), 1);
	memdelete(floating);
}

TEST_F(ResourceTest, CopyFrom) {
	Ref<ResTestData> target = make(1, "res://copy_target.res");
	Ref<ResTestData> source = make(9, "res://copy_source.res");
	source->set_name("source");

	EXPECT_EQ(target->copy_from(source), OK);
	EXPECT_EQ(target->get_value(), 9);
	EXPECT_EQ(target->get_name(), "source");
	EXPECT_EQ(target->get_path(), "res://copy_target.res");

	testing::internal::CaptureStderr();
	EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
	std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << report;

	Ref<ResTestOther> other;
	other.instantiate();
	testing::internal::CaptureStderr();
	EXPECT_EQ(target->copy_from(other), ERR_INVALID_PARAMETER);
	report = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(report.empty()) << report;
	EXPECT_EQ(target->get_value(), 9);
}

class ResTestListener : public Object {
	ZVCLASS(ResTestListener, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

TEST_F(ResourceTest, ChangedSignalAndBlocking) {
	Ref<ResTestData> res = make(0);
	ResTestListener *listener = memnew(ResTestListener);
	ASSERT_EQ(res->connect("changed", callable_mp(listener, &ResTestListener::on_changed)), OK);

	res->set_value(1);
	res->emit_changed();
	EXPECT_EQ(listener->count, 2);

	// Blocked changes are held back and emitted once at the last unblock.
	res->block_changed_notifications();
	res->block_changed_notifications();
	res->set_value(2);
	res->set_value(3);
	res->unblock_changed_notifications();
	EXPECT_EQ(listener->count, 2);
	res->unblock_changed_notifications();
	EXPECT_EQ(listener->count, 3);

	// Nothing held back, nothing emitted.
	res->block_changed_notifications();
	res->unblock_changed_notifications();
	EXPECT_EQ(listener->count, 3);

	res.unref();
	memdelete(listener);
}

TEST_F(ResourceTest, ChangesFromOtherThreadsReachTheMainThread) {
	MessageQueue queue;
	Ref<ResTestData> res = make(0);
	ResTestListener *listener = memnew(ResTestListener);
	ASSERT_EQ(res->connect("changed", callable_mp(listener, &ResTestListener::on_changed)), OK);

	std::thread worker([&] { res->set_value(4); });
	worker.join();
	EXPECT_EQ(listener->count, 0);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(listener->count, 1);

	// A resource gone before the queue runs is skipped.
	std::thread late([&] { res->emit_changed(); });
	late.join();
	res.unref();
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(listener->count, 1);
	memdelete(listener);
}

TEST_F(ResourceTest, IdsForReferringPathsFollowTheCurrentPath) {
	Ref<ResTestData> res = make(0, "res://ids_a.res");
	res->set_id_for_path("res://scene_1.scn", "1_abc");
	res->set_id_for_path("res://scene_2.scn", "2_def");
	EXPECT_EQ(res->get_id_for_path("res://scene_1.scn"), "1_abc");
	EXPECT_EQ(res->get_id_for_path("res://scene_2.scn"), "2_def");
	EXPECT_TRUE(res->get_id_for_path("res://scene_3.scn").is_empty());

	// The id belongs to the path at the time it was set.
	res->set_path("res://ids_b.res");
	EXPECT_TRUE(res->get_id_for_path("res://scene_1.scn").is_empty());
	Ref<ResTestData> other = make(0, "res://ids_a.res");
	EXPECT_EQ(other->get_id_for_path("res://scene_1.scn"), "1_abc");

	// An empty id forgets the pair.
	other->set_id_for_path("res://scene_1.scn", String());
	EXPECT_TRUE(other->get_id_for_path("res://scene_1.scn").is_empty());
	EXPECT_EQ(other->get_id_for_path("res://scene_2.scn"), "2_def");
	other->set_id_for_path("res://scene_2.scn", String());
}

TEST_F(ResourceTest, BoundInterface) {
	Ref<ResTestData> res = make(0);
	Callable::CallError ce;
	const Variant name("bound");
	const Variant *args[] = { &name };
	Object *obj = res.ptr();
	obj->callp("set_name", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(res->get_name(), "bound");
	EXPECT_EQ(String(obj->get("resource_name")), "bound");
	EXPECT_TRUE(res->has_signal("changed"));
	EXPECT_EQ(ClassDB::get_integer_constant("Resource", "DEEP_DUPLICATE_ALL"), 2);
}

} // namespace
