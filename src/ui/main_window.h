#pragma once

#include <QFrame>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UIElements.h"
#include "ui_context.h"

namespace halvenmark {

// The main window. Owns every widget and the window state; lives on the UI thread.
//
// Two screens take turns in it: the main screen (main_ui_Frame with its top bar, graph pane
// and central pane) and the sensor search screen. Every control is a public member under its
// own name, so the poll and the operator actions reach it directly. The window's construction
// is split by area over main_window_<area>.cpp; the operator actions live in
// main_window_actions.cpp.
class main_window : public QWidget {
public:
    explicit main_window(ui_context context);

    // Arms the poll 5 ms from now; each poll re-arms itself.
    void start_polling();
    // The poll routine: periodic work, at most one director message, the control groups.
    void handle_commands();
    std::optional<queue_message> read_from_queue();

    // Run when the operator asks to close the window (closing_cbk).
    std::function<void()> on_close_request;
    // Opens an address in the default web browser; tests put a recorder in its place.
    std::function<void(const std::string&)> open_web_address;

    // Screens.
    void switch_to_sensor_search_frame();
    void switch_to_main_frame();
    void show_sensor_settings_frame();
    bool is_search_frame_visible = false;
    bool is_sensor_settings_frame_visible = false;

    // Operator actions, run by the controls' clicks.
    void select_a_new_sensor();
    void basic_mode_toggle();
    void clear_history();
    void save_range_history();
    void save_analog_envelope();
    void teach_sensor();
    void reset_sensor();
    void configure_max_range();
    void enable_temperature_compensation();
    void disable_temperature_compensation();
    void inch();
    void mm();
    void cm();
    void tank_mode();
    void update_baud_rate();
    void update_lidar_baud_rate();
    void update_lidar_frame_rate();
    void update_wiper_cycle_rate();
    void update_wiper_trips();
    void start_wiper();
    void factory_reset();
    void trigger_detection();
    void I2C_mode();
    void sensor_select();
    void assign_sensor_nickname();

    // Frames.
    QFrame* main_ui_Frame;
    QFrame* top_bar_frame;
    QFrame* graph_frame;
    QFrame* central_pane_frame;
    QFrame* sensor_search_frame;
    QFrame* sensor_settings_frame;

    // Top bar.
    UIElements::button* select_new_sensor_button;
    UIElements::label* fill_value_label;
    UIElements::text_entry* fill_value;
    UIElements::label* liters_display_label;
    UIElements::text_entry* liters_display;
    UIElements::label* teach_display_label;
    UIElements::text_entry* teach_display;
    UIElements::image* Velmoran_logo;
    UIElements::label* raw_range_display_label;
    UIElements::text_entry* raw_range_display;
    UIElements::label* brightness_display_label;
    UIElements::text_entry* brightness_display;
    UIElements::checkbox* basic_mode_checkbox;

    // Graph pane.
    UIElements::line_graph* range_graph_display;
    UIElements::vertical_level_indicator* range_indicator;

    // Central pane: history, training, temperature compensation and the log.
    UIElements::label* history_label;
    UIElements::button* clear_history_button;
    UIElements::button* save_history_button;
    UIElements::button* save_envelope_button;
    UIElements::label* training_label;
    UIElements::button* teach_button;
    UIElements::button* reset_training_button;
    UIElements::button* configure_max_range_button;
    UIElements::label* temp_compensation_label;
    UIElements::button* enable_temp_compensation_button;
    UIElements::button* disable_temp_compensation_button;
    UIElements::label* command_display_label;
    UIElements::serial_display* command_display;
    // Graph mode and units.
    UIElements::label* graph_controls_label;
    UIElements::checkbox* AE_checkbox;
    UIElements::checkbox* range_history_checkbox;
    UIElements::label* unit_selection_label;
    UIElements::button* in_button;
    UIElements::button* mm_button;
    UIElements::button* cm_button;
    UIElements::button* tank_mode_button;
    // Tank.
    UIElements::label* volume_calc_label;
    UIElements::label* tank_height_label;
    UIElements::text_entry* tank_height_entry;
    UIElements::label* tank_width_label;
    UIElements::text_entry* tank_width_entry;
    UIElements::label* tank_length_label;
    UIElements::text_entry* tank_length_entry;
    UIElements::checkbox* cyclinder_checkbox;
    UIElements::checkbox* rectangular_checkbox;
    UIElements::label* range_offset_entry_label;
    UIElements::text_entry* range_offset_entry;
    UIElements::label* tank_volume_label;
    UIElements::text_entry* tank_volume_entry;
    // Serial line and lidar.
    UIElements::label* baud_rate_entry_label;
    UIElements::text_entry* baud_rate_entry;
    UIElements::button* set_baud_rate_button;
    UIElements::label* lidar_baud_rate_entry_label;
    UIElements::text_entry* lidar_baud_rate_entry;
    UIElements::button* set_lidar_baud_rate_button;
    UIElements::button* start_wiper_button;
    UIElements::button* factory_reset_button;
    UIElements::label* lidar_frame_rate_entry_label;
    UIElements::text_entry* lidar_frame_rate_entry;
    UIElements::button* set_lidar_frame_rate_button;
    UIElements::button* trigger_detection_button;
    UIElements::button* I2C_mode_button;
    UIElements::label* wiper_cycle_entry_label;
    UIElements::text_entry* wiper_cycle_entry;
    UIElements::button* wiper_cycle_entry_button;
    UIElements::label* wiper_trips_entry_label;
    UIElements::text_entry* wiper_trips_entry;
    UIElements::button* wiper_trips_entry_button;
    // Notes and links.
    UIElements::label* greyed_out_elements_warning;
    UIElements::label* AE_speed_warning;
    UIElements::label* AE_speed_warning2;
    UIElements::label* velmoran_website;
    UIElements::label* ftdi_drivers;

    // Search screen and its nickname sub-panel.
    UIElements::label* sensor_search_label;
    UIElements::label* sensor_search_header;
    UIElements::scroll_list* search_results;
    UIElements::button* sensor_select_button;
    UIElements::label* sensor_nickname_label;
    UIElements::text_entry* sensor_nickname_entry;
    UIElements::button* assign_name_button;

    // The control groups the poll shows and hides by sensor kind and tank mode.
    std::vector<QWidget*> ultrasonic_group;
    std::vector<QWidget*> lidar_group;
    std::vector<QWidget*> tank_group;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_search_screen();
    void build_main_frame();
    void build_top_bar();
    void build_graph_pane();
    void build_central_pane();
    void build_tank_controls();
    void build_lidar_controls();
    void build_notes_and_links();
    void set_grid_weights();

    ui_context ctx_;
    QTimer poll_timer_;
};

}  // namespace halvenmark
