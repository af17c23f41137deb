/*
 * Declares a text label widget and its options, whose defaults give bold Arial at size 16, black
 * on white, centred, with ten pixels of padding either side.
 */
#pragma once

#include <QFrame>
#include <QLabel>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct label_options {
    std::string text = "INITIALIZING";
    int width = 15;  // characters
    int height = 1;  // text lines
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    int fontsize = 16;
    std::string weight = "bold";
    std::string family = "Arial";
    std::string fg = "black";
    std::string bg = "white";
    cursor_kind cursor = cursor_kind::inherit;
    std::string sticky = "";
    padding padx = {10, 10};
    std::string anchor = "center";
    padding pady = 0;
};

// A line of text.
class label : public QFrame {
public:
    explicit label(QWidget* master, const label_options& options = {});

    void set_text(const std::string& value);
    // Read back from the QLabel, so it reflects any text set through widget directly.
    std::string text() const;
    // The text colour.
    void set_color(const std::string& value);

    QLabel* widget;
    const int row;
    const int column;

private:
    void apply_colors();

    // Kept apart from the style sheet so that one colour can change without losing the other.
    std::string fg_;
    std::string bg_;
};

}  // namespace halvenmark::UIElements
