/*
 * Builds the search list's header and row texts by padding each field with spaces to a fixed width
 * and joining the fields in column order.
 */
#include "search_rows.h"

namespace halvenmark::search_rows {

namespace {

// Only pads: a longer text comes back whole.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string row_text(const device_record& record) {
    return padded(std::to_string(record.ID), 4) + padded(record.desc, 33) + padded(record.sn, 11) +
           padded(record.nickname, 25);
}

std::string header_text() {
    return padded("ID", 6) + padded("Description", 63) + padded("Serial #", 18) + padded("Nickname", 25);
}

}  // namespace halvenmark::search_rows
