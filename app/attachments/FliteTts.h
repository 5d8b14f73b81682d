#ifndef TAVIX_FLITETTS_H
#define TAVIX_FLITETTS_H

#include <QObject>
#include <QString>

class QProcess;

// Reads a text aloud: the speech synthesiser writes it into a sound file in the user's
// runtime folder, then the media player plays that file. One per process.
class FliteTts : public QObject
{
    Q_OBJECT

public:
    static FliteTts* instance();
    ~FliteTts() override;

    QString text() const;
    void setText(const QString& text);

    // The two programs' processes, for tests that watch them.
    QProcess* synthesiser() const;
    QProcess* player() const;

signals:
    void playing();
    void stopped();

public slots:
    void play();
    void stop();

private slots:
    void fliteProcessStarted();
    void fliteProcessStopped(int exitCode);
    void mplayerProcessStarted();
    void mplayerProcessStopped(int exitCode);

private:
    explicit FliteTts(QObject* parent = nullptr);

    static FliteTts* sm_instance;
    QString m_text;
    QProcess* fliteProcess;
    QProcess* mplayerProcess;
    bool synthesisStopped = false;
};

#endif
