#pragma once

#include "ui/widget/dialogs/inmove_box_card.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace vw {
class AppDialog;
}

namespace vm {

// The card of one box an internal movement carries, opened from the box
// table of the movement's page. Read-only but for the administrator's
// withdrawal of a pending deletion.
namespace InmoveBoxDialog {

// The card's dialog; it keeps the card.
vw::AppDialog *build(std::unique_ptr<InmoveBoxCard> card);

// Completes when the card is closed, or at once when there is no box record
// with that local id.
QCoro::Task<> show(qint64 boxLocalId, SessionLists session, std::shared_ptr<WpDocsStore> docs,
                   QWidget *over = nullptr);

} // namespace InmoveBoxDialog
} // namespace vm
