#include "AttachmentEditors.h"

#include "Binary.h"
#include "MCamera.h"
#include "PopupWindow.h"
#include "Recorder.h"
#include "Sketch.h"
#include "TextEditor.h"

#include <memory>

namespace AttachmentEditors {

namespace {

template<class Editor>
QWidget* makeEditor(Tavix::Todo* task, PopupWindow* chooser)
{
    auto* editor = new Editor;
    QObject::connect(editor, &Editor::binaryCreated, chooser, &PopupWindow::binaryCreated);
    editor->setTodo(task);
    return editor;
}

// The camera is one window for the whole process: the chooser hears its photos and, once,
// that its window has gone. A request the camera turns down ends the road at once.
QWidget* openCamera(Tavix::Todo* task, PopupWindow* chooser)
{
    MCamera* camera = MCamera::instance();
    QObject::connect(camera, &MCamera::binaryCreated, chooser, &PopupWindow::binaryCreated, Qt::UniqueConnection);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(camera, &MCamera::hiding, chooser, [chooser, connection]() {
        QObject::disconnect(*connection);
        chooser->cameraSyncronizeFinished();
    });
    if (camera->capturePhoto(task) != 0) {
        QObject::disconnect(*connection);
        QMetaObject::invokeMethod(chooser, &PopupWindow::cameraSyncronizeFinished, Qt::QueuedConnection);
    }
    return nullptr;
}

} // namespace

void install()
{
    PopupWindow::setAttachmentEditor(PopupWindow::Photo, &openCamera);
    PopupWindow::setAttachmentEditor(PopupWindow::Text, &makeEditor<TextEditor>);
    PopupWindow::setAttachmentEditor(PopupWindow::Voice, &makeEditor<Recorder>);
    PopupWindow::setAttachmentEditor(PopupWindow::Sketch, &makeEditor<::Sketch>);
}

} // namespace AttachmentEditors
