/*
 * Keeps the running preset's settings as observable sections. A setter takes its change to the
 * repository first and then copies the section back into the store through realoadSettings, where
 * observers see it. Dependent services are reached through the hooks in m_links, and an empty hook
 * is skipped. What has changed is worked out before the write, because the old value is gone
 * afterwards, and signals go out last, when the store already holds the new values. The
 * constructor fills the sections with built-in defaults, so realoadSettings has to load the global
 * section before init looks at it.
 */
#include "domain/store/settings/settings_store.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsStore, "vellmora.settings.store")

namespace {

// The settings file's keys of the binding: the site and the weighing point.
constexpr int kZskIdKey = 0;
constexpr int kWpIdKey = 1;

// setSettings asks this before it writes, to decide whether tablePagingChanged is due; a
// difference in other docs fields does not count.
bool pagingSame(const DocsSettingsModel &a, const DocsSettingsModel &b)
{
    // The leading true is the left operand for the conditions the rows append, so the result stays
    // true until one compared field differs.
    return true VM_DOCS_SETTINGS(VM_SETTINGS_SAME_PAGING, VM_SETTINGS_SAME_PAGING);
}

// The same pattern for the manual-input flags: setWeighing uses it so that a change of, say, the
// scale alone raises no manualInputChanged.
bool manualInputSame(const WeighingSettingsModel &a, const WeighingSettingsModel &b)
{
    return true VM_WEIGHING_SETTINGS(VM_SETTINGS_SAME_MANUAL, VM_SETTINGS_SAME_MANUAL);
}

// "C:\data\vellmora_0.sqlite" → "C:\data"; a bare name has no folder.
QString folderOf(const QString &path)
{
    // Both separators are searched and the later one wins, so a mixed path works too: in
    // "C:/data\a.log" they stand at 2 and 7, the cut is 7 and "C:/data" remains.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut);
}

// The counterpart of folderOf: puts a file name back under a folder with exactly one separator
// added where the folder has none at its end.
QString joinPath(const QString &folder, const QString &name)
{
    // Without a folder the name stays relative; a separator in front of it would make it a path
    // from the root.
    if (folder.isEmpty())
        return name;
    // A drive root already ends in its separator: "C:\" and "a.log" give "C:\a.log", not a doubled
    // one.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + QDir::separator() + name;
}

} // namespace

// m_repo is a reference into the object that m_links owns, so m_links must stay declared before
// m_repo in the class: members are initialised in declaration order, and the null check reads the
// links already moved in. A missing repository throws here, before any store exists.
SettingsStore::SettingsStore(SettingsStoreLinks links)
    : global(GlobalSettingsModel::defaultValue()), docs(DocsSettingsModel::defaultValue()),
      connection(ConnectionSettingsModel::defaultValue()), weighing(WeighingSettingsModel::defaultValue()),
      rfid(RfidSettingsModel::defaultValue()), m_links(std::move(links)),
      m_repo(m_links.repository ? *m_links.repository : throw std::invalid_argument("settings store needs its repository"))
{
}

// The hook is taken by reference and used across a suspension. The callers pass members of
// m_links, which live as long as the store, so the store must outlive its running tasks.
QCoro::Task<> SettingsStore::run(const SettingsStoreLinks::Reload &reload)
{
    if (reload)
        co_await reload();
}

