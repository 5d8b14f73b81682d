#ifndef TAVIX_LABELWITHBACKGROUND_H
#define TAVIX_LABELWITHBACKGROUND_H

#include "ScaledPixmap.h"

#include <QLabel>

// A label drawn over a background image stretched to its whole size.
class LabelWithBackground : public QLabel
{
    Q_OBJECT

public:
    explicit LabelWithBackground(QWidget* parent = nullptr);

    // Set it before the label is shown; otherwise the next paint picks it up.
    void setBackground(const QPixmap& background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScaledPixmap m_background;
};

#endif
