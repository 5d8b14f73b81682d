#ifndef TAVIX_TEST_LOGCAPTURE_H
#define TAVIX_TEST_LOGCAPTURE_H

#include <QMutex>
#include <QStringList>

// Collects every Qt message while it lives; restores the previous handler after.
// Lines are kept as written, with and without the ANSI escape sequences.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QStringList lines() const;       // raw lines, escape sequences included
    QStringList plainLines() const;  // escape sequences removed, blanks trimmed
    bool contains(const QString& plainText) const;
    int count(const QString& plainText) const;
    void clear();

    static QString stripEscapes(const QString& text);

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

#endif
