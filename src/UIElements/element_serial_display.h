#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct serial_display_options {
    int width = 27;   // characters
    int height = 20;  // text lines
    int row = 0;
    int column = 0;
    int columnspan = 1;
    int rowspan = 1;
    std::string sticky = "E";
};

// The log pane: a multi-line text the operator reads but cannot edit.
class serial_display : public QFrame {
public:
    explicit serial_display(QWidget* master, const serial_display_options& options = {});

    // Appends the text without its code-0 characters; the view stays where it is.
    void insert(const std::string& value);
    bool clear();
    // Scrolls so that the character position is visible; `end` is the end of the text.
    static constexpr int end = -1;
    void see(int position);
    std::string text() const;

    QPlainTextEdit* widget;
    const int row;
    const int column;
};

}  // namespace halvenmark::UIElements
