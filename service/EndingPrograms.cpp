#include "EndingPrograms.h"

#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVector>

namespace {

// Programs let go that still run, and who waits for them all to end.
int endingPrograms = 0;
QVector<QPair<QPointer<QObject>, std::function<void()>>> waitingForEnds;

void programEnded()
{
    if (--endingPrograms > 0)
        return;
    const auto waiting = waitingForEnds;
    waitingForEnds.clear();
    for (const auto& entry : waiting) {
        if (entry.first)
            entry.second();
    }
}

} // namespace

void EndingPrograms::letGo(QProcess* ending, int graceMs)
{
    ending->disconnect();
    ending->setParent(nullptr);
    if (ending->state() == QProcess::NotRunning) {
        ending->deleteLater();
        return;
    }
    ++endingPrograms;
    QObject::connect(ending, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), ending, [ending] {
        ending->deleteLater();
        programEnded();
    });
    // A timer of the process's own, so that it ends with it: the sleeping process is not
    // woken once more after the program has gone.
    auto* grace = new QTimer(ending);
    grace->setSingleShot(true);
    QObject::connect(grace, &QTimer::timeout, ending, [ending] { ending->kill(); });
    grace->start(graceMs);
    ending->closeWriteChannel();
}

void EndingPrograms::whenAllEnded(QObject* context, const std::function<void()>& done)
{
    if (endingPrograms == 0) {
        done();
        return;
    }
    waitingForEnds.append({context, done});
}
