/*
 * Builds a replay of one journalled session and exposes what the program needs to run on it in
 * place of a live sensor. The constructor opens the journal, checks the session can be replayed
 * and reads the settings it began with. It then chains the clock, stream, playback and driver,
 * each built from the ones before. The text methods describe the replay to the operator.
 */
#include "session_replay.h"

#include <stdexcept>

#include "device_text.h"
#include "number_text.h"
#include "sensor.h"

namespace halvenmark {

namespace {

// Looks the session up and requires at least one recorded line; either failure throws with the
// session id, so construction stops before anything else is built.
session_summary replayable(journal_reader& journal, const std::string& path, int64_t id) {
    const std::optional<session_summary> session = journal.session(id);
    if (!session) throw std::runtime_error("no session " + std::to_string(id) + " in " + path);
    if (!session->first_line)
        throw std::runtime_error("session " + std::to_string(id) + " has no lines to replay");
    return *session;
}

// The lidar is told by its description, as the sensor link tells it.
bool is_lidar(const session_summary& session) {
    // Compares the first six characters; a shorter description is taken whole and so never
    // matches.
    return session.identity.description.substr(0, 6) == lidar_part_number;
}

}  // namespace

// Members are initialised in declaration order, and each later one reads an earlier one:
// replayable needs journal_ open, and the clock, stream, playback and driver all read session_.
// Reordering the member declarations would hand them unbuilt objects.
session_replay::session_replay(const std::string& journal_path, int64_t session, double speed, clock& pace)
    : speed_(speed),
      journal_(journal_path),
      session_(replayable(journal_, journal_path, session)),
      settings_(settings_at_start(journal_, session)),
      nicknames_(session_.identity.serial_number, session_.identity.nickname),
      time_(pace, session_.started, session_.started),
      stream_(journal_, session_, is_lidar(session_)),
      playback_(stream_, time_, speed, is_lidar(session_)),
      driver_(playback_, session_.identity.serial_number, session_.identity.description) {}

unit_setting session_replay::starting_unit() const {
    return unit_setting{settings_.setting.unit, settings_.setting.unit_text};
}

std::optional<tank_setting> session_replay::starting_tank() const {
    if (!settings_.tank_known) return std::nullopt;
    const journal_setting& tank = settings_.setting;
    return tank_setting{tank.height,    tank.width,     tank.length,     tank.max_fill,
                        tank.tank_type, tank.tank_mode, tank.tank_volume};
}

std::string session_replay::announcement() const {
    std::string sensor =
        device_text(session_.identity.description) + " " + device_text(session_.identity.serial_number);
    // The nickname is added, in quotes, only when the session recorded one.
    if (!session_.identity.nickname.empty()) sensor += " \"" + session_.identity.nickname + "\"";
    return "Replay of session " + std::to_string(session_.id) + ": " + sensor + ", at speed " +
           typed_number_text(speed_) + "; nothing is journalled or published";
}

std::string session_replay::title_note() const {
    return " - replay of session " + std::to_string(session_.id) + ", speed " + typed_number_text(speed_);
}

std::string session_replay::end_text() const {
    return "End of session " + std::to_string(session_.id) + ": nothing more to replay";
}

std::string session_replay::settings_note() const {
    if (!settings_.changed_later) return {};
    return "Session " + std::to_string(session_.id) +
           " changed its unit or tank later on; the replay keeps those it began with";
}

}  // namespace halvenmark
