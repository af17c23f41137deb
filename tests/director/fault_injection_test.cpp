// The director against simulated sensors that fail in the ways real ones do: unplugged in the
// middle of a line, answering garbage, flooding without line ends, gone during a procedure.
// Everything runs on the virtual clock, so "nothing hangs" is a bound on virtual time.
#include <gtest/gtest.h>

#include <functional>

#include "sim_fixture.h"

namespace halvenmark {
namespace {

struct fault_injection : testing::sim_fixture {
    // A director on a bus of the test's own, its sensor opened (a lidar after its baud scan)
    // and its model set up.
    std::unique_ptr<directorClass> connected_on(sim::device_bus& own_bus, dialogs& answers) {
        auto d = std::make_unique<directorClass>(
            director_context{to_ui, from_ui, own_bus, time, answers, (folder / "n.json").string()});
        d->read_range();
        d->read_range();
        posted();
        return d;
    }
};

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> lidar_frame(uint16_t distance_cm) {
    const auto frame = sim::lidar_device::data_frame(distance_cm, 4567, 25);
    return {frame.begin(), frame.end()};
}

std::vector<double> recorded_ranges(const directorClass& director) {
    std::vector<double> ranges;
    for (const reading_record& record : director.data_to_log) ranges.push_back(record.range);
    return ranges;
}

// A sensor whose every byte the test sends itself: four readings, the third cut short by an
// unplug at each of its byte positions.
struct cut_reading {
    const char* name;
    std::function<sim::sim_device&(sim::device_bus&)> attach;
    std::vector<std::vector<uint8_t>> readings;
    std::vector<double> ranges;  // as recorded, in millimetres
};

TEST_F(fault_injection, unplugged_at_every_byte_of_a_reading_and_back_with_yes) {
    const cut_reading cases[] = {
        {"ultrasonic line",
         [](sim::device_bus& b) -> sim::sim_device& { return b.attach_plain("KD0161 Quillaro", "S1"); },
         {bytes_of("R01001 T80\r"), bytes_of("R01002 T80\r"), bytes_of("R01003 T80\r"),
          bytes_of("R01004 T80\r")},
         {1001, 1002, 1003, 1004}},
        // Sends only the frames the test injects; found by the baud scan's trigger.
        {"lidar frame",
         [](sim::device_bus& b) -> sim::sim_device& {
             return b.attach_lidar({.serial = "S1", .frame_rate = 0, .trigger_only = true});
         },
         {lidar_frame(101), lidar_frame(102), lidar_frame(103), lidar_frame(104)},
         {1010, 1020, 1030, 1040}},
    };
    for (const cut_reading& c : cases) {
        for (size_t cut = 0; cut <= c.readings[2].size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut after byte " + std::to_string(cut));
            sim::device_bus own_bus(time);
            sim::sim_device& sensor = c.attach(own_bus);
            testing::scripted_dialogs own_ask;
            const auto d = connected_on(own_bus, own_ask);
            // Cycles for a while of clock time: every byte sent by then is taken.
            const auto cycles_for = [&](double seconds) {
                for (const double until = time.now() + seconds; time.now() < until;) d->read_range();
            };
            const auto send = [&](const std::vector<uint8_t>& bytes) {
                sensor.inject_noise(bytes);
                cycles_for(0.15);  // also keeps the readings apart by more than the lidar's 0.1 s
            };
            cycles_for(0.1);
            ASSERT_TRUE(d->sensor_link && d->sensor_link->connected);
            send(c.readings[0]);
            send(c.readings[1]);
            send({c.readings[2].begin(), c.readings[2].begin() + static_cast<long>(cut)});
            own_bus.unplug("S1");
            own_bus.plug("S1");
            own_ask.yes_no_answers = {true};
            cycles_for(0.1);
            send(c.readings[3]);

            std::vector<double> expected = {c.ranges[0], c.ranges[1]};
            if (cut == c.readings[2].size()) expected.push_back(c.ranges[2]);
            expected.push_back(c.ranges[3]);
            EXPECT_EQ(recorded_ranges(*d), expected);
            EXPECT_EQ(own_ask.log().size(), 1u);
            EXPECT_TRUE(d->sensor_link->connected);
            posted();
        }
    }
}

struct hostile_device {
    const char* name;
    std::function<void(sim::device_bus&)> attach;
};

struct procedure {
    const char* name;
    std::function<void(directorClass&)> run;
    const char* failure_text;
};

TEST_F(fault_injection, procedures_against_hostile_devices_end_with_their_failure_texts) {
    const hostile_device devices[] = {
        {"answers every command with garbage",
         [](sim::device_bus& b) {
             b.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"}).set_garbage_answers(true);
         }},
        // At 921600 baud to a host listening at the model's 9600: garbage, never a line end.
        {"floods without line ends",
         [](sim::device_bus& b) {
             b.attach_ultrasonic(
                 {.part_number = "KD0161", .serial = "S1", .baud = 921600, .lines_per_second = 100000});
         }},
    };
    const procedure procedures[] = {
        {"teach", [](directorClass& d) { d.teach_sensor(); }, "Teach Failed!\n"},
        {"reset", [](directorClass& d) { d.reset_sensor(); }, "Reset Failed!\n"},
        {"envelope on", [](directorClass& d) { d.enable_ae(); }, "Failed\n"},
        {"debug on", [](directorClass& d) { d.enable_debug(); }, "D Failed\n"},
        {"maximum range", [](directorClass& d) { d.configure_max_range(2000); },
         "Configure Max Range Failure!\n"},
    };
    for (const hostile_device& device : devices) {
        for (const procedure& p : procedures) {
            SCOPED_TRACE(std::string(device.name) + ": " + p.name);
            sim::device_bus own_bus(time);
            device.attach(own_bus);
            const auto d = connected_on(own_bus, ask);
            const double start = time.now();
            p.run(*d);
            EXPECT_LT(time.now() - start, 60);
            const auto texts = log_texts(posted());
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), p.failure_text);
            // The receive path holds no more of the flood than the longest line a sensor sends.
            for (int cycle = 0; cycle < 50; ++cycle) d->read_range();
            EXPECT_LE(d->sensor_link->return_string.size(), longest_sensor_line);
        }
    }
}

