#ifndef TAVIX_FORMVIEWPRIVATE_H
#define TAVIX_FORMVIEWPRIVATE_H

#include "Binary.h"
#include "EditSnapshot.h"
#include "FormView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class AlarmForm;
class QMenuBar;
class TextureButton;
class TimeZoneDialog;
class BinaryPlayer;

// The editor's state: the task, the page data and what its load recorded.
class FormView::Private
{
public:
    QList<QVariant> fieldValues;     // the values last shown in the values table, sorted
    Tavix::Todo* todo = nullptr;     // not owned
    QStringList actionNames;         // the quick actions, sorted at each show
    QString whenText;                // the date text of the when field
    AlarmForm* alarmForm = nullptr;  // the alarm editor singleton, not owned
    TimeZoneDialog* timeZoneDialog = nullptr;
    bool zonePicked = false;         // a zone was picked since the dialog opened
    QWidget* overlay = nullptr;      // transparent cover under popups
    TextureButton* attachmentButton = nullptr;
    TextureButton* menuButton = nullptr;
    QMenuBar* menuBar = nullptr;

    EditSnapshot snapshot;
    bool saveOnHide = false;
    bool isNewTask = false;
    // The user changed the alarm in the alarm editor during this editing.
    bool alarmEdited = false;
    // The start (wall time of the task's zone) that the first alarm's time counts from:
    // the start at load, or when the alarm editor last opened. A start moved since takes
    // the alarm with it when the alarm editor opens and on Save.
    QDateTime alarmStart;
    // The new task kept out of the store until the editor closes.
    Tavix::Todo* heldTask = nullptr;
    // The answer to "Recurring task", asked before the editor hides; No until asked.
    bool updateSeries = false;
    // The user said Yes to deleting the stored task whose only field was emptied.
    bool deletionConfirmed = false;
    QList<QPointer<Tavix::Binary>> binariesToAdd;
    QPointer<BinaryPlayer> player;   // the attachment player of the edited task
};

#endif
