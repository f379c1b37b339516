#pragma once

#include "domain/model/reference/person_model.h"

#include <QList>

namespace vm {

// The persons who may sign in on this computer, kept in the preset's persons file.
class PersonalRepository {
public:
    virtual ~PersonalRepository() = default;
    // The repository's own list; callers only read it.
    virtual const QList<PersonModel> &getAll() const = 0;
    // Appends and rewrites the file; a failed write is logged, memory keeps the list.
    virtual void addPersonList(const QList<PersonModel> &persons) = 0;
    // Empties the file, then the list. Throws when the file cannot be written.
    virtual void removeAll() = 0;
    // Puts the list in place of the stored one with one rewrite of the file,
    // so that a process ending midway leaves the old persons or the new ones,
    // never none. A failed write is logged, memory keeps the new list.
    virtual void replaceAll(const QList<PersonModel> &persons) = 0;
};

} // namespace vm
