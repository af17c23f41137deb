/*
 * Shows the program's dialogs through Qt for callers on any thread. Each ask method builds its
 * dialog inside a lambda given to run_on_ui_thread, which either runs it at once on the UI thread
 * or queues it there and blocks the caller on `answered_` until it has run or shut_down has set
 * `closing_`. Each answer is written through a shared_ptr that the lambda holds, so a queued
 * dialog that finishes after its caller stopped waiting writes into memory that is still owned.
 * When no dialog was shown, every method gives its empty or false answer.
 */
#include "qt_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>
#include <memory>

#include "element_placement.h"

namespace halvenmark {

namespace {

// The message text of every box, question and prompt is "Helvetica 36", a font made as the
// window's own fonts are, so a missing family falls back the same way.
void use_message_font(QLabel* text) {
    // The label is found by object name; when none is found the text keeps its default font.
    if (text != nullptr) text->setFont(UIElements::kit_font("Helvetica", 36, "normal"));
}

int show_message_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                     const std::string& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), buttons, parent);
    use_message_font(box.findChild<QLabel*>("qt_msgbox_label"));
    // The StandardButton that closed the box.
    return box.exec();
}

// The rows as a list with a column per heading, the first row chosen, so that Return takes it
// and the arrow keys move from it; a double click takes a row too.
QTreeWidget* choice_list(QDialog& dialog, const choice_request& request) {
    // Owned by `dialog` and deleted with it.
    auto* list = new QTreeWidget(&dialog);
    list->setAccessibleName(QString::fromStdString(request.title));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    QStringList headings;
    for (const std::string& heading : request.headings) headings << QString::fromStdString(heading);
    list->setHeaderLabels(headings);
    for (const std::vector<std::string>& row : request.rows) {
        QStringList fields;
        for (const std::string& field : row) fields << QString::fromStdString(field);
        list->addTopLevelItem(new QTreeWidgetItem(fields));
    }
    for (int column = 0; column < list->columnCount(); ++column) list->resizeColumnToContents(column);
    // With no rows nothing is current, so OK accepts with no choice and ask_choice returns empty.
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    return list;
}

}  // namespace

// `closing_` is set under the mutex so a waiter between testing its predicate and sleeping cannot
// miss the notify that follows.
void qt_dialogs::shut_down() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    answered_.notify_all();
}

bool qt_dialogs::run_on_ui_thread(const std::function<void()>& show) {
    // No QApplication means no dialog can be shown, and the caller gets the "cancelled" answer.
    if (closing_) return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // On the UI thread the dialog runs directly: queuing it and then waiting would block the very
    // thread that has to run it.
    if (QThread::currentThread() == app->thread()) {
        show();
        return true;
    }
    // Shared so that a dialog still open when the caller gave up writes into live memory.
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        app,
        [this, show, done] {
            // If closing began before the queued call ran, the dialog is skipped but `done` is
            // still set, waking the caller.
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
    // Closing that comes after the answer still returns false, so ask_yes_no then answers "no"
    // however the operator answered.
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
    // Yes only when shown and Yes was pressed; No, Escape or closing all give false.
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
        // ".png" becomes "png" before being used as the default suffix.
        if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
        dialog.setDefaultSuffix(QString::fromStdString(extension));
        dialog.selectFile(QString::fromStdString(request.suggested_name));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            *chosen = dialog.selectedFiles().first();
    });
    // An empty name means the dialog was cancelled or had no selection.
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
        // The prompt takes the whole int range; the chosen value is widened to int64_t, and Cancel
        // leaves it empty.
        prompt.setIntRange(INT_MIN, INT_MAX);
        prompt.setIntStep(1);
        prompt.setIntValue(0);
        use_message_font(prompt.findChild<QLabel*>());
        if (prompt.exec() == QDialog::Accepted) *value = prompt.intValue();
    });
    if (!shown) return std::nullopt;
    return *value;
}

std::optional<std::size_t> qt_dialogs::ask_choice(const choice_request& request) {
    auto chosen = std::make_shared<std::optional<std::size_t>>();
    bool shown = run_on_ui_thread([&, chosen] {
        QDialog dialog(parent_);
        dialog.setWindowTitle(QString::fromStdString(request.title));
        auto* layout = new QVBoxLayout(&dialog);
        if (!request.text.empty())
            layout->addWidget(new QLabel(QString::fromStdString(request.text), &dialog));
        QTreeWidget* list = choice_list(dialog, request);
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // Wide enough for all the sized columns plus a margin, 400 pixels high.
        dialog.resize(list->header()->length() + 60, 400);
        if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr) return;
        *chosen = static_cast<std::size_t>(list->indexOfTopLevelItem(list->currentItem()));
    });
    if (!shown) return std::nullopt;
    return *chosen;
}

}  // namespace halvenmark
