#include "Dialogs.h"

#include "ColorChoiceDialog.h"
#include "WindowFrame.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

namespace {

// The room either side of a box's title.
const int TitleMargin = 56;
// An input box's field: room for a line of words a finger can reach; the box grows
// around it.
const int InputFieldWidth = 420;
// The room a box of many words leaves either side of it over its window, besides its own
// edges and margins.
const int ManyWordsMargin = 64;

struct AnswererState
{
    QMutex mutex;
    Dialogs::Answerer answerer;
    QList<Dialogs::Request> requests;
};

AnswererState& state()
{
    static AnswererState s;
    return s;
}

// Asks the test's answerer if there is one; false when the real dialog must run.
bool askAnswerer(const Dialogs::Request& request, QVariant* reply)
{
    Dialogs::Answerer answerer;
    {
        QMutexLocker lock(&state().mutex);
        if (!state().answerer)
            return false;
        state().requests.append(request);
        answerer = state().answerer;
    }
    *reply = answerer(request);
    return true;
}

// The button a box falls back on when the answer names none it offers.
QMessageBox::StandardButton fallbackButton(const Dialogs::Request& request)
{
    if (request.defaultButton != QMessageBox::NoButton)
        return request.defaultButton;
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (request.buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

// A box carries its title inside, in bold above its words, and goes undecorated: no
// window manager need be there to show the title, and none shows it half under the
// frame's bar. The box is as wide as its whole title with room either side.
void showTitleInside(QMessageBox* box)
{
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid || box->windowTitle().isEmpty())
        return;
    auto* title = new QLabel(box->windowTitle(), box);
    title->setObjectName(QStringLiteral("boxTitle"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setMinimumWidth(QFontMetrics(font).horizontalAdvance(title->text()) + 2 * TitleMargin);
    title->setContentsMargins(0, 0, 0, 8);
    // The box's own rows move down by one under the title.
    struct Placed
    {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    QList<Placed> placed;
    int columns = 1;
    int wordsColumn = 0;
    while (grid->count() > 0) {
        Placed one{nullptr, 0, 0, 1, 1};
        grid->getItemPosition(0, &one.row, &one.column, &one.rows, &one.columns);
        one.item = grid->takeAt(0);
        columns = qMax(columns, one.column + one.columns);
        if (one.item->widget() && one.item->widget()->objectName() == QLatin1String("qt_msgbox_label"))
            wordsColumn = one.column;
        placed.append(one);
    }
    // It starts where the words start.
    grid->addWidget(title, 0, wordsColumn, 1, columns - wordsColumn);
    for (const Placed& one : qAsConst(placed))
        grid->addItem(one.item, one.row + 1, one.column, one.rows, one.columns, one.item->alignment());
    box->setWindowFlag(Qt::FramelessWindowHint);
}

// A box wraps its words at half the screen's width; many words (a long reason from the
// store) would make it taller than the phone's screen and cut its title and first lines
// off above. Such a box takes the width of the window it stands over instead.
void fitManyWords(QMessageBox* box)
{
    auto* words = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QWidget* owner = box->parentWidget();
    if (!words || !owner)
        return;
    const QWidget* window = owner->window();
    const QRect wrapped = words->fontMetrics().boundingRect(QRect(0, 0, window->width() / 2, 100000),
                                                            Qt::TextWordWrap, words->text());
    if (wrapped.height() > window->height() / 2)
        words->setMinimumWidth(window->width() - 2 * ManyWordsMargin);
}

// The window a box stands over, modal for it. A screen inside a graphics view asks through
// the view's own window: a box of a widget in a scene would be drawn inside the scene with
// the scene's title bar, and leave the view behind it open to drags. A box asked without a
// window stands over the program's top window, so that it shows inside the phone's screen.
QWidget* boxOwner(QWidget* parent)
{
    if (!parent) {
        const auto* frame = Tavix::Platform::WindowFrame::instance();
        QWidget* top = frame ? frame->topWindow() : nullptr;
        return top ? top : QApplication::activeWindow();
    }
    QWidget* window = parent->window();
    while (QGraphicsProxyWidget* proxy = window->graphicsProxyWidget()) {
        QGraphicsScene* scene = proxy->scene();
        const QList<QGraphicsView*> views = scene ? scene->views() : QList<QGraphicsView*>();
        if (views.isEmpty())
            break;
        window = views.first()->window();
    }
    return window;
}

// The program's own box for typed or chosen input: its look, its title inside above the
// words, undecorated, with buttons for a finger.
std::unique_ptr<QInputDialog> newInputDialog(QWidget* parent, const QString& title, const QString& label)
{
    auto dialog = std::make_unique<QInputDialog>(boxOwner(parent));
    dialog->setWindowTitle(title.simplified());
    // The title in bold above the words, in the box's own label.
    const QString heading = dialog->windowTitle().isEmpty()
        ? QString()
        : QStringLiteral("<b>%1</b><br>").arg(dialog->windowTitle().toHtmlEscaped());
    dialog->setLabelText(heading + label.toHtmlEscaped());
    dialog->setStyleSheet(Dialogs::styleSheet()
                          + QStringLiteral("QInputDialog { border: 2px solid rgb(84, 100, 122); }"));
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    return dialog;
}

// Runs a box modal for its owner, which takes the keys back when the box closes: with no
// window manager to hand them on, they would go nowhere until the next tap (Escape would
// not leave the screen under the box).
int execBox(QDialog* box)
{
    const int result = box->exec();
    QWidget* owner = box->parentWidget();
    if (owner && owner->isVisible())
        owner->activateWindow();
    return result;
}

// The box sizes itself to its layout, which it makes only when its kind of input is set:
// the field asks for its width then, or the box stays as narrow as its words.
int execInputDialog(QInputDialog* dialog)
{
    for (QWidget* field : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(field) || qobject_cast<QLineEdit*>(field)
            || qobject_cast<QAbstractSpinBox*>(field))
            field->setMinimumWidth(InputFieldWidth);
    }
    return execBox(dialog);
}

// A button's words without the underlined access key: nobody presses Alt on a touch
// screen, and the themed buttons elsewhere show plain words. "&&" stays a written "&".
QString withoutAccessKey(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            plain.append(text.at(i));
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            plain.append(QLatin1String("&&"));
            ++i;
        }
    }
    return plain;
}

} // namespace

QMessageBox::StandardButton Dialogs::messageBox(QWidget* parent, const Request& request)
{
    QVariant reply;
    Request asked = request;
    asked.parent = parent;
    if (askAnswerer(asked, &reply)) {
        bool ok = false;
        const int button = reply.toInt(&ok);
        if (ok && request.buttons.testFlag(QMessageBox::StandardButton(button)))
            return QMessageBox::StandardButton(button);
        return fallbackButton(request);
    }
    const std::unique_ptr<QMessageBox> box = newMessageBox(parent, request);
    if (request.closeAfterMs > 0) {
        // Nobody may be at the screen: the box must not hold its program for ever.
        QMessageBox* shown = box.get();
        const QMessageBox::StandardButton fallback = fallbackButton(request);
        QTimer::singleShot(request.closeAfterMs, shown, [shown, fallback] { shown->done(fallback); });
    }
    return QMessageBox::StandardButton(execBox(box.get()));
}

std::unique_ptr<QMessageBox> Dialogs::newMessageBox(QWidget* parent, const Request& request)
{
    // The theme has no pictures for questions, notes or warnings, and the platform's small
    // stock ones belong to a light desktop: a box shows its words and buttons alone.
    // A title is one line: a trailing blank or line break would only cut it.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, request.title.simplified(), request.text,
                                             request.buttons, boxOwner(parent));
    // Undecorated, the box keeps an edge of its own against the window under it.
    box->setStyleSheet(styleSheet() + QStringLiteral("QMessageBox { border: 2px solid rgb(84, 100, 122); }"));
    for (QAbstractButton* button : box->buttons())
        button->setText(withoutAccessKey(button->text()));
    showTitleInside(box.get());
    fitManyWords(box.get());
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    return box;
}

