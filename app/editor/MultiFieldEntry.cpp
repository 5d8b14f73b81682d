#include "MultiFieldEntry.h"

#include "Alarm.h"
#include "Binary.h"
#include "Config.h"
#include "Field.h"
#include "FieldType.h"
#include "FormatWords.h"
#include "LineEdit.h"
#include "MultiFieldEntryPrivate.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "PickerLook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

using Tavix::Field;
using Tavix::FieldType;
using Tavix::Pool;
using Tavix::Todo;

namespace {

const int ActionType = FieldType::ActionId;
const int WhenType = FieldType::WhenId;
const int FieldSpacing = 15;
const QString ActionLabel = QStringLiteral("<action>");
const QString WhenToken = QStringLiteral("%-1%");

MultiFieldEntry::AlarmSaver& alarmSaver()
{
    static MultiFieldEntry::AlarmSaver saver;
    return saver;
}

bool isWhen(const LineEdit* field)
{
    return field && field->typeId() == WhenType;
}

bool isEmptyFreeText(const LineEdit* field)
{
    return field && field->text().isEmpty() && field->label().isEmpty();
}

// A key that puts text into a field or deletes some: it changes what the field says.
// Navigation, Escape, Tab, function keys and shortcuts do not.
bool editsText(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// What a word of a format string names: a field type (the id, 0 and up), the when
// field ("%-1%"), another placeholder (no field can fill it) or typed text.
enum class WordKind { Typed, When, OtherPlaceholder, Text };

WordKind wordKind(const QString& word, int* typeId)
{
    QStringRef number;
    if (!Tavix::FormatWords::findPlaceholder(QStringRef(&word), &number))
        return WordKind::Text;
    bool ok = false;
    const int id = number.toInt(&ok);
    if (ok && id == -1)
        return WordKind::When;
    if (!ok || id < 0)
        return WordKind::OtherPlaceholder;
    *typeId = id;
    return WordKind::Typed;
}

QDateTime noDate()
{
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
}

MultiFieldEntryPrivate::Caret caretOf(LineEdit* field)
{
    MultiFieldEntryPrivate::Caret caret;
    caret.field = field;
    if (!field)
        return caret;
    caret.cursor = field->cursorPosition();
    if (field->hasSelectedText()) {
        caret.selectionStart = field->selectionStart();
        caret.selectionLength = field->selectedText().length();
    }
    return caret;
}

} // namespace

void MultiFieldEntry::setAlarmSaver(const AlarmSaver& saver)
{
    alarmSaver() = saver;
}

MultiFieldEntry::MultiFieldEntry(QWidget* parent)
    : QWidget(parent)
    , d(new MultiFieldEntryPrivate)
{
    setObjectName(QStringLiteral("MultiFieldEntry"));
    resize(781, 80);
    setMinimumSize(781, 80);
    d->background = ThemeEngine::instance()->pixmap(QStringLiteral("InputBg"))
                        .scaled(781, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("hBoxLayout"));
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(10);
    outer->setAlignment(Qt::AlignVCenter);

    d->scrollArea = new QScrollArea(this);
    d->scrollArea->setObjectName(QStringLiteral("scrollArea"));
    d->scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    d->scrollArea->setWidgetResizable(true);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scrollArea->setFrameShape(QFrame::NoFrame);
    d->scrollArea->setStyleSheet(QStringLiteral("background: transparent;"));

    d->scrollAreaWidgetContents = new QWidget(d->scrollArea);
    d->scrollAreaWidgetContents->setObjectName(QStringLiteral("d->scrollAreaWidgetContents"));
    d->scrollAreaWidgetContents->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    d->scrollAreaWidgetContents->setStyleSheet(QStringLiteral("background: transparent;"));
    d->scrollArea->setWidget(d->scrollAreaWidgetContents);
    // The row scrolls by dragging, as every list does; a drag never selects a field.
    QScroller::grabGesture(d->scrollArea->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(d->scrollArea->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);

    d->lineEditLayout = new QHBoxLayout(d->scrollAreaWidgetContents);
    d->lineEditLayout->setObjectName(QStringLiteral("d->lineEditLayout"));
    d->lineEditLayout->setAlignment(Qt::AlignLeft);
    d->lineEditLayout->setSpacing(FieldSpacing);

    d->backspaceButton = new QPushButton(this);
    d->backspaceButton->setObjectName(QStringLiteral("backspaceButton"));
    d->backspaceButton->setStyleSheet(
        QStringLiteral("QPushButton {border-image: url(:/Theme/BackspaceNormal); }"
                       "QPushButton:pressed {border-image: url(:/Theme/BackspacePressed); }"));
    d->backspaceButton->setMinimumSize(84, 64);
    d->backspaceButton->setMaximumSize(84, 64);
    // The field keeps the focus and its selection, so the button acts as the key would.
    d->backspaceButton->setFocusPolicy(Qt::NoFocus);
    connect(d->backspaceButton, &QPushButton::clicked, this, &MultiFieldEntry::backspaceButtonClicked);

    outer->addWidget(d->scrollArea);
    outer->addWidget(d->backspaceButton, 0);

    d->marker = new QLabel(this);
    d->marker->setObjectName(QStringLiteral("marker"));
    d->marker->setPixmap(QPixmap(QStringLiteral(":/Theme/Marker")));
    d->marker->setGeometry(0, height() - 16, 29, 16);
    d->marker->hide();

    d->config = Config::instance();
    setFocus(Qt::OtherFocusReason);
}

MultiFieldEntry::~MultiFieldEntry() = default;

// ---- the model -------------------------------------------------------------

void MultiFieldEntry::setTodo(Todo* todo)
{
    d->todo = todo;
    loadFormatString(todo ? todo->format_string : QString());
}

Todo* MultiFieldEntry::todo() const
{
    return d->todo;
}

void MultiFieldEntry::loadFormatString(const QString& format)
{
    deleteAllFields();
    d->selected = nullptr;
    if (format.isEmpty())
        return;

    // What each word shows, read under the store lock; the fields are made after it, as
    // making them asks the editor to select each one.
    struct Word {
        int typeId;
        Field* field;
        QString text;
        QString token; // an unmatched token, kept as it was
    };
    QList<Word> words;
    {
        Tavix::StoreLocker locker;
        Pool* pool = Pool::instance();
        QHash<int, int> used;
        for (const QString& word : format.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            int id = -1;
            const WordKind kind = wordKind(word, &id);
            if (kind == WordKind::Typed) {
                // The k-th token of a type stands for the k-th Field of that type. A token of
                // a type the store lacks, or with no Field left for it, shows the word itself
                // and is written back as it was while nobody changes it.
                const int k = used.value(id);
                used.insert(id, k + 1);
                FieldType* type = pool->fieldTypeById(id);
                const QList<Field*> fields = (type && d->todo) ? d->todo->fieldByType(type) : QList<Field*>();
                if (k < fields.size())
                    words.append({id, fields.at(k), fields.at(k)->value, QString()});
                else
                    words.append({LineEdit::NoType, nullptr, word, word});
            } else if (kind == WordKind::When) {
                words.append({WhenType, nullptr, d->todo ? d->todo->readableDate() : QString(), QString()});
            } else if (kind == WordKind::OtherPlaceholder) {
                words.append({LineEdit::NoType, nullptr, word, word});
            } else {
                words.append({LineEdit::NoType, nullptr, Tavix::FormatWords::text(QStringRef(&word)), QString()});
            }
        }
    }

    for (const Word& word : qAsConst(words)) {
        LineEdit* e = addField(word.typeId);
        e->setText(word.text);
        if (!word.token.isEmpty())
            d->unmatchedTokens.insert(e, word.token);
        if (word.field) {
            e->setField(word.field);
            e->setTyped(true);
            d->loadedFields.insert(word.field);
        }
    }
}

bool MultiFieldEntry::storesField(const LineEdit* e) const
{
    return e->isTyped() && e->typeId() != LineEdit::NoType && e->typeId() != WhenType
        && Pool::instance()->fieldTypeById(e->typeId());
}

QString MultiFieldEntry::formatString() const
{
    QString format;
    for (const LineEdit* e : qAsConst(d->lineEdits)) {
        if (e->typeId() == WhenType && !e->text().isEmpty()) {
            format += WhenToken + QLatin1Char(' ');
        } else if (storesField(e)) {
            if (e->text().isEmpty())
                tWarning() << "Multi Field Entry warning! Empty field.";
            else
                format += QStringLiteral("%%1% ").arg(e->typeId());
        } else {
            // Free text, and the text of a type the store does not know: escaped, so that
            // it reads back as typed and as one field.
            const QString token = d->unmatchedTokens.value(const_cast<LineEdit*>(e));
            if (!token.isEmpty() && token == e->text())
                format += token + QLatin1Char(' ');
            else
                format += Tavix::FormatWords::escape(e->text()) + QLatin1Char(' ');
        }
    }
    return format;
}

bool MultiFieldEntry::isEmptyAction(const LineEdit* e) const
{
    return e->isTyped() && e->typeId() != LineEdit::NoType && e->label() == ActionLabel && e->text().isEmpty();
}

QString MultiFieldEntry::emptyActionText(const QString& fallback) const
{
    return d->todo && !d->todo->binaries->isEmpty() ? d->todo->binaries->first()->note : fallback;
}

void MultiFieldEntry::fillEmptyAction(LineEdit* e, const QString& fallback)
{
    if (!isEmptyAction(e))
        return;
    e->setText(emptyActionText(fallback));
    e->setTyped(true);
}

QString MultiFieldEntry::text() const
{
    // Read only: the row's title for others (the attachment player) never changes a field.
    // An empty action reads as what saving would put into it.
    QString all;
    for (const LineEdit* e : qAsConst(d->lineEdits))
        all += (isEmptyAction(e) ? emptyActionText(QString()) : e->text()) + QLatin1Char(' ');
    return all;
}

void MultiFieldEntry::writeFields()
{
    finishTypedDate(false);
    dropEmptyWordsPlace();
    Todo* todo = d->todo;
    if (!todo) {
        tWarning() << "The field row has no task to write to";
        return;
    }
    if (!todo->alarms->isEmpty() && alarmSaver())
        alarmSaver()(todo);
    // Filling a field reports its new text to the editor: done before the store is locked.
    for (LineEdit* e : qAsConst(d->lineEdits))
        fillEmptyAction(e, QStringLiteral("Action"));

    Tavix::StoreLocker locker;
    Pool* pool = Pool::instance();

    // Fields that the row showed and no field of it holds any more leave the task. Fields
    // it never showed (no word of the format string names them) stay as they are.
    QList<Field*> gone;
    for (Field* f : qAsConst(*todo->fields)) {
        if (!d->loadedFields.contains(f))
            continue;
        bool held = false;
        for (const LineEdit* e : qAsConst(d->lineEdits)) {
            if (e->field() == f && storesField(e) && !e->text().isEmpty()) {
                held = true;
                break;
            }
        }
        if (!held)
            gone.append(f);
    }
    for (Field* f : qAsConst(gone))
        todo->removeField(f);

    for (LineEdit* e : qAsConst(d->lineEdits)) {
        if (!e->isTyped() || e->typeId() == LineEdit::NoType || e->typeId() == WhenType || e->text().isEmpty())
            continue;
        FieldType* type = pool->fieldTypeById(e->typeId());
        if (!type) {
            // Such a Field could never be saved; the text goes into the words instead.
            tError() << "Invalid field type" << e->typeId() << "- the text is kept as words";
            e->setField(nullptr);
            continue;
        }
        Field* f = e->field();
        if (!f) {
            f = pool->newField();
            f->setFieldType(type);
            e->setField(f);
        }
        bool ok = false;
        const uint contact = d->values.value(e).value(0).toUInt(&ok);
        if (d->values.value(e).contains(0) && ok) {
            f->contact_id = QStringLiteral("QCONTACTLOCALID:%1").arg(contact);
            f->modified();
        } else if (d->contactDropped.contains(e) && !f->contact_id.isEmpty()) {
            // The text no longer names the contact that was chosen for it.
            f->contact_id.clear();
            f->modified();
        }
        f->value = e->text();
        f->modified();
        if (f->todo != todo)
            todo->addField(f);
    }

    todo->format_string = formatString();
    todo->note = todo->readableFormatString();
    todo->modified();
}

QList<FieldType*> MultiFieldEntry::availableFieldTypes() const
{
    QList<FieldType*> types = *Pool::instance()->field_types;
    bool hasAction = false;
    bool hasWhen = false;
    for (const LineEdit* e : qAsConst(d->lineEdits)) {
        hasAction = hasAction || e->typeId() == ActionType;
        hasWhen = hasWhen || e->typeId() == WhenType;
    }
    types.erase(std::remove_if(types.begin(), types.end(),
                               [=](const FieldType* t) {
                                   return (hasAction && t->field_type_id == ActionType)
                                       || (hasWhen && t->field_type_id == WhenType);
                               }),
                types.end());
    return types;
}

int MultiFieldEntry::fieldTypeAt(int index) const
{
    const LineEdit* e = lineEditAt(index);
    if (!e || e->typeId() == LineEdit::NoType)
        return -2;
    return e->typeId();
}

LineEdit* MultiFieldEntry::lineEditAt(int index) const
{
    return d->lineEdits.value(index, nullptr);
}

int MultiFieldEntry::lineEditCount() const
{
    return d->lineEdits.size();
}

int MultiFieldEntry::selectedIndex() const
{
    return d->selected ? d->lineEdits.indexOf(d->selected) : -1;
}

LineEdit* MultiFieldEntry::addField(int fieldTypeId)
{
    auto* e = new LineEdit(this);
    e->installEventFilter(this);
    d->lineEditLayout->addWidget(e, 0);
    d->lineEdits.append(e);
    // On a shown row the field shows at once, so that it can take the focus now.
    if (isVisible())
        e->show();
    connect(e, &QLineEdit::textEdited, this, [this, e] {
        d->edited.insert(e);
        // A chosen contact belongs to the text it was chosen with.
        if (d->values.contains(e))
            d->values[e].remove(0);
        d->contactDropped.insert(e);
    });

    e->setTyped(fieldTypeId != LineEdit::NoType && fieldTypeId != WhenType);
    if (fieldTypeId == -1) {
        const QList<FieldType*> available = availableFieldTypes();
        if (available.isEmpty()) {
            // Every type is in the row already: the user types free words.
            e->setTyped(false);
        } else {
            e->setTypeId(available.first()->field_type_id);
            e->setLabel(available.first()->name);
        }
    } else if (fieldTypeId != LineEdit::NoType) {
        e->setTypeId(fieldTypeId);
        const FieldType* type = Pool::instance()->fieldTypeById(fieldTypeId);
        e->setLabel(type ? type->name : QString());
    }
    connect(e, &LineEdit::setFieldType_Id, this, &MultiFieldEntry::setFieldTypeId);
    updateFieldTypeMenus();

    emit nthLineEditClicked(d->lineEdits.size() - 1);
    if (d->selected && d->lineEdits.contains(d->selected)) {
        if (isWhen(d->selected))
            emit whenLineEditSelected();
        else
            d->selected->selectAll();
    }
    return e;
}

void MultiFieldEntry::addNextField()
{
    if (d->lineEdits.isEmpty()) {
        addField(ActionType);
        emit textChanged(QString());
        return;
    }
    const LineEdit* action = nullptr;
    for (const LineEdit* e : qAsConst(d->lineEdits)) {
        if (e->typeId() == ActionType) {
            action = e;
            break;
        }
    }
    const int i = action ? d->config->actionsList.indexOf(action->text()) : -1;
    if (i < 0) {
        addField(-1);
    } else {
        QStringList ids = d->config->fieldsList.value(i).split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (d->lineEdits.size() >= ids.size()) {
            addField(-1);
        } else {
            for (const LineEdit* e : qAsConst(d->lineEdits)) {
                if (e->typeId() != LineEdit::NoType)
                    ids.removeOne(QString::number(e->typeId()));
            }
            bool ok = false;
            const int next = ids.isEmpty() ? -1 : ids.first().toInt(&ok);
            addField(ok ? next : -1);
        }
    }
    emit textChanged(QString());
}

void MultiFieldEntry::setFieldValue(int key, const QVariant& value)
{
    if (!d->selected) {
        tWarning() << "A value was chosen with no field selected; it is dropped";
        return;
    }
    d->values[d->selected].insert(key, value);
}

QVariant MultiFieldEntry::fieldValue(LineEdit* lineEdit, int key) const
{
    return d->values.value(lineEdit).value(key);
}

void MultiFieldEntry::setSelectedFieldUntyped()
{
    // A field that shows one of the task's Fields as loaded stays that Field, whatever the
    // value lists offer for it: only the user's typing, removing the field or retyping it
    // through its menu drops it.
    if (!d->selected || (d->selected->field() && !d->edited.contains(d->selected)))
        return;
    d->selected->setTyped(false);
    updateFieldTypeMenus();
}

// ---- selection and layout ----------------------------------------------------

void MultiFieldEntry::selectLineEdit(int index)
{
    selectLineEdit(lineEditAt(index));
}

void MultiFieldEntry::selectLineEdit(LineEdit* e)
{
    if (!e || !d->lineEdits.contains(e))
        return;
    // The selection leaves a date being typed: what was typed is read first.
    if (d->typedDate && d->typedDate != e)
        finishTypedDate();
    updateFieldTypeMenus();
    d->selected = e;
    // A fresh focus-in restarts the field's blink.
    if (e->hasFocus())
        e->clearFocus();
    e->selectAll();
    e->setFocus(Qt::MouseFocusReason);
    ensureSelectedVisible();
    update();
}

void MultiFieldEntry::ensureSelectedVisible()
{
    if (!d->selected)
        return;
    int left = 0;
    for (const LineEdit* e : qAsConst(d->lineEdits)) {
        if (e == d->selected)
            break;
        left += e->width() + FieldSpacing;
    }
    // A scroll still running towards an earlier selection (each field of a task being
    // opened is selected in turn) gives way to this one.
    if (d->scrollAnimation)
        d->scrollAnimation->stop();
    QScrollBar* bar = d->scrollArea->horizontalScrollBar();
    const int c = left + d->selected->width() - d->scrollArea->viewport()->width();
    const int v = bar->value();
    const int target = (v < c + 8 || left < v) ? c + 23 : v;
    if (bar->maximum() < target)
        bar->setMaximum(target);
    if (target == v)
        return;
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setStartValue(v);
    animation->setEndValue(target);
    animation->setDuration(qAbs(target - v));
    animation->setEasingCurve(QEasingCurve::OutQuad);
    d->scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MultiFieldEntry::removeLineEdit(LineEdit* e)
{
    const int i = d->lineEdits.indexOf(e);
    if (i < 0)
        return;
    d->lineEdits.removeAt(i);
    d->values.remove(e);
    d->contactDropped.remove(e);
    d->edited.remove(e);
    d->unmatchedTokens.remove(e);
    d->lineEditLayout->removeWidget(e);
    d->lineEditLayout->update();
    e->removeEventFilter(this);
    e->close();
    e->deleteLater();
    if (d->selected == e)
        d->selected = nullptr;
    if (d->typedDate == e)
        d->typedDate = nullptr;
    if (d->wordsPlace == e)
        d->wordsPlace = nullptr;
    emit nthLineEditClicked(i > 0 ? i - 1 : 0);
}

void MultiFieldEntry::updateFieldTypeMenus()
{
    const QList<FieldType*> types = availableFieldTypes();
    for (LineEdit* e : qAsConst(d->lineEdits))
        e->setFieldTypes(types);
}

void MultiFieldEntry::deleteAllFields()
{
    const QList<LineEdit*> fields = d->lineEdits;
    d->lineEdits.clear();
    d->values.clear();
    d->contactDropped.clear();
    d->unmatchedTokens.clear();
    d->loadedFields.clear();
    d->edited.clear();
    d->selected = nullptr;
    d->typedDate = nullptr;
    d->wordsPlace = nullptr;
    qDeleteAll(fields);
}

// ---- slots -------------------------------------------------------------------

void MultiFieldEntry::setFieldTypeId(int)
{
    updateFieldTypeMenus();
    emit nthLineEditClicked(d->lineEdits.indexOf(qobject_cast<LineEdit*>(sender())));
}

void MultiFieldEntry::setLineEditField(const QString& text)
{
    if (d->lineEdits.isEmpty()) {
        addNextField();
        d->selected = d->lineEdits.last();
    }
    LineEdit* e = d->selected;
    if (e) {
        e->setText(text);
        e->setTyped(!isWhen(e));
        if (d->values.value(e).contains(0))
            d->contactDropped.remove(e);
        else
            d->contactDropped.insert(e);
    }
    if (e && e == d->lineEdits.last()) {
        addNextField();
        selectLineEdit(d->lineEdits.last());
    } else {
        const int i = d->lineEdits.indexOf(e);
        emit nthLineEditClicked(i >= 0 ? i + 1 : 0);
    }
}

void MultiFieldEntry::backspaceButtonClicked()
{
    LineEdit* e = d->selected;
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(e, &key);
}

// ---- events ------------------------------------------------------------------

void MultiFieldEntry::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), d->background);
    if (!d->selected || !d->lineEdits.contains(d->selected)) {
        d->marker->hide();
        return;
    }
    const int centre = d->selected->mapTo(this, QPoint(d->selected->width() / 2, 0)).x();
    const QPoint at(centre - d->marker->width() / 2, height() - 16);
    if (d->marker->pos() != at)
        d->marker->move(at);
    d->marker->show();
}

