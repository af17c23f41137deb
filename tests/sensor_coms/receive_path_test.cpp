// Framing of the receive path on an in-memory device, byte arrivals on the virtual clock.
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "memory_device.h"

namespace halvenmark {
namespace {

using testing::memory_driver;
using testing::memory_line;

// Each test opens one link over an in-memory line on the fixture's virtual clock; `line` is the
// device side, where bytes are queued and reads, writes and opens are counted.
class receive_path : public testing::link_fixture {
protected:
    memory_driver driver;
    std::shared_ptr<memory_line> line;
    std::unique_ptr<sensor> link;

    // Attaches a device with the given description as serial S1, connects the link and then runs
    // posted(). ASSERT_TRUE returns from open alone, not from the test that called it.
    void open(const std::string& description) {
        line = driver.attach(description, "S1", &time);
        link = std::make_unique<sensor>(false, context(driver));
        link->baud_scanned = true;  // a lidar here talks at the rate its scan found earlier
        ASSERT_TRUE(link->attempt_connection(0));
        posted();
    }
    // The description chooses the kind of sensor. The tests below use these two helpers to open an
    // ultrasonic link and a lidar link.
    void open_ultrasonic() { open("KD0161 Quillaro"); }
    void open_lidar() { open("KD0214 Quillaro"); }
};

// The carriage return ends the line and stays in it. The line feed after it becomes a line of its
// own, and with nothing left the next call gives nullopt.
TEST_F(receive_path, line_in_one_piece_keeps_its_carriage_return_and_a_line_feed_follows_alone) {
    open_ultrasonic();
    line->queue("R1234\r\n");
    EXPECT_EQ(link->report_range_reading(), "R1234\r");
    EXPECT_EQ(link->most_recent_raw_reading, "R1234\r");
    EXPECT_EQ(link->report_range_reading(), "\n");
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
}

// A line starting with A is an envelope: carriage returns inside it do not end it, and only its
// line feed does. The R line after it still ends at its carriage return.
TEST_F(receive_path, envelope_line_ends_only_at_its_line_feed) {
    open_ultrasonic();
    line->queue("A01\r02\r03\nR5\r");
    EXPECT_EQ(link->report_range_reading(), "A01\r02\r03\n");
    EXPECT_EQ(link->report_range_reading(), "R5\r");
}

// The first three bytes arrive at once and the rest 0.1 s later. The first call holds R12 in
// return_string and notes its first byte. After the sleep, the whole line comes out and first_char
// is reset.
TEST_F(receive_path, line_split_over_two_calls_is_handed_out_whole) {
    open_ultrasonic();
    const double start = time.now();
    line->queue_at("R12", start);
    line->queue_at("34\r", start + 0.1);
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_EQ(link->return_string, (std::vector<uint8_t>{'R', '1', '2'}));
    EXPECT_EQ(link->first_char, uint8_t{'R'});
    time.sleep(0.1);
    EXPECT_EQ(link->report_range_reading(), "R1234\r");
    EXPECT_EQ(link->first_char, std::nullopt);
}

// 2001 bytes wait. The first call takes 1401 of them and finds no line end. The second call takes
// the other 600, with the carriage return among them, and hands out the whole line, so a line this
// long is still kept.
TEST_F(receive_path, a_call_takes_at_most_1401_bytes) {
    open_ultrasonic();
    line->queue(std::string(2000, 'x') + "\r");
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_EQ(line->taken, 1401u);
    EXPECT_EQ(link->report_range_reading(), std::string(2000, 'x') + "\r");
}

// A sensor talking at another rate sends garbage without line ends; the program grew by about
// 4 MiB a minute holding it as one line.
TEST_F(receive_path, a_line_without_end_no_longer_grows_without_bound) {
    // The A is followed by 1200 pieces of 0102 and a carriage return, 6001 bytes with no line
    // feed. Their carriage returns do not end the envelope before the bound is passed.
    std::string envelope_with_returns = "A";
    for (int i = 0; i < 1200; ++i) envelope_with_returns += "0102\r";
    // Exactly longest_sensor_line bytes: R, the zeros and the carriage return, the longest line
    // that is still kept whole.
    const std::string longest = "R" + std::string(longest_sensor_line - 2, '0') + "\r";
    struct row {
        const char* name;
        std::string stream;
        std::vector<std::string> handed_out;
        int diagnostics;
    };
    // Each row feeds one stream to a fresh link and gives the lines it must hand out and how often
    // a line is reported dropped. A dropped line is skipped up to the line end its kind needs, and
    // framing resumes there.
    const row table[] = {
        {"garbage, then a line end and a line", std::string(100000, '\x85') + "\rR1234\r", {"R1234\r"}, 1},
        {"the longest line is kept", longest + "R7\r", {longest, "R7\r"}, 0},
        {"a byte more is dropped", "R0" + longest + "R7\r", {"R7\r"}, 1},
        {"an envelope line resumes only at a line feed", envelope_with_returns + "\nR7\r", {"R7\r"}, 1},
        {"two long lines, one diagnostic each",
         std::string(5000, 'x') + "\r" + std::string(5000, 'y') + "\rR7\r",
         {"R7\r"},
         2},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        memory_driver own_driver;
        auto own_line = own_driver.attach("KD0161 Quillaro", "S1", &time);
        sensor own_link(true, context(own_driver));
        own_line->queue(r.stream);
        ::testing::internal::CaptureStdout();
        std::vector<std::string> handed_out;
        size_t most_held = 0;
        // Calls go on until the device has nothing waiting. After each call the held partial line
        // is measured, so a line that grows past the bound fails the check below even if it is
        // later dropped.
        while (own_link.ser->queue_status() > 0) {
            if (auto text = own_link.report_range_reading()) handed_out.push_back(*text);
            most_held = std::max(most_held, own_link.return_string.size());
        }
        // Dropped lines are reported on standard output, captured around this row's calls only.
        const std::string diagnostics = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(handed_out, r.handed_out);
        EXPECT_LE(most_held, longest_sensor_line);
        int dropped = 0;
        // Each hit moves the search one byte on, so every report is counted exactly once.
        for (size_t at = 0; (at = diagnostics.find("Dropping a line", at)) != std::string::npos; ++at)
            ++dropped;
        EXPECT_EQ(dropped, r.diagnostics);
    }
}

TEST_F(receive_path, cleared_software_buffers_end_the_dropping_of_a_long_line) {
    open_ultrasonic();
    line->queue(std::string(5000, 'x'));
    while (line->taken < line->incoming.size()) link->report_range_reading();
    // The clear ends the dropping of the endless x line, so R7 then comes out as a line of its
    // own.
    link->clear_software_buffers();
    line->queue("R7\r");
    EXPECT_EQ(link->report_range_reading(), "R7\r");
}

// With no bytes waiting, one call costs exactly the 5 ms read timeout on the virtual clock and
// gives nullopt.
TEST_F(receive_path, nothing_waiting_costs_one_read_timeout) {
    open_ultrasonic();
    const double start = time.now();
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_NEAR(time.now() - start, 0.005, 1e-6);
}

// Each byte is taken as one Latin-1 character and handed out in UTF-8, so 0xB5 becomes C2 B5.
// most_recent_raw_reading keeps the single byte as received.
TEST_F(receive_path, high_bytes_are_decoded_as_latin1) {
    open_ultrasonic();
    line->queue("R\xB5\r");
    EXPECT_EQ(link->report_range_reading(), "R\xC2\xB5\r");
    EXPECT_EQ(link->most_recent_raw_reading, "R\xB5\r");
}

// The lone 0x59 is not followed by a second one, so the hunt moves on past it. The frame with the
// wrong checksum is handed out as well. A call may give nothing while still hunting, hence up to
// 20 tries per frame.
TEST_F(receive_path, lidar_hunts_for_the_header_and_ignores_the_checksum) {
    open_lidar();
    // noise, a lone 0x59, then frames with a good and a bad checksum
    const char stream[] =
        "\x01\x59\x02\x59\x59\x7B\x00\xC7\x11\x00\x00\x05"
        "\x59\x59\x7B\x00\xFF\xFF\x00\x00\x00";
    line->queue(std::string(stream, sizeof stream));  // the closing NUL is a byte of noise
    std::optional<std::string> text;
    for (int cycle = 0; cycle < 20 && !text; ++cycle) text = link->report_range_reading();
    EXPECT_EQ(text, "L01234551");
    text.reset();
    for (int cycle = 0; cycle < 20 && !text; ++cycle) text = link->report_range_reading();
    EXPECT_EQ(text, "L012365535");
    EXPECT_EQ(link->ser->queue_status(), 1u);  // the frame ends the call: the noise after it waits
}

// The lidar's frames used to be taken one byte per call, each call a read of its own.
TEST_F(receive_path, lidar_frame_arriving_whole_is_handed_out_by_one_call_of_one_read) {
    // Both 9-byte frames arrive before the first call. That call takes all 18 bytes in one read
    // and hands out the first frame. The second call frames the other from the bytes already held,
    // leaving nothing waiting.
    open_lidar();
    const std::string frame("\x59\x59\x7B\x00\xC7\x11\x00\x00\x05", 9);
    line->queue(frame + frame);
    const int reads_before = line->reads;
    EXPECT_EQ(link->report_range_reading(), "L01234551");
    EXPECT_EQ(line->taken, 18u) << "every waiting byte";
    EXPECT_EQ(line->reads - reads_before, 1) << "in one read";
    EXPECT_EQ(link->report_range_reading(), "L01234551");
    EXPECT_EQ(link->ser->queue_status(), 0u);
}

TEST_F(receive_path, lidar_frame_split_over_two_arrivals_is_handed_out_when_its_last_byte_is_in) {
    // Only the first 4 bytes of the frame have arrived, so the call takes them and waits. After
    // the sleep the other 5 complete the frame.
    open_lidar();
    const double start = time.now();
    line->queue_at(std::string("\x59\x59\x7B\x00", 4), start);
    line->queue_at(std::string("\xC7\x11\x00\x00\x05", 5), start + 0.1);
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_EQ(line->taken, 4u);
    time.sleep(0.1);
    EXPECT_EQ(link->report_range_reading(), "L01234551");
}

// A read takes every waiting byte, so the receive path may hold the start of the next line
// when it hands one out; to the command exchange those bytes are still waiting.
TEST_F(receive_path, bytes_taken_but_not_framed_yet_still_wait_for_the_command_exchange) {
    // Both lines are taken in one read, and R2 is held but still counts as waiting. The exchange
    // then writes A and gets OK as its answer, not the held R2, over 0.6 s of the virtual clock.
    open_ultrasonic();
    line->queue("R1\rR2\r");
    const int reads_before = line->reads;
    EXPECT_EQ(link->report_range_reading(), "R1\r");
    EXPECT_EQ(line->taken, 6u);
    EXPECT_EQ(line->reads - reads_before, 1);
    const double start = time.now();
    line->queue_at("OK\r", start + 0.3);
    EXPECT_EQ(link->send_data_chunk("A", "OK"), "OK\r");
    EXPECT_EQ(line->written, "A");
    EXPECT_NEAR(time.now() - start, 0.6, 1e-6) << "sent at the held line's end, not at the next";
}

// What the device sent while it was gone is lost: the bytes after the reconnection are not the
// rest of the line that was cut, so that line is dropped and framing starts afresh.
TEST_F(receive_path, lost_read_after_r12_with_yes_drops_the_cut_line_and_frames_afresh) {
    // R12 is held, then the next read fails once. The user is asked and answers yes, and the link
    // opens the device a second time. The cut R12 is thrown away, so the 34 that follows comes out
    // as a line of its own.
    open_ultrasonic();
    line->queue("R12");
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    line->failing_reads = 1;
    line->queue("34\r");
    ask.yes_no_answers = {true};
    EXPECT_EQ(link->report_range_reading(), "34\r");
    ASSERT_EQ(ask.log().size(), 1u);
    EXPECT_EQ(ask.log()[0].kind, "yes_no");
    EXPECT_EQ(ask.log()[0].title, "ERROR");
    // The question's text includes the cut line and the read error.
    EXPECT_EQ(
        ask.log()[0].text,
        "The sensor was disconnected. \n Would you like to retry?\nR12\n?\nFT_Read failed: I/O error (4)");
    EXPECT_EQ(posted_kinds(), (std::vector<std::string>{"not_lidar", "add_log_msg:Connected!\n"}));
    EXPECT_TRUE(link->connected);
    EXPECT_EQ(line->opens, 2);
}

// Here the question is answered no. The link stays closed and keeps the cut R12, and later calls
// give nullopt without asking again or reopening.
TEST_F(receive_path, lost_read_with_no_leaves_the_link_closed) {
    open_ultrasonic();
    line->queue("R12");
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    line->failing_reads = 1;
    line->queue("34\r");
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_FALSE(link->connected);
    EXPECT_EQ(link->return_string, (std::vector<uint8_t>{'R', '1', '2'}));
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_EQ(ask.log().size(), 1u);
    EXPECT_EQ(line->opens, 1);
}

// The device is gone, so the reconnection the user asks for fails and exactly one error is shown.
TEST_F(receive_path, failed_reconnection_is_told_once) {
    open_ultrasonic();
    line->present = false;
    ask.yes_no_answers = {true};
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    ASSERT_EQ(ask.errors().size(), 1u);
    EXPECT_EQ(ask.errors()[0].text, "Reconnection failed. Please check the sensor and try again.");
    EXPECT_FALSE(link->connected);
}

TEST_F(receive_path, cleared_software_buffers_start_the_next_line_afresh) {
    open_ultrasonic();
    line->queue("A12");
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    // The clear throws away the held A12 envelope, which would otherwise wait for a line feed, so
    // R7 ends at its carriage return.
    link->clear_software_buffers();
    line->queue("R7\r");
    EXPECT_EQ(link->report_range_reading(), "R7\r");
}

}  // namespace
}  // namespace halvenmark
