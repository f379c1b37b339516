#include "domain/model/settings/settings_model.h"


namespace vm {
namespace {

QString &builtInDomainValue()
{
    static QString value;
    return value;
}

} // namespace

DocsSettingsModel DocsSettingsModel::copyWith(const Changes &changes) const
{
    DocsSettingsModel copy = *this;
    VM_DOCS_SETTINGS_FIELDS(VM_SETTINGS_APPLY_CHANGE, VM_SETTINGS_APPLY_CHANGE)
    return copy;
}

const DocsSettingsModel &DocsSettingsModel::defaultValue()
{
    static const DocsSettingsModel value;
    return value;
}

ConnectionSettingsModel ConnectionSettingsModel::copyWith(const Changes &changes) const
{
    ConnectionSettingsModel copy = *this;
    VM_CONNECTION_SETTINGS_FIELDS(VM_SETTINGS_APPLY_CHANGE, VM_SETTINGS_APPLY_CHANGE)
    return copy;
}

QString ConnectionSettingsModel::builtInDomain()
{
    return builtInDomainValue();
}

void ConnectionSettingsModel::setBuiltInDomain(const QString &domain)
{
    builtInDomainValue() = domain;
}

WeighingSettingsModel WeighingSettingsModel::copyWith(const Changes &changes) const
{
    WeighingSettingsModel copy = *this;
    VM_WEIGHING_SETTINGS_FIELDS(VM_SETTINGS_APPLY_CHANGE, VM_SETTINGS_APPLY_CHANGE)
    return copy;
}

const WeighingSettingsModel &WeighingSettingsModel::defaultValue()
{
    static const WeighingSettingsModel value;
    return value;
}

RfidSettingsModel RfidSettingsModel::copyWith(const Changes &changes) const
{
    RfidSettingsModel copy = *this;
    VM_RFID_SETTINGS_FIELDS(VM_SETTINGS_APPLY_CHANGE, VM_SETTINGS_APPLY_CHANGE)
    return copy;
}

const SettingsModel &SettingsModel::defaultSettings()
{
    static const SettingsModel value{GlobalSettingsModel::defaultValue(), DocsSettingsModel::defaultValue(),
                                     WeighingSettingsModel::defaultValue(), RfidSettingsModel::defaultValue(),
                                     ConnectionSettingsModel::defaultValue()};
    return value;
}

} // namespace vm
