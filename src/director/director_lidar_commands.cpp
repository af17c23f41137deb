/*
 * Sends command frames to a connected lidar and keeps the link in step with the settings it
 * changes. Each public command runs its frames through run_lidar_procedure, which does nothing
 * unless a link exists and the part number is the lidar's. It turns any exception into a lost-link
 * report. Frames are written one at a time with a pause after each, and wiper settings are wrapped
 * between an opening and a closing frame.
 */
#include "director.h"
#include "lidar_frames.h"

namespace halvenmark {

namespace {

constexpr uint32_t lidar_factory_baud_rate = 115200;
constexpr const char* lidar_command_failed = "Lidar Command Failed!\n";

constexpr const char* i2c_question =
    "\u26A0\uFE0F Warning \n Once changed to I2C, Halvenmark cannot get the data \n Or can bring back to "
    "UART "
    "mode \n Do you want to proceed?";

}  // namespace

bool directorClass::lidar_connected() const { return sensor_link && part_number == lidar_part_number; }

template <class Procedure>
void directorClass::run_lidar_procedure(Procedure procedure) {
    // An absent link or a non-lidar model makes every command a no-op.
    if (!lidar_connected()) return;
    try {
        procedure();
    } catch (const std::exception& error) {
        lose_link(lidar_command_failed, error);
    }
}

void directorClass::write_frame(const std::vector<uint8_t>& frame, double pause) {
    write_to_device(frame);
    ctx.time.sleep(pause);
}

void directorClass::write_wiper_operation(const std::vector<uint8_t>& operation) {
    write_frame(wiper_opening_frame(), 0.1);
    write_frame(operation, 0.1);
    write_frame(wiper_closing_frame(), 0.1);
}

void directorClass::start_wiper() {
    run_lidar_procedure([&] { write_wiper_operation(wiper_start_frame()); });
}

void directorClass::wiper_cycle() {
    run_lidar_procedure([&] { write_wiper_operation(wiper_time_frame(sensor_link->wiper_cycle_rate)); });
}

void directorClass::wiper_trips() {
    run_lidar_procedure([&] { write_wiper_operation(wiper_trips_frame(sensor_link->wiper_trips_rate)); });
}

void directorClass::update_frame_rate() {
    run_lidar_procedure([&] {
        const int64_t frame_rate = sensor_link->frame_rate;
        write_frame(set_frame_rate_frame(frame_rate), 0.1);
        post(queue_message("frame_rate_change").with("data", frame_rate));
        // save_settings writes straight to the device, so a failure there is caught by this
        // procedure like the frame write.
        save_settings();
        clear_history();
    });
}

void directorClass::trigger_detection() {
    run_lidar_procedure([&] {
        write_frame(trigger_frame(), 0.2);
        post(queue_message("trigger_data_frame"));
    });
}

void directorClass::on_button_click() {
    // The switch to I2C runs only after the operator confirms.
    if (ctx.ask.ask_yes_no("\n", i2c_question)) i2c_mode();
}

void directorClass::i2c_mode() {
    run_lidar_procedure([&] { write_frame(i2c_mode_frame(), 0.1); });
}

void directorClass::factory_reset() {
    run_lidar_procedure([&] {
        write_frame(factory_reset_frame(), 0.5);
        write_frame(save_settings_frame(), 0.1);
        clear_history();
        ctx.time.sleep(1);
        sensor_link->disconnect();
        // The lidar talks at its factory rate from now on; the link follows it there.
        most_recent_lidar_baud_rate = lidar_factory_baud_rate;
        sensor_link->follow_lidar_baud_rate(lidar_factory_baud_rate);
    });
}

void directorClass::baud_rate() {
    run_lidar_procedure([&] {
        const uint32_t rate = sensor_link->lidar_baud_rate;
        // The set-rate frame and then the save frame go out at the old rate; only then does the
        // link follow the new rate.
        write_frame(set_baud_rate_frame(rate), 0.05);
        most_recent_lidar_baud_rate = rate;
        save_settings();
        sensor_link->follow_lidar_baud_rate(rate);
    });
}

// No pause and no error handling of its own; in this file it runs only inside lidar procedures.
void directorClass::save_settings() { write_to_device(save_settings_frame()); }

}  // namespace halvenmark
