#pragma once
// View parts of the vehicle fields that every weighing page shows the same way.

#include "domain/model/reference/tech_model.h"
#include "vorn_widgets/widgets/dropdown_logic.h"

#include <vector>

class QLabel;

namespace vm::doc_view {

// The check mark at a field's end while its value came from the reader.
QLabel *readMark();
// The vehicles of a drop-down: the registration number over the make and model.
vw::DropdownItems techItems(const std::vector<TechModel> &list);

} // namespace vm::doc_view
