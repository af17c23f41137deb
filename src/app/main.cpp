// Start-up and shut-down: the driver check, then the window, the queues and the director
// thread; the process ends when the window has closed and the director has returned.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdlib>

#include "application.h"
#include "d2xx_library.h"
#include "driver_check.h"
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
    QApplication qt(argc, argv);
    qt_dialogs ask;

    const bool simulate = has_argument(argc, argv, "--simulate");
    const std::string library = choose_d2xx_library(
        simulate, QCoreApplication::applicationDirPath().toStdString(), std::getenv("HALVENMARK_D2XX_LIBRARY"));
    std::unique_ptr<ftdi_driver> driver = load_driver_or_explain(library, ask);
    if (!driver) return 0;

    QApplication::setWindowIcon(window_icon());
    wall_clock time;
    application program(*driver, time, ask);
    ask.set_parent(program.window());
    program.start();
    program.run_event_loop();
    program.join_director();
    return 0;
}
