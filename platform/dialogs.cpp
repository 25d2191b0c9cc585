/*
 * Runs modal boxes as nested Qt event loops behind window handles. A template dialog is registered
 * under a handle, filled with Qt widgets and sent WM_INITDLG; button presses and Escape then reach
 * its procedure as WM_COMMAND, until dismissDialog records a result and ends the loop. The
 * functions that take a dialog and an item id find the open dialog through gDialogs, whose entries
 * point into dialogBox's stack frame, so they work only while that call runs. Message boxes and
 * the file box get a handle too, but no entry there. An observer hears of opening, showing and
 * closing, and the owner gets the focus back at the end.
 */
#include "platform/dialogs.h"

#include "platform/internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <unordered_map>
#include <utility>

namespace quarvel::platform {
namespace detail {
namespace {

// A dialog unit is a quarter of the character width (7 pels) across and an
// eighth of its height (14 pels) upward: 7/4 pel both ways.
int pels(int dialogUnits) {
    // Multiplied before dividing, as 7 / 4 alone would be 1; the fraction is dropped, so 10 units
    // give 70 / 4 = 17 pels.
    return dialogUnits * 7 / 4;
}

// Qt routes Escape and the frame's close through reject(). The override closes nothing itself, so
// the dialog stays open until the procedure answers the command with dismissDialog.
class DialogWidget : public QDialog {
public:
    DialogWidget(Window dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {}

    // Escape and the close button ask the procedure, as a Cancel button would.
    void reject() override { deliver(dialog_, WM_COMMAND, DID_CANCEL, CMDSRC_OTHER); }

private:
    Window dialog_;
};

// Main thread only.
std::unordered_map<Window, DialogState*> gDialogs;

// The top-level window around the owner's widget. Null for an unknown handle or a record without a
// widget; the box then opens without a parent.
QWidget* ownerWidget(Window owner) {
    const auto record = findWindow(owner);
    return record && record->widget != nullptr ? record->widget->window() : nullptr;
}

// Once a box or dialog has gone, its owner's window takes the keyboard again,
// or the modal dialog still open beneath it (the results over another
// dialog), which the owner is blocked by. A window manager would do so;
// without one the focus stays nowhere, and the user's next key is lost.
void reactivateOwner(Window owner) {
    // Call this after the closed box is hidden or deleted, or Qt would still name that box as the
    // active modal one.
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) {
        window = ownerWidget(owner);
    }
    if (window != nullptr && window->isVisible()) {
        window->activateWindow();
    }
}

// Turns the template's upward y into Qt's downward one. In a dialog of 175 pels, an item at y 10
// with height 8 gets its top at 175 - pels(18) = 144 and is 14 pels high, so it ends 17 pels above
// the bottom, which is pels(10).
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
            // An odd difference puts the extra pel below: a box of 21 pels that needs 24 moves its
            // top up by 1 and its bottom down by 2.
            if (box.height() < needed) {
                box.adjust(0, -(needed - box.height()) / 2, 0, (needed - box.height() + 1) / 2);
            }
            widget = edit;
            break;
        }
        case ItemKind::Button: {
            auto* button = new QPushButton(qs(toQtMnemonics(item.text)), state.widget);
            // A push button inside a QDialog is auto-default from the start, and Return would
            // press it.
            button->setAutoDefault(false);
            button->setDefault(false);
            QObject::connect(button, &QPushButton::clicked,
                             [dialog, id = item.id] { deliver(dialog, WM_COMMAND, id, CMDSRC_PUSHBUTTON); });
            widget = button;
            break;
        }
    }
    widget->setGeometry(box);
    // Kept in template order, which both the search by id and the choice of the first focus rely
    // on.
    state.items.emplace_back(item.id, widget);
}

// The template's place counts from the desktop's bottom left, y upward, in
// dialog units; the widget's from the top left, y downward, in pels.
void placeDialog(QWidget& widget, int x, int y, int height) {
    const QScreen* screen = widget.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect desktop = screen->geometry();
    // QRect::bottom() is the last row inside, hence the + 1. On a desktop of 1080 rows starting at
    // 0, y = 40 units and a height of 175 pels give 1079 + 1 - 70 - 175 = 835 as the top.
    widget.move(desktop.left() + pels(x), desktop.bottom() + 1 - pels(y) - height);
}

// The zero timer fires once the event loop runs, which is inside exec() after the widget is shown.
// With the widget as context, the call is dropped if the widget goes first; the observer is
// fetched again because it may have changed by then.
void announceShown(QWidget* widget, Window box) {
    if (observer() != nullptr) {
        QTimer::singleShot(0, widget, [box] {
            if (Observer* watcher = observer()) {
                watcher->boxShown(box);
            }
        });
    }
}

// A message box or file box is a window of its own while it is open, so that
// an observer can find it.
Window addBoxWindow(QWidget* widget, Window owner) {
    auto record = std::make_shared<WindowRecord>();
    record->kind = Kind::Dialog;
    record->widget = widget;
    record->owner = owner;
    const Window box = addWindow(record);
    if (Observer* watcher = observer()) {
        watcher->boxOpening(box);
    }
    announceShown(widget, box);
    return box;
}

