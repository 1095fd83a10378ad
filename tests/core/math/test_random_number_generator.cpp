#include "core/math/random_number_generator.h"

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/templates/vector.h"

#include "bound_methods_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RandomNumberGeneratorTest : public ObjectModelTest {
protected:
	Ref<RandomNumberGenerator> rng;
	ErrorHandlerList record;
	bool saved_ready = false;
	std::vector<std::string> reports;

	static void _record(void *p_userdata, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<RandomNumberGeneratorTest *>(p_userdata)->reports.push_back(std::string(p_error) + " | " + p_message);
	}

	void SetUp() override {
		ObjectModelTest::SetUp();
		RandomNumberGenerator::initialize_class();
		rng = Ref<RandomNumberGenerator>(memnew(RandomNumberGenerator));
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		rng = Ref<RandomNumberGenerator>();
		ObjectModelTest::TearDown();
	}
};

// An independent PCG32 step (XSH RR over the 64-bit LCG), the oracle for
// the generator's raw output.
uint32_t reference_pcg32(uint64_t &r_state, uint64_t p_inc) {
	const uint64_t old = r_state;
	r_state = old * 6364136223846793005ULL + p_inc;
	const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
	const uint32_t rot = uint32_t(old >> 59u);
	return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

TEST_F(RandomNumberGeneratorTest, RegistersMethodsInOrderWithNamesAndDefaults) {
	const std::vector<std::string> expected = {
		"set_seed(seed: int)",
		"get_seed() -> int",
		"set_state(state: int)",
		"get_state() -> int const",
		"randi() -> int",
		"randf() -> float",
		"randfn(mean: float = 0.0, deviation: float = 1.0) -> float",
		"randf_range(from: float, to: float) -> float",
		"randi_range(from: int, to: int) -> int",
		"rand_weighted(weights: PackedFloat32Array) -> int",
		"randomize()",
	};
	EXPECT_EQ(bound_methods_of("RandomNumberGenerator"), expected);
	EXPECT_EQ(ClassDB::get_parent_class("RandomNumberGenerator"), StringName("RefCounted"));
}

TEST_F(RandomNumberGeneratorTest, FixedSeedGivesThePcgSequence) {
	// Seeding runs the two-step start on the engine's fixed stream.
	const uint64_t inc = (RandomPCG::DEFAULT_INC << 1u) | 1u;
	const uint64_t seed = 12345;
	call_by_name(rng.ptr(), "set_seed", { Variant(seed) });
	EXPECT_EQ(uint64_t(call_by_name(rng.ptr(), "get_seed", {})), seed);

	uint64_t state = (inc + seed) * 6364136223846793005ULL + inc;
	EXPECT_EQ(uint64_t(call_by_name(rng.ptr(), "get_state", {})), state);
	for (int i = 0; i < 6; i++) {
		const uint32_t expected = reference_pcg32(state, inc);
		EXPECT_EQ(int64_t(call_by_name(rng.ptr(), "randi", {})), int64_t(expected)) << "draw " << i;
	}
	// randi is unsigned: results above 2^31 stay positive.
	bool saw_high = false;
	for (int i = 0; i < 64; i++) {
		saw_high = saw_high || int64_t(call_by_name(rng.ptr(), "randi", {})) > int64_t(INT32_MAX);
	}
	EXPECT_TRUE(saw_high);
}

TEST_F(RandomNumberGeneratorTest, CallsByNameMatchTheEngineGenerator) {
	RandomPCG mirror;
	mirror.seed(777);
	call_by_name(rng.ptr(), "set_seed", { Variant(int64_t(777)) });

	EXPECT_EQ(float(call_by_name(rng.ptr(), "randf", {})), mirror.randf());
	EXPECT_EQ(float(call_by_name(rng.ptr(), "randfn", {})), mirror.randfn(0.0f, 1.0f));
	EXPECT_EQ(float(call_by_name(rng.ptr(), "randfn", { Variant(10.0), Variant(2.0) })), mirror.randfn(10.0f, 2.0f));
	EXPECT_EQ(float(call_by_name(rng.ptr(), "randf_range", { Variant(-3.0), Variant(8.0) })), mirror.random(-3.0f, 8.0f));
	EXPECT_EQ(int64_t(call_by_name(rng.ptr(), "randi_range", { Variant(int64_t(-50)), Variant(int64_t(50)) })), int64_t(mirror.random(int32_t(-50), int32_t(50))));
	Vector<float> weights = { 1.0f, 2.0f, 3.0f };
	EXPECT_EQ(int64_t(call_by_name(rng.ptr(), "rand_weighted", { Variant(weights) })), mirror.rand_weighted(weights));
	EXPECT_EQ(uint64_t(call_by_name(rng.ptr(), "get_state", {})), mirror.get_state());
}

TEST_F(RandomNumberGeneratorTest, SavedStateResumesTheSequence) {
	rng->set_seed(99);
	rng->randi();
	const uint64_t saved = rng->get_state();
	std::vector<uint32_t> first;
	for (int i = 0; i < 5; i++) {
		first.push_back(rng->randi());
	}
	call_by_name(rng.ptr(), "set_state", { Variant(saved) });
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(rng->randi(), first[size_t(i)]) << "draw " << i;
	}
	// set_state leaves the seed alone.
	EXPECT_EQ(rng->get_seed(), 99u);
}

