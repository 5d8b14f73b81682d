#ifndef TAVIX_ALARMFORMPRIVATE_H
#define TAVIX_ALARMFORMPRIVATE_H

#include "FormBackground.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

class NiceSlider;
class QTimer;

namespace Tavix {
class Todo;
}

struct AlarmFormPrivate
{
    Tavix::Todo* todo = nullptr;
    QStringList levelNames;
    NiceSlider* levelSlider = nullptr;
    // Seconds; entry 0 stands for "Custom time" / "No repeat", entries 1.. for the
    // settings' intervals. Row i of both selectors is entry i.
    QList<int> intervals;
    QList<int> beforeLevels;
    QList<int> remindLevels;
    int beforeIndex = 0;
    int remindIndex = 0;
    // The selection as the bound task's alarm gave it: what the user leaves as it was is
    // not written back over what the background service answered meanwhile (a snooze).
    bool hadAlarm = false;
    bool loadedActive = false;
    int loadedBeforeIndex = -1;
    int loadedRemindIndex = -1;
    // The user picked a row of "beforeSelector" or a level since the task was bound.
    bool beforePicked = false;
    // The time the user chose in the time chooser (UTC); invalid while the alarm's time
    // follows the start and the selected row.
    QDateTime chosenTime;
    // What the last apply wrote, while the task stays bound: the selection and how many
    // seconds before the start the written time lay. Applied again unchanged (the task
    // editor's Save), the selection writes that time again, never one counted from a
    // later "now" that the form did not show.
    struct Applied
    {
        bool active = false;
        int beforeIndex = -1;
        int remindIndex = -1;
        bool beforePicked = false;
        QDateTime chosenTime;
        qint64 secondsBeforeStart = 0;
        bool operator==(const Applied& other) const
        {
            return active == other.active && beforeIndex == other.beforeIndex && remindIndex == other.remindIndex
                && beforePicked == other.beforePicked && chosenTime == other.chosenTime;
        }
    };
    std::optional<Applied> applied;
    Applied selection(bool active) const
    {
        return Applied{active, beforeIndex, remindIndex, beforePicked, chosenTime, 0};
    }
    FormBackground background;
    // While the form shows, the time it shows follows the clock: a tick at every whole
    // second of "now", and at once when the program's clock is moved.
    QTimer* clockTick = nullptr;
    int clockListener = 0;
};

#endif
