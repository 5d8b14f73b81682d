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
        // The row's owner writes the store once the whole task is written.
        form->applyAlarm();
        form->reset();
    });
}

} // namespace FieldRowAlarmSaver