void MultiFieldEntry::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->pressedOnSelected = false;
    d->scrollArea->horizontalScrollBar()->setValue(0);
    if (d->lineEdits.isEmpty())
        addNextField();
}

void MultiFieldEntry::hideEvent(QHideEvent* event)
{
    d->scrollArea->horizontalScrollBar()->setValue(0);
    d->todo = nullptr;
    deleteAllFields();
    QWidget::hideEvent(event);
}

void MultiFieldEntry::mousePressEvent(QMouseEvent* event)
{
    finishTypedDate();
    if (d->lineEdits.isEmpty()) {
        addNextField();
        return;
    }
    bool awaitsValue = false;
    for (const LineEdit* e : qAsConst(d->lineEdits))
        awaitsValue = awaitsValue || (e->text().isEmpty() && !e->label().isEmpty());
    if (!awaitsValue) {
        const LineEdit* last = d->lineEdits.last();
        const int x = d->scrollAreaWidgetContents->mapFrom(this, event->pos()).x();
        if (x > last->x() + last->width()) {
            if (isEmptyFreeText(d->selected))
                removeLineEdit(d->selected);
            addNextField();
            return;
        }
    }
    LineEdit* e = d->selected;
    const int p = e ? e->cursorPosition() : 0;
    emit nthLineEditClicked(selectedIndex());
    e = d->selected;
    if (!e || isWhen(e))
        return;
    if (e->cursorPosition() != p) {
        e->deselect();
        e->setCursorPosition(p);
    }
}

