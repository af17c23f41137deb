// A session recorded from the in-process simulator through the real director and journal, then
// replayed through headless mode's output path: the same readings, the same lines passed over,
// at any speed, and nothing written. Both on virtual clocks.
#include "session_replay.h"

#include <gtest/gtest.h>

#include <fstream>

#include "director_fixture.h"
#include "headless_run.h"
#include "journal.h"
#include "journal_replay_reads.h"
#include "sim_bus.h"
#include "sqlite_db.h"

namespace halvenmark::testing {
namespace {

constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

// One sensor to record: a name for the case label, the serial the replay looks up, how it goes
// onto the simulated bus, and the headless settings the recording ran with.
struct recorded_sensor {
    const char* name;
    std::string serial;
    std::function<void(sim::device_bus&)> attach;
    headless_settings settings;  // of the recording
};

// The ultrasonic sensor carries a unit and a tank, so the replay can be checked to give them back
// from the session.
const recorded_sensor tank_sensor{
    "tank",
    "KD161R01",
    [](sim::device_bus& bus) {
        // Twice as fast as the window takes readings: every other line or so is passed over.
        bus.attach_ultrasonic({.part_number = "KD0161",
                               .serial = "KD161R01",
                               .lines_per_second = 40,
                               .target = sim::target_path::tank(3000, 600, 6)});
    },
    {.serial = "KD161R01",
     .unit = display_unit::centimetres,
     .tank = tank_option{.height = 3000, .width = 1200, .max_fill_height = 2700}}};

// A lidar at 100 frames per second with default settings.
const recorded_sensor lidar{
    "lidar",
    "KD214R01",
    [](sim::device_bus& bus) {
        bus.attach_lidar(
            {.serial = "KD214R01", .frame_rate = 100, .target = sim::target_path::tank(3000, 600, 6)});
    },
    {.serial = "KD214R01"}};

class replay_of_a_recording : public ::testing::Test {
protected:
    replay_of_a_recording() { use_utc(); }

    // Records until `readings` were accepted; `during` may set the clock as the readings come.
    void record(const recorded_sensor& sensor, size_t readings,
                const std::function<void(virtual_clock&, size_t)>& during = {}) {
        // The recording's clock starts at noon, and the bus, journal and headless run all share
        // it, so the journal's times follow the simulated readings.
        virtual_clock time{noon};
        sim::device_bus bus{time};
        sensor.attach(bus);
        journal book(journal_path_, {}, time);
        line_order order;
        // The run writes both into the journal and into order, which counts accepted readings and
        // keeps the lines for comparing with a replay.
        headless_run run(bus, time, sensor.settings, (folder_ / "nicknames.json").string(), {&book, &order});
        // Each time the run asks whether to stop, during sees the current count of accepted
        // readings; the run stops once that count reaches readings.
        ASSERT_TRUE(run.run_until([&] {
            if (during) during(time, order.readings);
            return order.readings >= readings;
        }));
        // Ending the run and flushing the journal first puts the session's end and every line in
        // the file that journalled_lines and the replay open.
        run.end();
        book.flush();
        // The printed readings of the recording, which every replay is compared with.
        recorded_ = run.readings(sensor.serial);
    }

    // What the journal says of each line of session 1.
    std::vector<std::pair<std::string, std::string>> journalled_lines() {
        journal_reader journal(journal_path_);
        every_session_line rows(journal, 1, 1, INT64_MAX);
        std::vector<std::pair<std::string, std::string>> lines;
        // Each line is labelled reading when accepted, otherwise skipped when passed over,
        // otherwise line; these are the same labels the replay's order gives.
        while (rows.next())
            lines.emplace_back(rows.line(), rows.accepted()  ? "reading"
                                            : rows.skipped() ? "skipped"
                                                             : "line");
        return lines;
    }

    std::string journal_bytes() const {
        // The database file joined with its write-ahead log, so a write held only in the log still
        // changes the result; the bar keeps the two parts apart.
        return file_text(journal_path_) + "|" + file_text(journal_path_ + "-wal");
    }

    // Each test gets a folder named after itself, so the journals of different tests never mix.
    std::filesystem::path folder_ =
        fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string journal_path_ = (folder_ / "journal.sqlite").string();
    std::vector<std::string> recorded_;
};

// Plays session 1 through headless mode until the replay says its end.
struct replay_run {
    // Members are built in declaration order: pace, pace_start, replay, order, then run. That
    // order lets run's initialiser use replay's driver and clock.
    replay_run(const std::string& journal_path, const std::string& serial, double speed,
               headless_settings given = {})
        : replay(journal_path, 1, speed, pace),
          run(replay.driver(), replay.time(),
              replay_settings(given, serial, replay.starting_unit(), replay.starting_tank()),
              replay.nickname_file(), {&order}) {
        // At the replay's end, the pace time is kept for checking the replay's length, and the end
        // text is logged through headless mode's output.
        replay.on_end([this] {
            ended_at = pace.steady();
            run.out.log(replay.end_text());
        });
    }
    bool play() {
        // Runs until on_end has set ended_at and passes on run_until's result.
        return run.run_until([&] { return ended_at.has_value(); });
    }

