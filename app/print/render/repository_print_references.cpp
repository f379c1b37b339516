/*
 * Builds the reference lists for the forms out of repository reads, and the work point and print
 * options out of the settings. Most lists are passed through unchanged; the sites, the unsent
 * drivers, the vehicles and the trailers are derived here from other lists. Only the repository is
 * required: without the persons or settings link the answers fall back to an empty list, -1 or
 * false. No list is kept between calls, so each call reads again, and a caller that needs one list
 * several times does better to hold on to it.
 */
#include "print/render/repository_print_references.h"

#include "domain/repository/personal_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"

#include <QSet>

namespace vm {

namespace {

// Keeps the order of the vehicle list, which matters because a form takes the first entry that
// matches.
template <typename Test>
QList<TechModel> techWhere(WpCollectionsRepository &repo, Test test)
{
    QList<TechModel> out;
    for (const TechModel &t : repo.getTechlist())
        if (test(t))
            out.append(t);
    return out;
}

} // namespace

RepositoryPrintReferences::RepositoryPrintReferences(RepositoryPrintReferencesLinks links) : m_links(std::move(links))
{
    // Only this link is checked here; the persons and the settings are tested where they are used.
    if (!m_links.repository)
        throw std::logic_error("RepositoryPrintReferences: no repository");
}

QList<WeightZoneModel> RepositoryPrintReferences::wpList() { return m_links.repository->getWPoints(); }

// One site per distinct site of the work points, in the points' order.
QList<ZskModel> RepositoryPrintReferences::zskList()
{
    QList<ZskModel> out;
    QSet<qint64> seen;
    for (const WeightZoneModel &wp : wpList()) {
        // Points with sites 5, 7, 5 give the sites 5 and 7. The name comes from the first point of
        // a site; a different name on a later point is ignored.
        if (seen.contains(wp.zskId))
            continue;
        seen.insert(wp.zskId);
        ZskModel zsk;
        zsk.id = wp.zskId;
        zsk.name = wp.zskName;
        out.append(zsk);
    }
    return out;
}

QList<AgnlistModel> RepositoryPrintReferences::agnList() { return m_links.repository->getAgnlist(); }
QList<DriverModel> RepositoryPrintReferences::driverList() { return m_links.repository->getDrivers(); }
// The drivers made here that the server does not know yet, as drivers
// whose id is the local id of their new-driver record.
QList<DriverModel> RepositoryPrintReferences::unsentNewDriverList()
{
    QList<DriverModel> out;
    // Only these four values are carried over; any other field of DriverModel keeps its default.
    // The list stays apart from driverList, because its ids are local ones and the two kinds must
    // not be looked up in one another.
    for (const NewDriverModel &d : m_links.repository->getNewDrivers()) {
        DriverModel driver;
        driver.id = d.id;
        driver.driverfio = d.fio;
        driver.signFired = d.signFired;
        driver.agnId = d.agnId;
        out.append(driver);
    }
    return out;
}
QList<TechModel> RepositoryPrintReferences::allTechList() { return m_links.repository->getTechlist(); }
QList<TechModel> RepositoryPrintReferences::transportList()
{
    // Among the transport entries formUnit decides: set, the entry is a vehicle; not set, it is a
    // trailer. No entry is in both lists, and one that is not transport is in neither, though
    // allTechList still has it.
    return techWhere(*m_links.repository, [](const TechModel &t) { return t.formUnit && t.isTransport; });
}
QList<TechModel> RepositoryPrintReferences::trailerList()
{
    return techWhere(*m_links.repository, [](const TechModel &t) { return t.isTransport && !t.formUnit; });
}
QList<MaterialModel> RepositoryPrintReferences::materialList() { return m_links.repository->getMaterials(); }
QList<MaterialSortModel> RepositoryPrintReferences::materialSortList()
{
    return m_links.repository->getMaterialSortList();
}
QList<FondModel> RepositoryPrintReferences::fondList() { return m_links.repository->getFonds(); }
QList<HarvPlanModel> RepositoryPrintReferences::harvPlanList() { return m_links.repository->getHarvPlans(); }
QList<HarvLotModel> RepositoryPrintReferences::harvLotList() { return m_links.repository->getHarvLots(); }
QList<PackageTypeModel> RepositoryPrintReferences::packageTypeList() { return m_links.repository->getPackageTypes(); }
QList<WorkShiftModel> RepositoryPrintReferences::workShiftList() { return m_links.repository->getWorkShifts(); }
QList<DicmountModel> RepositoryPrintReferences::dicmountList() { return m_links.repository->getDicmounts(); }
QList<StoreModel> RepositoryPrintReferences::storeList() { return m_links.repository->getStores(); }
QList<StoreplaceModel> RepositoryPrintReferences::storeplaceList() { return m_links.repository->getStoreplaces(); }
QList<FaceaccModel> RepositoryPrintReferences::faceaccList() { return m_links.repository->getFaceaccList(); }
QList<PersonalStorageFaceaccModel> RepositoryPrintReferences::personalStorageFaceaccList()
{
    return m_links.repository->getPersonalStorageFaceaccList();
}
QList<CargoPointModel> RepositoryPrintReferences::cargoPointList() { return m_links.repository->getCargoPoints(); }
QList<PersonModel> RepositoryPrintReferences::personList()
{
    return m_links.persons ? m_links.persons->getAll() : QList<PersonModel>();
}

// The -1 stands for no work point, and currentWp relies on it being negative.
qint64 RepositoryPrintReferences::wpId() { return m_links.settings ? m_links.settings->global().wpId : -1; }

qint64 RepositoryPrintReferences::zskId() { return m_links.settings ? m_links.settings->global().zskId : -1; }

bool RepositoryPrintReferences::hreestrPrintByDept()
{
    // Without settings the test stops at the null link and the answer is false.
    return m_links.settings && m_links.settings->docs().hreestrPrintByDept;
}

// The work point of this installation, as the session chooses it at sign-in.
std::optional<WeightZoneModel> RepositoryPrintReferences::currentWp()
{
    // A negative id skips reading the list. An id that no work point carries also gives nothing,
    // so a caller must expect an empty result even when wpId is set.
    const qint64 id = wpId();
    return id < 0 ? std::nullopt : firstById(wpList(), id);
}

} // namespace vm
