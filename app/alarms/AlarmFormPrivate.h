#ifndef TAVIX_ALARMFORMPRIVATE_H
#define TAVIX_ALARMFORMPRIVATE_H

#include "FormBackground.h"

#include <QList>
#include <QStringList>

class NiceSlider;
class QLabel;
class TextureButton;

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

    QLabel* dateTitle = nullptr;    // "label_3"
    QLabel* beforeTitle = nullptr;  // "label_2"
    QLabel* remindTitle = nullptr;  // "label_4"
    QLabel* alarmDate = nullptr;    // "alarmdate"
    TextureButton* alarmEnabled = nullptr;
    TextureButton* beforeSelector = nullptr;
    TextureButton* snoozeIntervalSelector = nullptr;
    FormBackground background;
};

#endif
