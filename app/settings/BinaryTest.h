#ifndef TAVIX_BINARYTEST_H
#define TAVIX_BINARYTEST_H

#include <QObject>
#include <QStringList>

// The attachment import test: one task "BinaryTest" with a copy of every video, sound,
// picture and text file of the user's documents folder as its attachments, written to
// the store on a worker thread. The list of files is taken once, when the test is made.
class BinaryTest : public QObject
{
    Q_OBJECT

public:
    explicit BinaryTest(QObject* parent = nullptr);
    ~BinaryTest() override;

    QStringList files() const { return fileList; }

    // The attachment kind (a Tavix::BinaryType) that a file's path gives.
    static int kindOf(const QString& path);

public slots:
    // Reads every file, builds the task and its attachments, and returns once the write
    // has been handed to a worker; ready() follows when it is done.
    void run();

signals:
    void ready();

private slots:
    void syncFinished();

private:
    QStringList fileList;
};

#endif
