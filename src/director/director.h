#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "ftdi_driver.h"
#include "message_queue.h"
#include "nlohmann/json_fwd.hpp"
#include "number_text.h"
#include "sensor.h"

namespace halvenmark {

inline constexpr const char* viewer_verison = "V1.2.1";

inline constexpr const char* default_nickname_file = "./Data/sensor_memory.json";

// What the director is given instead of reaching out.
struct director_context {
    message_queue& outgoing_queue;  // to the UI
    message_queue& incoming_queue;  // from the UI
    ftdi_driver& driver;
    clock& time;
    dialogs& ask;
    std::string nickname_file = default_nickname_file;
};

// One reading record of the range-history export.
struct reading_record {
    double time = 0;
    number_value range = int64_t{0};
    // The fill volume, or for the lidar the strength digits as received.
    number_value volume = int64_t{0};
    std::string brightness;
    bool is_lidar = false;
};

// One line as the sensor sent it, with the time it was taken.
struct stream_record {
    double time = 0;
    std::string data;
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
    // One cycle: at most one UI message, then the connection and one line from the sensor.
    void read_range();
    std::optional<queue_message> read_from_queue();

    // --- dispatch of one UI message (director_dispatch.cpp) ---
    void dispatch(const queue_message& message);

    // --- connection management and reading routing (director_connection.cpp, director_routing.cpp) ---
    void keep_connection_going_and_route();
    void inform_ui_of_list_of_quillaros();
    std::vector<device_record> build_device_list() const;
    void flag();
    void led();

    // --- tank (director_tank.cpp) ---
    void tank_parameters_update(const queue_message& message);
    number_value calculate_volume_data() const;

    // --- nicknames (director_nicknames.cpp) ---
    void load_sensor_nicknames();
    void assign_sensor_nickname(const std::string& sn, const std::string& name);
    void write_sensor_nicknames();
    // The Nickname of the last entry whose SN equals `sn`.
    std::optional<std::string> nickname_of(const std::string& sn) const;

    // --- recording and exports (director_recording.cpp, director_exports.cpp) ---
    void log_data();
    void log_serial_stream(double timestamp, const std::string& data);
    void save_range_history(const tank_data& tank);
    void save_analog_envelope();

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

    // --- maximum range (director_max_range.cpp) ---
    bool configure_max_range(int64_t value);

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
    void save_settings();

    // Posts a message to the UI.
    void post(queue_message message);
    void post_log(const std::string& text);  // clear_log, then add_log_msg with text

    // --- fields ---
    director_context ctx;

    // connection
    std::unique_ptr<sensor> sensor_link;  // `sensor` in the program's own words
    bool first_connection_this_runtime = true;
    bool awaiting_response = false;
    std::string conn_name;
    bool continue_running = true;
    double last_time_we_updated_ui_quillaro_list = 0;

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

    // recording
    std::vector<number_value> range_history;
    std::vector<std::string> raw_strength_history;
    std::vector<double> timestamp_history;
    std::vector<number_value> volume_history;
    std::vector<reading_record> data_to_log;
    std::vector<stream_record> serial_stream_to_log;
    std::vector<int64_t> ae_data;
    std::vector<int64_t> most_recent_saveable_ae;
    std::string most_recent_saveable_debug_range;
    double old_timestamp = 0;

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
    std::string sensor_nickname;
};

}  // namespace halvenmark
