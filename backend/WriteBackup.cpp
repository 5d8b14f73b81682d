/*
 * Copies the marks, ids and stored row of records before a write pass and puts them back on
 * request. The constructor walks the pending records and, for a new task or field type, the
 * children linked to it; restore() then writes each copy back through the same pointer. The
 * records must therefore stay alive until restore() is done. The copies are kept, so restore() can
 * run more than once.
 */
#include "WriteBackup.h"

#include "Alarm.h"
#include "Binary.h"
#include "Field.h"
#include "FieldType.h"
#include "Recurrence.h"
#include "Todo.h"


namespace Tavix {

namespace {

// The id members of a record, in a fixed order per class.
template<typename F>
void forEachId(Entity* entity, F f)
{
    // Saving and restoring share this walk, so an id goes back to the member it came from. Field
    // has the most ids, three, which is the size of State::ids; a longer list would write past its
    // end.
    if (auto* task = qobject_cast<Todo*>(entity)) {
        f(task->todo_id);
        f(task->recurrence_id);
    } else if (auto* alarm = qobject_cast<Alarm*>(entity)) {
        f(alarm->alarm_id);
        f(alarm->todo_id);
    } else if (auto* binary = qobject_cast<Binary*>(entity)) {
        f(binary->binary_id);
        f(binary->todo_id);
    } else if (auto* field = qobject_cast<Field*>(entity)) {
        f(field->field_id);
        f(field->todo_id);
        f(field->field_type_id);
    } else if (auto* type = qobject_cast<FieldType*>(entity)) {
        f(type->field_type_id);
    } else if (auto* rule = qobject_cast<Recurrence*>(entity)) {
        f(rule->recurrence_id);
        f(rule->sample_id);
    }
}

} // namespace

WriteBackup::WriteBackup(const QList<Entity*>& pending)
{
    // A record listed twice is remembered twice, alike: restoring it twice does no harm.
    states.reserve(pending.size());
    auto add = [&](Entity* entity) {
        if (entity)
            remember(entity);
    };
    for (Entity* entity : pending) {
        add(entity);
        // An insert hands its new id to the children linked to the record.
        if (!entity->is_new)
            continue;
        if (auto* task = qobject_cast<Todo*>(entity)) {
            for (Alarm* alarm : qAsConst(*task->alarms))
                add(alarm);
            for (Binary* binary : qAsConst(*task->binaries))
                add(binary);
            for (Field* field : qAsConst(*task->fields))
                add(field);
        } else if (auto* type = qobject_cast<FieldType*>(entity)) {
            for (Field* field : qAsConst(*type->fields))
                add(field);
        }
    }
}

void WriteBackup::remember(Entity* entity)
{
    State state{entity, entity->is_new, entity->synchronized, {0, 0, 0}, entity->stored_row};
    int i = 0;
    // A task fills ids[0] and ids[1]; its third slot stays 0 and is not read back.
    forEachId(entity, [&](int& id) { state.ids[i++] = id; });
    states.append(state);
}

void WriteBackup::restore() const
{
    for (const State& state : states) {
        state.entity->is_new = state.is_new;
        state.entity->synchronized = state.synchronized;
        state.entity->stored_row = state.stored_row;
        int i = 0;
        forEachId(state.entity, [&](int& id) { id = state.ids[i++]; });
    }
}

} // namespace Tavix
