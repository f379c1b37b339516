#pragma once
// The operation families of the repository are written once each, as a list
// of rows X(Result, name, (parameters), (arguments)):
//
//   X(void, addSendingQueueElement, (const SendingQueueElementModel &element), (element))
//
// The same list declares the interface (VM_REPOSITORY_OPERATION below), the
// SQLite facade's forwarding members and the query object's members, so a
// new operation is one row. A default argument is written
// `bool isCleanInsert VM_DEFAULT_ARG(false)`; the out-of-class definitions
// expand the list with VM_DEFAULT_ARG emptied.

#define VM_DEFAULT_ARG(value) = value

// In the interface class.
#define VM_REPOSITORY_OPERATION(Result, name, params, args) virtual Result name params = 0;

// A const member of the same signature (the query object's families).
#define VM_CONST_OPERATION(Result, name, params, args) Result name params const;
