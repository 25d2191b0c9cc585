#include "platform/dialogs.h"

#include "platform/internal.h"
#include "platform/testing.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <utility>

namespace quarvel::platform {
namespace detail {
namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A dialog unit is a quarter of the character width (7 pels) across and an
// eighth of its height (14 pels) upward: 7/4 pel both ways.
int pels(int dialogUnits) {
    return dialogUnits * 7 / 4;
}

class DialogWidget : public QDialog {
public:
    DialogWidget(Window dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {}

    // Escape and the close button ask the procedure, as a Cancel button would.
    void reject() override { deliver(dialog_, WM_COMMAND, DID_CANCEL, CMDSRC_OTHER); }

private:
    Window dialog_;
};

struct DialogState {
    DialogWidget* widget = nullptr;
    std::map<int, QWidget*> items;
    bool dismissed = false;
    int result = 0;
};

// Main thread only.
std::unordered_map<Window, DialogState*> gDialogs;

struct Seams {
    std::deque<test::DialogAnswer> dialogs;
    std::deque<int> messageBoxes;
    std::deque<std::optional<std::string>> fileBoxes;
    std::vector<std::shared_ptr<test::BoxRecord>> records;  // shared: a box fills in its result after it closed
};

Seams& seams() {
    static Seams* s = new Seams;
    return *s;
}

DialogState* dialogState(Window dialog) {
    const auto it = gDialogs.find(dialog);
    return it == gDialogs.end() ? nullptr : it->second;
}

QWidget* item(Window dialog, int id) {
    DialogState* state = dialogState(dialog);
    if (state == nullptr) {
        return nullptr;
    }
    const auto it = state->items.find(id);
    return it == state->items.end() ? nullptr : it->second;
}

QWidget* ownerWidget(Window owner) {
    const auto record = findWindow(owner);
    return record && record->widget != nullptr ? record->widget->window() : nullptr;
}

std::string itemText(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return fromQtMnemonics(button->text().toStdString());
    }
    return {};
}

void addItem(DialogState& state, Window dialog, const DialogItem& item, int dialogHeight) {
    // Template y counts upward from the dialog's bottom edge.
    QRect box(pels(item.x), dialogHeight - pels(item.y + item.height), pels(item.width), pels(item.height));
    QWidget* widget = nullptr;
    switch (item.kind) {
        case ItemKind::Static:
            widget = new QLabel(qs(item.text), state.widget);
            break;
        case ItemKind::Entry: {
            auto* edit = new QLineEdit(state.widget);
            edit->setMaxLength(kDefaultTextLimit);
            edit->setText(qs(item.text));
            // An entry needs more height than its line; it grows about the
            // line's middle.
            const int needed = edit->sizeHint().height();
            if (box.height() < needed) {
                box.adjust(0, -(needed - box.height()) / 2, 0, (needed - box.height() + 1) / 2);
            }
            widget = edit;
            break;
        }
        case ItemKind::Button: {
            auto* button = new QPushButton(qs(toQtMnemonics(item.text)), state.widget);
            button->setAutoDefault(false);
            button->setDefault(false);
            QObject::connect(button, &QPushButton::clicked,
                             [dialog, id = item.id] { deliver(dialog, WM_COMMAND, id, CMDSRC_PUSHBUTTON); });
            widget = button;
            break;
        }
    }
    widget->setGeometry(box);
    state.items[item.id] = widget;
}

std::shared_ptr<test::BoxRecord> addRecord(test::BoxKind kind, std::string_view title) {
    auto record = std::make_shared<test::BoxRecord>();
    record->kind = kind;
    record->title = std::string(title);
    seams().records.push_back(record);
    return record;
}

// Runs inside the dialog's own loop, after WM_INITDLG.
void answerDialog(Window dialog, test::BoxRecord& record) {
    DialogState* state = dialogState(dialog);
    if (state == nullptr || state->dismissed) {
        return;
    }
    for (const auto& [id, widget] : state->items) {
        record.items[id] = itemText(widget);
    }
    if (seams().dialogs.empty()) {
        dismissDialog(dialog, DID_CANCEL);
        return;
    }
    record.answered = true;
    const test::DialogAnswer answer = std::move(seams().dialogs.front());
    seams().dialogs.pop_front();
    for (const auto& [id, text] : answer.fields) {
        test::typeText(dialog, id, text);
    }
    if (answer.action) {
        answer.action(dialog);
    }
    if (answer.button != 0) {
        test::pressButton(dialog, answer.button);
    }
}

}  // namespace

void resetDialogSeams() {
    seams() = Seams{};
}

}  // namespace detail

