#ifndef TAVIX_PIXMAPCACHESWEEP_H
#define TAVIX_PIXMAPCACHESWEEP_H

#include <QElapsedTimer>
#include <QObject>

class QTimer;

// Empties Qt's pixmap cache once the program has painted nothing for SweepDelayMs. Qt's
// own upkeep of that cache trims it step by step, every ten seconds for a minute or two
// after the last paint that filled it, and each step wakes a program at rest; the sweep
// ends that upkeep at once (an empty cache has nothing left to trim) and then waits for
// the next paint with no timer set. What the next paint needs of the cache (the style's
// pieces, scaled icons) is drawn again once.
//
// One for the whole application, watching its paints through an application event filter.
class PixmapCacheSweep : public QObject
{
    Q_OBJECT

public:
    static constexpr int SweepDelayMs = 10000;

    // The application's sweep, made and watching from the first call on.
    static PixmapCacheSweep* instance();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PixmapCacheSweep();
    void painted();
    void sweepWhenQuiet();

    QTimer* timer;
    QElapsedTimer sinceLastPaint;
};

#endif
