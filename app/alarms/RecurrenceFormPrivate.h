#ifndef TAVIX_RECURRENCEFORMPRIVATE_H
#define TAVIX_RECURRENCEFORMPRIVATE_H

#include "FormBackground.h"
#include "RecurrenceForm.h"
#include "ui_RecurrenceForm.h"

#include <QDateTime>
#include <QList>

class QDialog;
class TextureButton;
class TimeChooser;

namespace Tavix {
class Recurrence;
class Todo;
}

struct RecurrenceFormPrivate
{
    Ui_RecurrenceForm ui;
    Tavix::Todo* task = nullptr;
    Tavix::Recurrence* recurrence = nullptr;
    bool enabled = false;
    QList<TextureButton*> monthDayButtons;
    QList<TextureButton*> monthPatternButtons;
    QList<TextureButton*> monthPatternWeekdayButtons;
    QList<TextureButton*> weekdayButtons;
    // Wall times of the task's zone; only their dates are shown and edited.
    QDateTime rangeStart;
    QDateTime rangeEnd;
    bool editingStart = false;
    quint8 repeatsEvery = 0;
    quint32 patternMask = 0;
    RecurrenceForm::RecurrenceType recurrenceType = RecurrenceForm::Day;
    TimeChooser* timeChooser = nullptr;
    QDialog* intervalDialog = nullptr;
    bool startEdited = false;
    bool endEdited = false;
    bool newRecurrence = true;
    // The last-week flag of a loaded month pattern; no button shows it.
    bool loadedLastWeek = false;
    TextureButton* placeholder = nullptr;
    FormBackground background;
};

#endif