using detail::qs;

int dialogBox(Window owner, const DialogTemplate& dialogTemplate, WindowProc dialogProc) {
    if (!detail::onMainThread()) {
        return 0;
    }
    auto record = std::make_shared<detail::WindowRecord>();
    record->kind = detail::Kind::Dialog;
    record->proc = dialogProc ? std::move(dialogProc) : WindowProc(defaultDialogProc);
    const Window dialog = detail::addWindow(record);

    detail::DialogState state;
    state.widget = new detail::DialogWidget(dialog, detail::ownerWidget(owner));
    record->widget = state.widget;
    state.widget->setWindowTitle(qs(dialogTemplate.title));
    state.widget->setFont(detail::defaultFont());
    const int height = detail::pels(dialogTemplate.height);
    state.widget->setFixedSize(detail::pels(dialogTemplate.width), height);
    for (const DialogItem& item : dialogTemplate.items) {
        detail::addItem(state, dialog, item, height);
    }
    detail::gDialogs[dialog] = &state;

    const auto boxRecord = detail::addRecord(test::BoxKind::Dialog, dialogTemplate.title);
    boxRecord->dialogId = dialogTemplate.id;

    detail::deliver(dialog, WM_INITDLG, 0, 0);
    if (!state.dismissed) {
        for (const auto& [id, widget] : state.items) {
            if (qobject_cast<QLineEdit*>(widget) != nullptr) {
                widget->setFocus();
                break;
            }
        }
        if (detail::seamsEnabled()) {
            QTimer::singleShot(0, state.widget, [dialog, boxRecord] { detail::answerDialog(dialog, *boxRecord); });
        }
        state.widget->exec();
    }
    detail::deliver(dialog, WM_DESTROY, 0, 0);
    boxRecord->result = state.result;
    detail::gDialogs.erase(dialog);
    detail::removeWindow(dialog);
    delete state.widget;
    return state.result;
}

void dismissDialog(Window dialog, int result) {
    detail::DialogState* state = detail::dialogState(dialog);
    if (state == nullptr || state->dismissed) {
        return;
    }
    state->dismissed = true;
    state->result = result;
    state->widget->done(result);
}

long defaultDialogProc(Window dialog, unsigned msg, long p1, long p2) {
    if (msg == WM_COMMAND) {
        dismissDialog(dialog, static_cast<int>(p1 & 0xFFFF));
        return 0;
    }
    return defaultProc(dialog, msg, p1, p2);
}

std::string dialogItemText(Window dialog, int itemId) {
    return detail::itemText(detail::item(dialog, itemId));
}

void setDialogItemText(Window dialog, int itemId, std::string_view text) {
    QWidget* widget = detail::item(dialog, itemId);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(qs(text));  // cut to the limit, as typing would be
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(qs(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qs(detail::toQtMnemonics(text)));
    }
}

void setTextLimit(Window dialog, int itemId, int limit) {
    if (auto* edit = qobject_cast<QLineEdit*>(detail::item(dialog, itemId))) {
        edit->setMaxLength(limit);
    }
}

