/*
 * Shows a read-only log text. insert appends at the end through a cursor of its own, see moves the
 * widget's cursor to scroll, and text reads back everything shown. The inner text area reports its
 * requested size as both hint and minimum. The constructor sets the minimum size from the
 * character and line counts plus 8 pixels of border, then frames the area and places it on the
 * master's grid.
 */
#include "element_serial_display.h"

#include <QTextCursor>
#include <algorithm>

namespace halvenmark::UIElements {

namespace {

// A text area that asks for its size in characters and lines rather than Qt's default.
class sized_text_area : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize requested;
    QSize sizeHint() const override { return requested; }
    QSize minimumSizeHint() const override { return requested; }
};

}  // namespace

serial_display::serial_display(QWidget* master, const serial_display_options& o)
    : QFrame(master), widget(new sized_text_area(this)), row(o.row), column(o.column) {
    widget->setFont(kit_font("Arial", 12, "normal"));
    widget->setReadOnly(true);
    widget->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    widget->setStyleSheet(
        "QPlainTextEdit { border: 2px solid black; background-color: white; color: black; }");
    widget->setMinimumSize(character_width(widget->font(), o.width) + 8,
                           line_height(widget->font(), o.height) + 8);
    frame_layout(this, {20, 10}, 0)->addWidget(widget);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, {20, 10}, 0});
}

void serial_display::insert(const std::string& value) {
    std::string shown = value;
    std::erase(shown, '\0');
    // A cursor of our own appends without moving the view or the operator's cursor.
    QTextCursor cursor(widget->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromStdString(shown));
}

bool serial_display::clear() {
    widget->clear();
    return true;
}

void serial_display::see(int position) {
    QTextCursor cursor(widget->document());
    if (position == end)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.setPosition(std::clamp(position, 0, widget->document()->characterCount() - 1));
    widget->setTextCursor(cursor);
    widget->ensureCursorVisible();
}

std::string serial_display::text() const { return widget->toPlainText().toStdString(); }

}  // namespace halvenmark::UIElements
