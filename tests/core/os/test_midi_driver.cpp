#include "core/os/midi_driver.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/object_test_fixture.h"

#include "headless_test_os.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The fields of one dispatched MIDI event, comparable in one assertion.
struct MIDIFields {
	int32_t device = 0;
	int32_t message = 0;
	int32_t channel = 0;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

	bool operator==(const MIDIFields &) const = default;
};

void PrintTo(const MIDIFields &p_fields, std::ostream *r_os) {
	*r_os << "{dev " << p_fields.device << " msg " << p_fields.message << " ch " << p_fields.channel
		  << " pitch " << p_fields.pitch << " vel " << p_fields.velocity << " instr " << p_fields.instrument
		  << " press " << p_fields.pressure << " cc " << p_fields.controller_number << "=" << p_fields.controller_value << "}";
}

std::vector<MIDIFields> dispatched;
int non_midi_dispatches = 0;

void record_event(const Ref<InputEvent> &p_event) {
	const Ref<InputEventMIDI> midi = p_event;
	if (midi.is_null()) {
		non_midi_dispatches++;
		return;
	}
	dispatched.push_back({ midi->get_device(), int32_t(midi->get_message()), midi->get_channel(), midi->get_pitch(), midi->get_velocity(),
			midi->get_instrument(), midi->get_pressure(), midi->get_controller_number(), midi->get_controller_value() });
}

class TestMIDIDriver : public MIDIDriver {
public:
	int open_calls = 0;
	int close_calls = 0;

	void add_input(const String &p_name) { connected_input_names.push_back(p_name); }
	Error open() override {
		open_calls++;
		return OK;
	}
	void close() override { close_calls++; }
};

// Events reach the test through a real input singleton with its dispatch
// callback; the driver under test is registered as the MIDI singleton.
class MIDIDriverTest : public ObjectModelTest {
protected:
	Input *input = nullptr;
	TestMIDIDriver *driver = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		dispatched.clear();
		non_midi_dispatches = 0;
		input = memnew(Input);
		input->set_event_dispatch_callback(&record_event);
		driver = memnew(TestMIDIDriver);
	}
	void TearDown() override {
		memdelete(driver);
		memdelete(input);
		ObjectModelTest::TearDown();
	}

	std::vector<MIDIFields> feed(const std::vector<uint8_t> &p_bytes, int32_t p_device = 0) {
		MIDIDriver::Parser parser(p_device);
		for (uint8_t byte : p_bytes) {
			parser.feed_byte(byte);
		}
		input->flush_buffered_events();
		return dispatched;
	}
};

MIDIFields note(int32_t p_message, int32_t p_channel, int32_t p_pitch, int32_t p_velocity) {
	return { .message = p_message, .channel = p_channel, .pitch = p_pitch, .velocity = p_velocity };
}

MIDIFields system_message(int32_t p_message) {
	return { .message = p_message };
}