    // The pace clock starts a day after noon, so its times cannot be mistaken for the recording's.
    virtual_clock pace{noon + 86400};
    const double pace_start = pace.steady();
    session_replay replay;
    line_order order;
    headless_run run;
    std::optional<double> ended_at;  // on the pace clock
};

struct replay_case {
    const recorded_sensor* sensor;
    double speed;
};

void PrintTo(const replay_case& c, std::ostream* out) { *out << c.sensor->name << " at speed " << c.speed; }

class replay_at_speed : public replay_of_a_recording, public ::testing::WithParamInterface<replay_case> {};

INSTANTIATE_TEST_SUITE_P(sensors, replay_at_speed,
                         ::testing::Values(replay_case{&tank_sensor, 1}, replay_case{&tank_sensor, 10},
                                           replay_case{&tank_sensor, 0.1}, replay_case{&lidar, 1},
                                           replay_case{&lidar, 10}, replay_case{&lidar, 0.1}),
                         [](const auto& info) {
                             // Speeds are named in tenths: 0.1 gives 1 and 10 gives 100, which
                             // keeps a decimal point out of the case name.
                             return std::string(info.param.sensor->name) + "_at_" +
                                    std::to_string(static_cast<int>(info.param.speed * 10)) + "_tenths";
                         });

TEST_P(replay_at_speed, prints_the_readings_of_the_recording_and_passes_over_the_lines_it_passed_over) {
    const replay_case& c = GetParam();
    record(*c.sensor, 30);
    ASSERT_EQ(recorded_.size(), 30u);
    // The journal's bytes before the replay, compared at the end to show that the replay wrote
    // nothing.
    const std::string before = journal_bytes();

    replay_run replay(journal_path_, c.sensor->serial, c.speed);
    ASSERT_TRUE(replay.play()) << replay.run.printed.str();

    EXPECT_EQ(replay.run.readings(c.sensor->serial), recorded_) << replay.run.printed.str();
    const auto journalled = journalled_lines();
    // The replay must take the very lines the journal marks as skipped, in the same order.
    EXPECT_EQ(replay.order.lines, journalled);
    // More than ten skipped lines, so the line comparison above really covers passing over.
    EXPECT_GT(
        std::count_if(journalled.begin(), journalled.end(), [](auto& l) { return l.second == "skipped"; }),
        10);
    // At its pace: the recording's length, over the speed, on the pace clock.
    const session_summary session = *journal_reader(journal_path_).session(1);
    // For example, a recording 3 s long at speed 10 must end 0.3 s of pace after the start, within
    // a millisecond.
    EXPECT_NEAR(*replay.ended_at - replay.pace_start, (*session.ended - session.started) / c.speed, 1e-3);
    EXPECT_EQ(journal_bytes(), before);
}

// A sensor silent for hours in the middle of its session: a fast replay crosses the silence in
// its length over the speed, no longer, and goes on with the readings after it.
TEST_F(replay_of_a_recording, a_silence_of_hours_lasts_its_length_over_the_speed) {
    record(tank_sensor, 20);
    {
        sqlite_db db(journal_path_, sqlite_db::mode::read_write_create);
        // Moves every line from the tenth ranged reading onward (OFFSET 9) three hours later,
        // which opens a silence in the middle.
        db.exec(
            "UPDATE lines SET time = time + 10800 WHERE id >= "
            "(SELECT id FROM lines WHERE range_mm IS NOT NULL ORDER BY id LIMIT 1 OFFSET 9)");
        // The session's end and last time move by the same 10800 s, so the moved lines stay inside
        // the session.
        db.exec("UPDATE sessions SET ended = ended + 10800, last_time = last_time + 10800");
    }
    // At speed 1000 the three hours take about 10.8 s of pace.
    replay_run replay(journal_path_, tank_sensor.serial, 1000);
    ASSERT_TRUE(replay.play());
    EXPECT_EQ(replay.run.readings(tank_sensor.serial), recorded_);
    EXPECT_EQ(replay.order.lines, journalled_lines());
    const session_summary session = *journal_reader(journal_path_).session(1);
    // Confirms that the silence made it into the session's length before the replay is judged by
    // it.
    ASSERT_GT(*session.ended - session.started, 10800);
    EXPECT_NEAR(*replay.ended_at - replay.pace_start, (*session.ended - session.started) / 1000, 1e-3);
}

TEST_F(replay_of_a_recording, at_the_end_it_says_so_and_stays_with_the_sensor_connected) {
    record(tank_sensor, 10);
    replay_run replay(journal_path_, tank_sensor.serial, 10);
    ASSERT_TRUE(replay.play());
    const std::string printed = replay.run.printed.str();
    EXPECT_NE(printed.find("Z End of session 1: nothing more to replay\n"), std::string::npos) << printed;
    // The replay and pace times at the end, so that later movement can be measured.
    const double ended = replay.replay.time().steady(), paced = replay.pace.steady();
    // A hundred more cycles after the end must print nothing new and keep the sensor connected.
    for (int i = 0; i < 100; ++i) replay.run.cycle();
    EXPECT_TRUE(replay.run.connected());
    EXPECT_EQ(replay.run.printed.str(), printed);
    // The time goes on, now at its own pace.
    EXPECT_GT(replay.replay.time().steady(), ended + 1);
    // After the end, one second of pace is one second of replay time, whatever the speed was.
    EXPECT_NEAR(replay.replay.time().steady() - ended, replay.pace.steady() - paced, 1e-6);
}

// The system clock was set during the recording: forward a little, back a little, and back by
// a second. The journal's arrivals then disagree with the steady clock the readings were
// spaced by; what the journal says was passed over is still passed over.
TEST_F(replay_of_a_recording, lines_passed_over_stay_passed_over_when_the_clock_was_set_while_recording) {
    std::set<size_t> stepped;
    // stepped makes each step apply once, since during is called many times while the count stays
    // at the same number.
    record(tank_sensor, 40, [&](virtual_clock& time, size_t readings) {
        const std::map<size_t, double> steps = {{5, 0.03}, {12, -0.03}, {20, -1.0}, {28, 0.02}};
        if (steps.contains(readings) && stepped.insert(readings).second)
            time.set_time_of_day_by(steps.at(readings));
    });
    // Each speed builds a fresh replay_run on the same journal.
    for (const double speed : {1.0, 7.5}) {
        replay_run replay(journal_path_, tank_sensor.serial, speed);
        ASSERT_TRUE(replay.play());
        EXPECT_EQ(replay.order.lines, journalled_lines()) << speed;
        EXPECT_EQ(replay.run.readings(tank_sensor.serial), recorded_) << speed;
    }
}

TEST_F(replay_of_a_recording,
       the_session_tells_the_sensor_its_unit_and_its_tank_and_the_command_line_may_override) {
    record(tank_sensor, 3);
    replay_run replay(journal_path_, tank_sensor.serial, 1);
    EXPECT_EQ(replay.replay.starting_unit().unit, display_unit::centimetres);
    const std::optional<tank_setting> tank = replay.replay.starting_tank();
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->height, 3000);
    EXPECT_EQ(tank->width, 1200);
    // The session holds max_fill measured from the top: 3000 - 2700 gives 300, so height -
    // max_fill comes back as 2700.
    EXPECT_EQ(tank->height - tank->max_fill, 2700);
    EXPECT_TRUE(tank->tank_mode);
    // The command line's unit overrides the session's; the tank and serial come through, and the
    // settings are marked as a replay.
    const headless_settings settings =
        replay_settings({.unit = display_unit::inches}, "KD161R01", replay.replay.starting_unit(), tank);
    EXPECT_EQ(settings.unit, display_unit::inches);
    EXPECT_EQ(settings.tank, tank_sensor.settings.tank);
    EXPECT_EQ(settings.serial, "KD161R01");
    EXPECT_TRUE(settings.replay);
}

TEST_F(replay_of_a_recording, says_what_it_plays_and_at_what_speed) {
    record(lidar, 2);
    virtual_clock pace;
    // Built without running, only to read its texts.
    const session_replay replay(journal_path_, 1, 2.5, pace);
    EXPECT_EQ(
        replay.announcement(),
        "Replay of session 1: KD0214 Quillaro KD214R01, at speed 2.5; nothing is journalled or published");
    EXPECT_EQ(replay.title_note(), " - replay of session 1, speed 2.5");
    EXPECT_EQ(replay.end_text(), "End of session 1: nothing more to replay");
    EXPECT_EQ(replay.settings_note(), "");
}

TEST_F(replay_of_a_recording, a_session_that_is_not_there_or_has_no_lines_is_refused_with_the_reason) {
    record(tank_sensor, 2);
    {
        // A second session, with a start and an end but no lines, is added to the same journal at
        // noon + 100.
        virtual_clock time{noon + 100};
        journal book(journal_path_, {}, time);
        book.session_started(
            session_start{.time = time.now(), .serial_number = "S2", .description = "KD0161 Quillaro"});
        book.session_ended(time.now() + 1);
        book.flush();
    }
    virtual_clock pace;
    // Gives the error text when building the replay throws, or "replayed" when the build succeeds.
    const auto refusal = [&](int64_t session) {
        try {
            session_replay replay(journal_path_, session, 1, pace);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("replayed");
    };
    EXPECT_EQ(refusal(1), "replayed");
    EXPECT_EQ(refusal(2), "session 2 has no lines to replay");
    // There is no session 3, and the message names the journal's path.
    EXPECT_EQ(refusal(3), "no session 3 in " + journal_path_);
}

}  // namespace
}  // namespace halvenmark::testing