int messageBox(Window owner, std::string_view text, std::string_view title, unsigned style) {
    if (!detail::onMainThread()) {
        return 0;
    }
    QMessageBox::Icon icon = QMessageBox::Critical;
    if ((style & 0x00F0) == MB_WARNING) {
        icon = QMessageBox::Warning;
    } else if ((style & 0x00F0) == MB_INFORMATION) {
        icon = QMessageBox::Information;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((style & 0x000F) == MB_OKCANCEL) {
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    } else if ((style & 0x000F) == MB_YESNO) {
        buttons = QMessageBox::Yes | QMessageBox::No;
    }
    QMessageBox box(icon, qs(title), qs(text), buttons, detail::ownerWidget(owner));

    const auto boxRecord = detail::addRecord(test::BoxKind::MessageBox, title);
    boxRecord->text = std::string(text);
    if (detail::seamsEnabled()) {
        QTimer::singleShot(0, &box, [&box, boxRecord] {
            auto& seams = detail::seams();
            QAbstractButton* button = nullptr;
            if (!seams.messageBoxes.empty()) {
                const int mbid = seams.messageBoxes.front();
                seams.messageBoxes.pop_front();
                boxRecord->answered = true;
                const QMessageBox::StandardButton wanted = mbid == MBID_OK       ? QMessageBox::Ok
                                                           : mbid == MBID_CANCEL ? QMessageBox::Cancel
                                                           : mbid == MBID_YES    ? QMessageBox::Yes
                                                                                 : QMessageBox::No;
                button = box.button(wanted);
            }
            if (button == nullptr) {
                button = box.escapeButton();
            }
            if (button != nullptr) {
                button->click();
            } else {
                box.done(QMessageBox::Cancel);
            }
        });
    }
    const int pressed = box.exec();
    int result = MBID_CANCEL;
    switch (pressed) {
        case QMessageBox::Ok:
            result = MBID_OK;
            break;
        case QMessageBox::Yes:
            result = MBID_YES;
            break;
        case QMessageBox::No:
            result = MBID_NO;
            break;
        default:
            break;
    }
    boxRecord->result = result;
    return result;
}

std::optional<std::string> fileBox(Window owner, std::string_view title) {
    if (!detail::onMainThread()) {
        return std::nullopt;
    }
    QFileDialog box(detail::ownerWidget(owner), qs(title), QDir::currentPath());
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setAcceptMode(QFileDialog::AcceptOpen);

    const auto boxRecord = detail::addRecord(test::BoxKind::FileBox, title);

    std::optional<std::string> answer;
    bool answered = false;
    if (detail::seamsEnabled()) {
        QTimer::singleShot(0, &box, [&box, &answer, &answered, boxRecord] {
            auto& seams = detail::seams();
            if (!seams.fileBoxes.empty()) {
                answered = true;
                answer = std::move(seams.fileBoxes.front());
                seams.fileBoxes.pop_front();
                boxRecord->answered = true;
            }
            static_cast<QDialog&>(box).done(answer ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    const int accepted = box.exec();
    std::optional<std::string> path;
    if (answered) {
        if (answer) {
            path = std::filesystem::absolute(*answer).string();
        }
    } else if (accepted == QDialog::Accepted && !box.selectedFiles().isEmpty()) {
        path = QDir::toNativeSeparators(box.selectedFiles().front()).toStdString();
    }
    boxRecord->path = path.value_or("");
    boxRecord->result = path ? DID_OK : DID_CANCEL;
    return path;
}

namespace test {

void answerNextDialog(DialogAnswer answer) {
    detail::seams().dialogs.push_back(std::move(answer));
}

void answerNextMessageBox(int mbid) {
    detail::seams().messageBoxes.push_back(mbid);
}

void answerNextFileBox(std::optional<std::string> path) {
    detail::seams().fileBoxes.push_back(std::move(path));
}

void typeText(Window dialog, int itemId, std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(detail::item(dialog, itemId))) {
        edit->setFocus();
        edit->clear();
        edit->insert(qs(text));  // stops at the field's limit
    }
}

void pressButton(Window dialog, int itemId) {
    if (auto* button = qobject_cast<QAbstractButton*>(detail::item(dialog, itemId))) {
        button->click();
    }
}

std::vector<BoxRecord> takeBoxes() {
    std::vector<BoxRecord> taken;
    for (const auto& record : std::exchange(detail::seams().records, {})) {
        taken.push_back(*record);
    }
    return taken;
}

}  // namespace test
}  // namespace quarvel::platform
