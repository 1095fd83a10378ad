#include "core/object/message_queue.h"

#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> mq_log;


void mq_static_handler(int64_t p_value) {
	mq_log.push_back("static " + std::to_string(p_value));
}

class MqTarget : public Object {
	ZVCLASS(MqTarget, Object);

public:
	CallQueue *queue = nullptr;
	Error inner_flush = OK;
	int requeue_left = 0;
	Error last_push = OK;

	void record(int64_t p_value) { mq_log.push_back("call " + std::to_string(p_value)); }
	// Queues a follow-up call while the flush runs.
	void chain(int64_t p_value) {
		mq_log.push_back("chain " + std::to_string(p_value));
		const Variant next(p_value + 100);
		const Variant *args[1] = { &next };
		last_push = queue->push_callp(this, "record", args, 1);
	}
	void flush_inside() { inner_flush = queue->flush(); }
	// Queues itself again every time until the queue refuses.
	void requeue() {
		requeue_left++;
		last_push = queue->push_callp(this, "requeue", nullptr, 0);
	}

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		mq_log.push_back("set " + std::string(String(p_name).utf8().get_data()) + " " + std::to_string(int64_t(p_value)));
		return true;
	}
	void _notification(int p_what) {
		if (p_what >= 100) {
			mq_log.push_back("notify " + std::to_string(p_what));
		}
	}
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("record", "value"), &MqTarget::record);
		ClassDB::bind_method(D_METHOD("chain", "value"), &MqTarget::chain);
		ClassDB::bind_method(D_METHOD("flush_inside"), &MqTarget::flush_inside);
		ClassDB::bind_method(D_METHOD("requeue"), &MqTarget::requeue);
	}
};

class MqPayload : public RefCounted {
	ZVCLASS(MqPayload, RefCounted);
};

class MessageQueueTest : public ObjectModelTest {
protected:
	CallQueue *queue = nullptr;
	MqTarget *target = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		mq_log.clear();
		queue = memnew(CallQueue(nullptr, 8192, "Extra hint."));
		target = memnew(MqTarget);
		target->queue = queue;
	}
	void TearDown() override {
		if (target) {
			memdelete(target);
		}
		memdelete(queue);
		ObjectModelTest::TearDown();
	}

	Error push_record(int64_t p_value, bool p_show_error = false) {
		const Variant arg(p_value);
		const Variant *args[1] = { &arg };
		return queue->push_callp(target, "record", args, 1, p_show_error);
	}
};

TEST_F(MessageQueueTest, FlushRunsEverythingInQueueOrder) {
	EXPECT_FALSE(queue->has_messages());
	EXPECT_EQ(queue->flush(), OK); // Never received anything.

	ASSERT_EQ(push_record(1), OK);
	ASSERT_EQ(queue->push_notification(target, 150), OK);
	const Variant arg(int64_t(2));
	const Variant *args[1] = { &arg };
	ASSERT_EQ(queue->push_callablep(callable_mp_static(&mq_static_handler), args, 1), OK);
	ASSERT_EQ(queue->push_notification(target->get_instance_id(), 151), OK);
	ASSERT_EQ(queue->push_set(target, "speed", Variant(int64_t(8))), OK);
	ASSERT_EQ(push_record(3), OK);
	EXPECT_TRUE(queue->has_messages());
	EXPECT_TRUE(mq_log.empty());

	EXPECT_EQ(queue->flush(), OK);
	const std::vector<std::string> expected = { "call 1", "notify 150", "static 2", "notify 151", "set speed 8", "call 3" };
	EXPECT_EQ(mq_log, expected);
	EXPECT_FALSE(queue->has_messages());

	// The pages are reused: a second round runs only the new messages.
	mq_log.clear();
	ASSERT_EQ(push_record(4), OK);
	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(mq_log, std::vector<std::string>{ "call 4" });
	EXPECT_EQ(queue->get_max_buffer_usage(), 4096);
}

TEST_F(MessageQueueTest, CallsQueuedDuringFlushRunAfterTheRest) {
	const Variant arg(int64_t(1));
	const Variant *args[1] = { &arg };
	ASSERT_EQ(queue->push_callp(target, "chain", args, 1), OK);
	ASSERT_EQ(queue->push_callp(target, "flush_inside", nullptr, 0), OK);
	ASSERT_EQ(push_record(2), OK);

	EXPECT_EQ(queue->flush(), OK);
	const std::vector<std::string> expected = { "chain 1", "call 2", "call 101" };
	EXPECT_EQ(mq_log, expected);
	EXPECT_EQ(target->inner_flush, ERR_BUSY);
	EXPECT_FALSE(queue->is_flushing());
}

