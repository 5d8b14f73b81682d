#ifndef TAVIX_PANELWINDOWSHAPE_H
#define TAVIX_PANELWINDOWSHAPE_H

#include <QObject>

class QWidget;

// Cuts a top-level window to the rounded face of the panel it shows, so that the screen
// under it shows round the corners, with or without a compositing window manager: the
// window's shape follows the panel's geometry.
class PanelWindowShape : public QObject
{
    Q_OBJECT

public:
    // The face's inset from the panel's edges and its corner radius, as the theme draws
    // its panels.
    static constexpr int Inset = 2;
    static constexpr int Radius = 16;

    // Shapes panel's window; lives as long as the panel.
    static void apply(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PanelWindowShape(QWidget* panel);
    void reshape();

    QWidget* panel;
};

#endif
