#ifndef TAVIX_BUTTONPANELWIDGET_H
#define TAVIX_BUTTONPANELWIDGET_H

#include "ScaledPixmap.h"

#include <QWidget>

// The panel behind a popup's row of buttons: one image scaled to the whole widget.
class ButtonPanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ButtonPanelWidget(QWidget* parent = nullptr);

    // Takes effect at the next paint.
    void setBackground(const QPixmap& background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScaledPixmap m_background;
};

#endif
