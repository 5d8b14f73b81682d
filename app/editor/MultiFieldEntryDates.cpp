// The row's date field as a place to type: a date typed there becomes the task's date;
// any other text goes into a field of its own beside the date, which stays. And the
// place for words that a row showing only the date gets in front of it.
#include "FieldType.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "MultiFieldEntryPrivate.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TypedDate.h"

#include <QHBoxLayout>
#include <QKeyEvent>

using Tavix::Todo;

namespace {

bool showsDate(const LineEdit* field)
{
    return field && field->typeId() == Tavix::FieldType::WhenId;
}

bool isNoDate(const QDateTime& value)
{
    return value == QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// A wall time as a plain count of seconds, free of the device's zone and its gaps.
QDateTime plain(const QDateTime& wall)
{
    return QDateTime(wall.date(), wall.time(), Qt::UTC);
}

} // namespace

LineEdit* MultiFieldEntry::insertField(int index, int fieldTypeId)
{
    LineEdit* e = addField(fieldTypeId);
    const int at = qBound(0, index, d->lineEdits.size() - 1);
    d->lineEdits.move(d->lineEdits.size() - 1, at);
    d->lineEditLayout->removeWidget(e);
    d->lineEditLayout->insertWidget(at, e, 0);
    ensureSelectedVisible();
    return e;
}

void MultiFieldEntry::addWordsBeforeDate()
{
    if (d->lineEdits.isEmpty())
        return;
    for (const LineEdit* e : qAsConst(d->lineEdits)) {
        if (!showsDate(e))
            return;
    }
    d->wordsPlace = insertField(0, Tavix::FieldType::ActionId);
}

void MultiFieldEntry::dropEmptyWordsPlace()
{
    LineEdit* e = d->wordsPlace;
    d->wordsPlace = nullptr;
    if (e && d->lineEdits.size() > 1 && d->lineEdits.contains(e) && e->text().isEmpty())
        removeLineEdit(e);
}

void MultiFieldEntry::takeTypedDate()
{
    finishTypedDate();
}

void MultiFieldEntry::startTypedDate(LineEdit* field)
{
    d->typedDate = field;
    d->shownDate = field->text();
    // The date stays on the line while the user types: typed over the date (selected) or
    // inside it, the text goes in front of it, where it stands once saved, and a blank
    // keeps the two apart. Typed after its end, it follows it.
    const int caret = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    if (d->shownDate.isEmpty() || (!field->hasSelectedText() && caret >= d->shownDate.size()))
        return;
    field->deselect();
    field->setText(QLatin1Char(' ') + d->shownDate);
    field->setCursorPosition(0);
}

bool MultiFieldEntry::keyInTypedDate(LineEdit* field, QKeyEvent* event)
{
    if (d->todo && field->text() == d->todo->readableDate()) {
        // The chooser put a date in since: typing starts afresh over it.
        d->typedDate = nullptr;
        return keyPress(field, event);
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (!field->text().isEmpty())
            return false;
        // All typed text deleted: the date shows again.
        d->typedDate = nullptr;
        field->setText(d->shownDate);
        field->selectAll();
        return true;
    case Qt::Key_Left:
        if (field->cursorPosition() > 0 || field->hasSelectedText())
            return false;
        break;
    case Qt::Key_Right:
        if (field->cursorPosition() < field->text().length() || field->hasSelectedText())
            return false;
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        break;
    default:
        return false;
    }
    // Leaving the field: the typed text is read, then the key moves on as from the date.
    finishTypedDate();
    return keyPress(field, event);
}

void MultiFieldEntry::finishTypedDate(bool reselect)
{
    LineEdit* field = d->typedDate;
    d->typedDate = nullptr;
    if (!field || !d->lineEdits.contains(field))
        return;
    const QString typed = field->text();
    const QString shown = d->shownDate;
    // Nothing typed in the end, or the chooser put a date in since.
    if (typed == shown || (d->todo && typed == d->todo->readableDate()))
        return;
    // What was typed beside a date left whole, or in place of it.
    QString before = typed;
    QString after;
    const int at = shown.isEmpty() ? -1 : typed.indexOf(shown);
    if (at >= 0) {
        before = typed.left(at);
        after = typed.mid(at + shown.size());
    }
    if (applyTypedDate((before + after).trimmed())) {
        field->setText(d->todo->readableDate());
        emit dateTyped();
        return;
    }
    if (shown.isEmpty()) {
        // There was no date to keep: the words stay where they were typed, as free text.
        field->setLabel(QString());
        field->setTypeId(LineEdit::NoType);
        field->setTyped(false);
        updateFieldTypeMenus();
        return;
    }
    // The words go beside the date: before it, or after it where they were typed after it.
    field->setText(shown);
    LineEdit* kept = d->selected;
    if (!after.trimmed().isEmpty())
        insertField(d->lineEdits.indexOf(field) + 1, LineEdit::NoType)->setText(after.trimmed());
    if (!before.trimmed().isEmpty())
        insertField(d->lineEdits.indexOf(field), LineEdit::NoType)->setText(before.trimmed());
    if (reselect && kept && d->lineEdits.contains(kept))
        emit nthLineEditClicked(d->lineEdits.indexOf(kept));
}

bool MultiFieldEntry::applyTypedDate(const QString& text)
{
    Todo* todo = d->todo;
    const TypedDate date(text);
    if (!todo || !date.isValid())
        return false;
    Tavix::StoreLocker locker;
    const QDateTime start = date.hasOffset() ? todo->toDisplayTime(date.value().toUTC()) : date.value();
    QDateTime end = start;
    if (date.isWholeDay()) {
        end = QDateTime(start.date(), QTime(23, 59), Qt::LocalTime);
    } else {
        // A span keeps its length; a whole day, or no date, becomes the moment typed.
        const QDateTime from = todo->startDate(Tavix::Stored);
        const QDateTime to = todo->endDate(Tavix::Stored);
        const bool wholeDay = from.time() == QTime(0, 0) && to.time() == QTime(23, 59);
        if (!isNoDate(from) && !wholeDay && from < to) {
            const QDateTime moved = plain(start).addSecs(plain(from).secsTo(plain(to)));
            end = QDateTime(moved.date(), moved.time(), Qt::LocalTime);
        }
    }
    todo->setStartDate(start);
    todo->setEndDate(end);
    return true;
}
