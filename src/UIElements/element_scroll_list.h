#pragma once

#include <QFrame>
#include <QListWidget>
#include <QScrollBar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvenmark::UIElements {

// The caller's identifier of a row, hidden from the operator; the search screen uses
// (serial number, nickname).
using row_identifier = std::pair<std::string, std::string>;

struct scroll_list_options {
    int width = 15;   // characters
    int height = 10;  // visible rows
    int row = 0;
    int column = 0;
    int rowspan = 10;
    int columnspan = 1;
};

// A scrolling list of text rows that remembers the operator's last selected position, so the
// choice survives when the rows are rebuilt. "No choice" is an empty optional where the
// operator's answer would be -1.
class scroll_list : public QFrame {
public:
    explicit scroll_list(QWidget* master, const scroll_list_options& options = {});

    void insert(const std::string& value, const row_identifier& identifier);
    // Empties the rows; the remembered position stays.
    void clear();
    // The selected row's text, else the text at the remembered position, else nothing.
    std::optional<std::string> get_value() const;
    // The identifier by the same rule.
    std::optional<row_identifier> get_identifier_of_selected() const;
    int get_quantity_selected() const;
    // Called on every selection change: a selected row becomes the remembered position.
    void on_change();

    std::vector<std::string> data;
    std::vector<row_identifier> ids;
    int most_recent_selection = 0;
    QListWidget* widget;
    QScrollBar* scrollbar;
    const int row;
    const int column;

private:
    std::optional<int> chosen_position() const;
    std::optional<int> selected_position() const;
};

}  // namespace halvenmark::UIElements