QMessageBox::StandardButton Dialogs::messageBox(QWidget* parent, Kind kind, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    Request r;
    r.kind = kind;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return messageBox(parent, r);
}

QMessageBox::StandardButton Dialogs::information(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons)
{
    return messageBox(parent, Information, title, text, buttons);
}

QMessageBox::StandardButton Dialogs::warning(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons)
{
    return messageBox(parent, Warning, title, text, buttons);
}

QMessageBox::StandardButton Dialogs::critical(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    return messageBox(parent, Critical, title, text, buttons);
}

QMessageBox::StandardButton Dialogs::question(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return messageBox(parent, Question, title, text, buttons, defaultButton);
}

QString Dialogs::getText(QWidget* parent, const QString& title, const QString& label,
                         const QString& text, bool* ok)
{
    Request r;
    r.kind = TextInput;
    r.title = title;
    r.text = label;
    r.value = text;
    QVariant reply;
    if (askAnswerer(r, &reply)) {
        const bool confirmed = reply.isValid() && reply.canConvert<QString>();
        if (ok)
            *ok = confirmed;
        return confirmed ? reply.toString() : QString();
    }
    const std::unique_ptr<QInputDialog> dialog = newInputDialog(parent, title, label);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextValue(text);
    const bool confirmed = execInputDialog(dialog.get()) == QDialog::Accepted;
    if (ok)
        *ok = confirmed;
    return confirmed ? dialog->textValue() : QString();
}

