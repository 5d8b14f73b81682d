#ifndef TAVIX_ATTACHMENTPOPUP_H
#define TAVIX_ATTACHMENTPOPUP_H

#include <QDialog>
#include <QList>

namespace Tavix {
class Binary;
class Todo;
}

// The task editor's menu of attachment actions: Browse and the four Add entries that open
// the camera, the text editor, the voice recorder and the sketch pad for the edited task.
// It keeps the attachments those editors report until the next task is set, shows a note
// when an editor has finished, and keeps the Browse entry's count up to date. One per
// process.
class AttachmentPopup : public QDialog
{
    Q_OBJECT

public:
    static AttachmentPopup* instance();

    void setTodo(Tavix::Todo* todo);
    void setAttachmentCount(int count);
    QList<Tavix::Binary*> binaries() const;

signals:
    void browseAttachments();

public slots:
    void photoFinished();
    void binaryCreated(Tavix::Binary* binary);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void addPhotoButtonClicked();
    void addVoiceButtonClicked();
    void addTextButtonClicked();
    void addSketchButtonClicked();

private:
    explicit AttachmentPopup(QWidget* parent = nullptr);
    ~AttachmentPopup() override;

    class Private;
    Private* d;

    bool editorShown() const;
    void finish(const QString& note);
    template<class Editor>
    Editor* openEditor();
};

#endif