QCoro::Task<> SettingsStore::realoadSettings(ReloadFlags flags)
{
    if (flags.all || flags.global) {
        // An unknown answer counts as "not missing", so time stamps are reset only on a definite
        // yes.
        if (m_repo.databaseMissing().value_or(false)) {
            // The database file was gone at start: synchronise from the beginning.
            m_repo.clearDatabaseMissing();
            // The mark is cleared first, so a later reload does not reset the time stamps a second
            // time.
            const auto &d = GlobalSettingsModel::defaultValue();
            // Old time stamps beside a new, empty database would claim that its records had
            // already been fetched. The copy starts from the repository's current values, so
            // fields not named here, such as paths and the binding, stay as they are.
            m_repo.setGlobal(m_repo.global().copyWith({
                .collectionsSyncTimestamp = d.collectionsSyncTimestamp,
                .docsSyncTimestamp = d.docsSyncTimestamp,
                .docsBaseSyncTimestamp = d.docsBaseSyncTimestamp,
                .docsBaseServerSyncTimestamp = std::nullopt,
                .docsBaseSyncSteadyUs = std::nullopt,
                .docsBaseSyncBootId = QString(),
                .docsSendLastRunEnd = std::nullopt,
                .docsSendFailed = false,
                .docsBaseSyncFailed = false,
                .collectionsSyncFailed = false,
                .collectionsSyncFailedSteps = QString(),
                .docsBaseSyncFailedKinds = QString(),
                .docsBaseFullSyncTimestamp = d.docsBaseFullSyncTimestamp,
                .docsBaseHreestrSyncTimestamp = std::nullopt,
                .docsBaseHreestrReisSyncTimestamp = std::nullopt,
                .docsBaseHreestrTicketSyncTimestamp = std::nullopt,
                .docsBaseDreestrSyncTimestamp = std::nullopt,
                .docsBaseIreestrSyncTimestamp = std::nullopt,
                .docsBaseInmoveSyncTimestamp = std::nullopt,
                .docsBaseProdIncomeSyncTimestamp = std::nullopt,
                .docsBaseOutcomeTaskSyncTimestamp = std::nullopt,
                .docsBaseOutcomeSyncTimestamp = std::nullopt,
                .docsBaseVsdSyncTimestamp = std::nullopt,
                .docsBaseHreestrBoxSyncTimestamp = std::nullopt,
                .docsBaseHreestrConGroupSyncTimestamp = std::nullopt,
                .docsBaseProdincomeBoxSyncTimestamp = std::nullopt,
                .docsBaseInmoveBoxSyncTimestamp = std::nullopt,
                .stockBalanceTimestamp = d.stockBalanceTimestamp,
                .boxesTimestamp = d.boxesTimestamp,
            }));
            qCInfo(lcSettingsStore) << "database file missing: synchronisation time stamps reset";
        }
        // Read only after the reset above, so observers receive the reset time stamps and not the
        // old ones.
        global.set(m_repo.global());
        // The two colours mirror fields of the global section for listeners that follow a colour
        // alone; they have to be set wherever global is reloaded from the repository.
        wpIndicatorColor.set(global().wpIndicatorColor);
        wpIndicatorDarkModeColor.set(global().wpIndicatorDarkModeColor);
        // The first load leaves the log as it is; later reloads of the global section pass the new
        // limits on.
        if (!flags.isFirst)
            co_await run(m_links.reloadLog);
    }
    if (flags.all || flags.docs)
        docs.set(m_repo.docs());
    if (flags.all || flags.weighing)
        weighing.set(m_repo.weighing());
    if (flags.all || flags.rfid)
        rfid.set(m_repo.rfid());
    if (flags.all || flags.connection)
        connection.set(m_repo.connection());
}

// Expects the global section to be loaded already. With the constructor's defaults still in place,
// zskId would equal the unbound value and a configured computer would have its settings
// regenerated.
QCoro::Task<> SettingsStore::init()
{
    // A binding (site and weighing point) that did not read is no new
    // configuration: the keys that read stay, and half a binding binds
    // nothing, so the sign-in binds the computer again.
    const std::optional<DamagedSettingsFile> damaged = m_repo.damagedFile();
    // Damage to other keys does not count here: such a file goes on to the site check below like
    // an intact one.
    const bool bindingUnread = damaged && std::any_of(damaged->keys.begin(), damaged->keys.end(), [](const auto &k) {
        return k.key == kZskIdKey || k.key == kWpIdKey;
    });
    const GlobalSettingsModel &unbound = GlobalSettingsModel::defaultValue();
    if (bindingUnread) {
        // Both halves are put back together, even if one of them read: a known site with an unread
        // weighing point ends with neither. If both are unbound already, nothing is written.
        if (global().zskId != unbound.zskId || global().wpId != unbound.wpId) {
            m_repo.setGlobal(m_repo.global().copyWith({.zskId = unbound.zskId, .wpId = unbound.wpId}));
            global.set(m_repo.global());
            qCWarning(lcSettingsStore) << "the weighing point binding did not read: the computer is bound again at sign-in";
        }
    } else if (global().zskId == unbound.zskId) {
        // May wait for the user, since a new configuration asks for a folder.
        SettingsModel defaults = co_await generateDefaultValues();
        // The scale is this computer's, as the server address is: a settings
        // file that was there before this start keeps the scale it names,
        // which the weighing worker already runs with.
        if (!m_repo.fileCreated())
            defaults.weighing = m_repo.weighing();
        // setSettings keeps the repository's site number, so the computer is still unbound
        // afterwards and this branch runs again at the next start until a site is chosen.
        co_await setSettings(std::move(defaults), true);
    }
    setLanguage(global().language);
}

