#ifndef TAVIX_CHANNELDETAILS_H
#define TAVIX_CHANNELDETAILS_H

#include <QMap>
#include <QString>
#include <QVariant>

class QDBusArgument;

// One channel as the telephony connection announces it ("(oa{sv})"): its object path and
// its properties by their D-Bus names, each variant unwrapped.
struct ChannelDetails
{
    QString path;
    QMap<QString, QVariant> properties;

    // The D-Bus signature of the list of channels in a "NewChannels" signal.
    static const char* const ListSignature;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, ChannelDetails& details);

#endif