TEST_F(MIDIDriverTest, ParsesByteStreams) {
	const MIDIFields pitch_bend{ .message = 14, .channel = 3, .pitch = 8192 };
	const MIDIFields control{ .message = 11, .channel = 5, .controller_number = 7, .controller_value = 127 };
	const MIDIFields program_a{ .message = 12, .channel = 2, .instrument = 5 };
	const MIDIFields program_b{ .message = 12, .channel = 2, .instrument = 6 };
	const MIDIFields aftertouch{ .message = 10, .channel = 1, .pitch = 64, .pressure = 34 };
	const MIDIFields channel_pressure{ .message = 13, .channel = 15, .pressure = 51 };

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		std::vector<MIDIFields> events;
	};
	const Case cases[] = {
		{ "note on, then running status", { 0x90, 0x3C, 0x64, 0x3C, 0x00 }, { note(9, 0, 60, 100), note(9, 0, 60, 0) } },
		{ "pitch bend is 14 bits, second byte high", { 0xE3, 0x00, 0x40 }, { pitch_bend } },
		{ "control change", { 0xB5, 0x07, 0x7F }, { control } },
		{ "program change keeps its running status", { 0xC2, 0x05, 0x06 }, { program_a, program_b } },
		{ "aftertouch", { 0xA1, 0x40, 0x22 }, { aftertouch } },
		{ "channel pressure", { 0xDF, 0x33 }, { channel_pressure } },
		{ "note off", { 0x8E, 0x3C, 0x10 }, { note(8, 14, 60, 16) } },
		{ "system exclusive skipped, real time inside it sent",
				{ 0xF0, 0x01, 0x02, 0xF8, 0x03, 0xFE, 0x7F, 0xF7, 0x05 }, { system_message(248), system_message(254) } },
		{ "song position, then a stray data byte", { 0xF2, 0x01, 0x02, 0x05 }, { system_message(242) } },
		{ "quarter frame and song select", { 0xF1, 0x05, 0xF3, 0x02, 0x03 }, { system_message(241), system_message(243) } },
		{ "real time inside a note", { 0x90, 0x3C, 0xF8, 0x64 }, { system_message(248), note(9, 0, 60, 100) } },
		{ "tune request is sent at once and ends running status", { 0x90, 0x3C, 0x64, 0xF6, 0x3C, 0x64 }, { note(9, 0, 60, 100), system_message(246) } },
		{ "data without a status is dropped", { 0x3C, 0x64, 0x01 }, {} },
		{ "a new status discards a partial message", { 0x90, 0x3C, 0x80, 0x3C, 0x00 }, { note(8, 0, 60, 0) } },
		{ "a channel status ends system exclusive skipping", { 0xF0, 0x01, 0x90, 0x3C, 0x64 }, { note(9, 0, 60, 100) } },
		{ "end of exclusive alone sends nothing", { 0xF7, 0x3C }, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		dispatched.clear();
		EXPECT_EQ(feed(c.bytes), c.events);
	}
	EXPECT_EQ(non_midi_dispatches, 0);
}

TEST_F(MIDIDriverTest, ParserStampsItsDeviceIndex) {
	MIDIFields expected = note(9, 0, 60, 100);
	expected.device = 3;
	MIDIFields clock = system_message(248);
	clock.device = 3;
	EXPECT_EQ(feed({ 0x90, 0x3C, 0xF8, 0x64 }, 3), (std::vector<MIDIFields>{ clock, expected }));
}

TEST_F(MIDIDriverTest, ShortMessageIsReportedAndDropped) {
	const uint8_t data[2] = { 0x3C, 0x64 };
	testing::internal::CaptureStderr();
	MIDIDriver::send_event(0, 0x90, data, 1);
	MIDIDriver::send_event(0, 0xC0, data, 0);
	const std::string err = testing::internal::GetCapturedStderr();
	input->flush_buffered_events();

	EXPECT_TRUE(dispatched.empty());
	const std::string report = "ERROR: Condition \"p_data_len < Parser::expected_data(msg)\" is true.\n   at: send_event (core/os/midi_driver.cpp:";
	const size_t first = err.find(report);
	ASSERT_NE(first, std::string::npos) << err;
	EXPECT_NE(err.find(report, first + 1), std::string::npos) << err;
}

TEST_F(MIDIDriverTest, SendEventDecodesStatusAndLength) {
	const uint8_t data[2] = { 0x00, 0x7F };
	// Longer data than needed is fine; a data byte as status is message 0,
	// with no length check.
	const uint8_t extra[3] = { 0x11, 0x22, 0x33 };
	MIDIDriver::send_event(2, 0xE7, data, 2);
	MIDIDriver::send_event(1, 0x91, extra, 3);
	MIDIDriver::send_event(4, 0x45, nullptr, 0);
	MIDIDriver::send_event(0, 0xFF);
	input->flush_buffered_events();

	const MIDIFields bend{ .device = 2, .message = 14, .channel = 7, .pitch = 0x7F << 7 };
	MIDIFields long_note = note(9, 1, 0x11, 0x22);
	long_note.device = 1;
	const MIDIFields stray{ .device = 4 };
	EXPECT_EQ(dispatched, (std::vector<MIDIFields>{ bend, long_note, stray, system_message(255) }));
}

