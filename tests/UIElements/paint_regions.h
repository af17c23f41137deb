#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace halvenmark::UIElements::testing {

// What a widget repaints: the regions of the paint events it receives.
class paint_regions : public QObject {
public:
    explicit paint_regions(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

}  // namespace halvenmark::UIElements::testing