// Call it while the box still exists, since the record holds a plain pointer to it. The observer
// is told before the handle goes, so it can still look the window up.
void removeBoxWindow(Window box, int result, std::string_view path) {
    if (Observer* watcher = observer()) {
        watcher->boxClosed(box, result, path);
    }
    removeWindow(box);
}

// Maps Qt's button to an MBID_; what is not Ok, Yes or No counts as MBID_CANCEL.
int runMessageBox(QMessageBox& box, Window owner) {
    const Window handle = addBoxWindow(&box, owner);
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
    removeBoxWindow(handle, result, "");
    reactivateOwner(owner);
    return result;
}

// The application owns the translator, so the pointer must turn null by itself when the
// application deletes it; setLanguage would otherwise delete it again.
QPointer<QTranslator> gGermanQt;  // Qt's own German texts while installed

}  // namespace

// Null for a message box or the file box as well: their handles are registered windows but are not
// entered in gDialogs.
DialogState* dialogState(Window dialog) {
    const auto it = gDialogs.find(dialog);
    return it == gDialogs.end() ? nullptr : it->second;
}

// Null when the dialog is not open or has no such id; of several items with the same id, the first
// in the template is found.
QWidget* dialogItem(Window dialog, int itemId) {
    if (DialogState* state = dialogState(dialog)) {
        for (const auto& [id, widget] : state->items) {
            if (id == itemId) {
                return widget;
            }
        }
    }
    return nullptr;
}

// Undoes for a button the mnemonic conversion made when its text was set; labels and entries were
// set without one. A null widget fails each cast and gives the empty text, which dialogItemText
// relies on for unknown ids.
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

}  // namespace detail

using detail::qs;

// Off the main thread nothing opens and the result is 0, which is neither DID_OK nor DID_CANCEL.
int dialogBox(Window owner, const DialogTemplate& dialogTemplate, WindowProc dialogProc) {
    if (!detail::onMainThread()) {
        return 0;
    }
    auto record = std::make_shared<detail::WindowRecord>();
    record->kind = detail::Kind::Dialog;
    record->proc = dialogProc ? std::move(dialogProc) : WindowProc(defaultDialogProc);
    // Registered before the widget is built, because the widget needs the handle to address its
    // commands.
    const Window dialog = detail::addWindow(record);

    detail::DialogState state;
    auto* widget = new detail::DialogWidget(dialog, detail::ownerWidget(owner));
    state.widget = widget;
    state.templateId = dialogTemplate.id;
    record->owner = owner;
    record->widget = widget;
    widget->setWindowTitle(qs(dialogTemplate.title));
    widget->setFont(detail::defaultFont());
    const int height = detail::pels(dialogTemplate.height);
    widget->setFixedSize(detail::pels(dialogTemplate.width), height);
    for (const DialogItem& item : dialogTemplate.items) {
        detail::addItem(state, dialog, item, height);
    }
    detail::placeDialog(*widget, dialogTemplate.x, dialogTemplate.y, height);
    // Entered before WM_INITDLG, so that the procedure can already read, fill and focus the
    // fields. The pointer is to a local, so the entry must be erased before this function returns.
    detail::gDialogs[dialog] = &state;
    if (Observer* watcher = observer()) {
        watcher->boxOpening(dialog);
    }

    detail::deliver(dialog, WM_INITDLG, 0, 0);
    // A dialog dismissed in WM_INITDLG must not reach exec(), which would show it after all and
    // wait for a second dismissal.
    if (!state.dismissed) {
        if (!state.focusSet) {
            // The first entry field in template order, whatever its id.
            for (const auto& [id, item] : state.items) {
                if (qobject_cast<QLineEdit*>(item) != nullptr) {
                    item->setFocus();
                    break;
                }
            }
        }
        detail::announceShown(widget, dialog);
        widget->exec();
    }
    // Sent while the widget and the gDialogs entry still exist, so the procedure can read the
    // fields one last time. A dialog that was dismissed before it showed gets it too.
    detail::deliver(dialog, WM_DESTROY, 0, 0);
    if (Observer* watcher = observer()) {
        watcher->boxClosed(dialog, state.result, "");
    }
    // Both ways to reach the widget through its handle go before the widget itself, so no lookup
    // meets a deleted one. Deleting it also deletes the fields, which are its children.
    detail::gDialogs.erase(dialog);
    detail::removeWindow(dialog);
    delete widget;
    detail::reactivateOwner(owner);
    return state.result;
}

// The first result stands; a later call, or one for a handle that is no open dialog, does nothing.
void dismissDialog(Window dialog, int result) {
    detail::DialogState* state = detail::dialogState(dialog);
    if (state == nullptr || state->dismissed) {
        return;
    }
    state->dismissed = true;
    state->result = result;
    // done() ends exec() directly. reject() would only send the procedure another WM_COMMAND and
    // leave the dialog open.
    static_cast<QDialog*>(state->widget)->done(result);
}

