/*
 * Checks the reference lists the printed forms use, read through RepositoryPrintReferences from a
 * repository the fixture provides. Each test stores rows first, then builds the reader over the
 * same repository and compares its lists with what was stored, or with what should be derived from
 * it.
 */
#include "data/data_test_support.h"
#include "print/render/repository_print_references.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class RepositoryPrintReferencesTest : public RepositoryTest {};

// Sorts a copy by id, so that lists can be compared whatever order the repository returns them in.
template <typename T>
QList<T> byId(QList<T> list)
{
    std::sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.id < b.id; });
    return list;
}

TEST_F(RepositoryPrintReferencesTest, listsAreTheStoredReferenceData)
{
    const QList<MaterialModel> materials{{.id = 2, .matname = QStringLiteral("Яблоки"), .cropId = 4},
                                         {.id = 1, .matname = QStringLiteral("Груши"), .cropId = 4, .sortId = 9}};
    const QList<HarvLotModel> lots{{.id = 5, .materialId = 2, .navCode = QStringLiteral("N5"), .number = 12,
                                    .description = QStringLiteral("Сад")},
                                   {.id = 6, .materialId = 1, .number = 3}};
    repo->addMaterials(materials);
    repo->addHarvLots(lots);
    // The repository is owned by the fixture; the references only borrow it.
    RepositoryPrintReferences refs({.repository = std::shared_ptr<WpCollectionsRepository>(repo.get(), [](auto *) {})});
    // Materials are compared whole, so a field lost on the way through the table shows up here.
    EXPECT_EQ(byId(refs.materialList()), byId(materials));
    // The fields the labels read; the table keeps its own time stamps.
    const QList<HarvLotModel> read = byId(refs.harvLotList());
    const QList<HarvLotModel> stored = byId(lots);
    // Stops here on a wrong count, as the loop below indexes both lists by the same position.
    ASSERT_EQ(read.size(), 2);
    for (qsizetype i = 0; i < read.size(); ++i) {
        const HarvLotModel &want = stored[i];
        EXPECT_EQ(read[i].id, want.id);
        EXPECT_EQ(read[i].number, want.number);
        EXPECT_EQ(read[i].navCode, want.navCode);
        EXPECT_EQ(read[i].description, want.description);
    }
}

TEST_F(RepositoryPrintReferencesTest, vehiclesTrailersAndSitesAreDerivedFromTheirLists)
{
    // Two flags decide: A1 has both and is a vehicle, P2 has only isTransport and is a trailer, K3
    // has only formUnit and is in neither list.
    repo->addTechlist({{.id = 1, .regnumb = QStringLiteral("A1"), .formUnit = true, .isTransport = true},
                       {.id = 2, .regnumb = QStringLiteral("P2"), .isTransport = true},
                       {.id = 3, .regnumb = QStringLiteral("K3"), .formUnit = true}});
    // Three points share two sites: zskId 5 occurs twice and must give one site, followed by 6.
    repo->addWPoints({{.id = 10, .zskId = 5, .zskName = QStringLiteral("Ток 5")},
                      {.id = 11, .zskId = 5, .zskName = QStringLiteral("Ток 5")},
                      {.id = 12, .zskId = 6, .zskName = QStringLiteral("Ток 6")}});
    // The empty deleter leaves the repository to the fixture, so `refs` must not be used after the
    // fixture is torn down.
    RepositoryPrintReferences refs({.repository = std::shared_ptr<WpCollectionsRepository>(repo.get(), [](auto *) {})});
    // Ids alone show which rows were picked.
    const auto ids = [](const QList<TechModel> &list) {
        QList<qint64> out;
        for (const TechModel &t : list)
            out.append(t.id);
        return out;
    };
    EXPECT_EQ(ids(refs.transportList()), QList<qint64>{1});
    EXPECT_EQ(ids(refs.trailerList()), QList<qint64>{2});
    const QList<ZskModel> sites = refs.zskList();
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].name, QStringLiteral("Ток 5"));
    EXPECT_EQ(sites[1].id, 6);
    // Without settings there is no work point of this installation.
    EXPECT_EQ(refs.wpId(), -1);
    // The work point is looked up by that id, so here it is empty too.
    EXPECT_FALSE(refs.currentWp());
}

} // namespace
} // namespace vm::test