TEST_F(MessageQueueTest, FreedTargetIsSkippedAndItsValuesReleased) {
	Ref<MqPayload> payload;
	payload.instantiate();
	const Variant value(static_cast<const Object *>(payload.ptr()));
	const Variant *args[1] = { &value };
	ASSERT_EQ(queue->push_callp(target, "record", args, 1, true), OK);
	ASSERT_EQ(queue->push_notification(target, 160), OK);
	ASSERT_EQ(queue->push_set(target, "anything", value), OK); // Would be logged by _set.
	ASSERT_EQ(queue->push_callablep(callable_mp_static(&mq_static_handler), nullptr, 0, true), OK);
	EXPECT_EQ(payload->get_reference_count(), 4);

	memdelete(target);
	target = nullptr;

	testing::internal::CaptureStderr();
	EXPECT_EQ(queue->flush(), OK);
	const std::string report = testing::internal::GetCapturedStderr();
	// The static call still runs (its arity mismatch is reported); the rest vanish silently.
	EXPECT_EQ(report.find("record"), std::string::npos) << report;
	EXPECT_NE(report.find("Error calling deferred method: "), std::string::npos) << report;
	EXPECT_TRUE(mq_log.empty());
	EXPECT_EQ(payload->get_reference_count(), 2);
}

TEST_F(MessageQueueTest, FailedCallIsReportedOnlyWithShowError) {
	ASSERT_EQ(queue->push_callp(target, "missing_method", nullptr, 0, false), OK);
	testing::internal::CaptureStderr();
	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	ASSERT_EQ(queue->push_callp(target, "missing_method", nullptr, 0, true), OK);
	ASSERT_EQ(push_record(7), OK);
	testing::internal::CaptureStderr();
	EXPECT_EQ(queue->flush(), OK);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Error calling deferred method: "), std::string::npos) << report;
	EXPECT_NE(report.find("missing_method"), std::string::npos) << report;
	// The flush went on after the failure.
	EXPECT_EQ(mq_log, std::vector<std::string>{ "call 7" });
}

