/*
 * Turns the kit's placement terms into Qt's: compass letters become alignment in a grid cell or
 * inside a widget, and a master widget gets a grid with no margins or spacing the first time a
 * wrapper is placed on it. Each wrapper frame goes into that grid and gets a plain vertical layout
 * whose margins carry its padding. Colour names, font weights, cursors and sizes counted in
 * characters or text lines are converted by separate helpers that keep no state, so they can be
 * called in any order.
 */
#include "element_placement.h"

#include <QFontMetrics>
#include <cctype>

#include "element_accessibility.h"

namespace halvenmark::UIElements {

namespace {

struct sides {
    bool north = false, south = false, east = false, west = false;
};

// Letters match in either case, a repeated letter changes nothing and any other character is
// skipped, so "nE" and "EEN" both give north and east.
sides parse_sides(std::string_view letters) {
    sides s;
    for (char c : letters) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
            case 'N':
                s.north = true;
                break;
            case 'S':
                s.south = true;
                break;
            case 'E':
                s.east = true;
                break;
            case 'W':
                s.west = true;
                break;
        }
    }
    return s;
}

// East and west together give no horizontal flag, which lets the grid stretch the widget across
// the cell; vertical treats north and south together the same way.
Qt::Alignment horizontal(const sides& s) {
    if (s.east && s.west) return {};
    if (s.west) return Qt::AlignLeft;
    if (s.east) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

Qt::Alignment vertical(const sides& s) {
    if (s.north && s.south) return {};
    if (s.north) return Qt::AlignTop;
    if (s.south) return Qt::AlignBottom;
    return Qt::AlignVCenter;
}

}  // namespace

// For example "ne" gives AlignRight | AlignTop, "NSEW" gives no flags and fills the cell, and an
// empty string centres on both axes.
Qt::Alignment sticky_alignment(std::string_view sticky) {
    const sides s = parse_sides(sticky);
    return horizontal(s) | vertical(s);
}

Qt::Alignment anchor_alignment(std::string_view anchor) {
    if (anchor == "center") return Qt::AlignCenter;
    // A compass point names the sides the content moves to; the other axis stays centred.
    const sides s = parse_sides(anchor);
    return horizontal(s) | vertical(s);
}

// Zero margins and spacing keep the cells flush, since each wrapper's own frame_layout supplies
// the space around it.
QGridLayout* grid_of(QWidget* master) {
    if (auto* grid = qobject_cast<QGridLayout*>(master->layout())) return grid;
    auto* grid = new QGridLayout(master);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

void place_on_grid(QWidget* master, QFrame* frame, const grid_placement& place) {
    grid_of(master)->addWidget(frame, place.row, place.column, place.rowspan, place.columnspan,
                               sticky_alignment(place.sticky));
    // The wrapper only lays out its control; assistive technology reads the control itself.
    set_accessible_role(frame, QAccessible::Client);
}

QVBoxLayout* frame_layout(QFrame* frame, padding padx, padding pady) {
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(padx.before, pady.before, padx.after, pady.after);
    layout->setSpacing(0);
    return layout;
}

QFont kit_font(const std::string& family, int points, std::string_view weight) {
    QFont font(QString::fromStdString(family), points, weight == "bold" ? QFont::Bold : QFont::Normal);
    return font;
}

QColor kit_color(const std::string& name) { return QColor(QString::fromStdString(name).toLower()); }

QString css_color(const std::string& name) { return kit_color(name).name(); }

void set_cursor(QWidget* widget, cursor_kind cursor) {
    if (cursor == cursor_kind::pointing_hand)
        widget->setCursor(Qt::PointingHandCursor);
    else
        widget->unsetCursor();
}

// A character is the width of the font's "0", the usual unit of widths given in
// characters; digits, which the read-outs mostly show, then fit.
int character_width(const QFont& font, int characters) {
    return characters * QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
}

int line_height(const QFont& font, int lines) { return lines * QFontMetrics(font).lineSpacing(); }

}  // namespace halvenmark::UIElements