bool MultiFieldEntry::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<LineEdit*>(watched);
    if (!field || !d->lineEdits.contains(field))
        return QWidget::eventFilter(watched, event);

    // A tap anywhere in the row ends typing a date.
    if (event->type() == QEvent::MouseButtonPress)
        finishTypedDate();
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(field, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        return mousePress(field, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(field, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return true;
    case QEvent::FocusOut:
        // Before the field drops its selected text.
        if (field == d->selected)
            d->focusLeft = caretOf(field);
        Q_FALLTHROUGH();
    case QEvent::FocusIn: {
        // Focus moves while another window is active leave the fields alone.
        const QWidget* host = parentWidget() ? parentWidget() : this;
        return !host->isActiveWindow();
    }
    case QEvent::Resize:
        // Only the field being typed in keeps its end in sight; the others resize as
        // the row is laid out, which must not scroll it.
        if (field == d->selected && field->hasFocus())
            followResize(field);
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool MultiFieldEntry::keyPress(LineEdit* field, QKeyEvent* event)
{
    if (field == d->typedDate)
        return keyInTypedDate(field, event);
    switch (event->key()) {
    case Qt::Key_Backspace:
        return backspaceRule(field);
    case Qt::Key_Left:
        return leftRule(field);
    case Qt::Key_Right:
        return rightRule(field);
    case Qt::Key_Enter:
    case Qt::Key_Return:
        field->end(false);
        return rightRule(field, true);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_AltGr:
        return false;
    default:
        if (!editsText(event))
            return false;
        if (isWhen(field))
            startTypedDate(field);
        else
            field->deselect(); // typed text goes in at the cursor
        return false;
    }
}

bool MultiFieldEntry::backspaceRule(LineEdit* field)
{
    if (d->lineEdits.size() < 2)
        return false;
    if (isWhen(field)) {
        if (!field->text().isEmpty()) {
            emit removeDate();
            field->selectAll();
            return true;
        }
        clearTaskDates();
        emit unsetDateTimes();
        removeLineEdit(field);
        return false;
    }
    if (field->text().isEmpty())
        removeLineEdit(field);
    return false;
}

bool MultiFieldEntry::leftRule(LineEdit* field)
{
    if (!isWhen(field) && field->cursorPosition() != 0)
        return false;
    if (d->selected && d->selected == d->lineEdits.first())
        return true;
    if (isEmptyFreeText(field)) {
        const int i = selectedIndex() - 1;
        removeLineEdit(field);
        emit nthLineEditClicked(i);
    } else {
        emit nthLineEditClicked(selectedIndex() - 1);
    }
    selectAllUnlessWhen();
    return true;
}

bool MultiFieldEntry::rightRule(LineEdit* field, bool moveOn)
{
    const bool atEnd = (isWhen(field) && !field->text().isEmpty())
        || field->cursorPosition() == field->text().length();
    if (!atEnd)
        return false;
    if (d->selected == d->lineEdits.last()) {
        // Return moves on from an empty field, but only once: the new field is empty too.
        for (const LineEdit* e : qAsConst(d->lineEdits)) {
            if (e->text().isEmpty() && !(moveOn && e == field && !isEmptyFreeText(e)))
                return false;
        }
        addNextField();
        return false;
    }
    if (isEmptyFreeText(field)) {
        removeLineEdit(field);
        emit nthLineEditClicked(selectedIndex());
    } else {
        emit nthLineEditClicked(selectedIndex() + 1);
    }
    selectAllUnlessWhen();
    return false;
}

void MultiFieldEntry::selectAllUnlessWhen()
{
    if (isWhen(d->selected))
        emit whenLineEditSelected();
    else if (d->selected)
        d->selected->selectAll();
}

void MultiFieldEntry::clearTaskDates()
{
    if (!d->todo)
        return;
    Tavix::StoreLocker locker;
    d->todo->setStartDate(noDate());
    d->todo->setEndDate(noDate());
    if (!d->todo->alarms->isEmpty())
        d->todo->removeAlarm(d->todo->alarms->first());
}

bool MultiFieldEntry::mousePress(LineEdit* field, QMouseEvent* event)
{
    rememberPress();
    QScrollBar* bar = d->scrollArea->horizontalScrollBar();
    const int scrolled = bar->value();
    const int p = field->cursorPositionAt(event->pos());
    if (field == d->selected) {
        if (field->text().isEmpty())
            d->pressedOnSelected = true;
    } else {
        if (isEmptyFreeText(d->selected))
            removeLineEdit(d->selected);
        if (d->selected)
            d->selected->deselect();
    }
    emit nthLineEditClicked(d->lineEdits.indexOf(field));
    if (isWhen(d->selected)) {
        emit repeatedlyWhenLineEditSelected(p);
    } else if (d->selected == field && !field->text().isEmpty()) {
        // The cursor goes where the user tapped, so that typing goes in there. The row
        // stays where the finger found the text, instead of scrolling to the field's end
        // as a selection does.
        field->deselect();
        field->setCursorPosition(p);
        if (d->scrollAnimation)
            d->scrollAnimation->stop();
        bar->setValue(scrolled);
        showCaret(field);
    } else if (d->selected) {
        d->selected->selectAll();
    }
    return true;
}

bool MultiFieldEntry::mouseRelease(LineEdit* field, QMouseEvent* event)
{
    // A drag that takes a press over ends it for the field with a release of its own,
    // while the row scrolls: the press then selected nothing and moved no caret.
    const QScroller::State scrolling = QScroller::scroller(d->scrollArea->viewport())->state();
    if (scrolling == QScroller::Dragging || scrolling == QScroller::Scrolling)
        undoPress();
    d->pressPending = false;
    if (!d->pressedOnSelected)
        return false;
    if (!field->rect().contains(event->pos())) {
        // The finger left the field (a drag scrolled the row): no menu.
        d->pressedOnSelected = false;
        return true;
    }
    const int p = field->cursorPositionAt(event->pos());
    if (d->selected) {
        // The menu runs its own event loop: the row may be hidden or gone when it returns.
        QPointer<MultiFieldEntry> self(this);
        QMenu menu;
        PickerLook::applyTo(&menu);
        menu.addActions(d->selected->actions());
        menu.exec(event->globalPos());
        if (!self)
            return true;
    }
    emit nthLineEditClicked(d->lineEdits.indexOf(field));
    if (isWhen(d->selected))
        emit repeatedlyWhenLineEditSelected(p);
    else if (d->selected)
        d->selected->selectAll();
    d->pressedOnSelected = false;
    return true;
}

void MultiFieldEntry::rememberPress()
{
    LineEdit* e = d->selected;
    d->press = (e && !e->hasFocus() && d->focusLeft.field == e) ? d->focusLeft : caretOf(e);
    d->pressPending = true;
}

void MultiFieldEntry::undoPress()
{
    if (!d->pressPending)
        return;
    d->pressPending = false;
    LineEdit* e = d->press.field;
    if (!e || !d->lineEdits.contains(e))
        return;
    if (d->selected != e)
        emit nthLineEditClicked(d->lineEdits.indexOf(e));
    // The drag scrolls the row; no scroll to the selection runs against it.
    if (d->scrollAnimation)
        d->scrollAnimation->stop();
    if (d->selected != e || isWhen(e))
        return;
    if (d->press.selectionStart >= 0) {
        e->setSelection(d->press.selectionStart, d->press.selectionLength);
    } else {
        e->deselect();
        e->setCursorPosition(d->press.cursor);
    }
}

void MultiFieldEntry::showCaret(LineEdit* field)
{
    const int margin = 30;
    QScrollBar* bar = d->scrollArea->horizontalScrollBar();
    const int shown = d->scrollArea->viewport()->width();
    const int caret =
        field->mapTo(d->scrollAreaWidgetContents, field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()).x();
    int target = bar->value();
    if (caret > target + shown - margin)
        target = caret - shown + margin;
    else if (caret < target + margin)
        target = qMax(0, caret - margin);
    if (bar->maximum() < target)
        bar->setMaximum(target);
    if (bar->value() != target)
        bar->setValue(target);
}

void MultiFieldEntry::followResize(LineEdit* field)
{
    if (field->cursorPosition() < field->text().length()) {
        // Typing inside the text: the caret and the letters it writes stay in sight.
        showCaret(field);
        return;
    }
    // Scroll at once, so the caret stays in sight while the field grows.
    int left = FieldSpacing;
    for (const LineEdit* e : qAsConst(d->lineEdits)) {
        if (e == field)
            break;
        left += e->width() + FieldSpacing;
    }
    QScrollBar* bar = d->scrollArea->horizontalScrollBar();
    const int need = left + field->width() - d->scrollArea->viewport()->width();
    const int target = bar->value() < need ? need + 4 : bar->value();
    if (bar->maximum() < target)
        bar->setMaximum(target);
    if (bar->value() != target)
        bar->setValue(target);
}
