#ifndef TAVIX_TODOVIEWDATASET_H
#define TAVIX_TODOVIEWDATASET_H

// The kind of a task list. The home tiles carry the same numbers.
namespace TodoViewDataset {
enum Value {
    Things = 0,      // every task
    Today = 1,       // tasks that start today
    NextActions = 2, // every task; new tasks are refused
    Asap = 3,        // every task
    Projects = 4,    // every task
    Custom = 5       // whatever the query given to the list asks for
};
} // namespace TodoViewDataset

#endif
