#ifndef TAVIX_FIELDROWALARMSAVER_H
#define TAVIX_FIELDROWALARMSAVER_H

// Lets every field row (the task editor's and a task row's edit strip) put a task's
// alarm from the alarm editor into the task before it writes the task's fields: the alarm
// editor binds the task when it holds another or none, applies what the user changed, and
// lets go of it. The row's owner writes the store.
namespace FieldRowAlarmSaver {

void install();

} // namespace FieldRowAlarmSaver

#endif
