#ifndef TAVIX_FIELDROWALARMSAVER_H
#define TAVIX_FIELDROWALARMSAVER_H

// Lets every field row (the task editor's and a task row's edit strip) save a task's
// alarm through the alarm editor before it writes the task's fields: the alarm editor
// binds the task when it holds another or none, saves, and lets go of it.
namespace FieldRowAlarmSaver {

void install();

} // namespace FieldRowAlarmSaver

#endif
