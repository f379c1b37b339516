/*
 * Defines the copying, the shared defaults and the process-wide built-in domain of the settings
 * sections. Each copyWith is expanded from its section's row table, so a new row needs no edit
 * here.
 */
#include "domain/model/settings/settings_model.h"


namespace vm {
namespace {

// Empty until setBuiltInDomain runs, so set it before anything that must read it.
QString &builtInDomainValue()
{
    static QString value;
    return value;
}

} // namespace

VM_SETTINGS_DEFINE_COPY(DocsSettingsModel, VM_DOCS_SETTINGS)

const DocsSettingsModel &DocsSettingsModel::defaultValue()
{
    static const DocsSettingsModel value;
    return value;
}

VM_SETTINGS_DEFINE_COPY(ConnectionSettingsModel, VM_CONNECTION_SETTINGS)

QString ConnectionSettingsModel::builtInDomain()
{
    return builtInDomainValue();
}

void ConnectionSettingsModel::setBuiltInDomain(const QString &domain)
{
    builtInDomainValue() = domain;
}

VM_SETTINGS_DEFINE_COPY(WeighingSettingsModel, VM_WEIGHING_SETTINGS)

const WeighingSettingsModel &WeighingSettingsModel::defaultValue()
{
    static const WeighingSettingsModel value;
    return value;
}

VM_SETTINGS_DEFINE_COPY(RfidSettingsModel, VM_RFID_SETTINGS)

const SettingsModel &SettingsModel::defaultSettings()
{
    // The initialisers are positional and must keep SettingsModel's member order. The first call
    // fixes the value; later calls return that same object.
    static const SettingsModel value{GlobalSettingsModel::defaultValue(), DocsSettingsModel::defaultValue(),
                                     WeighingSettingsModel::defaultValue(), RfidSettingsModel::defaultValue(),
                                     ConnectionSettingsModel::defaultValue()};
    return value;
}

} // namespace vm
