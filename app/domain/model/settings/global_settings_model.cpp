/*
 * Builds the default global settings. The first defaultValue call fixes the login time for the
 * whole run, so generateDefaultValue copies that model and sets a fresh time.
 */
#include "domain/model/settings/global_settings_model.h"

#include "utils/build_version.h"

#include <QLocale>

namespace vm {

DateTime settingsNeverTimestamp()
{
    return DateTime::fromParts(1969, 1, 1);
}

VM_SETTINGS_DEFINE_COPY(GlobalSettingsModel, VM_GLOBAL_SETTINGS)

const GlobalSettingsModel &GlobalSettingsModel::defaultValue()
{
    static const GlobalSettingsModel value = [] {
        GlobalSettingsModel m;
        m.loginTimestamp = DateTime::currentLocal();
        m.buildVersion = kAppBuildVersion.build;
        return m;
    }();
    return value;
}

GlobalSettingsModel GlobalSettingsModel::generateDefaultValue()
{
    const QLocale locale = QLocale::system();
    const QString name = locale.name();   // "ru_RU", or "C"
    // Without an underscore indexOf gives -1, so "C" becomes language "C" with an empty country,
    // while "ru_RU" splits into "ru" and "RU".
    const qsizetype sep = name.indexOf(u'_');
    const QString language = sep < 0 ? name : name.left(sep);
    const QString country = sep < 0 ? QString() : name.mid(sep + 1);
    return defaultValue().copyWith({
        .language = Languages::fromCodes(language, country),
        .loginTimestamp = DateTime::currentLocal(),
    });
}

} // namespace vm
