#ifndef TAVIX_LINECHANNEL_H
#define TAVIX_LINECHANNEL_H

#include "LineBuffer.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// A helper program's line talk with the service: lines read from the input descriptor
// come one by one as lineRead(), tell() writes one line to the output descriptor. A line
// longer than LineBuffer::LongestLine is not one of ours: it is logged and dropped. closed() comes
// once when the input ends: the service let go of the program, or is gone.
class LineChannel : public QObject
{
    Q_OBJECT

public:
    // what names the lines in the log ("Alarm sound command", say).
    LineChannel(int input, int output, const char* what, QObject* parent = nullptr);

    // Writes the line and its end; a service that is gone is not waited for.
    void tell(const QByteArray& line);

signals:
    void lineRead(const QByteArray& line);
    void closed();

private:
    void readInput();

    QSocketNotifier* notifier;
    int output;
    const char* what;
    LineBuffer pending;
};

#endif
