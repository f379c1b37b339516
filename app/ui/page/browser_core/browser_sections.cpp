/*
 * Gives section values their names and stores the binding for each pair of page and form. Bad
 * registrations throw when added, so a lookup that returns null means only that nothing was
 * registered for the pair.
 */
#include "ui/page/browser_core/browser_sections.h"

namespace vm {

std::array<Pages, kPagesCount> allPages()
{
    std::array<Pages, kPagesCount> pages{};
    for (int i = 0; i < kPagesCount; ++i)
        pages[std::size_t(i)] = Pages(i);
    return pages;
}

QString pagesName(Pages page)
{
    // Indexed by the enum's value, so the order must match Pages: docsOutcome is 9 and finds the
    // tenth name.
    static const char *const kNames[kPagesCount] = {
        "main",        "oldCollections", "collectionsHarvPlan", "collectionsHarvLot", "collectionsMaterialSort",
        "collsStockBalance", "boxList",  "docsInmove",          "docsIreestr",        "docsOutcome",
        "docsProdIncome", "docsTare",    "docsHreestr",         "docsDriverReestr",   "viewingAllDocs"};
    const int i = int(page);
    return i >= 0 && i < kPagesCount ? QString::fromLatin1(kNames[i]) : QString();
}

QString pagesText(Pages page)
{
    return QStringLiteral("Pages.") + pagesName(page);
}

bool SectionRegistry::hasOpenedForm(Pages page)
{
    return page == Pages::docsHreestr || page == Pages::docsIreestr || page == Pages::docsOutcome;
}

void SectionRegistry::add(Pages page, SectionBinding binding, SectionForm form)
{
    const std::string name = pagesText(page).toStdString();
    if (form == SectionForm::opened && !hasOpenedForm(page))
        throw SectionError("section " + name + " opens no parent");
    if (!binding.makeView)
        throw SectionError("section " + name + " has no view");
    // emplace leaves an existing entry alone, so the first binding stays in place when a duplicate
    // throws.
    if (!m_sections.emplace(std::pair(page, form), std::move(binding)).second)
        throw SectionError("section " + name + " is already registered");
}

const SectionBinding *SectionRegistry::find(Pages page, SectionForm form) const
{
    // Map nodes do not move, so the returned pointer stays valid after later adds.
    const auto it = m_sections.find({page, form});
    return it == m_sections.end() ? nullptr : &it->second;
}

} // namespace vm
