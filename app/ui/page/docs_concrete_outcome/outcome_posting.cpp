/*
 * Keeps one posting control at a time and passes the page's requests on to it. make() has to run
 * before the other calls, because each of them dereferences the control that only make() creates.
 */
#include "ui/page/docs_concrete_outcome/outcome_posting.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "ui/widget/app_introduce_controller.h"

namespace vm {

OutcomePosting::OutcomePosting(WpCollectionsRepository &repo, std::function<IntroduceLinks()> links)
    : m_repo(repo), m_links(std::move(links))
{
}

OutcomePosting::~OutcomePosting() = default;

void OutcomePosting::make(std::optional<qint64> docId, std::optional<DateTime> lockDate,
                          std::optional<bool> defaultFlag)
{
    m_control = std::make_unique<AppIntroduceController>(m_links(), docId, IDocumentType::outcome, lockDate);
    m_control->init(defaultFlag);
}

bool OutcomePosting::blocksAdmin() const
{
    return m_control->blocksEditing();
}

void OutcomePosting::refresh(qint64 docId)
{
    m_control->takeRecord(m_repo.getModIntroduceFromDoc(docId, IDocumentType::outcome));
}

void OutcomePosting::carryTo(const OutcomeModel &difference)
{
    // An unset choice counts as posted. The value is read before either control changes, so both
    // copies are given the same one.
    const bool posting = m_control->introduce.value().value_or(true);
    AppIntroduceController partner(m_links(), difference.id, IDocumentType::outcome, difference.lockDate);
    partner.init();
    partner.change(posting);
    m_control->change(posting);
}

} // namespace vm
