#pragma once

#include <QFrame>
#include <QLineEdit>
#include <string>

#include "element_placement.h"
#include "number_text.h"

namespace halvenmark::UIElements {

struct text_entry_options {
    int width = 15;  // characters
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::string sticky = "";
    padding padx = {0, 0};
    int fontsize = 11;
};

// A one-line text field: editable, disabled (greyed) or read-only (normal colours). The
// program writes it in every state.
class text_entry : public QFrame {
public:
    explicit text_entry(QWidget* master, const text_entry_options& options = {});

    std::string get() const;
    void set(const std::string& value);
    // A number shows as its number text: 1234, 123.0.
    void set(const number_value& value);
    void focus_on_entry();
    void disable();
    void enable();
    void set_readonly();

    QLineEdit* widget;
    const int row;
    const int column;
};

}  // namespace halvenmark::UIElements
