#include "PendingExecution.h"

#include "TavixLog.h"
#include "UnifiedPluginManager.h"

namespace Tavix {

PendingExecution::PendingExecution(QObject* caller, Report report)
    : QObject(caller)
    , m_report(std::move(report))
{
}

void PendingExecution::started()
{
    finish(UnifiedPluginManager::Executable, QString(), QString());
}

void PendingExecution::failed(const QString& title, const QString& text)
{
    tWarning() << "Cannot execute the task";
    finish(UnifiedPluginManager::StarterFailed, title, text);
}

void PendingExecution::finish(int result, const QString& title, const QString& text)
{
    if (!m_report)
        return;
    // Taken first: the report may show a box, and a second outcome meanwhile is dropped.
    const Report report = std::move(m_report);
    m_report = nullptr;
    deleteLater();
    report(result, title, text);
}

} // namespace Tavix
