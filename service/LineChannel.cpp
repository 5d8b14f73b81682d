/*
 * Exchanges lines over two file descriptors. Each notifier activation does a single read, and an
 * unfinished line waits in pending for later ones; tell() writes straight to the output.
 */
#include "LineChannel.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

LineChannel::LineChannel(int input, int output, const char* what, QObject* parent)
    : QObject(parent)
    , notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
    , output(output)
    , what(what)
{
    connect(notifier, &QSocketNotifier::activated, this, &LineChannel::readInput);
}

void LineChannel::readInput()
{
    char buffer[4096];
    const ssize_t count = ::read(int(notifier->socket()), buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero means end of input. A descriptor at its end stays readable, so the notifier would keep
    // firing if left enabled.
    if (count <= 0) {
        notifier->setEnabled(false);
        emit closed();
        return;
    }
    bool dropped = false;
    for (const QByteArray& line : pending.take(QByteArray(buffer, int(count)), &dropped))
        emit lineRead(line);
    if (dropped)
        qWarning().noquote() << what << "too long; dropped";
}

void LineChannel::tell(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    qint64 written = 0;
    // One write() may take only part of the line; the loop resumes after the bytes already
    // written.
    while (written < bytes.size()) {
        const ssize_t count = ::write(output, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the service is gone; its input closes next
        written += count;
    }
}
