#ifndef TAVIX_PENDINGEXECUTION_H
#define TAVIX_PENDINGEXECUTION_H

#include "PluginHostInterface.h"

#include <QObject>
#include <QString>

#include <functional>

namespace Tavix {

// The execution of a task's action whose starter tells its outcome later: it hands the
// outcome to the caller's report once, then goes. A child of the caller's object, so that
// nothing is reported to a caller that has gone.
class PendingExecution : public QObject, public StarterOutcomeInterface
{
    Q_OBJECT
    Q_INTERFACES(StarterOutcomeInterface)

public:
    // The result code, and for a failure what the user is to be told.
    using Report = std::function<void(int result, const QString& title, const QString& text)>;

    PendingExecution(QObject* caller, Report report);

    void started() override;
    void failed(const QString& title, const QString& text) override;
    // Whether the outcome was reported already.
    bool reported() const { return !m_report; }

private:
    void finish(int result, const QString& title, const QString& text);

    Report m_report;
};

} // namespace Tavix

#endif
