#include "core/object/ref_counted.h"

#include "core/extension/zv_extension.h"
#include "core/object/method_info.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "tests/core/io/script_stub_fixture.h"
#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts deletions and, when asked, records what a watched Ref held at the
// moment the object was pre-deleted.
class TestCounted : public RefCounted {
	ZVCLASS(TestCounted, RefCounted);

public:
	static inline int deleted = 0;
	static inline Ref<TestCounted> *watched = nullptr;
	static inline TestCounted *last_seen_by_predelete = nullptr;

	~TestCounted() override { deleted++; }

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && watched) {
			last_seen_by_predelete = watched->ptr();
		}
	}
};

class TestCountedOther : public RefCounted {
	ZVCLASS(TestCountedOther, RefCounted);
};

// Refuses deletion while veto is set.
class Stubborn : public RefCounted {
	ZVCLASS(Stubborn, RefCounted);

public:
	bool veto = true;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && veto) {
			cancel_free();
		}
	}
};

class RefCountedTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		TestCounted::deleted = 0;
		TestCounted::watched = nullptr;
		TestCounted::last_seen_by_predelete = nullptr;
	}
	void TearDown() override {
		TestCounted::watched = nullptr;
		ObjectModelTest::TearDown();
	}
};

TEST_F(RefCountedTest, FirstRefAdoptsConstructionReference) {
	TestCounted *obj = memnew(TestCounted);
	EXPECT_EQ(obj->get_reference_count(), 1);
	{
		Ref<TestCounted> a(obj);
		EXPECT_EQ(obj->get_reference_count(), 1);
		{
			Ref<TestCounted> b = a;
			EXPECT_EQ(obj->get_reference_count(), 2);
			EXPECT_EQ(b.ptr(), obj);
		}
		EXPECT_EQ(obj->get_reference_count(), 1);
		EXPECT_EQ(TestCounted::deleted, 0);
		// A second Ref from the raw pointer adds a reference: the object is no longer fresh.
		Ref<TestCounted> c(obj);
		EXPECT_EQ(obj->get_reference_count(), 2);
	}
	EXPECT_EQ(TestCounted::deleted, 1);
}

TEST_F(RefCountedTest, ReleasedObjectCannotBeRevived) {
	TestCounted *obj = memnew(TestCounted);
	// Dropping the construction reference of a fresh object asks for deletion.
	EXPECT_TRUE(obj->unreference());
	EXPECT_EQ(obj->get_reference_count(), 0);
	EXPECT_FALSE(obj->reference());
	EXPECT_FALSE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 0);
	{
		Ref<TestCounted> r(obj);
		EXPECT_TRUE(r.is_null());
	}
	EXPECT_EQ(TestCounted::deleted, 0);
	memdelete(obj);
	EXPECT_EQ(TestCounted::deleted, 1);
}

TEST_F(RefCountedTest, UnreferenceAnswersTrueOnlyAtZero) {
	TestCounted *obj = memnew(TestCounted);
	obj->init_ref();
	obj->reference();
	obj->reference();
	EXPECT_EQ(obj->get_reference_count(), 3);
	EXPECT_FALSE(obj->unreference()); // 3 -> 2
	EXPECT_FALSE(obj->unreference()); // 2 -> 1
	EXPECT_TRUE(obj->unreference()); // 1 -> 0
	memdelete(obj);
}

TEST_F(RefCountedTest, AssignmentSemantics) {
	Ref<TestCounted> a;
	a.instantiate();
	TestCounted *first = a.ptr();
	ASSERT_NE(first, nullptr);

	// Assigning what is already held changes nothing.
	a = first;
	EXPECT_EQ(first->get_reference_count(), 1);
	a = a;
	EXPECT_EQ(first->get_reference_count(), 1);
	Ref<TestCounted> b = a;
	a = b;
	EXPECT_EQ(first->get_reference_count(), 2);

	// Assigning another object releases the first one's reference.
	a = memnew(TestCounted);
	EXPECT_EQ(first->get_reference_count(), 1);
	b = nullptr;
	EXPECT_TRUE(b.is_null());
	EXPECT_EQ(TestCounted::deleted, 1);

	// Move leaves the source empty and does not count.
	TestCounted *second = a.ptr();
	Ref<TestCounted> c(std::move(a));
	EXPECT_TRUE(a.is_null());
	EXPECT_EQ(second->get_reference_count(), 1);
	c.unref();
	EXPECT_TRUE(c.is_null());
	EXPECT_EQ(TestCounted::deleted, 2);
}

