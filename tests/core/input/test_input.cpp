#include "core/input/input.h"

#include "core/input/input_event.h"
#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

// Marks the events a MergingEvent absorbs.
constexpr int32_t MERGEABLE = 1;

// A MIDI event that merges a later mergeable event into itself, the way
// pointer motion does, so that buffering with accumulation shows.
class MergingEvent : public InputEventMIDI {
public:
	int merged = 0;
	bool accumulate(const Ref<InputEvent> &p_event) override {
		const Ref<InputEventMIDI> other = p_event;
		if (other.is_null() || other->get_controller_number() != MERGEABLE) {
			return false;
		}
		merged++;
		set_pitch(other->get_pitch());
		return true;
	}
};

std::vector<Ref<InputEvent>> dispatched;
// Run by the dispatch callback when set.
void (*on_dispatch)(const Ref<InputEvent> &) = nullptr;

void record_event(const Ref<InputEvent> &p_event) {
	dispatched.push_back(p_event);
	if (on_dispatch) {
		on_dispatch(p_event);
	}
}

class InputTest : public ObjectModelTest {
protected:
	Input *input = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		dispatched.clear();
		on_dispatch = nullptr;
		input = memnew(Input);
		input->set_event_dispatch_callback(&record_event);
	}
	void TearDown() override {
		dispatched.clear();
		on_dispatch = nullptr;
		memdelete(input);
		ObjectModelTest::TearDown();
	}

	static Ref<InputEvent> make_midi(int32_t p_pitch) {
		Ref<InputEventMIDI> event;
		event.instantiate();
		event->set_pitch(p_pitch);
		return event;
	}
	static Ref<MergingEvent> make_merging(int32_t p_pitch) {
		Ref<MergingEvent> event;
		event.instantiate();
		event->set_pitch(p_pitch);
		event->set_controller_number(MERGEABLE);
		return event;
	}
};

TEST_F(InputTest, SingletonFollowsTheObject) {
	EXPECT_EQ(Input::get_singleton(), input);
	EXPECT_TRUE(input->is_using_accumulated_input());
	EXPECT_FALSE(input->is_agile_event_flushing());
	memdelete(input);
	EXPECT_EQ(Input::get_singleton(), nullptr);
	input = memnew(Input);
}

TEST_F(InputTest, AccumulationMergesIntoTheLastBufferedEvent) {
	const Ref<MergingEvent> first = make_merging(1);
	const Ref<InputEvent> unmergeable = make_midi(2);
	const Ref<MergingEvent> third = make_merging(3);
	const Ref<MergingEvent> fourth = make_merging(4);

	input->parse_input_event(first);
	input->parse_input_event(make_merging(5));
	EXPECT_TRUE(dispatched.empty());
	input->parse_input_event(unmergeable);
	// The last buffered event is asked, so this one is not merged into first.
	input->parse_input_event(third);
	input->parse_input_event(fourth);
	EXPECT_TRUE(dispatched.empty());

	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 3u);
	EXPECT_EQ(dispatched[0], first);
	EXPECT_EQ(dispatched[1], unmergeable);
	EXPECT_EQ(dispatched[2], third);
	EXPECT_EQ(first->merged, 1);
	EXPECT_EQ(first->get_pitch(), 5);
	EXPECT_EQ(third->get_pitch(), 4);

	// Nothing is left for a second flush.
	input->flush_buffered_events();
	EXPECT_EQ(dispatched.size(), 3u);
}

TEST_F(InputTest, AgileFlushingBuffersWithoutMerging) {
	input->set_use_accumulated_input(false);
	input->set_agile_event_flushing(true);
	const Ref<MergingEvent> first = make_merging(1);
	const Ref<MergingEvent> second = make_merging(2);
	input->parse_input_event(first);
	input->parse_input_event(second);
	EXPECT_TRUE(dispatched.empty());
	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 2u);
	EXPECT_EQ(dispatched[0], first);
	EXPECT_EQ(dispatched[1], second);
	EXPECT_EQ(first->merged, 0);
}

TEST_F(InputTest, WithoutBufferingEventsAreDispatchedUnlocked) {
	input->set_use_accumulated_input(false);
	// Another thread must be able to take the lock while the handler runs.
	on_dispatch = [](const Ref<InputEvent> &) {
		std::future<void> other = std::async(std::launch::async, [] { Input::get_singleton()->flush_buffered_events(); });
		EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
	};
	const Ref<InputEvent> event = make_midi(1);
	input->parse_input_event(event);
	ASSERT_EQ(dispatched.size(), 1u);
	EXPECT_EQ(dispatched[0], event);
}

TEST_F(InputTest, EventsParsedByAHandlerJoinTheRunningFlush) {
	on_dispatch = [](const Ref<InputEvent> &p_event) {
		const Ref<InputEventMIDI> midi = p_event;
		if (midi->get_pitch() == 1) {
			Ref<InputEventMIDI> follow_up;
			follow_up.instantiate();
			follow_up->set_pitch(2);
			Input::get_singleton()->parse_input_event(follow_up);
		}
	};
	input->parse_input_event(make_midi(1));
	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 2u);
	EXPECT_EQ(Ref<InputEventMIDI>(dispatched[1])->get_pitch(), 2);
}

TEST_F(InputTest, NullEventIsReportedAndIgnored) {
	testing::internal::CaptureStderr();
	input->parse_input_event(Ref<InputEvent>());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ERROR: Required object \"rp_event\" is null.\n   at: parse_input_event (core/input/input.cpp:"), std::string::npos) << err;
	input->flush_buffered_events();
	EXPECT_TRUE(dispatched.empty());
}

TEST_F(InputTest, SameObjectTwiceInAFrameWarnsOnceAndIsProcessed) {
	input->set_use_accumulated_input(false);
	const Ref<InputEvent> event = make_midi(1);
	testing::internal::CaptureStderr();
	input->parse_input_event(event);
	input->parse_input_event(make_midi(2));
	const std::string clean = testing::internal::GetCapturedStderr();
	testing::internal::CaptureStderr();
	input->parse_input_event(event);
	input->parse_input_event(event);
	const std::string err = testing::internal::GetCapturedStderr();

	EXPECT_EQ(clean, "");
	const std::string warning = "WARNING: An input event object is being parsed more than once in the same frame, which is unsafe.\n"
								"If you are generating events in a script, you have to instantiate a new event instead of sending the same one more than once, unless the original one was sent on an earlier frame.\n"
								"You can call duplicate() on the event to get a new instance with identical values.\n   at: parse_input_event (";
	const size_t first = err.find(warning);
	ASSERT_NE(first, std::string::npos) << err;
	EXPECT_EQ(err.find(warning, first + 1), std::string::npos) << err;
	EXPECT_EQ(dispatched.size(), 4u);

	// A cleared frame record forgets the event.
	input->clear_frame_parsed_events();
	testing::internal::CaptureStderr();
	input->parse_input_event(event);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
