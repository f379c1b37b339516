#pragma once

#include "domain/model/settings/settings_model.h"
#include "domain/repository/settings_repository.h"
#include "domain/store/settings/settings_exchange_file.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vm {

// A notice without a value.
class SettingsSignal final {
public:
    [[nodiscard]] Subscription subscribe(std::function<void()> cb) { return m_listeners.add(std::move(cb)); }
    void emit() const { m_listeners.emit(); }

private:
    detail::Listeners<> m_listeners;
};

// What the settings store reaches beyond its repository. Every hook may be
// left empty where the service does not exist (tests, partial set-ups).
struct SettingsStoreLinks {
    using Reload = std::function<QCoro::Task<>()>;

    std::shared_ptr<SettingsRepository> repository;   // required
    Reload reloadWeighing;   // the weighing worker takes the new settings
    Reload reloadRfid;       // the RFID client takes host, port and time-outs
    Reload reloadDatabase;   // the database reopens when its path changed
    Reload reloadLog;        // the application log takes its limits
    std::function<void()> refreshTheme;
    // Switches the interface language; empty: QLocale's default locale.
    std::function<void(const Languages &)> applyLanguage;
    // The folder chooser of a new configuration; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(const QString &title)> chooseFolder;
    // The user's documents folder; empty: the system's.
    std::function<QString()> documentsFolder;
    std::shared_ptr<const SettingsExchangeFile> exchange;
};

// The current settings of the running preset. Pages read the sections here;
// every change goes through a setter, which writes the settings file through
// the repository, reloads the store's copy and tells the dependent services.
// Once the start is over (reportWriteFailures), a setter whose write the file
// does not take throws SettingsWriteError, and the store and the repository
// hold what the file holds.
class SettingsStore final {
public:
    explicit SettingsStore(SettingsStoreLinks links);
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The sections; equal to the repository's after every setter.
    Obs<GlobalSettingsModel> global;
    Obs<DocsSettingsModel> docs;
    Obs<ConnectionSettingsModel> connection;
    Obs<WeighingSettingsModel> weighing;
    Obs<RfidSettingsModel> rfid;

    Obs<quint32> wpIndicatorColor{GlobalSettingsModel().wpIndicatorColor};
    Obs<quint32> wpIndicatorDarkModeColor{GlobalSettingsModel().wpIndicatorDarkModeColor};
    SettingsSignal globalChanged;
    SettingsSignal tablePagingChanged;   // rows per page or a paging switch may have changed
    SettingsSignal manualInputChanged;   // one of the five manual-input flags changed

    SettingsModel sections() const { return {global(), docs(), weighing(), rfid(), connection()}; }
    // The settings file of this run did not read: the settings started from
    // their defaults (see SettingsRepository::damagedFile).
    std::optional<DamagedSettingsFile> damagedFile() const { return m_repo.damagedFile(); }
    // The settings file cannot be read or written; it was there empty; the
    // database file was empty (see SettingsRepository).
    std::optional<SettingsFileAccess> fileAccess() const { return m_repo.fileAccess(); }
    std::optional<QString> emptyFile() const { return m_repo.emptyFile(); }
    std::optional<QString> emptyDatabase() const { return m_repo.emptyDatabase(); }

    struct ReloadFlags {
        bool all = false, global = false, docs = false, weighing = false, rfid = false, connection = false;
        bool isFirst = false;
    };
    // Copies the flagged sections from the repository.
    QCoro::Task<> realoadSettings(ReloadFlags flags);

    // The start: with no site chosen yet, the settings are replaced by freshly
    // generated defaults; then the interface language is applied.
    QCoro::Task<> init();
    // The start is over: its own writes went on with what they meant to write
    // (the sign-in tells the operator of a file that cannot be written); every
    // later change the file does not take is refused to whoever asked for it.
    void reportWriteFailures();

    // Arguments of setGlobal, one per global field the store sets (the
    // `store` column of the rows): a field left out keeps its value; nothing
    // can be cleared.
    struct GlobalArgs {
        VM_GLOBAL_SETTINGS(VM_SETTINGS_STORE_ARG, VM_SETTINGS_STORE_ARG)
    };
    QCoro::Task<> setGlobal(GlobalArgs args);

    // Every docs field, each optional: DocsSettingsModel::Changes.
    QCoro::Task<> setDocs(DocsSettingsModel::Changes args);

    // Every connection field but the domain and the certificate flag, each optional.
    struct ConnectionArgs {
        VM_CONNECTION_SETTINGS(VM_SETTINGS_STORE_ARG, VM_SETTINGS_STORE_ARG)
    };
    // The domain and the certificate flag are always written.
    QCoro::Task<> setConnection(QString domain, bool unsafe, ConnectionArgs args);
    QCoro::Task<> setConnection(QString domain, bool unsafe);

    // Every weighing and RFID field is given.
    QCoro::Task<> setWeighing(WeighingSettingsModel value);
    QCoro::Task<> setRfid(RfidSettingsModel value);

    // Replaces all five sections, keeping the running preset's number, site,
    // weighing point and build number.
    QCoro::Task<> setSettings(SettingsModel model, bool isFirst = false);

    // The defaults of this preset and machine; writes nothing.
    QCoro::Task<SettingsModel> generateDefaultValues();

    // Export and import of the plain settings file (the page's save and load).
    bool saveToFile(const QString &path, const SettingsModel &model) const;
    SettingsModel loadFromFile(const QString &path) const;

    static constexpr const char *kFolderChooserTitle = "Подтвердите путь к пользовательским файлам приложения";

private:
    static QCoro::Task<> run(const SettingsStoreLinks::Reload &reload);
    void setLanguage(const Languages &language);

    SettingsStoreLinks m_links;
    SettingsRepository &m_repo;
};

} // namespace vm