TEST_F(RefCountedTest, ConversionBetweenClasses) {
	Ref<TestCounted> counted;
	counted.instantiate();
	Ref<TestCountedOther> other;
	other.instantiate();

	Ref<RefCounted> base = counted;
	EXPECT_EQ(base.ptr(), counted.ptr());
	EXPECT_EQ(counted->get_reference_count(), 2);
	EXPECT_TRUE(base == counted);

	// Down to the right class works; to a sibling class gives an empty Ref.
	Ref<TestCounted> back = base;
	EXPECT_EQ(back.ptr(), counted.ptr());
	EXPECT_EQ(counted->get_reference_count(), 3);
	Ref<TestCountedOther> wrong = base;
	EXPECT_TRUE(wrong.is_null());

	// A failed class test still releases what the Ref held.
	TestCountedOther *other_obj = other.ptr();
	Ref<TestCountedOther> holder = other;
	EXPECT_EQ(other_obj->get_reference_count(), 2);
	holder = base;
	EXPECT_TRUE(holder.is_null());
	EXPECT_EQ(other_obj->get_reference_count(), 1);

	back.unref();
	base.unref();
	EXPECT_EQ(counted->get_reference_count(), 1);
}

TEST_F(RefCountedTest, AssignFromVariant) {
	Ref<TestCounted> held;
	held.instantiate();
	TestCounted *obj = held.ptr();

	// A value holding a live T: counted like a copy.
	{
		Variant v(static_cast<Object *>(obj));
		EXPECT_EQ(obj->get_reference_count(), 2);
		Ref<TestCounted> from_value = v;
		EXPECT_EQ(from_value.ptr(), obj);
		EXPECT_EQ(obj->get_reference_count(), 3);
	}
	EXPECT_EQ(obj->get_reference_count(), 1);

	Ref<TestCountedOther> other;
	other.instantiate();
	Object *plain = memnew(Object);
	struct Row {
		const char *what;
		Variant value;
	};
	const Row rows[] = {
		{ "an integer", Variant(int64_t(7)) },
		{ "an object of an unrelated class", Variant(static_cast<Object *>(other.ptr())) },
		{ "a plain object", Variant(plain) },
		{ "nil", Variant() },
	};
	for (const Row &row : rows) {
		Ref<TestCounted> r = held;
		ASSERT_EQ(obj->get_reference_count(), 2);
		r = row.value;
		EXPECT_TRUE(r.is_null()) << row.what;
		EXPECT_EQ(obj->get_reference_count(), 1) << row.what; // The old object was released.
	}

	// A value whose object was freed meanwhile.
	Variant stale(static_cast<Object *>(plain));
	memdelete(plain);
	Ref<TestCounted> r = held;
	r = stale;
	EXPECT_TRUE(r.is_null());
	EXPECT_EQ(obj->get_reference_count(), 1);
}

TEST_F(RefCountedTest, WeakRefTargets) {
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL); // Never set.

	Object *plain = memnew(Object);
	weak->set_target_object(plain);
	EXPECT_EQ(weak->get_ref().get_validated_object(), plain);
	memdelete(plain);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	Ref<TestCounted> target;
	target.instantiate();
	weak->set_target_ref(target);
	EXPECT_EQ(target->get_reference_count(), 1); // A weak reference does not count.
	{
		Variant v = weak->get_ref();
		EXPECT_EQ(v.get_validated_object(), target.ptr());
		EXPECT_EQ(target->get_reference_count(), 2);
	}
	EXPECT_EQ(target->get_reference_count(), 1);

	// Caught in its final release: an OBJECT value without an object.
	TestCounted *dying = memnew(TestCounted);
	weak->set_target_object(dying);
	ASSERT_TRUE(dying->unreference());
	Variant caught = weak->get_ref();
	EXPECT_EQ(caught.get_type(), Variant::OBJECT);
	EXPECT_EQ(caught.get_validated_object(), nullptr);
	memdelete(dying);

	target.unref();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	weak->set_target_ref(Ref<RefCounted>());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST_F(RefCountedTest, InstantiateStoresNewBeforeReleasingOld) {
	Ref<TestCounted> r;
	r.instantiate();
	TestCounted *old = r.ptr();
	TestCounted::watched = &r;
	r.instantiate();
	EXPECT_EQ(TestCounted::deleted, 1);
	ASSERT_NE(TestCounted::last_seen_by_predelete, nullptr);
	EXPECT_NE(TestCounted::last_seen_by_predelete, old);
	EXPECT_EQ(TestCounted::last_seen_by_predelete, r.ptr());
	EXPECT_EQ(r->get_reference_count(), 1);
	TestCounted::watched = nullptr;
}

