// Answering dialogs, message boxes and file boxes from inside their own
// loops, recording them, and typing and pressing keys in a dialog.
#include "platform/testing/recorder.h"

#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <utility>

namespace quarvel::platform::test {
namespace seams {
namespace {

namespace pd = platform::detail;

QWidget* boxWidget(Window box) {
    const auto record = pd::findWindow(box);
    return record ? record->widget : nullptr;
}

std::vector<std::string> buttonTexts(QWidget* box) {
    std::vector<std::string> texts;
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        // Keeps push buttons only, which leaves out a file box's tool buttons.
        if (qobject_cast<QPushButton*>(button) != nullptr && !button->isHidden()) {
            texts.push_back(pd::fromQtMnemonics(button->text().toStdString()));
        }
    }
    return texts;
}

// Records the dialog as it stands before any answer is typed, then takes one queued answer and
// applies its fields, its action and its button, in that order. A dialog already dismissed uses up
// no answer. A button of 0 leaves the dialog open unless the action closed it.
void answerDialog(Window dialog, BoxRecord& record) {
    pd::DialogState* state = pd::dialogState(dialog);
    if (state == nullptr || state->dismissed) {
        return;
    }
    for (const auto& [id, widget] : state->items) {
        record.items[id] = pd::itemText(widget);
    }
    record.focus = focusedItem(dialog);
    Recorder& r = recorder();
    if (r.dialogs.empty()) {
        dismissDialog(dialog, DID_CANCEL);
        return;
    }
    record.answered = true;
    const DialogAnswer answer = std::move(r.dialogs.front());
    // Removed before it is used: the action or the button may open another dialog, whose answer
    // must be the next in line.
    r.dialogs.pop_front();
    for (const auto& [id, text] : answer.fields) {
        typeText(dialog, id, text);
    }
    if (answer.action) {
        answer.action(dialog);
    }
    if (answer.button != 0) {
        pressButton(dialog, answer.button);
    }
}

void answerMessageBox(QMessageBox& box, BoxRecord& record) {
    record.buttons = buttonTexts(&box);
    record.icon = box.icon() != QMessageBox::NoIcon;
    Recorder& r = recorder();
    QAbstractButton* button = nullptr;
    if (!r.messageBoxes.empty()) {
        const int mbid = r.messageBoxes.front();
        r.messageBoxes.pop_front();
        record.answered = true;
        // Any other number counts as No. MBID_YES for a box with only an OK button gives nullptr
        // here, and the box is then closed by its escape button or by done().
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
}

void answerFileBox(QFileDialog& box, BoxRecord& record) {
    record.buttons = buttonTexts(&box);
    Recorder& r = recorder();
    // Three cases: with nothing queued the box is rejected and answered is false; a queued nullopt
    // also rejects it but counts as answered; a queued path accepts it.
    if (r.fileBoxes.empty() || !r.fileBoxes.front()) {
        record.answered = !r.fileBoxes.empty();
        if (!r.fileBoxes.empty()) {
            r.fileBoxes.pop_front();
        }
        // QFileDialog declares done() protected; through the public QDialog declaration the call
        // still reaches its override.
        static_cast<QDialog&>(box).done(QDialog::Rejected);
        return;
    }
    record.answered = true;
    // A relative path is resolved against the process's current directory, not the folder the box
    // shows.
    const std::string path = std::filesystem::absolute(*r.fileBoxes.front()).string();
    r.fileBoxes.pop_front();
    // Chosen as if typed; done() takes it even when it does not exist (as
    // when the file goes between the choice and its reading).
    box.selectFile(pd::qs(path));
    static_cast<QDialog&>(box).done(QDialog::Accepted);
}

}  // namespace

void Recorder::boxOpening(Window box) {
    auto record = std::make_shared<BoxRecord>();
    record->window = box;
    if (const auto window = pd::findWindow(box)) {
        record->owner = window->owner;
    }
    QWidget* widget = boxWidget(box);
    if (pd::DialogState* state = pd::dialogState(box)) {
        record->kind = BoxKind::Dialog;
        record->dialogId = state->templateId;
    } else if (auto* message = qobject_cast<QMessageBox*>(widget)) {
        record->kind = BoxKind::MessageBox;
        record->text = message->text().toStdString();
    } else {
        record->kind = BoxKind::FileBox;
    }
    if (widget != nullptr) {
        record->title = widget->windowTitle().toStdString();
    }
    // The same record goes into both: records keeps the order of opening for takeBoxes, and open
    // lets boxShown and boxClosed find it by handle.
    records.push_back(record);
    open[box] = record;
    trace(TraceKind::BoxOpen, box, 0, 0, 0);
}

void Recorder::boxShown(Window box) {
    const auto it = open.find(box);
    if (it == open.end()) {
        return;
    }
    // The copy keeps the record alive if the answer closes the box or calls takeBoxes before it
    // returns.
    const std::shared_ptr<BoxRecord> record = it->second;
    QWidget* widget = boxWidget(box);
    if (record->kind == BoxKind::Dialog) {
        answerDialog(box, *record);
    } else if (auto* message = qobject_cast<QMessageBox*>(widget)) {
        answerMessageBox(*message, *record);
    } else if (auto* file = qobject_cast<QFileDialog*>(widget)) {
        answerFileBox(*file, *record);
    }
}

// The record leaves open but stays in records, so takeBoxes still returns it with its result. A
// box without an entry is only traced.
void Recorder::boxClosed(Window box, int result, std::string_view path) {
    const auto it = open.find(box);
    if (it != open.end()) {
        it->second->result = result;
        it->second->path = std::string(path);
        open.erase(it);
    }
    trace(TraceKind::BoxClose, box, 0, result, 0);
}

}  // namespace seams

namespace pd = platform::detail;

// Answers are used first in, first out; message boxes and file boxes have queues of their own, so
// the order between the kinds does not matter.
void answerNextDialog(DialogAnswer answer) {
    seams::recorder().dialogs.push_back(std::move(answer));
}

void answerNextMessageBox(int mbid) {
    seams::recorder().messageBoxes.push_back(mbid);
}

void answerNextFileBox(std::optional<std::string> path) {
    seams::recorder().fileBoxes.push_back(std::move(path));
}

void typeText(Window dialog, int itemId, std::string_view text) {
    // Replaces the text of an entry field; an item that is missing or not a QLineEdit is left
    // alone. With a limit of 3, "abcde" leaves "abc".
    if (auto* edit = qobject_cast<QLineEdit*>(pd::dialogItem(dialog, itemId))) {
        edit->setFocus();
        edit->clear();
        edit->insert(pd::qs(text));  // stops at the field's limit
    }
}

void pressButton(Window dialog, int itemId) {
    if (auto* button = qobject_cast<QAbstractButton*>(pd::dialogItem(dialog, itemId))) {
        // click() does nothing on a disabled button, as for a user.
        button->click();
    }
}

namespace {

// Uses the focus kept by the dialog's own window, which exists even when that window is not the
// active one; with no focused widget the key goes to the window itself.
void clickKey(Window dialog, Qt::Key key) {
    const auto record = pd::findWindow(dialog);
    if (!record || record->widget == nullptr) {
        return;
    }
    QWidget* top = record->widget->window();
    QWidget* target = top->focusWidget();
    QTest::keyClick(target != nullptr ? target : top, key);
}

}  // namespace

void pressReturn(Window dialog) {
    clickKey(dialog, Qt::Key_Return);
}

void pressEscape(Window dialog) {
    clickKey(dialog, Qt::Key_Escape);
}

void pressTab(Window dialog) {
    clickKey(dialog, Qt::Key_Tab);
}

void pressSpace(Window dialog) {
    clickKey(dialog, Qt::Key_Space);
}

void closeBox(Window dialogOrBox) {
    const auto record = pd::findWindow(dialogOrBox);
    if (record && record->kind == pd::Kind::Dialog && record->widget != nullptr) {
        record->widget->close();
    }
}

// Gives 0 for an unknown dialog and also when the focus is on nothing or on a widget that is not
// one of the items.
int focusedItem(Window dialog) {
    pd::DialogState* state = pd::dialogState(dialog);
    if (state == nullptr) {
        return 0;
    }
    const QWidget* focus = state->widget->focusWidget();
    for (const auto& [id, widget] : state->items) {
        if (widget == focus) {
            return id;
        }
    }
    return 0;
}

int textLimit(Window dialog, int itemId) {
    const auto* edit = qobject_cast<QLineEdit*>(pd::dialogItem(dialog, itemId));
    return edit != nullptr ? edit->maxLength() : -1;
}

int dialogTemplateId(Window dialog) {
    const pd::DialogState* state = pd::dialogState(dialog);
    return state != nullptr ? state->templateId : 0;
}

Window ownerOf(Window dialogOrBox) {
    const auto record = pd::findWindow(dialogOrBox);
    return record && record->kind == pd::Kind::Dialog ? record->owner : 0;
}

std::vector<BoxRecord> takeBoxes() {
    std::vector<BoxRecord> taken;
    // Leaves the recorder's list empty. The results are copies, so the copy of a box that is still
    // open does not receive the result when it closes.
    for (const auto& record : std::exchange(seams::recorder().records, {})) {
        taken.push_back(*record);
    }
    return taken;
}

}  // namespace quarvel::platform::test
