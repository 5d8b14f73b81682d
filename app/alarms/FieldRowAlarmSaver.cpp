#include "FieldRowAlarmSaver.h"

#include "AlarmForm.h"
#include "MultiFieldEntry.h"

namespace FieldRowAlarmSaver {

void install()
{
    MultiFieldEntry::setAlarmSaver([](Tavix::Todo* todo) {
        AlarmForm* form = AlarmForm::instance();
        // A form still bound to another task would write that task's alarm settings here.
        if (form->todo() != todo)
            form->setTodo(todo, -1);
        form->saveAlarm();
        form->reset();
    });
}

} // namespace FieldRowAlarmSaver