QString Dialogs::getItem(QWidget* parent, const QString& title, const QString& label,
                         const QStringList& items, int current, bool* ok, bool editable)
{
    Request r;
    r.kind = ItemInput;
    r.editable = editable;
    r.title = title;
    r.text = label;
    r.items = items;
    r.value = items.value(current);
    QVariant reply;
    if (askAnswerer(r, &reply)) {
        const bool confirmed = reply.isValid() && (editable || items.contains(reply.toString()));
        if (ok)
            *ok = confirmed;
        return confirmed ? reply.toString() : QString();
    }
    const std::unique_ptr<QInputDialog> dialog = newInputDialog(parent, title, label);
    dialog->setComboBoxItems(items);
    dialog->setComboBoxEditable(editable);
    dialog->setTextValue(items.value(current));
    const bool confirmed = execInputDialog(dialog.get()) == QDialog::Accepted;
    if (ok)
        *ok = confirmed;
    return confirmed ? dialog->textValue() : QString();
}

QString Dialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter)
{
    Request r;
    r.kind = OpenFile;
    r.title = caption;
    r.value = dir;
    r.filter = filter;
    QVariant reply;
    if (askAnswerer(r, &reply))
        return reply.isValid() && reply.canConvert<QString>() ? reply.toString() : QString();
    QFileDialog dialog(boxOwner(parent), caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setStyleSheet(styleSheet());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

int Dialogs::getInt(QWidget* parent, const QString& title, const QString& label, int value,
                    int minimum, int maximum, int step, bool* ok)
{
    Request r;
    r.kind = IntInput;
    r.title = title;
    r.text = label;
    r.value = QString::number(qBound(minimum, value, maximum));
    r.minimum = minimum;
    r.maximum = maximum;
    QVariant reply;
    if (askAnswerer(r, &reply)) {
        bool number = false;
        const int answer = reply.toInt(&number);
        const bool confirmed = reply.isValid() && number && answer >= minimum && answer <= maximum;
        if (ok)
            *ok = confirmed;
        return confirmed ? answer : value;
    }
    const std::unique_ptr<QInputDialog> dialog = newInputDialog(parent, title, label);
    dialog->setIntRange(minimum, maximum);
    dialog->setIntStep(step);
    dialog->setIntValue(value);
    const bool confirmed = execInputDialog(dialog.get()) == QDialog::Accepted;
    if (ok)
        *ok = confirmed;
    return confirmed ? dialog->intValue() : value;
}

QColor Dialogs::getColor(const QColor& initial, QWidget* parent, const QString& title)
{
    Request r;
    r.kind = ColorChoice;
    r.title = title;
    r.value = initial.name(QColor::HexArgb);
    QVariant reply;
    if (askAnswerer(r, &reply)) {
        if (!reply.isValid())
            return QColor();
        return reply.canConvert<QColor>() ? reply.value<QColor>() : QColor(reply.toString());
    }
    ColorChoiceDialog dialog(initial, boxOwner(parent));
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? dialog.color() : QColor();
}

QString Dialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter)
{
    Request r;
    r.kind = SaveFile;
    r.title = caption;
    r.value = dir;
    r.filter = filter;
    QVariant reply;
    if (askAnswerer(r, &reply))
        return reply.isValid() && reply.canConvert<QString>() ? reply.toString() : QString();
    QFileDialog dialog(boxOwner(parent), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setStyleSheet(styleSheet());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString Dialogs::styleSheet()
{
    return QStringLiteral(
        "QDialog { background-color: rgb(27, 36, 48); }"
        "QLabel, QCheckBox, QRadioButton { color: white; }"
        "QLineEdit, QComboBox, QAbstractItemView { color: white; background-color: rgb(44, 56, 72);"
        " border: 1px solid rgb(84, 100, 122); border-radius: 6px; padding: 4px 8px;"
        " selection-background-color: rgb(232, 142, 34); }"
        "QComboBox { min-height: 40px; }"
        // The drop-down mark of the program's own choosers, whole, at the field's right end.
        "QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: center right; width: 44px;"
        " border: none; }"
        "QComboBox::down-arrow { image: url(:/Theme/ComboBoxEndNormal); width: 40px; height: 44px; }"
        "QPushButton { color: white; border-image: url(:/Theme/ButtonBg); padding: 8px 24px; min-height: 40px; }"
        "QPushButton:pressed { border-image: url(:/Theme/ButtonBgPressed); }");
}

void Dialogs::setAnswerer(const Answerer& answerer)
{
    QMutexLocker lock(&state().mutex);
    state().answerer = answerer;
    state().requests.clear();
}

QList<Dialogs::Request> Dialogs::requests()
{
    QMutexLocker lock(&state().mutex);
    return state().requests;
}