TEST_F(MessageQueueTest, RefusesOversizedCallsAndNegativeNotifications) {
	std::vector<Variant> values(200, Variant(int64_t(1)));
	std::vector<const Variant *> args;
	for (const Variant &value : values) {
		args.push_back(&value);
	}
	std::string report = capture_reports([&]() { EXPECT_EQ(queue->push_callp(target, "record", args.data(), int(args.size())), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << report;
	EXPECT_NE(report.find("Message is too large to fit on a page (4096 bytes), consider passing less arguments."), std::string::npos) << report;

	report = capture_reports([&]() { EXPECT_EQ(queue->push_notification(target, -1), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << report;
	EXPECT_FALSE(queue->has_messages());

	// The largest call that fits is accepted.
	const int fitting = int((CallQueue::PAGE_SIZE_BYTES - 24) / sizeof(Variant));
	EXPECT_EQ(queue->push_callp(target, "missing_method", args.data(), fitting), OK);
	queue->clear();
	EXPECT_FALSE(queue->has_messages());
}

TEST_F(MessageQueueTest, MessagesThatDoNotFitStartANewPage) {
	// Two arguments per call: a page holds a whole number of such calls plus a gap.
	const Variant a(int64_t(0));
	const Variant *args[2] = { &a, &a };
	int pushed = 0;
	while (queue->get_pages_used() < 3) {
		ASSERT_EQ(queue->push_callp(target, "missing_method", args, 2), OK);
		pushed++;
	}
	ASSERT_EQ(push_record(9), OK);
	EXPECT_EQ(queue->get_max_buffer_usage(), 3 * 4096);

	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(mq_log, std::vector<std::string>{ "call 9" });
	EXPECT_GT(pushed, 100);
	EXPECT_EQ(queue->get_pages_used(), 1u);
	// Pages stay with the queue.
	EXPECT_EQ(queue->get_max_buffer_usage(), 3 * 4096);
}

class SmallQueueTest : public MessageQueueTest {
protected:
	void SetUp() override {
		MessageQueueTest::SetUp();
		memdelete(queue);
		queue = memnew(CallQueue(nullptr, 1, "Extra hint."));
		target->queue = queue;
	}
};

TEST_F(SmallQueueTest, FullQueueRefusesButKeepsWhatIsQueued) {
	int pushed = 0;
	Error err = OK;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	while (err == OK && pushed < 1000) {
		err = push_record(pushed);
		if (err == OK) {
			pushed++;
		}
	}
	const Error notify_err = queue->push_notification(target, 170);
	const Error set_err = queue->push_set(target, "value", Variant(1));
	const std::string stats = testing::internal::GetCapturedStdout();
	// Before the OS layer is up error prints share standard output.
	const std::string report = testing::internal::GetCapturedStderr() + stats;

	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(pushed, int(4096 / (24 + sizeof(Variant))));
	const std::string id = std::to_string(int64_t(uint64_t(target->get_instance_id())));
	EXPECT_NE(report.find("Failed method: MqTarget::record. Message queue out of memory. Extra hint."), std::string::npos) << report;
	// A notification header alone may still fit in the gap at the end.
	if (notify_err == ERR_OUT_OF_MEMORY) {
		EXPECT_NE(report.find("Failed notification: 170 target ID: " + id + ". Message queue out of memory. Extra hint."), std::string::npos) << report;
	}
	EXPECT_EQ(set_err, ERR_OUT_OF_MEMORY);
	EXPECT_NE(report.find("Failed set: MqTarget: value target ID: " + id + ". Message queue out of memory. Extra hint."), std::string::npos) << report;
	EXPECT_NE(stats.find("TOTAL PAGES: 1 (4096 bytes)."), std::string::npos) << stats;
	EXPECT_NE(stats.find("CALL MqTarget::record: " + std::to_string(pushed) + "."), std::string::npos) << stats;

	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(int(mq_log.size()), pushed + (notify_err == OK ? 1 : 0));
	EXPECT_EQ(mq_log.front(), "call 0");
}

TEST_F(SmallQueueTest, SelfRequeueingCallEndsWhenTheQueueIsFull) {
	ASSERT_EQ(queue->push_callp(target, "requeue", nullptr, 0), OK);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(queue->flush(), OK);
	const std::string report = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_EQ(target->last_push, ERR_OUT_OF_MEMORY);
	EXPECT_NE(report.find("Failed method: MqTarget::requeue."), std::string::npos) << report;
	// Every header that fitted in the one page ran; the run that found it full ended the chain.
	EXPECT_EQ(target->requeue_left, int(4096 / 24));
	EXPECT_FALSE(queue->has_messages());
}

TEST_F(MessageQueueTest, StatisticsCountsWithoutConsuming) {
	ASSERT_EQ(push_record(1), OK);
	ASSERT_EQ(push_record(2), OK);
	ASSERT_EQ(queue->push_notification(target, 180), OK);
	ASSERT_EQ(queue->push_set(target, "prop", Variant(5)), OK);
	MqTarget *doomed = memnew(MqTarget);
	ASSERT_EQ(queue->push_notification(doomed, 181), OK);
	memdelete(doomed);

	testing::internal::CaptureStdout();
	queue->statistics();
	const std::string stats = testing::internal::GetCapturedStdout();
	const std::vector<std::string> lines = {
		"Object was deleted while awaiting a callback.",
		"TOTAL PAGES: 1 (4096 bytes).",
		"NULL count: 1.",
		"SET prop: 1.",
		"CALL MqTarget::record: 2.",
		"NOTIFY 180: 1.",
	};
	size_t at = 0;
	for (const std::string &line : lines) {
		const size_t found = stats.find(line, at);
		ASSERT_NE(found, std::string::npos) << line << "\n"
											<< stats;
		at = found;
	}

	EXPECT_EQ(queue->flush(), OK);
	const std::vector<std::string> expected = { "call 1", "call 2", "notify 180", "set prop 5" };
	EXPECT_EQ(mq_log, expected);
}

TEST_F(MessageQueueTest, ThreadOverrideIsSeenOnlyByItsThread) {
	MessageQueue main_queue;
	ASSERT_EQ(MessageQueue::get_singleton(), &main_queue);
	EXPECT_EQ(main_queue.get_max_pages(), 32u * 256u);

	CallQueue *seen_on_thread = nullptr;
	CallQueue *seen_after_removal = nullptr;
	std::thread worker([&]() {
		MessageQueue::set_thread_singleton_override(queue);
		seen_on_thread = MessageQueue::get_singleton();
		MessageQueue::set_thread_singleton_override(nullptr);
		seen_after_removal = MessageQueue::get_singleton();
	});
	worker.join();
	EXPECT_EQ(seen_on_thread, queue);
	EXPECT_EQ(seen_after_removal, &main_queue);
	EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);

	// A call deferred through the value goes to the main queue.
	const Variant arg(int64_t(11));
	const Variant *args[1] = { &arg };
	Callable(target, "record").call_deferredp(args, 1);
	EXPECT_TRUE(mq_log.empty());
	EXPECT_EQ(main_queue.flush(), OK);
	EXPECT_EQ(mq_log, std::vector<std::string>{ "call 11" });

	// An override queue on this thread is used without its lock and takes the deferred call.
	MessageQueue::set_thread_singleton_override(queue);
	Callable(target, "record").call_deferredp(args, 1);
	MessageQueue::set_thread_singleton_override(nullptr);
	EXPECT_FALSE(main_queue.has_messages());
	EXPECT_TRUE(queue->has_messages());
}

TEST_F(MessageQueueTest, SecondMessageQueueIsRefused) {
	MessageQueue first;
	const std::string report = capture_reports([&]() {
		MessageQueue second;
		EXPECT_EQ(MessageQueue::get_main_singleton(), &first);
	});
	EXPECT_NE(report.find("Condition \"main_singleton != nullptr\" is true."), std::string::npos) << report;
	EXPECT_NE(report.find("A MessageQueue singleton already exists."), std::string::npos) << report;
	EXPECT_EQ(MessageQueue::get_main_singleton(), &first);
}

TEST_F(MessageQueueTest, SizeLimitIsGivenInMebibytes) {
	MessageQueue small(1);
	EXPECT_EQ(small.get_max_pages(), 256u);
	EXPECT_EQ(MessageQueue::get_main_singleton(), &small);
}

} // namespace
