#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "display_unit.h"
#include "end_request.h"
#include "ending_clock.h"
#include "export_file.h"
#include "ftdi_driver.h"
#include "message_queue.h"
#include "model_catalogue.h"
#include "nlohmann/json_fwd.hpp"
#include "number_text.h"
#include "range_reading.h"
#include "recording_fanout.h"
#include "recording_log.h"
#include "sensor.h"
#include "version.h"

namespace halvenmark {

inline constexpr const char* default_nickname_file = "./Data/sensor_memory.json";

// What the director is given instead of reaching out.
struct director_context {
    message_queue& outgoing_queue;  // to the UI
    message_queue& incoming_queue;  // from the UI
    ftdi_driver& driver;
    clock& time;
    dialogs& ask;
    std::string nickname_file = default_nickname_file;
    // Where the recording goes besides memory (a journal, a publisher); none by default.
    std::vector<recording_sink*> sinks = {};
    // The window lets the first link open a single attached sensor by itself; a front end
    // that is told which sensor to use chooses it from the list instead.
    bool open_single_sensor_by_itself = true;
};

// The director: owns the sensor link and everything recorded from the sensor, and runs on
// its own thread. It never touches a widget; it speaks through its outgoing queue and the
// dialogs. Methods are split by concern over several source files.
class directorClass {
public:
    // Sets the fields, loads the nicknames and the model catalogue. The thread body is
    // "construct, then run()".
    explicit directorClass(director_context context);
    ~directorClass();
    directorClass(const directorClass&) = delete;
    directorClass& operator=(const directorClass&) = delete;

    // Cycles until end_immediately has been taken.
    void run();
    // Between cycles: while connected, with no message from the window and nothing from the
    // sensor, sleeps until bytes arrive, the window posts, or a quarter of a second passes,
    // instead of spinning on the read time-out. Returns at once otherwise.
    void wait_while_idle();
    // One cycle: at most one UI message, then the connection and one line from the sensor. A
    // wait cut short by the end ends the cycle there.
    void read_range();
    std::optional<queue_message> read_from_queue();

    // --- dispatch of one UI message (director_dispatch.cpp) ---
    void dispatch(const queue_message& message);

    // --- connection management (director_connection.cpp, director_model_setup.cpp) ---
    void keep_connection_going_and_route();
    // False when the cycle ends here: no sensor is connected yet.
    bool keep_connection_going();
    void prompt_for_sensor_selection();
    void inform_ui_of_list_of_quillaros();
    std::vector<device_record> build_device_list() const;
    void per_model_setup();
    void apply_model(const model_row& row);
    void assume_unknown_model();
    void send_baud_rate_entries();
    void flag();
    void led();

    // --- reading routing (director_routing.cpp) ---
    void route_line(const std::string& line);
    void rebuild_envelope();
    // An "R"/"v" (ultrasonic) or "L" (lidar) line that arrived `minimum_gap` after the last
    // accepted one.
    void route_reading(const std::string& line, double arrival, bool lidar);
    number_value in_display_unit(const number_value& range_mm) const;
    display_unit current_unit() const;

    // --- tank (director_tank.cpp) ---
    void tank_parameters_update(const queue_message& message);
    number_value calculate_volume_data() const;

    // --- nicknames (director_nicknames.cpp) ---
    void load_sensor_nicknames();
    void assign_sensor_nickname(const std::string& sn, const std::string& name);
    void write_sensor_nicknames();
    // A file that could not be read goes aside before the first write replaces it; the
    // failure's text, or empty text.
    std::string set_unreadable_nickname_file_aside();
    // The Nickname of the last entry whose SN equals `sn`.
    std::optional<std::string> nickname_of(const std::string& sn) const;

    // --- recording and exports (director_recording.cpp, director_exports.cpp) ---
    void log_data();
    void log_serial_stream(double timestamp, const std::string& data);
    // The routing's recording: the in-memory records, then the sinks.
    void record_line(double arrival, const std::string& line);
    void record_reading(double arrival, const std::string& line, const range_reading& reading);
    // What the sinks are told besides lines and readings.
    void start_recording_session();
    void end_recording_session();
    void record_unit();
    void record_tank();
    unit_setting current_unit_setting() const;
    tank_setting current_tank_setting() const;
    void save_range_history(const tank_data& tank);
    void save_analog_envelope();
    std::string connection_name_for_export() const;
    // Closes an export; on failure tells the operator and answers false.
    bool finish_export(export_file& file);

