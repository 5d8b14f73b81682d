#ifndef TAVIX_FORMBACKGROUND_H
#define TAVIX_FORMBACKGROUND_H

#include "ScaledPixmap.h"

class QWidget;

// The screen background of an editor form: the settings' background image stretched
// over the form, scaled once per size and per image rather than at every paint.
class FormBackground
{
public:
    void paint(QWidget* form);

private:
    ScaledPixmap m_pixmap;
    qint64 m_sourceKey = 0;
};

#endif