TEST(MIDIDriverStatus, HelpersFollowTheStatusRanges) {
	struct Case {
		uint8_t status;
		MIDIDriver::MessageCategory category;
		uint8_t type;
		uint8_t channel;
		uint64_t data;
	};
	using C = MIDIDriver::MessageCategory;
	const Case cases[] = {
		{ 0x00, C::DATA, 0, 0, 0 },
		{ 0x7F, C::DATA, 0, 0, 0 },
		{ 0x80, C::VOICE, 8, 0, 2 },
		{ 0x9F, C::VOICE, 9, 15, 2 },
		{ 0xAB, C::VOICE, 10, 11, 2 },
		{ 0xBF, C::VOICE, 11, 15, 2 },
		{ 0xC0, C::VOICE, 12, 0, 1 },
		{ 0xDF, C::VOICE, 13, 15, 1 },
		{ 0xE0, C::VOICE, 14, 0, 2 },
		{ 0xEF, C::VOICE, 14, 15, 2 },
		{ 0xF0, C::SYS_EX_BEGIN, 0xF0, 0, 0 },
		{ 0xF1, C::SYSTEM_COMMON, 0xF1, 0, 1 },
		{ 0xF2, C::SYSTEM_COMMON, 0xF2, 0, 2 },
		{ 0xF3, C::SYSTEM_COMMON, 0xF3, 0, 1 },
		{ 0xF6, C::SYSTEM_COMMON, 0xF6, 0, 0 },
		{ 0xF7, C::SYS_EX_END, 0xF7, 0, 0 },
		{ 0xF8, C::REAL_TIME, 0xF8, 0, 0 },
		{ 0xFF, C::REAL_TIME, 0xFF, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.status));
		EXPECT_EQ(MIDIDriver::get_message_category(c.status), c.category);
		EXPECT_EQ(MIDIDriver::get_message_type(c.status), c.type);
		EXPECT_EQ(MIDIDriver::get_channel(c.status), c.channel);
		EXPECT_EQ(MIDIDriver::Parser::expected_data(c.status), c.data);
		EXPECT_EQ(MIDIDriver::Parser::expected_data_for_message(c.type), c.data);
	}
}

// The OS reaches MIDI input only through the driver singleton.
class MIDIDriverOSTest : public ObjectModelTest {
protected:
	TestOS *os = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		os = new TestOS;
	}
	void TearDown() override {
		delete os;
		ObjectModelTest::TearDown();
	}
};

TEST_F(MIDIDriverOSTest, WithoutDriverEachCallReports) {
	ASSERT_EQ(MIDIDriver::get_singleton(), nullptr);
	testing::internal::CaptureStderr();
	const Vector<String> inputs = os->get_connected_midi_inputs();
	os->open_midi_inputs();
	os->close_midi_inputs();
	const std::string err = testing::internal::GetCapturedStderr();

	EXPECT_TRUE(inputs.is_empty());
	const std::string message = "MIDI input isn't supported on " + std::string(os->get_name().utf8().get_data()) + ".";
	for (const char *function : { "get_connected_midi_inputs", "open_midi_inputs", "close_midi_inputs" }) {
		EXPECT_NE(err.find(message + "\n   at: " + function + " (core/os/os.cpp:"), std::string::npos) << function << "\n" << err;
	}
}

TEST_F(MIDIDriverOSTest, WithDriverCallsGoToIt) {
	TestMIDIDriver *driver = memnew(TestMIDIDriver);
	ASSERT_EQ(MIDIDriver::get_singleton(), driver);
	EXPECT_TRUE(os->get_connected_midi_inputs().is_empty());
	driver->add_input("Keys");
	driver->add_input("Pads");

	testing::internal::CaptureStderr();
	os->open_midi_inputs();
	os->close_midi_inputs();
	const Vector<String> inputs = os->get_connected_midi_inputs();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	EXPECT_EQ(driver->open_calls, 1);
	EXPECT_EQ(driver->close_calls, 1);
	ASSERT_EQ(inputs.size(), 2);
	EXPECT_EQ(inputs[0], "Keys");
	EXPECT_EQ(inputs[1], "Pads");
	memdelete(driver);
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}

} // namespace