void SettingsStore::reportWriteFailures()
{
    m_repo.reportWriteFailures();
}

QCoro::Task<> SettingsStore::setGlobal(GlobalArgs args)
{
    // Each section is built from the repository's latest values and written
    // before the first suspension, so overlapping setters never drop each
    // other's changes.
    GlobalSettingsModel next = m_repo.global();
    // Compared before the macro below copies the given arguments into next; after that the old
    // path and language could no longer be told apart from the new ones.
    const bool weighingLogChanged = args.weighingLogPath && *args.weighingLogPath != next.weighingLogPath;
    const bool languageChanged = args.language && *args.language != next.language;
    VM_GLOBAL_SETTINGS(VM_SETTINGS_STORE_APPLY, VM_SETTINGS_STORE_APPLY)
    m_repo.setGlobal(next);

    if (weighingLogChanged)
        co_await run(m_links.reloadWeighing);
    // Until this point the store still shows the old global section, although the repository has
    // the new one.
    co_await realoadSettings({.global = true});
    co_await run(m_links.reloadDatabase);
    if (m_links.refreshTheme)
        m_links.refreshTheme();
    // Has to follow the reload, because the language is read from the store's copy.
    if (languageChanged)
        setLanguage(global().language);
    globalChanged.emit();
}

QCoro::Task<> SettingsStore::setDocs(DocsSettingsModel::Changes args)
{
    // The paging comparison needs the old values, so it must stay ahead of setDocs, which replaces
    // what current may refer to.
    const DocsSettingsModel &current = m_repo.docs();
    // An omitted paging argument counts as a change.
    const bool pagingUnchanged = true VM_DOCS_SETTINGS(VM_SETTINGS_PAGING_ARGS_SAME, VM_SETTINGS_PAGING_ARGS_SAME);
    m_repo.setDocs(current.copyWith(args));

    co_await run(m_links.reloadWeighing);
    co_await realoadSettings({.docs = true});
    if (!pagingUnchanged)
        tablePagingChanged.emit();
}

QCoro::Task<> SettingsStore::setConnection(QString domain, bool unsafe, ConnectionArgs args)
{
    // Starts from the stored section, so time-outs and other fields missing from args survive the
    // write.
    ConnectionSettingsModel next = m_repo.connection();
    next.domain = std::move(domain);
    next.unsafe = unsafe;
    VM_CONNECTION_SETTINGS(VM_SETTINGS_STORE_APPLY, VM_SETTINGS_STORE_APPLY)
    m_repo.setConnection(next);
    // The HTTP client keeps the time-outs it was built with; the server
    // connection reads the domain from the repository at each request.
    co_await realoadSettings({.connection = true});
}

QCoro::Task<> SettingsStore::setConnection(QString domain, bool unsafe)
{
    // Empty arguments leave the other connection fields unchanged; the task is handed on to the
    // caller, who awaits it.
    return setConnection(std::move(domain), unsafe, ConnectionArgs{});
}

QCoro::Task<> SettingsStore::setWeighing(WeighingSettingsModel value)
{
    // The old flags exist only until the next line, so they are compared here and the notice waits
    // for the end.
    const bool manualChanged = !manualInputSame(value, m_repo.weighing());
    m_repo.setWeighing(value);
    co_await run(m_links.reloadWeighing);
    co_await realoadSettings({.weighing = true});
    if (manualChanged)
        manualInputChanged.emit();
}

QCoro::Task<> SettingsStore::setRfid(RfidSettingsModel value)
{
    m_repo.setRfid(value);
    // The client is told before the store's copy changes, so code reached from this hook would
    // still find the old values in rfid.
    co_await run(m_links.reloadRfid);
    co_await realoadSettings({.rfid = true});
}

