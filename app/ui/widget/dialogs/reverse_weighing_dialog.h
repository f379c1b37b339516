#pragma once

#include "ui/widget/dialogs/reverse_weighing_controller.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace vw {
class AppDialog;
}

namespace vm {

class Services;

// The dialog that records the second weight of a document from the
// journal's feed column, without opening the document.
namespace ReverseWeighingDialog {

// The session store, the document store and the error dialog setting of the container.
ReverseWeighingLinks linksFromServices(const Services &services);

// The dialog over its controller, which it keeps; the weighing form reaches
// the scale through the container. Accept closes it with the result.
vw::AppDialog *build(std::unique_ptr<ReverseWeighingController> controller, Services &services);

// Opens it and completes with the result, or none when closed without accepting.
QCoro::Task<std::optional<ReverseWeighingResult>> show(ReverseWeighingSetup setup, Services &services,
                                                       QWidget *over = nullptr);

} // namespace ReverseWeighingDialog
} // namespace vm
