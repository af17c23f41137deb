#pragma once

#include <QFrame>
#include <QLabel>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct status_indicator_options {
    int width = 15;  // characters
    int height = 1;  // text lines
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    int fontsize = 16;
    std::string sticky = "E";
};

// A coloured status box with white bold text inside a black ring.
class status_indicator : public QFrame {
public:
    explicit status_indicator(QWidget* master, const status_indicator_options& options = {});

    void set_text(const std::string& value);
    std::string text() const;
    // Touches the widget only when the colour differs from the current one.
    void set_color(const std::string& value);
    void set_text_color(const std::string& value);
    std::string color() const { return bg_; }

    QLabel* widget;
    const int row;
    const int column;

private:
    void apply_style();

    std::string bg_ = "purple";
    std::string fg_ = "white";
};

}  // namespace halvenmark::UIElements
