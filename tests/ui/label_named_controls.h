/*
 * Maps each control that shows no text of its own, keyed by the inner widget that assistive
 * technology reaches, to the name it should be announced under. The map is rebuilt from the given
 * window on each call, so its keys are that window's widgets. expected_name consults it before a
 * control's own button or label text.
 */
#pragma once

#include <QString>
#include <QWidget>
#include <map>

#include "main_window.h"

namespace halvenmark {

// The controls without text of their own and the label text each is known by to assistive
// technology.
inline std::map<QWidget*, QString> label_named_controls(main_window& w) {
    // Controls absent from this map are expected to be named by their own button or label text.
    return {
        {w.raw_range_display->widget, "Range"},
        {w.teach_display->widget, "Teach Confidence"},
        {w.fill_value->widget, "Calculated Fill %"},
        {w.liters_display->widget, "Fill Volume"},
        {w.brightness_display->widget, "Brightness"},
        {w.tank_height_entry->widget, "Sensor Height (mm)"},
        {w.tank_width_entry->widget, "Tank Width (mm)"},
        {w.tank_length_entry->widget, "Tank Length (mm)"},
        {w.range_offset_entry->widget, "Max Fill Height (mm)"},
        {w.tank_volume_entry->widget, "Tank Volume (L)"},
        {w.baud_rate_entry->widget, "Halvenmark Baud Rate"},
        {w.lidar_baud_rate_entry->widget, "Lidar Baud Rate"},
        {w.lidar_frame_rate_entry->widget, "Lidar Frame Rate"},
        {w.wiper_cycle_entry->widget, "Wiper Time"},
        {w.wiper_trips_entry->widget, "Wiper Trips"},
        {w.command_display->widget, "Log"},
        {w.sensor_nickname_entry->widget, "Sensor Nickname"},
        {w.search_results->widget, "Sensors"},
        {w.range_graph_display->widget, "Range Graph"},
        {w.range_indicator->widget, "Level Indicator"},
        {w.Velmoran_logo->widget, "Manufacturer Website"},
    };
}

}  // namespace halvenmark
