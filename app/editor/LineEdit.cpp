/*
 * Keeps a field's width, hint and blink in step with its text, selection and focus. The blink is a
 * loop of two fades, each starting the other when it finishes; only pulseUp can end it, once the
 * focus is gone or there is unselected text. The fades act through setPulse, which rewrites the
 * style sheet. Choosing a type action empties the field and stores the new label and type before
 * setFieldType_Id is emitted, so its receivers read the new state.
 */
#include "LineEdit.h"

#include "FieldType.h"
#include "FieldTypeName.h"
#include "LineEditPrivate.h"
#include "PulseAnimation.h"
#include "ThemeFont.h"

#include <QAction>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTextOption>

namespace {

// focusInEvent knows the when field by this label, not by its type id, and does not start its
// blink.
const QString WhenLabel = QStringLiteral("<when>");
const int WhenTypeId = Tavix::FieldType::WhenId;

// The field's look with the given text and selection colours.
QString styleSheetWith(const QString& color, const QString& selectionColor)
{
    return QStringLiteral("#LineEdit {border: 0px solid gray; padding: 0px 0px 0px 0px; "
                          "background-color: rgba(255, 255, 255, 0);color: %1;selection-color: %2;"
                          "selection-background-color: rgba(255, 255, 255, 0); }")
        .arg(color, selectionColor);
}

// The action's own text is the shown name, so the type's plain name travels in this property to
// become the label.
const char* const TypeNameProperty = "fieldTypeName";

QString whiteWithAlpha(int alpha)
{
    return QStringLiteral("rgba(255, 255, 255, %1)").arg(alpha);
}

} // namespace

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
    , d(new LineEditPrivate)
{
    // The style sheet selects by this object name; under another name the look and the blink would
    // not apply.
    setObjectName(QStringLiteral("LineEdit"));
    setStyleSheet(styleSheetWith(QStringLiteral("white"), QStringLiteral("white")));
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setInputMethodHints(Qt::ImhNoPredictiveText);
    setFont(ThemeFont::font(32));

    connect(this, &QLineEdit::textChanged, this, &LineEdit::adjustSize);
    // The row re-emits every change of its fields' texts.
    if (parent && parent->metaObject()->indexOfSignal("textChanged(QString)") >= 0)
        connect(this, SIGNAL(textChanged(QString)), parent, SIGNAL(textChanged(QString)));

    d->pulseUpAnimation = PulseAnimation::fadeOut(this);
    d->pulseDownAnimation = PulseAnimation::fadeIn(this);
    connect(d->pulseUpAnimation, &QAbstractAnimation::finished, this, &LineEdit::pulseDown);
    connect(d->pulseDownAnimation, &QAbstractAnimation::finished, this, &LineEdit::pulseUp);
}

// Runs while d still exists, as the members go after this body. The actions can be deleted at once
// here, unlike in setFieldTypes.
LineEdit::~LineEdit()
{
    delete d->pulseUpAnimation;
    delete d->pulseDownAnimation;
    clearActions(false);
}

QString LineEdit::label() const
{
    return d->label;
}

void LineEdit::setLabel(const QString& label)
{
    d->label = label;
    adjustSize();
    update();
}

int LineEdit::typeId() const
{
    return d->typeId;
}

void LineEdit::setTypeId(int id)
{
    d->typeId = id;
}

bool LineEdit::isTyped() const
{
    return d->typed;
}

void LineEdit::setTyped(bool typed)
{
    d->typed = typed;
}

Tavix::Field* LineEdit::field() const
{
    return d->field;
}

void LineEdit::setField(Tavix::Field* field)
{
    d->field = field;
}

int LineEdit::pulse() const
{
    return d->pulse;
}

void LineEdit::setPulse(int value)
{
    // Small steps add up: the look changes only once the alpha moved by more than 20.
    if (qAbs(value - d->pulse) <= 20)
        return;
    // With a selection only the selected text fades and the rest stays opaque; otherwise the text
    // colour fades. From a pulse of 255, a value of 235 is skipped and 234 is applied.
    if (hasSelectedText())
        setStyleSheet(styleSheetWith(whiteWithAlpha(255), whiteWithAlpha(value)));
    else
        setStyleSheet(styleSheetWith(whiteWithAlpha(value), whiteWithAlpha(255)));
    d->pulse = value;
}

bool LineEdit::isPulsing() const
{
    return d->pulseUpAnimation->state() == QAbstractAnimation::Running
        || d->pulseDownAnimation->state() == QAbstractAnimation::Running;
}

void LineEdit::setFieldTypes(const QList<Tavix::FieldType*>& types)
{
    // The menus are rebuilt while one of their actions reports its trigger: the old
    // actions go once control is back in the event loop.
    clearActions(true);
    for (const Tavix::FieldType* type : types) {
        // The menu names the type as the settings do ("place"); the field shows "<place>".
        auto* action = new QAction(fieldTypeShownName(type->name), this);
        action->setData(type->field_type_id);
        action->setProperty(TypeNameProperty, type->name);
        connect(action, &QAction::triggered, this, &LineEdit::actionTriggered);
        addAction(action);
    }
}

void LineEdit::startPulse()
{
    pulseUp();
}

void LineEdit::clearActions(bool later)
{
    // A copy, since removeAction changes the widget's own list. Disconnecting keeps an action that
    // still awaits deletion from changing the field.
    const QList<QAction*> old = actions();
    for (QAction* action : old) {
        disconnect(action, &QAction::triggered, this, &LineEdit::actionTriggered);
        removeAction(action);
        if (later)
            action->deleteLater();
        else
            delete action;
    }
}

void LineEdit::actionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int id = action->data().toInt();
    // Emits textChanged if there was text, while the label and type are still the old ones.
    setText(QString());
    d->label = action->property(TypeNameProperty).toString();
    d->typeId = id;
    d->typed = id != WhenTypeId;
    // The old Field keeps the type its token names; saving gives this field a new one.
    d->field = nullptr;
    adjustSize();
    update();
    emit setFieldType_Id(id);
}

// The hint counts as the text while the field is empty: an advance of 90 gives a width of 100.
void LineEdit::adjustSize()
{
    const QString shown = text().isEmpty() ? d->label : text();
    setFixedWidth(fontMetrics().horizontalAdvance(shown) + 10);
}

void LineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (text().isEmpty()) {
        QPainter painter(this);
        painter.drawText(QRectF(0, 0, width(), height()), d->label, QTextOption(Qt::AlignVCenter));
    }
    // An unchanged width alters nothing, so painting does not set off endless repaints.
    adjustSize();
}

void LineEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    adjustSize();
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (d->selectOnFocus)
        selectAll();
    // Set before pulseUp, which does nothing without it.
    d->focused = true;
    if (d->label != WhenLabel)
        pulseUp();
}

void LineEdit::focusOutEvent(QFocusEvent* event)
{
    d->focused = false;
    // Read before the base class handles the event, which may clear the selection; the next
    // focus-in selects the text again if it was selected now.
    d->selectOnFocus = hasSelectedText();
    QLineEdit::focusOutEvent(event);
}

void LineEdit::pulseUp()
{
    if (!d->focused)
        return;
    if (hasSelectedText() || text().isEmpty())
        d->pulseUpAnimation->start();
}

// Does not ask for the focus: a field left in the middle of a fade still fades back in, and
// pulseUp then stops the loop.
void LineEdit::pulseDown()
{
    d->pulseDownAnimation->start();
}