    // --- ultrasonic commands (director_ultrasonic_commands.cpp) ---
    void clear_history();
    void enable_ae();
    void disable_ae();
    void enable_debug();
    void disable_debug();
    void teach_sensor();
    void reset_sensor();
    void enable_temperature_compensation();
    void disable_temperature_compensation();
    // The command exchange, tried up to `attempts` times; false without a link.
    bool exchange(const std::string& command, const std::string& expected, int attempts);
    void clear_software_buffers();
    // nullptr as success text: nothing is shown on success.
    void run_switch_command(const char* command, const char* success_text, const char* failure_text,
                            bool range_view_on_failure = false);
    void run_one_shot_command(const char* command, const char* expected, const char* success_text,
                              const char* failure_text);

    // --- maximum range (director_max_range.cpp) ---
    bool configure_max_range(int64_t value);
    // The "M" exchange and the digit dialogue for a value already checked.
    void send_max_range(int64_t native);
    // The sensor's prompt for the next digit: up to a carriage return or 0.25 s.
    std::string collect_digit_prompt();

    // --- direct device access of the procedures (director_device_access.cpp) ---
    // Both throw when the device is gone or no link exists.
    void write_to_device(const std::vector<uint8_t>& bytes);
    std::optional<uint8_t> read_from_device();
    // A procedure's write or read failed: tell the operator and close the link.
    void lose_link(const std::string& log_text, const std::exception& error);

    // --- lidar commands (director_lidar_commands.cpp) ---
    void baud_rate();
    void update_frame_rate();
    void trigger_detection();
    void start_wiper();
    void factory_reset();
    void wiper_cycle();
    void wiper_trips();
    void on_button_click();
    void i2c_mode();
    // Throws when the device is gone; the procedures that call it handle that.
    void save_settings();
    bool lidar_connected() const;
    // Runs a lidar procedure when the lidar is the connected model; a failed write closes
    // the link instead of ending the director.
    template <class Procedure>
    void run_lidar_procedure(Procedure procedure);
    void write_frame(const std::vector<uint8_t>& frame, double pause);
    // The opening frame, the operation's frame and the closing frame.
    void write_wiper_operation(const std::vector<uint8_t>& operation);

    // Posts a message to the UI.
    void post(queue_message message);
    void post_log(const std::string& text);  // clear_log, then add_log_msg with text
    // Two "ERROR" boxes, one after the other: the explanation, then the error's text.
    void show_technical_error(const std::string& explanation, const std::string& error);

    // --- fields ---
    // The end the window or a signal asks for: heard on the incoming queue the moment
    // end_immediately is posted, it cuts every wait of this thread short (the clock in `ctx` is
    // the ending clock over the one given, and the link's device waits watch it too), while the
    // messages queued before end_immediately are still taken in order.
    end_request ending;
    ending_clock ending_time;
    director_context ctx;
    // What a sleeping director is woken by; declared before the link, whose device may
    // signal it, so it outlives the device.
    wake_signal wake_;

    // connection
    std::unique_ptr<sensor> sensor_link;  // `sensor` in the program's own words
    bool first_connection_this_runtime = true;
    bool awaiting_response = false;
    std::string conn_name;
    bool continue_running = true;
    double last_time_we_updated_ui_quillaro_list = 0;  // on the steady time

    // model
    std::string part_number;
    int64_t max_range = 16500;
    number_value unit_ratio = int64_t{1};
    int64_t time_per_reading_constant = 0;
    std::optional<int64_t> set_max_range_minimum;
    std::optional<int64_t> output_digit_count;
    bool found_match = false;
    int64_t most_recent_baud_rate = 9600;
    int64_t most_recent_lidar_baud_rate = 115200;

    // display unit
    std::string range_unit = "millimeter";
    bool mm_flag = true;
    bool cm_flag = false;
    bool in_flag = false;

    // recording. Of the per-line histories only the latest element is ever read (by the
    // volume and by log_data), so only that is kept; clear_history forgets them.
    std::optional<number_value> latest_range;  // range_history's last element
    double latest_timestamp = 0;               // timestamp_history's last element
    number_value latest_volume = int64_t{0};   // volume_history's last element
    std::deque<reading_record> data_to_log;
    stream_log serial_stream_to_log;
    std::vector<int64_t> ae_data;
    std::vector<int64_t> most_recent_saveable_ae;
    std::string most_recent_saveable_debug_range;
    double old_timestamp = 0;  // the last accepted reading, on the steady time: the gap is measured from it
    recording_fanout sinks;

    // tank
    double tank_height = 0;
    double tank_width = 0;
    double tank_length = 0;
    double max_fill = 0;
    double tank_volume = 0;
    std::string tank_type;
    bool tank_flag = false;

    // nicknames: entries keep any further keys they were loaded with
    std::unique_ptr<nlohmann::json> sensor_nicknames;
    bool nickname_file_unreadable = false;  // there at start, but not a list that could be kept
    std::string sensor_nickname;
};

}  // namespace halvenmark
