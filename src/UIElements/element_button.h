#pragma once

#include <QFrame>
#include <QPushButton>
#include <functional>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct button_options {
    std::string text = "Toggle";
    int width = 15;  // characters
    int height = 1;  // text lines
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::function<void()> command = {};  // none: writes "Do nothing"
    std::string family = "Calibri";
    int fontsize = 8;
    std::string weight = "normal";
    cursor_kind cursor = cursor_kind::pointing_hand;
    std::string sticky = "W";
    std::string bg = "#559656";
    padding padx = {20, 20};
    padding pady = 0;
};

// A push button with white text on a coloured background.
class button : public QFrame {
public:
    explicit button(QWidget* master, const button_options& options = {});

    // The background only: a button shown grey still runs its command.
    void set_color(const std::string& value);
    std::string color() const { return bg_; }

    QPushButton* widget;
    const int row;
    const int column;

private:
    std::string bg_;
};

}  // namespace halvenmark::UIElements
