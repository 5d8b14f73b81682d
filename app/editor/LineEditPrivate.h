#ifndef TAVIX_LINEEDITPRIVATE_H
#define TAVIX_LINEEDITPRIVATE_H

#include <QString>

#include <climits>

class QPropertyAnimation;

namespace Tavix {
class Field;
}

// The private block of LineEdit.
struct LineEditPrivate
{
    QString label;                              // the field type's name, painted while empty
    QPropertyAnimation* pulseUpAnimation = nullptr;   // "pulse" 255 -> 64
    QPropertyAnimation* pulseDownAnimation = nullptr; // "pulse" 64 -> 255
    bool focused = true;                        // the pulse runs only while set
    bool selectOnFocus = true;                  // select all text at the next focus-in
    int pulse = 255;                            // the alpha last applied
    Tavix::Field* field = nullptr;              // the task's Field shown here (pool-owned)
    int typeId = INT_MIN;                       // no type
    bool typed = false;                         // the text is a value of the type
};

#endif
