/*
 * Stores the settings page's forms section by section. Each public section method wraps its store
 * step in attempt(), which shows a failure in a dialog and reports false, and all() runs the
 * sections in a fixed order until one reports false. A store step merges the form with the stored
 * settings, asks or warns where the change calls for it, and only then calls the store's setter.
 * Awaited work passes through the page's life guard, and PageClosed is let through instead of
 * being shown as an error.
 */
#include "ui/page/settings/settings_saves.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "ui/page/settings/settings_forms.h"
#include "ui/page/settings/settings_page_controller.h"
#include "ui/router/page_life.h"

namespace vm {

namespace {

// One field of the page given to its setter; a value that may be unset is
// given only when set (the setters never clear a field).
template <class T, bool kMayBeEmpty>
void setArg(Arg<T, kMayBeEmpty> &arg, const T &value)
{
    // Template deduction chooses between the overloads: a value of exactly the argument's type
    // lands here, while an optional given to an Arg<T, false> fits only the one below.
    arg = value;
}

template <class T>
void setArg(Arg<T, false> &arg, const std::optional<T> &value)
{
    if (value)
        arg = *value;
}

// The setter's argument of every field the page edits (its `page` column),
// where the setter takes one of that name.
#define VM_SAVE_ARG(Type, name, init, key, form, read, since, exportAt, store, range, page)                           \
    VM_SETTINGS_ON_PAGE(page, [&m](auto &a) {                                                                          \
        if constexpr (requires { a.name; })                                                                            \
            setArg(a.name, m.name);                                                                                    \
    }(args);)

// The macro expansion refers to `m` and `args` by name, so the parameter and the local in each
// pageArgs overload must keep these names. A page field without a member of the same name in the
// setter's arguments is skipped without a compile error, because the macro tests for the member
// first.
SettingsStore::GlobalArgs pageArgs(const GlobalSettingsModel &m)
{
    SettingsStore::GlobalArgs args;
    VM_GLOBAL_SETTINGS(VM_SAVE_ARG, VM_SAVE_ARG)
    return args;
}

DocsSettingsModel::Changes pageArgs(const DocsSettingsModel &m)
{
    DocsSettingsModel::Changes args;
    VM_DOCS_SETTINGS(VM_SAVE_ARG, VM_SAVE_ARG)
    return args;
}

SettingsStore::ConnectionArgs pageArgs(const ConnectionSettingsModel &m)
{
    SettingsStore::ConnectionArgs args;
    VM_CONNECTION_SETTINGS(VM_SAVE_ARG, VM_SAVE_ARG)
    return args;
}

} // namespace

// The repository may be null; unsentDocumentsNotice then has nothing to count and gives no notice.
SettingsSaves::SettingsSaves(SettingsPageContext page, WpCollectionsRepository *repository)
    : m_page(page), m_repository(repository)
{
}

// Gives nullopt when a run is already in progress, true when every section was stored and false
// when one stopped the run. Sections stored before the stop stay stored. For example, a false from
// weighing leaves global and docs saved, and rfid and connection untouched.
QCoro::Task<std::optional<bool>> SettingsSaves::all()
{
    // The run suspends at its awaits, so a second call can arrive while the first is still
    // waiting, for instance on a dialog.
    if (m_running)
        co_return std::nullopt;
    m_running = true;
    using Save = QCoro::Task<bool> (SettingsSaves::*)();
    bool ok = true;
    for (Save save : {&SettingsSaves::global, &SettingsSaves::docs, &SettingsSaves::weighing, &SettingsSaves::rfid,
                      &SettingsSaves::connection}) {
        // The sections run one after another, so their dialogs do not overlap and a later section
        // sees what the earlier ones stored.
        ok = co_await m_page.life.guard((this->*save)());
        if (!ok)
            break;
    }
    m_running = false;
    co_return ok;
}

// False covers both a step that declined, such as a refused confirmation, and one that threw and
// was reported. A QCoro task starts when it is called, so the step may have run up to its first
// suspension already; its exception is kept in the task and is thrown at the await below.
QCoro::Task<bool> SettingsSaves::attempt(QCoro::Task<bool> steps)
{
    std::exception_ptr failure;
    try {
        co_return co_await m_page.life.guard(std::move(steps));
    } catch (const PageClosed &) {
        throw;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // dialog is shown after the block.
        failure = std::current_exception();
    }
    co_await m_page.life.guard(m_page.dialogs.showException(failure, std::nullopt));
    co_return false;
}

QCoro::Task<bool> SettingsSaves::global()
{
    return attempt(storeGlobal());
}

QCoro::Task<bool> SettingsSaves::docs()
{
    return attempt(storeDocs());
}

QCoro::Task<bool> SettingsSaves::weighing()
{
    return attempt(storeWeighing());
}

QCoro::Task<bool> SettingsSaves::rfid()
{
    return attempt(storeRfid());
}

QCoro::Task<bool> SettingsSaves::connection()
{
    return attempt(storeConnection());
}

// Gives a question only when the path changes and the current database still has queued entries,
// so 2 short and 3 long ones ask about 5. It counts in the repository in use, so it has to run
// before the new path is stored.
std::optional<QString> SettingsSaves::unsentDocumentsNotice(const QString &newPath) const
{
    const QString current = m_page.settings.global().dataBasePath;
    WpCollectionsRepository *repository = m_repository;
    if (!repository || newPath == current)
        return std::nullopt;
    const qsizetype count = repository->getSendingShortQueue().size() + repository->getSendingQueue().size();
    if (count == 0)
        return std::nullopt;
    return QStringLiteral("В текущей базе данных остались неотправленные документы: ") + QString::number(count)
        + QStringLiteral(".\r\nПосле смены пути они будут отправлены только при возврате к этой базе. Сменить путь к базе данных?");
}

QCoro::Task<bool> SettingsSaves::storeGlobal()
{
    const GlobalSettingsModel m = m_page.forms.global.applyTo(m_page.settings.global(), m_page.defaults.global);
    if (const std::optional<QString> notice = unsentDocumentsNotice(m.dataBasePath)) {
        // A refusal leaves the global settings unstored, and since this is the first section of
        // all(), nothing else is saved in that run either.
        if (!co_await m_page.life.guard(m_page.dialogs.confirm(*notice)))
            co_return false;
    }
    // Named, not a temporary of the awaited call: the compiler destroys such a
    // temporary twice when the call suspends.
    SettingsStore::GlobalArgs args = pageArgs(m);
    co_await m_page.life.guard(m_page.settings.setGlobal(std::move(args)));
    co_return true;
}

QCoro::Task<bool> SettingsSaves::storeDocs()
{
    DocsSettingsModel::Changes args = pageArgs(m_page.forms.docs.applyTo(m_page.settings.docs(), m_page.defaults.docs));
    co_await m_page.life.guard(m_page.settings.setDocs(std::move(args)));
    co_return true;
}

QCoro::Task<bool> SettingsSaves::storeWeighing()
{
    // Weighing and RFID settings are written as whole models without pageArgs, so every field that
    // applyTo returns reaches the store.
    WeighingSettingsModel m = m_page.forms.weighing.applyTo(m_page.settings.weighing(), m_page.defaults.weighing);
    co_await m_page.life.guard(m_page.settings.setWeighing(std::move(m)));
    co_return true;
}

QCoro::Task<bool> SettingsSaves::storeRfid()
{
    RfidSettingsModel m = m_page.forms.rfid.applyTo(m_page.settings.rfid(), m_page.defaults.rfid);
    co_await m_page.life.guard(m_page.settings.setRfid(std::move(m)));
    co_return true;
}

QCoro::Task<bool> SettingsSaves::storeConnection()
{
    // Copied before the form is merged, so that restartNotice can compare the old values with the
    // new ones.
    const ConnectionSettingsModel stored = m_page.settings.connection();
    const ConnectionSettingsModel m = m_page.forms.connection.toSave(stored);
    // The notice only informs: it is shown before storing and has no answer that could cancel the
    // save.
    if (const std::optional<QString> notice = restartNotice(stored, m))
        co_await m_page.life.guard(m_page.dialogs.attention(*notice));
    SettingsStore::ConnectionArgs args = pageArgs(m);
    // A named copy, because `m` is const and the setter's arguments are kept in named locals here
    // as in storeGlobal.
    QString domain = m.domain;
    co_await m_page.life.guard(m_page.settings.setConnection(std::move(domain), m.unsafe, std::move(args)));
    co_return true;
}

} // namespace vm
