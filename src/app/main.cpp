// Start-up and shut-down: the driver check, the window, the two queues, the director
// thread, the poll, and the close handler.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "clock.h"
#include "d2xx_library.h"
#include "director.h"
#include "driver_check.h"
#include "main_window.h"
#include "message_queue.h"
#include "qt_dialogs.h"

using namespace halvenmark;

namespace {

bool has_argument(int argc, char** argv, const std::string& wanted) {
    for (int i = 1; i < argc; ++i)
        if (wanted == argv[i]) return true;
    return false;
}

// "Velmoran.ico" from the working directory when it is there, else the program's own icon.
QIcon window_icon() {
    if (QFileInfo::exists("Velmoran.ico")) {
        QIcon icon("Velmoran.ico");
        if (!icon.isNull()) return icon;
    }
    return QIcon(":/halvenmark/velmoran_icon.png");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qt_dialogs ask;

    const bool simulate = has_argument(argc, argv, "--simulate");
    const std::string library = choose_d2xx_library(
        simulate, QCoreApplication::applicationDirPath().toStdString(), std::getenv("HALVENMARK_D2XX_LIBRARY"));
    std::unique_ptr<ftdi_driver> driver = load_driver_or_explain(library, ask);
    if (!driver) return 0;

    QApplication::setWindowIcon(window_icon());
    wall_clock time;
    message_queue incoming_queue;
    message_queue outgoing_queue;
    auto root = std::make_unique<main_window>(ui_context{incoming_queue, outgoing_queue, time, ask});
    ask.set_parent(root.get());

    std::thread director_thread([&] {
        directorClass director(director_context{incoming_queue, outgoing_queue, *driver, time, ask});
        director.run();
    });

    root->on_close_request = [&] {
        outgoing_queue.push(queue_message("end_immediately"));
        ask.shut_down();
        QApplication::quit();
    };
    root->show();
    root->start_polling();
    QApplication::exec();

    root.reset();
    // The process ends once the director has taken end_immediately and returned.
    director_thread.join();
    return 0;
}
