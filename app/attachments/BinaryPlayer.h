#ifndef TAVIX_BINARYPLAYER_H
#define TAVIX_BINARYPLAYER_H

#include "MediaPlayback.h"
#include "PictureDecoder.h"

#include <QWidget>

namespace Tavix {
class Binary;
class Todo;
}

// The full-screen viewer of one task's attachments: one page per attachment (a zoomable
// picture, a read-only text, a video or a sound with play and stop), built the first time
// it is reached once the loader thread has read its bytes. Videos and sounds play through
// the media plug-in; without it their pages say that they cannot be shown. A translucent tool bar along
// the bottom holds the arrows and the current page's tools; it slides away 3 s after the
// last touch and comes back at the next one.
class BinaryPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit BinaryPlayer(QWidget* parent = nullptr);
    ~BinaryPlayer() override;

    // Where the player's title comes from (the task editor's title text); empty without one.
    static void setTitleSource(QString (*source)());

    // Read by tests.
    int currentIndex() const;
    float zoomFactor(int index) const;

signals:
    void loadBinaryStart(Tavix::Binary* binary, int index);
    void decodePictureStart(Tavix::Binary* binary, int index, float factor, bool fitHeight);
    void binaryLoaderQuit();
    void hidding();

public slots:
    void setTodo(Tavix::Todo* todo);

private slots:
    void backNaviClicked();
    void forwardNaviClicked();
    void binaryLoaded(int index);
    void pictureDecoded(int index, const DecodedPicture& picture);
    void slideTimerTimeout();
    void zoomInButtonClicked();
    void zoomOutButtonClicked();
    void zoomOrigButtonClicked();
    void resetSlideAnimations();
    void mediaObjectStateChanged(MediaPlayback::State state);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    Private* d;

    void setupSlideAnimation();
    void requestBinary(Tavix::Binary* binary);
    void clearPages();
    void updateTitle();
    void showToolPanel(int index);
    void hideToolPanel(int index);
    void stopMedia();
    void playMedia(MediaPlayback* media);
    void zoom(QObject* button, int mode);
    QWidget* addPage(int index);
    QWidget* addPicturePage(int index, QWidget* tools);
    QWidget* addTextPage(int index, QWidget* tools);
    QWidget* addMediaPage(int index, QWidget* tools, bool video);
    QWidget* addPlaceholderPage(int index, QWidget* tools);
};

#endif
