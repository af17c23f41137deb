#pragma once

#include <QCheckBox>
#include <QFrame>
#include <functional>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct checkbox_options {
    std::string text = "Toggle";
    int width = 15;  // characters
    int height = 1;  // text lines
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::string sticky = "W";
    int fontsize = 15;
    std::string weight = "normal";
    std::string family = "Arial";
    std::string anchor = "center";
    std::function<void()> command = {};  // run after each toggle by the operator, state already changed
    padding padx = {0, 0};
    int ipadx = 0;
};

// A check box with a caption. Writing the state never runs the command: the window keeps
// exclusive pairs consistent from its poll and watches get_value() for the operator's toggles.
class checkbox : public QFrame {
public:
    explicit checkbox(QWidget* master, const checkbox_options& options = {});

    bool get_value() const;
    // The tick holder: 1 ticked, 0 unticked.
    int state() const { return get_value() ? 1 : 0; }
    void set_state(bool ticked);
    void set_color(const std::string& value);
    std::string color() const { return bg_; }

    QCheckBox* widget;
    const int row;
    const int column;

private:
    void apply_color();

    std::string bg_ = "white";
    int ipadx_;
    bool writing_state_ = false;
};

}  // namespace halvenmark::UIElements
