#ifndef TAVIX_ALARMSOUNDHOST_H
#define TAVIX_ALARMSOUNDHOST_H

#include <QByteArray>
#include <QObject>

#include <memory>

class AlarmPlayer;
class LineChannel;

// The player program's side of AlarmSoundProtocol: reads commands from the input
// descriptor, plays them on the player and writes what the player does to the output
// descriptor. An unknown or malformed command is logged and skipped. closed() comes when
// the input ends: the service let go of the sound, or is gone.
class AlarmSoundHost : public QObject
{
    Q_OBJECT

public:
    AlarmSoundHost(std::unique_ptr<AlarmPlayer> player, int input, int output, QObject* parent = nullptr);
    ~AlarmSoundHost() override;

signals:
    void closed();

private:
    void obey(const QByteArray& line);
    void tell(const QByteArray& line);

    std::unique_ptr<AlarmPlayer> player;
    LineChannel* channel;
    bool toldPlaying = false;
};

#endif
