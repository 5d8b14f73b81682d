#ifndef TAVIX_ATTACHMENTEDITORS_H
#define TAVIX_ATTACHMENTEDITORS_H

// The new-task chooser's attachment buttons: the camera, the text editor, the voice
// recorder and the sketch pad, each working on the chooser's new task and reporting what
// it saves back to the chooser.
namespace AttachmentEditors {

void install();

} // namespace AttachmentEditors

#endif
