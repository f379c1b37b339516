/*
 * Owns the open SQLite database and the query object over it, which the inherited operations reach
 * through dao(). init opens the file the settings name, and realoadSettings moves to another when
 * that path has changed. Until a database has been opened, operations that need the query object
 * throw.
 */
#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"

#include "data/source/local/sqlite/dao/dao.h"
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "domain/repository/settings_repository.h"
#include "utils/clock.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcCollectionsRepository, "vellmora.data.collections")

namespace vm {

namespace {
constexpr qint64 kMicrosecondsPerDay = 86'400'000'000LL;
} // namespace

// A clock passed in stays the caller's and must outlive this object; otherwise an own system clock
// is made, before _clock refers to it. The lambda calls dao() for each entry, so logging follows a
// change of database.
WpCollectionsRepositorySqliteImpl::WpCollectionsRepositorySqliteImpl(const SettingsRepository &settingsRepository,
                                                                     const Clock *clock)
    : _settingsRepository(settingsRepository),
      _ownClock(clock ? nullptr : std::make_unique<SystemClock>()),
      _clock(clock ? *clock : *_ownClock),
      _changeLogger(settingsRepository, _clock,
                    [this](const DocChangeModel &change) { return dao().addDocChange(change); })
{
}

WpCollectionsRepositorySqliteImpl::~WpCollectionsRepositorySqliteImpl() = default;

void WpCollectionsRepositorySqliteImpl::init() { _realoadSettings(false); }

void WpCollectionsRepositorySqliteImpl::realoadSettings() { _realoadSettings(true); }

// The commit is reached only when work returns; an exception from it skips the commit and goes on
// to the caller.
void WpCollectionsRepositorySqliteImpl::runInTransaction(const std::function<void()> &work)
{
    db::Transaction transaction(dao().connection());
    work();
    transaction.commit();
}

// With no path set, preset 2 gives vellmora_2.sqlite in the documents folder, or the bare name if
// that folder is unknown.
QString WpCollectionsRepositorySqliteImpl::configuredPath() const
{
    const QString &path = _settingsRepository.global().dataBasePath;
    if (!path.isEmpty())
        return path;
    // An empty path would give SQLite a private temporary file whose documents
    // vanish at exit; the preset's default file is used instead.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QStringLiteral("vellmora_%1.sqlite").arg(_settingsRepository.preset());
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void WpCollectionsRepositorySqliteImpl::_realoadSettings(bool close)
{
    const QString path = configuredPath();
    if (_dbPath == path)
        return;
    if (close && _db) {
        _db->close();
        qCInfo(lcCollectionsRepository).noquote() << QStringLiteral("Закрыта БД") << *_dbPath;
    }
    // The query object goes first: it refers to the database it replaces.
    auto db = std::make_unique<db::Database>(path);
    auto dao = std::make_unique<Dao>(*db, _clock);
    _dao = std::move(dao);
    _db = std::move(db);
    // Set last, so that after a failed opening the next call with the same new path tries again
    // instead of returning early.
    _dbPath = path;
    qCInfo(lcCollectionsRepository).noquote() << QStringLiteral("Источник данных:") << path;
}

Dao &WpCollectionsRepositorySqliteImpl::dao()
{
    if (!_dao)
        throw DaoNotSetError();
    return *_dao;
}

void WpCollectionsRepositorySqliteImpl::onLoad()
{
    const QList<DocChangeModel> entries = getDocChangeList();
    const DateTime now = _clock.now();
    const qint64 maxAgeUs = qint64(_settingsRepository.docs().maxChangeLoggingAge) * kMicrosecondsPerDay;
    QList<qint64> old;
    for (const DocChangeModel &e : entries) {
        // The limit itself is still kept: with a maximum age of 30 days, an entry exactly 30 days
        // old stays and one a microsecond older goes.
        if (e.createTimestamp.microsecondsTo(now) > maxAgeUs)
            old.append(e.id);
    }
    removeDocChangeList(old);
}

} // namespace vm