QCoro::Task<> SettingsStore::setSettings(SettingsModel model, bool isFirst)
{
    // A copy and not a reference: the identity fields below are taken from it, and the
    // repository's own value is about to be overwritten.
    const GlobalSettingsModel current = m_repo.global();
    const bool pagingChanged = !pagingSame(m_repo.docs(), model.docs);
    const bool weighingLogChanged = model.global.weighingLogPath != current.weighingLogPath;
    // The worker runs with what the store holds: a new scale reaches it too.
    const bool weighingChanged = model.weighing != m_repo.weighing();
    // The incoming model may be an import or fresh defaults. Its identity fields are overwritten
    // so that it cannot move this computer to another preset, site or weighing point.
    model.global.presetNumber = current.presetNumber;
    model.global.zskId = current.zskId;
    model.global.wpId = current.wpId;
    model.global.buildVersion = current.buildVersion;
    // A coroutine cannot co_await inside a catch block, so the exception is kept here and thrown
    // again after the reload.
    std::exception_ptr unsaved;
    try {
        m_repo.setGlobal(model.global);
        m_repo.setDocs(model.docs);
        m_repo.setWeighing(model.weighing);
        m_repo.setRfid(model.rfid);
        m_repo.setConnection(model.connection);
    } catch (const SettingsWriteError &) {
        unsaved = std::current_exception();
    }
    if (unsaved) {
        // The sections written before the failing one are in the file: the
        // store holds what the repository holds, and the caller is told.
        co_await realoadSettings({.all = true, .isFirst = isFirst});
        std::rethrow_exception(unsaved);
    }

    // With isFirst set, as init does, this reload leaves out the log hook.
    co_await realoadSettings({.all = true, .isFirst = isFirst});
    // The weighing worker is disturbed only when its log path or its section differs, while the
    // RFID client is reloaded unconditionally.
    if (weighingLogChanged || weighingChanged)
        co_await run(m_links.reloadWeighing);
    co_await run(m_links.reloadRfid);
    if (pagingChanged)
        tablePagingChanged.emit();
}

QCoro::Task<SettingsModel> SettingsStore::generateDefaultValues()
{
    const QString documents = m_links.documentsFolder
        ? m_links.documentsFolder()
        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Built-in defaults throughout, except the language, which comes from the generated defaults.
    GlobalSettingsModel g = GlobalSettingsModel::defaultValue().copyWith(
        {.language = GlobalSettingsModel::generateDefaultValue().language});
    ConnectionSettingsModel c = ConnectionSettingsModel::defaultValue();
    QString folder;
    // A settings file created in this run means a new configuration, so the user may choose the
    // folder. Otherwise the folder, server address, certificate flag, language and build number
    // already in use are carried over.
    if (m_repo.fileCreated()) {
        std::optional<QString> chosen;
        if (m_links.chooseFolder)
            chosen = co_await m_links.chooseFolder(QString::fromUtf8(kFolderChooserTitle));
        // A cancelled chooser and a missing one both end at the documents folder.
        folder = chosen.value_or(documents);
    } else {
        const GlobalSettingsModel &current = m_repo.global();
        folder = folderOf(current.dataBasePath);
        c.domain = m_repo.connection().domain;
        c.unsafe = m_repo.connection().unsafe;
        g.language = current.language;
        g.buildVersion = current.buildVersion;
    }
    // The preset number becomes part of the three file names, so presets that share a folder do
    // not share a database or logs.
    const QString preset = QString::number(m_repo.preset());
    const auto &stems = GlobalSettingsModel::defaultValue();
    // The default paths serve as name stems: for preset 0 in "C:\data" the database is the stem,
    // then "0", then ".sqlite", all under that folder.
    g.dataBasePath = joinPath(folder, stems.dataBasePath + preset + QStringLiteral(".sqlite"));
    g.logPath = joinPath(folder, stems.logPath + preset + QStringLiteral(".log"));
    g.weighingLogPath = joinPath(folder, stems.weighingLogPath + preset + QStringLiteral(".log"));
    co_return SettingsModel{g, DocsSettingsModel::defaultValue(), WeighingSettingsModel::defaultValue(),
                            RfidSettingsModel::defaultValue(), c};
}

void SettingsStore::setLanguage(const Languages &language)
{
    if (m_links.applyLanguage)
        m_links.applyLanguage(language);
    else
        QLocale::setDefault(QLocale(language.code()));
}

// Writes the model it is given, which may differ from the store's sections, and reports a missing
// exchange as a failed save.
bool SettingsStore::saveToFile(const QString &path, const SettingsModel &model) const
{
    if (!m_links.exchange)
        return false;
    return m_links.exchange->save(path, model);
}

SettingsModel SettingsStore::loadFromFile(const QString &path) const
{
    if (!m_links.exchange)
        throw std::logic_error("settings store has no export file reader");
    // The store's global section fills the fields the export leaves out. Nothing is applied here:
    // the result takes effect once it is passed to setSettings.
    return m_links.exchange->load(path, global());
}

} // namespace vm
