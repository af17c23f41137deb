/*
 * Keeps one sensor link alive and feeds its readings on. Each cycle either builds a missing link,
 * waits while the link is unconnected, or reads one range line and routes it. An unconnected link
 * makes the director ask the operator once to pick a device, and later cycles sleep until the
 * reply clears awaiting_response. A change in the link's connection name triggers per-model setup
 * before any reading is taken.
 */
#include <iostream>

#include "director.h"

namespace halvenmark {

void directorClass::keep_connection_going_and_route() {
    if (!keep_connection_going()) return;
    // Setup runs whenever the link's name differs from the one last set up, including after
    // conn_name was cleared by a new link or a prompt.
    if (conn_name != sensor_link->connection_name) per_model_setup();
    auto line = sensor_link->report_range_reading();
    if (line && !line->empty()) route_line(*line);
}

bool directorClass::keep_connection_going() {
    if (!sensor_link) {
        end_recording_session();
        conn_name.clear();
        sensor_link = std::make_unique<sensor>(
            first_connection_this_runtime,
            sensor_context{ctx.driver, ctx.time, ctx.ask, ctx.outgoing_queue, &ending});
        first_connection_this_runtime = false;
        // A fresh link is not connected yet, so the caller skips reading this cycle.
        return false;
    }
    if (sensor_link->connected) return true;
    end_recording_session();
    // The prompt goes out once; later cycles only sleep 0.1 s until dispatch clears
    // awaiting_response.
    if (!awaiting_response) {
        prompt_for_sensor_selection();
    } else {
        ctx.time.sleep(0.1);
    }
    return false;
}

void directorClass::prompt_for_sensor_selection() {
    std::cout << "sensor finding" << std::endl;
    conn_name.clear();
    sensor_link->get_list_of_ftdi_devices();
    std::vector<device_record> devices = build_device_list();
    if (!devices.empty()) std::cout << "Prompting using for sensor selection" << std::endl;
    post(queue_message("prompt_for_sensor_selection").with("data", std::move(devices)));
    awaiting_response = true;
    inform_ui_of_list_of_quillaros();
}

void directorClass::inform_ui_of_list_of_quillaros() {
    const double now = ctx.time.steady();
    // Throttles on steady time: a call 1 s or less after the last update posts nothing.
    if (now - last_time_we_updated_ui_quillaro_list <= 1) return;
    last_time_we_updated_ui_quillaro_list = now;
    post(queue_message("list_of_quillaros").with("data", build_device_list()));
}

std::vector<device_record> directorClass::build_device_list() const {
    std::vector<device_record> devices;
    if (!sensor_link) return devices;
    int64_t position = 0;
    for (const ftdi_device_info& info : sensor_link->list_of_quillaros) {
        device_record record;
        // IDs are positions in the link's device list, counting from 0.
        record.ID = position++;
        record.desc = info.description;
        record.sn = info.serial;
        // A sensor with no nickname gets a single space.
        record.nickname = nickname_of(info.serial).value_or(" ");
        devices.push_back(std::move(record));
    }
    return devices;
}

}  // namespace halvenmark
