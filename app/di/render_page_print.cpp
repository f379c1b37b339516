/*
 * Turns a print request into one call on the render service, choosing the method by the request's
 * form and unpacking its id list into arguments.
 */
#include "di/render_page_print.h"

#include "print/render/doc_render_service.h"
#include "print/render/print_data_source.h"

#include <stdexcept>

namespace vm {

namespace {

qint64 idAt(const PrintRequest &request, int index)
{
    // QList::at() needs a valid index, so a list that is too short is refused here. The throw
    // comes while the arguments are evaluated, before the print method is entered.
    if (index >= request.ids.size())
        throw std::invalid_argument("a print request lacks the ids its form reads");
    return request.ids.at(index);
}

} // namespace

void RenderPagePrint::print(const PrintRequest &r)
{
    DocRenderService &s = *m_service;
    switch (r.form) {
    case PrintForm::sp8Inmove: s.printSP8Inmove(idAt(r, 0), idAt(r, 1)); return;
    case PrintForm::sp9: s.printSP9(idAt(r, 0), idAt(r, 1), idAt(r, 2), idAt(r, 3)); return;
    case PrintForm::sp9m1: s.printSP9M1(idAt(r, 0)); return;
    case PrintForm::outcomeReestr: s.printOutcomeReestr(idAt(r, 0), r.agent); return;
    case PrintForm::sp310: s.printSP310(idAt(r, 0)); return;
    case PrintForm::sp310m1: s.printSP310M1(idAt(r, 0)); return;
    case PrintForm::sp311: s.printSP311(idAt(r, 0)); return;
    case PrintForm::sp340: s.printSP340(idAt(r, 0)); return;
    case PrintForm::outcomeVsd: s.printOutcomeVsd(r.extended, idAt(r, 0)); return;
    case PrintForm::prodIncomeBoxLabels: s.printCode128_36x24_PrdincomeBoxes(idAt(r, 0)); return;
    case PrintForm::reisBoxLabels: s.printCode128_36x24_HreestrReisBoxes(idAt(r, 0)); return;
    case PrintForm::sp8: {
        QList<HreestrReisModel> trips;
        for (const qint64 id : r.ids) {
            // An id without a trip is left out: for ids 5 and 7 with 7 not found, the list holds
            // one trip.
            if (const auto trip = s.data().documents->getDocHreestrReis(id))
                trips << *trip;
        }
        s.printSP8(trips, r.extended);
        return;
    }
    }
}

} // namespace vm