TEST_F(RefCountedTest, RestoreInitRefMakesHeldReferenceAdoptable) {
	TestCounted *obj = nullptr;
	{
		Ref<TestCounted> r;
		r.instantiate();
		obj = r.ptr();
		EXPECT_TRUE(obj->reference());
		obj->restore_init_ref();
	}
	// The extra reference survives as the construction reference.
	EXPECT_EQ(TestCounted::deleted, 0);
	EXPECT_EQ(obj->get_reference_count(), 1);
	{
		Ref<TestCounted> again(obj);
		EXPECT_EQ(obj->get_reference_count(), 1);
	}
	EXPECT_EQ(TestCounted::deleted, 1);
}

TEST_F(RefCountedTest, VetoedFinalDeletionKeepsObject) {
	Stubborn *obj = nullptr;
	{
		Ref<Stubborn> r;
		r.instantiate();
		obj = r.ptr();
	}
	const ObjectID id = obj->get_instance_id();
	EXPECT_EQ(ObjectDB::get_instance(id), obj);
	EXPECT_EQ(obj->get_reference_count(), 0);
	obj->veto = false;
	memdelete(obj);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(RefCountedTest, ConcurrentReferencesDeleteOnce) {
	Ref<TestCounted> root;
	root.instantiate();
	constexpr int threads = 4;
	constexpr int rounds = 2000;
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; t++) {
		workers.emplace_back([&root]() {
			for (int i = 0; i < rounds; i++) {
				Ref<TestCounted> copy = root;
				Ref<RefCounted> base = copy;
			}
		});
	}
	for (std::thread &worker : workers) {
		worker.join();
	}
	EXPECT_EQ(root->get_reference_count(), 1);
	EXPECT_EQ(TestCounted::deleted, 0);
	root.unref();
	EXPECT_EQ(TestCounted::deleted, 1);
}

TEST_F(RefCountedTest, RacingFirstAdoptionsCountEachHolder) {
	// Two threads take the first Ref of one fresh object at once: only one may
	// adopt the construction reference.
	for (int round = 0; round < 200; round++) {
		TestCounted *obj = memnew(TestCounted);
		std::atomic<bool> go{ false };
		Ref<TestCounted> a, b;
		std::thread ta([&]() { while (!go.load()) {} a = obj; });
		std::thread tb([&]() { while (!go.load()) {} b = obj; });
		go.store(true);
		ta.join();
		tb.join();
		ASSERT_EQ(obj->get_reference_count(), 2);
	}
	EXPECT_EQ(TestCounted::deleted, 200);
}

// ---------------------------------------------------------------------------
// The other holders of a counted object: its script instance, its extension
// class and its instance bindings, told when the count moves between 1 and 2
// and when it reaches 0.

std::vector<std::string> holder_log;

std::string holder_steps() {
	std::string text;
	for (const std::string &entry : holder_log) {
		text += (text.empty() ? "" : " ") + entry;
	}
	holder_log.clear();
	return text;
}

class HolderScriptInstance : public StubScriptInstance {
public:
	bool may_die = true;

	void refcount_incremented() override { holder_log.push_back("script+"); }
	bool refcount_decremented() override {
		holder_log.push_back("script-");
		return may_die;
	}
};

char extension_instance_token = 0;
char binding_token_a = 0;
char binding_token_b = 0;
// What each binding answers when a reference is dropped; a binding is a
// pointer to its answer.
bool binding_answers[2] = { true, true };

void *holder_recreate(void *, void *) { return &extension_instance_token; }
void holder_ext_reference(void *p_instance) {
	holder_log.push_back(p_instance == &extension_instance_token ? "ext+" : "ext+?");
}
void holder_ext_unreference(void *p_instance) {
	holder_log.push_back(p_instance == &extension_instance_token ? "ext-" : "ext-?");
}
void *holder_create_binding_b(void *, void *) { return &binding_answers[1]; }
bool holder_binding_reference(void *p_token, void *p_binding, bool p_reference) {
	holder_log.push_back(std::string(p_token == &binding_token_a ? "a" : "b") + (p_reference ? "+" : "-"));
	return *static_cast<bool *>(p_binding);
}

class RefCountedHoldersTest : public RefCountedTest {
protected:
	ObjectZVExtension *record = nullptr;

	void SetUp() override {
		RefCountedTest::SetUp();
		holder_log.clear();
		binding_answers[0] = binding_answers[1] = true;
		record = memnew(ObjectZVExtension);
		record->class_name = "HolderExtension";
		record->recreate_instance = &holder_recreate;
		record->reference = &holder_ext_reference;
		record->unreference = &holder_ext_unreference;
	}
	void TearDown() override {
		memdelete(record);
		RefCountedTest::TearDown();
	}

