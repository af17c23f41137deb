/*
 * Saves recorded data to CSV files chosen by the operator: the range history, together with the
 * tank data a message carries, and the most recent analog envelope. Each save asks for a path and
 * writes through an export_file. finish_export then decides between a success log line and an
 * error report. The connection name is taken from the link when one exists and is left empty
 * otherwise.
 */
#include <iostream>

#include "director.h"
#include "export_forms.h"

namespace halvenmark {

namespace {

// The suggested name is built from the time and suffix; the dialogue defaults to .csv and offers
// all files or text documents.
save_file_request csv_request(double time, const std::string& suffix) {
    return save_file_request{
        suggested_export_name(time, suffix), ".csv", {{"All Files", "*.*"}, {"Text Documents", "*.txt"}}};
}

}  // namespace

std::string directorClass::connection_name_for_export() const {
    return sensor_link ? sensor_link->connection_name : std::string();
}

bool directorClass::finish_export(export_file& file) {
    // finish returns an empty string on success; any other text is the error shown to the
    // operator.
    const std::string error = file.finish();
    if (error.empty()) return true;
    // The records stay in memory, so the operator can save them again elsewhere.
    std::cout << "Export failed: " << error << std::endl;
    show_technical_error(
        "The file could not be saved; nothing recorded was lost.\n"
        "After this one, a messagebox will appear with the technical error message.\n",
        error);
    return false;
}

void directorClass::save_range_history(const tank_data& tank) {
    auto path = ctx.ask.ask_save_file_name(csv_request(tank.end_time, "_range_history.csv"));
    // A cancelled dialogue gives no path, and nothing is written.
    if (!path) return;
    export_file file(*path);
    write_range_history(file, range_history_export{data_to_log, serial_stream_to_log, range_unit,
                                                   connection_name_for_export(), tank_flag,
                                                   part_number == lidar_part_number, tank});
    if (finish_export(file)) post_log("History Saved!\n");
}

void directorClass::save_analog_envelope() {
    // With no captured envelope there is nothing to save, so the operator is told to turn on the
    // display first.
    if (most_recent_saveable_ae.empty()) {
        ctx.ask.error_box("ERROR",
                          "Please toggle 'Analog Envelope Display' and allow data to be captured before "
                          "attempting to save Analog Envelope data.\n");
        return;
    }
    auto path = ctx.ask.ask_save_file_name(csv_request(ctx.time.now(), "_analog_envelope.csv"));
    if (!path) return;
    export_file file(*path);
    write_analog_envelope(file,
                          analog_envelope_export{most_recent_saveable_ae, most_recent_saveable_debug_range,
                                                 connection_name_for_export(), ctx.time.now()});
    if (finish_export(file)) post_log("Envelope Saved!\n");
}

}  // namespace halvenmark