TEST_F(fault_injection,
       a_sensor_gone_at_any_moment_of_the_maximum_range_dialogue_fails_it_and_closes_the_link) {
    // How long the dialogue takes with a sensor that stays.
    sim::device_bus healthy_bus(time);
    healthy_bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    const auto healthy = connected_on(healthy_bus, ask);
    const double healthy_start = time.now();
    healthy->configure_max_range(1000);
    const double dialogue = time.now() - healthy_start;
    ASSERT_EQ(log_texts(posted()).back(), "Configuration Complete!\n");

    // Moments up to the last digit; after it only a pause of 0.1 s is left.
    for (const double share : {0.0, 0.05, 0.2, 0.4, 0.5, 0.6, 0.75, 0.85}) {
        SCOPED_TRACE(share);
        sim::device_bus own_bus(time);
        own_bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
        const auto d = connected_on(own_bus, ask);
        const double start = time.now();
        own_bus.schedule_unplug("S1", start + share * dialogue);
        d->configure_max_range(1000);
        EXPECT_LT(time.now() - start, 5);
        EXPECT_EQ(log_texts(posted()).back(), "Configure Max Range Failure!\n");
        EXPECT_FALSE(d->sensor_link->connected);
        d->read_range();
        EXPECT_EQ(kinds(posted()).front(), "prompt_for_sensor_selection");
    }
}

TEST_F(fault_injection,
       a_lidar_gone_at_any_moment_of_the_baud_scan_leaves_it_unconnected_and_the_operator_asked) {
    // A lidar that only answers triggers, at 921600: found last, after passive listening at
    // every rate and triggers at all the others (about 29 s).
    const sim::lidar_config lidar{.serial = "L1", .baud = 921600, .frame_rate = 0, .trigger_only = true};
    sim::device_bus healthy_bus(time);
    healthy_bus.attach_lidar(lidar);
    const double healthy_start = time.now();
    const auto healthy = connected_on(healthy_bus, ask);
    const double scan = time.now() - healthy_start;
    ASSERT_TRUE(healthy->sensor_link->connected);

    for (const double share : {0.0, 0.02, 0.05, 0.3, 0.5, 0.55, 0.8, 0.97}) {
        SCOPED_TRACE(share);
        sim::device_bus own_bus(time);
        own_bus.attach_lidar(lidar);
        const double start = time.now();
        own_bus.schedule_unplug("L1", start + share * scan);
        directorClass d(director_context{to_ui, from_ui, own_bus, time, ask, (folder / "n.json").string()});
        d.read_range();
        EXPECT_LT(time.now() - start, scan);
        EXPECT_FALSE(d.sensor_link->connected);
        EXPECT_FALSE(d.sensor_link->baud_scanned);
        posted();
        d.read_range();
        EXPECT_EQ(kinds(posted()).front(), "prompt_for_sensor_selection");
    }
}

}  // namespace
}  // namespace halvenmark