long defaultDialogProc(Window dialog, unsigned msg, long p1, long p2) {
    if (msg == WM_COMMAND) {
        // The id is the low 16 bits of p1, so 0x10002 closes the dialog with result 2, and results
        // stay within 0 to 65535.
        dismissDialog(dialog, static_cast<int>(p1 & 0xFFFF));
        return 0;
    }
    return defaultProc(dialog, msg, p1, p2);
}

std::string dialogItemText(Window dialog, int itemId) {
    return detail::itemText(detail::dialogItem(dialog, itemId));
}

// An unknown id changes nothing. In a button's text "~" marks the mnemonic, as in the template; a
// label takes the text as it stands.
void setDialogItemText(Window dialog, int itemId, std::string_view text) {
    QWidget* widget = detail::dialogItem(dialog, itemId);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(qs(text));  // cut to the limit, as typing would be
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(qs(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qs(detail::toQtMnemonics(text)));
    }
}

void setTextLimit(Window dialog, int itemId, int limit) {
    if (auto* edit = qobject_cast<QLineEdit*>(detail::dialogItem(dialog, itemId))) {
        // QLineEdit also cuts text already in the field when the new limit is shorter.
        edit->setMaxLength(limit);
    }
}

void setDialogItemFocus(Window dialog, int itemId) {
    detail::DialogState* state = detail::dialogState(dialog);
    QWidget* widget = detail::dialogItem(dialog, itemId);
    if (state == nullptr || widget == nullptr || widget->focusPolicy() == Qt::NoFocus) {
        return;
    }
    // Set only once the request is known to work: a label or an unknown id has returned above, and
    // dialogBox still picks the first entry field.
    state->focusSet = true;
    widget->setFocus(Qt::OtherFocusReason);
}

int messageBox(Window owner, std::string_view text, std::string_view title, unsigned style) {
    if (!detail::onMainThread()) {
        return 0;
    }
    QMessageBox::Icon icon = QMessageBox::Critical;
    // The whole icon digit is compared, not single bits, because MB_INFORMATION (0x30) contains
    // the bit of MB_WARNING (0x20). MB_YESNO | MB_WARNING is 0x24: 0x20 picks the warning icon and
    // 0x04 the Yes and No buttons. An icon value not matched here, 0 included, keeps the critical
    // icon.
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
    return detail::runMessageBox(box, owner);
}

int messageBox(Window owner, std::string_view text, std::string_view title, BoxButton button, bool german) {
    if (!detail::onMainThread()) {
        return 0;
    }
    const bool ok = button == BoxButton::Ok;
    const QMessageBox::StandardButton standard = ok ? QMessageBox::Ok : QMessageBox::Cancel;
    QMessageBox box(QMessageBox::NoIcon, qs(title), qs(text), standard, detail::ownerWidget(owner));
    // The program's own word on the one button, not Qt's ("OK"), and no
    // picture on it either, as on the dialogs' buttons.
    QAbstractButton* only = box.button(standard);
    // Changing the text leaves the button's standard identity alone, so exec() still reports Ok or
    // Cancel to runMessageBox. The language matters for Cancel only.
    only->setText(QString::fromUtf8(ok ? "Ok" : german ? "Abbruch" : "Cancel"));
    only->setIcon(QIcon());
    // Escape and the close button press it too.
    box.setEscapeButton(only);
    return detail::runMessageBox(box, owner);
}

std::optional<std::string> fileBox(Window owner, std::string_view title) {
    if (!detail::onMainThread()) {
        return std::nullopt;
    }
    QFileDialog box(detail::ownerWidget(owner), qs(title), QDir::currentPath());
    // With Qt's own dialog, the registered widget is the one on the screen, and the translations
    // from setLanguage apply to it.
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setAcceptMode(QFileDialog::AcceptOpen);

    const Window handle = detail::addBoxWindow(&box, owner);
    const int accepted = box.exec();
    std::optional<std::string> path;
    if (accepted == QDialog::Accepted && !box.selectedFiles().isEmpty()) {
        path = QDir::toNativeSeparators(box.selectedFiles().front()).toStdString();
    }
    // The observer gets a view of a temporary string that lasts just for this call, so it must
    // copy a path it wants to keep.
    detail::removeBoxWindow(handle, path ? DID_OK : DID_CANCEL, path.value_or(""));
    detail::reactivateOwner(owner);
    return path;
}

bool setLanguage(bool german) {
    if (!detail::onMainThread()) {
        return false;
    }
    // The old translator goes first in either case: asking for German twice does not stack two,
    // and a failed load below leaves the texts in English.
    if (detail::gGermanQt) {
        QCoreApplication::removeTranslator(detail::gGermanQt);
        delete detail::gGermanQt;
    }
    if (!german) {
        return true;
    }
    // Owned by the application, so a translator never outlives it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Looks for the most specific name first, qtbase_de_DE, then falls back to qtbase_de.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    detail::gGermanQt = translator;
    return true;
}

}  // namespace quarvel::platform