TEST_F(RandomNumberGeneratorTest, NewGeneratorsAreRandomised) {
	EXPECT_NE(rng->get_seed(), RandomPCG::DEFAULT_SEED);
	const uint64_t before = rng->get_seed();
	call_by_name(rng.ptr(), "randomize", {});
	EXPECT_NE(rng->get_seed(), before);
	EXPECT_NE(rng->get_seed(), RandomPCG::DEFAULT_SEED);
}

TEST_F(RandomNumberGeneratorTest, RangeEdges) {
	rng->set_seed(5);
	const uint64_t state = rng->get_state();
	EXPECT_EQ(rng->randi_range(7, 7), 7);
	EXPECT_EQ(rng->get_state(), state);

	for (int i = 0; i < 200; i++) {
		const int32_t swapped = rng->randi_range(10, 1);
		EXPECT_GE(swapped, 1);
		EXPECT_LE(swapped, 10);
		const float backwards = rng->randf_range(5.0f, 1.0f);
		EXPECT_GE(backwards, 1.0f);
		EXPECT_LE(backwards, 5.0f);
	}

	// The full 32-bit range takes exactly one draw per call.
	RandomPCG mirror;
	mirror.seed(5);
	rng->set_seed(5);
	const int32_t full = rng->randi_range(INT32_MIN, INT32_MAX);
	EXPECT_EQ(full, int32_t(0x80000000u + mirror.rand()));
	EXPECT_EQ(rng->get_state(), mirror.get_state());

	EXPECT_EQ(rng->randfn(3.5f, 0.0f), 3.5f);
}

TEST_F(RandomNumberGeneratorTest, WeightedChoiceByNameReportsBadInput) {
	EXPECT_EQ(int64_t(call_by_name(rng.ptr(), "rand_weighted", { Variant(Vector<float>()) })), -1);
	EXPECT_EQ(reports.size(), 1u);
	reports.clear();

	const Vector<float> one_hot = { 0.0f, 0.0f, 4.0f, 0.0f };
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(int64_t(call_by_name(rng.ptr(), "rand_weighted", { Variant(one_hot) })), 2);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(RandomNumberGeneratorTest, SeedAndStateProperties) {
	EXPECT_EQ(ClassDB::get_property_setter("RandomNumberGenerator", "seed"), StringName("set_seed"));
	EXPECT_EQ(ClassDB::get_property_getter("RandomNumberGenerator", "state"), StringName("get_state"));
	EXPECT_EQ(ClassDB::get_property_type("RandomNumberGenerator", "state"), Variant::INT);

	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(rng.ptr(), "seed", Variant(int64_t(31)), &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(rng->get_seed(), 31u);
	Variant state;
	EXPECT_TRUE(ClassDB::get_property(rng.ptr(), "state", state));
	EXPECT_EQ(uint64_t(state), rng->get_state());
}

} // namespace
