// Counts what the window repaints, from outside the program: loaded with LD_PRELOAD, it watches
// every paint event Qt delivers and, when the program ends, writes a line per widget that was
// painted after the warm-up (HALVENMARK_PAINT_PROBE_WARMUP_S seconds, default 10): paints per
// second and painted pixels per second, busiest first, to the file named by
// HALVENMARK_PAINT_PROBE_OUT (else standard error). A widget is named by its class and its
// accessible name or text. The program itself is unchanged.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct paint_record {
    long long paints = 0;
    long long pixels = 0;
};

std::string name_of(const QWidget* widget) {
    QString name = widget->accessibleName();
    if (const auto* label = qobject_cast<const QLabel*>(widget); name.isEmpty() && label)
        name = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); name.isEmpty() && button)
        name = button->text();
    if (name.isEmpty() && widget->parentWidget()) return "in " + name_of(widget->parentWidget());
    return name.left(40).toStdString();
}

class paint_counter : public QObject {
public:
    paint_counter() {
        const char* warmup = std::getenv("HALVENMARK_PAINT_PROBE_WARMUP_S");
        warmup_ms_ = static_cast<qint64>(1000 * (warmup ? std::atof(warmup) : 10));
        clock_.start();
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || !object->isWidgetType() || clock_.elapsed() < warmup_ms_)
            return false;
        const auto* widget = static_cast<const QWidget*>(object);
        paint_record& r =
            records_[std::string(widget->metaObject()->className()) + " '" + name_of(widget) + "'"];
        ++r.paints;
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
            r.pixels += qint64(rect.width()) * rect.height();
        return false;
    }

    void report() const {
        const double seconds = std::max(0.001, (clock_.elapsed() - warmup_ms_) / 1000.0);
        std::vector<std::pair<std::string, paint_record>> rows(records_.begin(), records_.end());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.second.paints > b.second.paints; });
        const char* path = std::getenv("HALVENMARK_PAINT_PROBE_OUT");
        std::FILE* out = path ? std::fopen(path, "w") : nullptr;
        if (!out) out = stderr;
        std::fprintf(out, "over %.0f s:\n", seconds);
        for (const auto& [name, r] : rows)
            std::fprintf(out, "  %7.2f paints/s %10.0f pixels/s  %s\n", r.paints / seconds,
                         r.pixels / seconds, name.c_str());
        if (out != stderr) std::fclose(out);
    }

private:
    QElapsedTimer clock_;
    qint64 warmup_ms_ = 0;
    std::map<std::string, paint_record> records_;
};

paint_counter* counter = nullptr;

void install() {
    counter = new paint_counter;
    QCoreApplication::instance()->installEventFilter(counter);
    qAddPostRoutine([] { counter->report(); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
