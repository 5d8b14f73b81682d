/*
 * Puts a Qt message handler in place that appends each message to a list, under a mutex because
 * any thread may log. Readers work on copies: plainLines() strips what lines() returns, and
 * count() and contains() search the result. The handler is a plain function without an object, so
 * it finds its capture through one static pointer; captures must therefore not overlap.
 */
#include "LogCapture.h"

#include <QRegularExpression>

static LogCapture* activeCapture = nullptr;

LogCapture::LogCapture()
{
    activeCapture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    activeCapture = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (activeCapture) {
        QMutexLocker locker(&activeCapture->m_mutex);
        activeCapture->m_lines.append(message);
    }
    // Other messages stop here and are not printed; a fatal one still reaches the handler that was
    // there before.
    if (type == QtFatalMsg && activeCapture && activeCapture->m_previous)
        activeCapture->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
    return m_lines;
}

QString LogCapture::stripEscapes(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("\x1b\\[[0-9;]*m"));
    QString plain = text;
    plain.remove(escape);
    // simplified() also shrinks inner runs of blanks to one, so a text to search for must have
    // single spaces.
    return plain.simplified();
}

QStringList LogCapture::plainLines() const
{
    QStringList plain;
    for (const QString& line : lines())
        plain.append(stripEscapes(line));
    return plain;
}

bool LogCapture::contains(const QString& plainText) const
{
    return count(plainText) > 0;
}

int LogCapture::count(const QString& plainText) const
{
    int n = 0;
    for (const QString& line : plainLines())
        if (line.contains(plainText))
            ++n;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_lines.clear();
}
