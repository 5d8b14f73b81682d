#ifndef TAVIX_BUSYVEIL_H
#define TAVIX_BUSYVEIL_H

#include <QWidget>

// Darkens a window to half its brightness, as a popup's backdrop does, while the window is
// busy with work that changes what it shows. It covers the whole window and follows its
// size; the busy sign, raised after it, stays bright above it.
class BusyVeil : public QWidget
{
public:
    explicit BusyVeil(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

#endif
