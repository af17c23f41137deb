#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UIElements.h"
#include "recording_sink.h"
#include "ui_context.h"
#include "window_state.h"

namespace halvenmark {

// The main window. Owns every widget and the window state; lives on the UI thread.
//
// Two screens take turns in it: the main screen (main_ui_Frame with its top bar, graph pane
// and central pane) and the sensor search screen. Every control is a public member under its
// own name, so the poll and the operator actions reach it directly. The window's construction
// is split by area over main_window_<area>.cpp; its behaviour by concern: the poll
// (main_window_poll.cpp), the director's messages (main_window_messages.cpp), readings
// (main_window_readings.cpp), the tank (main_window_tank.cpp), the operator actions
// (main_window_actions.cpp, main_window_entry_actions.cpp) and the search screen
// (main_window_search.cpp).
class main_window : public QWidget {
public:
    explicit main_window(ui_context context);

    ~main_window() override;

    // Arms the poll 5 ms from now; each poll re-arms itself, at the 5 ms pace while there is
    // work, else for its next periodic duty, and a director message or the operator's input
    // wakes it at the pace.
    void start_polling();
    // No poll runs after this, and the director's messages no longer wake the window.
    void stop_polling();
    // Milliseconds until the next poll; -1 when none is armed.
    int next_poll_in_ms() const { return poll_timer_.isActive() ? poll_timer_.remainingTime() : -1; }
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
    // Rebuilds the search list only when the records differ from the ones shown.
    void update_sensor_search_list(const std::vector<device_record>& choicelist);

    // Empties the histories and the graph and tells the director to clear its records.
    void clear_history();

    // The window shows a replay of a recorded session (main_window_replay.cpp): `title_note`
    // follows every title, the replayed sensor is sent no command when it connects (a
    // recording answers none), and the unit and the tank entries are set to those the session
    // began with, as the operator would set them. Before the poll starts.
    void show_replay(const std::string& title_note, const unit_setting& unit,
                     const std::optional<tank_setting>& tank);

    // Operator actions, run by the controls' clicks.
    void select_a_new_sensor();
    void basic_mode_toggle();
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

    window_state state;
    search_screen_state search;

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
    void set_up_access();  // keyboard and assistive technology, in main_window_access.cpp

    // Poll steps, in their order.
    void refresh_search_list();
    void reveal_sensor_settings();
    void prefill_nickname();
    void step_search_dots();
    void update_level_indicator();
    void follow_graph_mode_checkboxes();
    void follow_tank_shape_checkboxes();
    void update_tank_volume();
    void apply_message(const queue_message& message);
    void show_control_groups();
    void remember_checkbox_states();
    void arm_next_poll(bool applied_a_message);
    void wake_poll();
    void wake_on_operator_input();
    double next_periodic_duty() const;

    // Graph modes. The operator's switches also post the director's enable or disable pair.
    void show_range_history_graph();
    void show_envelope_graph();
    void redraw_range_history();
    void show_graph_unit();

    // The director's messages.
    using message_handler = void (main_window::*)(const queue_message&);
    static message_handler handler_for(const std::string& cmd);
    void on_add_new_range(const queue_message& message);
    void on_add_strength_range(const queue_message& message);
    void on_new_ae(const queue_message& message);
    void on_new_debug_range(const queue_message& message);
    void on_set_ae_range_offset(const queue_message& message);
    void on_lidar_flag(const queue_message& message);
    void on_not_lidar(const queue_message& message);
    void on_set_title_bar(const queue_message& message);
    void on_set_graph_mode(const queue_message& message);
    void on_set_commandable(const queue_message& message);
    void on_set_temp_comp_togglable(const queue_message& message);
    void on_add_log_msg(const queue_message& message);
    void on_clear_log(const queue_message& message);
    void on_set_baud_rate_entry(const queue_message& message);
    void on_set_lidar_baud_rate_entry(const queue_message& message);
    void on_frame_rate_change(const queue_message& message);
    void on_prompt_for_sensor_selection(const queue_message& message);
    void on_list_of_quillaros(const queue_message& message);

    // Readings and the tank.
    void show_fill();
    void update_offset();
    void update_indicator_colour();

    struct entry_action;
    void run_entry_action(const entry_action& action);
    void change_unit(display_unit unit);

    void post(queue_message message);
    double now() const { return ctx_.time.now(); }
    double steady() const { return ctx_.time.steady(); }

    ui_context ctx_;
    // A replay's note after the title; empty otherwise.
    std::string title_note_;
    bool replaying_ = false;
    QTimer poll_timer_;
    bool polling_ = false;
    QElapsedTimer since_last_poll_;
    // This poll's tank volume in litres; none when the tank entries did not read.
    std::optional<double> tank_volume_;
};

}  // namespace halvenmark