	// Gives p_object every kind of holder: a script instance (returned), an
	// extension instance and two instance bindings.
	HolderScriptInstance *attach_holders(RefCounted *p_object) {
		HolderScriptInstance *instance = memnew(HolderScriptInstance);
		p_object->set_script_instance(instance);
		p_object->reset_internal_extension(record);
		InstanceBindingCallbacks callbacks;
		callbacks.reference_callback = &holder_binding_reference;
		p_object->set_instance_binding(&binding_token_a, &binding_answers[0], &callbacks);
		callbacks.create_callback = &holder_create_binding_b;
		p_object->get_instance_binding(&binding_token_b, &callbacks);
		return instance;
	}
};

TEST_F(RefCountedHoldersTest, HoldersHearOfTheStepsBetweenOneAndTwoAndAtZero) {
	TestCounted *obj = memnew(TestCounted);
	attach_holders(obj);
	Ref<TestCounted> a, b, c;
	struct Step {
		const char *what;
		std::function<void()> run;
		const char *told;
		int32_t count;
	};
	const Step steps[] = {
		// Adoption raises the count to 2 and lowers it back at once.
		{ "first Ref", [&]() { a = obj; }, "script+ ext+ a+ b+ script- ext- a- b-", 1 },
		{ "copy 1->2", [&]() { b = a; }, "script+ ext+ a+ b+", 2 },
		{ "copy 2->3", [&]() { c = a; }, "", 3 },
		{ "drop 3->2", [&]() { c.unref(); }, "", 2 },
		{ "drop 2->1", [&]() { b.unref(); }, "script- ext- a- b-", 1 },
		{ "copy 1->2 again", [&]() { b = a; }, "script+ ext+ a+ b+", 2 },
		{ "drop 2->1 again", [&]() { b.unref(); }, "script- ext- a- b-", 1 },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.what);
		step.run();
		EXPECT_EQ(holder_steps(), step.told);
		EXPECT_EQ(obj->get_reference_count(), step.count);
		EXPECT_EQ(TestCounted::deleted, 0);
	}
	a.unref();
	EXPECT_EQ(holder_steps(), "script- ext- a- b-");
	EXPECT_EQ(TestCounted::deleted, 1);
}

TEST_F(RefCountedHoldersTest, AnyRefusalAtZeroKeepsTheObjectAndEveryHolderIsTold) {
	struct Case {
		bool script;
		bool binding_a;
		bool binding_b;
		bool must_delete;
	};
	const Case cases[] = {
		{ true, true, true, true },
		{ false, true, true, false },
		{ true, false, true, false },
		{ true, true, false, false },
		{ false, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.script) + std::to_string(c.binding_a) + std::to_string(c.binding_b));
		TestCounted::deleted = 0;
		TestCounted *obj = memnew(TestCounted);
		HolderScriptInstance *instance = attach_holders(obj);
		ASSERT_TRUE(obj->init_ref());
		holder_log.clear();
		instance->may_die = c.script;
		binding_answers[0] = c.binding_a;
		binding_answers[1] = c.binding_b;

		EXPECT_EQ(obj->unreference(), c.must_delete);
		EXPECT_EQ(holder_steps(), "script- ext- a- b-");
		EXPECT_EQ(obj->get_reference_count(), 0);
		// Released: no reference can be taken any more, and nobody hears of it.
		EXPECT_FALSE(obj->reference());
		EXPECT_FALSE(obj->init_ref());
		EXPECT_EQ(holder_steps(), "");
		EXPECT_EQ(obj->get_reference_count(), 0);
		EXPECT_EQ(TestCounted::deleted, 0);
		memdelete(obj);
		EXPECT_EQ(TestCounted::deleted, 1);
	}
}

// A refusal on the step down to 1 means nothing: the caller never deletes there.
TEST_F(RefCountedHoldersTest, RefusalsOnTheStepToOneChangeNothing) {
	TestCounted *obj = memnew(TestCounted);
	HolderScriptInstance *instance = attach_holders(obj);
	instance->may_die = false;
	binding_answers[0] = binding_answers[1] = false;
	Ref<TestCounted> a(obj);
	{
		Ref<TestCounted> b = a;
	}
	EXPECT_EQ(obj->get_reference_count(), 1);
	instance->may_die = true;
	binding_answers[0] = binding_answers[1] = true;
	a.unref();
	EXPECT_EQ(TestCounted::deleted, 1);
}

} // namespace
