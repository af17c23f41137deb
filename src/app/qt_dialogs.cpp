#include "qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <climits>
#include <memory>

#include "element_placement.h"

namespace halvenmark {

namespace {

// The message text of every box, question and prompt is "Helvetica 36", a font made as the
// window's own fonts are, so a missing family falls back the same way.
void use_message_font(QLabel* text) {
    if (text != nullptr) text->setFont(UIElements::kit_font("Helvetica", 36, "normal"));
}

int show_message_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                     const std::string& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), buttons, parent);
    use_message_font(box.findChild<QLabel*>("qt_msgbox_label"));
    return box.exec();
}

}  // namespace

void qt_dialogs::shut_down() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    answered_.notify_all();
}

bool qt_dialogs::run_on_ui_thread(const std::function<void()>& show) {
    if (closing_) return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    if (QThread::currentThread() == app->thread()) {
        show();
        return true;
    }
    // Shared so that a dialog still open when the caller gave up writes into live memory.
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        app,
        [this, show, done] {
            if (!closing_) show();
            {
                std::lock_guard lock(mutex_);
                *done = true;
            }
            answered_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return *done || closing_.load(); });
    return *done && !closing_;
}

void qt_dialogs::error_box(const std::string& title, const std::string& text) {
    run_on_ui_thread([&] { show_message_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok); });
}

bool qt_dialogs::ask_yes_no(const std::string& title, const std::string& text) {
    auto answer = std::make_shared<bool>(false);
    bool shown = run_on_ui_thread([&, answer] {
        *answer = show_message_box(parent_, QMessageBox::Question, title, text,
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
    return shown && *answer;
}

std::optional<std::string> qt_dialogs::ask_save_file_name(const save_file_request& request) {
    auto chosen = std::make_shared<QString>();
    bool shown = run_on_ui_thread([&, chosen] {
        QStringList filters;
        for (const auto& type : request.file_types)
            filters << QString::fromStdString(type.label + " (" + type.pattern + ")");
        QFileDialog dialog(parent_, QString(), QString::fromStdString(request.suggested_name),
                           filters.join(";;"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        std::string extension = request.default_extension;
        if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
        dialog.setDefaultSuffix(QString::fromStdString(extension));
        dialog.selectFile(QString::fromStdString(request.suggested_name));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            *chosen = dialog.selectedFiles().first();
    });
    if (!shown || chosen->isEmpty()) return std::nullopt;
    return chosen->toStdString();
}

std::optional<int64_t> qt_dialogs::ask_integer(const std::string& title, const std::string& text) {
    auto value = std::make_shared<std::optional<int64_t>>();
    bool shown = run_on_ui_thread([&, value] {
        QInputDialog prompt(parent_);
        prompt.setWindowTitle(QString::fromStdString(title));
        prompt.setLabelText(QString::fromStdString(text));
        prompt.setInputMode(QInputDialog::IntInput);
        prompt.setIntRange(INT_MIN, INT_MAX);
        prompt.setIntStep(1);
        prompt.setIntValue(0);
        use_message_font(prompt.findChild<QLabel*>());
        if (prompt.exec() == QDialog::Accepted) *value = prompt.intValue();
    });
    if (!shown) return std::nullopt;
    return *value;
}

}  // namespace halvenmark
