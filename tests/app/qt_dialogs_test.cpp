// The dialogs as the operator sees them: the message text of every box, question and prompt
// in "Helvetica 36", mapped to an installed font the way the window's fonts are.
#include "qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <vector>

#include "driver_check.h"
#include "element_placement.h"
#include "window_program.h"

namespace halvenmark {
namespace {

struct shown_text {
    QString text;
    QFont font;
};

// Answers every modal dialog that opens while `show` runs, noting the fonts of the texts it
// showed; a dialog's icon is a label without text and is passed over.
std::vector<shown_text> texts_shown_while(const std::function<void()>& show) {
    std::vector<shown_text> seen;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty()) seen.push_back({label->text(), label->font()});
        dialog->reject();
    });
    answer.start();
    show();
    return seen;
}

TEST(qt_dialogs, message_texts_are_helvetica_36_with_the_window_font_mapping) {
    qt_dialogs ask;
    const QFont window_font = UIElements::kit_font("Helvetica", 36, "normal");
    const struct {
        const char* name;
        std::function<void()> show;
        size_t texts;
    } cases[] = {
        {"error box", [&] { ask.error_box("ERROR", "There was an error."); }, 1},
        {"question", [&] { ask.ask_yes_no("I2C Mode", "Switch to I2C?"); }, 1},
        {"prompt", [&] { ask.ask_integer("Configure Max Range", "Please enter the desired maximum range"); },
         1},
        {"driver boxes", [&] { load_driver_or_explain("/nonexistent/libftd2xx.so", ask); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<shown_text> seen = texts_shown_while(c.show);
        ASSERT_EQ(seen.size(), c.texts);
        for (const shown_text& s : seen) {
            SCOPED_TRACE(s.text.toStdString());
            EXPECT_EQ(s.font.family(), "Helvetica");
            EXPECT_EQ(s.font.pointSize(), 36);
            EXPECT_EQ(QFontInfo(s.font).family(), QFontInfo(window_font).family());
        }
    }
}

// Regression: the window program ended with status 0 after the two boxes, as if all had gone
// well; headless mode ends with 1 then.
TEST(window_program, ends_with_a_failure_status_when_its_driver_cannot_be_loaded) {
    setenv("HALVENMARK_D2XX_LIBRARY", "/nonexistent/libftd2xx.so", 1);
    program_options options;
    options.driver = driver_choice::d2xx;
    qt_dialogs ask;
    signal_watch endings;
    int status = 0;
    const std::vector<shown_text> seen =
        texts_shown_while([&] { status = run_window_program(options, ask, endings); });
    unsetenv("HALVENMARK_D2XX_LIBRARY");
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace halvenmark
