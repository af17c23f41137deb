#pragma once

#include <QFrame>
#include <QPushButton>
#include <string>
#include <vector>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct dropdown_options {
    std::vector<std::string> options = {};  // at least one
    int width = 15;                         // given to the frame only
    int height = 1;
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
};

// A button that opens a menu of fixed choices; the chosen text shows on the button.
class dropdown : public QFrame {
public:
    // Throws std::invalid_argument when there is no option to offer.
    explicit dropdown(QWidget* master, const dropdown_options& options);

    // The chosen option; empty before the first choice.
    std::string get_value() const { return state_; }
    // What a choice of the operator does: the option's text becomes the state.
    void choose(const std::string& option);

    QPushButton* widget;
    const std::vector<std::string> options;
    const int row;
    const int column;

private:
    std::string state_;
};

}  // namespace halvenmark::UIElements
