#include "AttachmentEditors.h"

#include "Binary.h"
#include "PopupWindow.h"
#include "Recorder.h"
#include "Sketch.h"
#include "TextEditor.h"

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

} // namespace

void install()
{
    PopupWindow::setAttachmentEditor(PopupWindow::Text, &makeEditor<TextEditor>);
    PopupWindow::setAttachmentEditor(PopupWindow::Voice, &makeEditor<Recorder>);
    PopupWindow::setAttachmentEditor(PopupWindow::Sketch, &makeEditor<::Sketch>);
}

} // namespace AttachmentEditors
