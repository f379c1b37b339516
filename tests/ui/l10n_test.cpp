/*
 * Checks the Russian and English text tables themselves and then the lookups built on them. The
 * table tests pin the number of keys, their split into groups and the entries that are empty on
 * purpose. The lookup tests choose the language through Qt's default locale, so each of them holds
 * a LocaleGuard while it calls l10n::text or vw::tr. The last test needs no locale, because
 * vw::params works only on the string and the parameters it is given.
 */
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/utils/tr.h"

#include "domain/enums/doc_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/enums/periodicity.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// Sets the process-wide default locale for one scope. The destructor puts back the C locale, not
// the one that was set before, so lookups meant for an outer guard must come before an inner guard
// ends.
class LocaleGuard {
public:
    explicit LocaleGuard(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(Texts, bothLanguagesHoldTheSame322Keys)
{
    const auto &tables = l10n::tables();
    ASSERT_EQ(tables.size(), 2u);
    const auto &ru = tables.at(u"ru"_s);
    const auto &en = tables.at(u"en"_s);
    EXPECT_EQ(ru.size(), 322);
    EXPECT_EQ(en.size(), 322);
    // One direction is enough: both tables have 322 keys, so if each Russian key is also in the
    // English table, the two sets are equal.
    for (auto it = ru.cbegin(); it != ru.cend(); ++it)
        EXPECT_TRUE(en.contains(it.key())) << qPrintable(it.key());
}

TEST(Texts, groupsHoldTheirNumberOfKeys)
{
    // Longer prefixes first: a key counts for the first group it starts with.
    const std::vector<std::pair<QString, int>> groups = {
        {u"settingsPage_settingsPage_weighing_sPeriodicity_"_s, 7},
        {u"settingsPage_global_"_s, 16},
        {u"settingsPage_weighing_"_s, 6},
        {u"settingsPage_network_"_s, 8},
        {u"settingsPage_"_s, 4},
        {u"gLanguages_"_s, 2},
        {u"wConnectionType_"_s, 2},
        {u"wPlatforms_"_s, 2},
        {u"browserPage_docsWelcome_"_s, 3},
        {u"browserPage_collections_"_s, 53},
        {u"browserPage_docsConcreteNewDriver_"_s, 12},
        {u"browserPage_docsConcreteNewParty_"_s, 4},
        {u"browserPage_docsConcreteProdIncome_"_s, 40},
        {u"browserPage_docsConcreteTare_"_s, 18},
        {u"browserPage_"_s, 86},
        {u"glabels_"_s, 12},
        {u"buttons_"_s, 18},
        {u"exception_"_s, 11},
        {u"loginPage_"_s, 6},
        {u"outcomePage_"_s, 3},
        {u"title"_s, 1},
        {u"tripLists_"_s, 8},
    };
    std::map<QString, int> counted;
    for (const QString &key : l10n::tables().at(u"en"_s).keys()) {
        bool found = false;
        for (const auto &[prefix, expected] : groups) {
            if (key.startsWith(prefix)) {
                // The break below makes the first matching prefix win. A settingsPage_global_ key
                // is counted there and never reaches the shorter settingsPage_, whose 4 are only
                // what the longer groups left over.
                ++counted[prefix];
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << "key of no group: " << qPrintable(key);
    }
    // A group that matched no key is created here by operator[] with 0, so it fails against its
    // expected number instead of being passed over.
    for (const auto &[prefix, expected] : groups)
        EXPECT_EQ(counted[prefix], expected) << qPrintable(prefix);
    // The groups of the settings page together: 4 + 16 + 2 + 6 + 2 + 2 + 8 + 7 = 47.
    EXPECT_EQ(counted[u"settingsPage_"_s] + counted[u"settingsPage_global_"_s] + counted[u"gLanguages_"_s]
                  + counted[u"settingsPage_weighing_"_s] + counted[u"wConnectionType_"_s] + counted[u"wPlatforms_"_s]
                  + counted[u"settingsPage_network_"_s]
                  + counted[u"settingsPage_settingsPage_weighing_sPeriodicity_"_s],
              47);
}

TEST(Texts, fourKindsHaveAnEmptyTextInBothLanguages)
{
    int empty = 0;
    for (const auto &[language, table] : l10n::tables()) {
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            empty += it.value().isEmpty();
    }
    // Four kinds times two languages. The lookups below show that an entry present but empty gives
    // an empty text and does not fall back to the key, as a missing entry would.
    EXPECT_EQ(empty, 8);
    for (const char *locale : {"ru_RU", "en_US"}) {
        LocaleGuard guard(QString::fromLatin1(locale));
        for (int kind : {9, 10, 12, 14})
            EXPECT_EQ(l10n::text(QString(u"browserPage_type_"_s + QString::number(kind))), QString()) << kind;
    }
}

TEST(Texts, lookupFallsBackToEnglishThenToTheKey)
{
    LocaleGuard guard(u"ru_RU"_s);
    EXPECT_EQ(l10n::text(l10n::key::buttons_accept), u"ПРИНЯТЬ"_s);
    EXPECT_EQ(l10n::text(u"browserPage_type_26"_s), u"browserPage_type_26"_s);
    EXPECT_EQ(l10n::text(u"no_such_key"_s), u"no_such_key"_s);
    {
        // German has no table of its own, so both l10n::text and vw::tr answer in English.
        LocaleGuard german(u"de_DE"_s);
        EXPECT_EQ(l10n::text(l10n::key::buttons_accept), u"ACCEPT"_s);
        EXPECT_EQ(vw::tr(u"Add"_s, u"Добавить"_s), u"Add"_s);
    }
}

TEST(Texts, russianInAnyCountryEnglishOtherwise)
{
    struct Case {
        const char *locale;
        const char *title;
    };
    // The language decides, not the country: ru_UA gets Russian while uk_UA gets English.
    for (const Case c : {Case{"ru_RU", "Веллмора"}, Case{"ru_UA", "Веллмора"}, Case{"ru", "Веллмора"},
                         Case{"de_DE", "Vellmora"}, Case{"en_GB", "Vellmora"}, Case{"uk_UA", "Vellmora"}}) {
        LocaleGuard guard(QString::fromLatin1(c.locale));
        EXPECT_EQ(l10n::text(l10n::key::title), QString::fromUtf8(c.title)) << c.locale;
        // Compares two yes/no answers, so vw::tr must give Russian exactly in those cases where
        // the title is expected in Russian.
        EXPECT_EQ(vw::tr(u"Add"_s, u"Добавить"_s) == u"Добавить"_s, QByteArray(c.title) == "Веллмора") << c.locale;
    }
}

TEST(Texts, textsKeepTheirExactCharacters)
{
    LocaleGuard guard(u"ru_RU"_s);
    EXPECT_EQ(l10n::text(l10n::key::browserPage_sto_9), u"Закрыть\""_s);
    EXPECT_EQ(l10n::text(l10n::key::browserPage_sto_4), u"Закрыть"_s);
    EXPECT_EQ(l10n::text(l10n::key::glabels_changelogMDTitleRow), u"## ***Изменения***\r\n<br/>\r\n"_s);
    EXPECT_EQ(l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardHStoreCellLabel), u" (Ячейки)"_s);
    EXPECT_EQ(l10n::text(l10n::key::browserPage_weightCardBruttoLabel), u"Брутто "_s);
    EXPECT_EQ(l10n::text(u"browserPage_type_23"_s), u"Ящик c поля"_s);   // Latin c
    // From here on the lookups are English; the Russian guard is still alive but no longer has an
    // effect.
    LocaleGuard english(u"en_US"_s);
    EXPECT_EQ(l10n::text(l10n::key::settingsPage_network_syncCardSyncSuccessfull), u"Successfull"_s);
    EXPECT_EQ(l10n::text(l10n::key::gLanguages_1), u"Русский"_s);
}

TEST(Texts, composedKeysAndParameters)
{
    LocaleGuard guard(u"ru_RU"_s);
    EXPECT_EQ(l10n::text(DocStatuses::closed.labelKey()), u"Закрыт"_s);
    EXPECT_EQ(l10n::text(labelKey(Periodicity::sec30)), u"30 секунд"_s);
    EXPECT_EQ(l10n::text(l10n::connectivityStatusKey(4)), u"Отключено"_s);
    EXPECT_EQ(l10n::text(l10n::materialsColumnKey(3)), u"ЕИ"_s);
    EXPECT_EQ(l10n::text(l10n::weighingErrorKey(3)), u"Сбой парсинга данных"_s);
    // The parameter names are written without the @ that marks them in the text.
    EXPECT_EQ(l10n::text(l10n::key::browserPage_tableFilteredToLabel, {{u"count"_s, u"3"_s}, {u"allCount"_s, u"10"_s}}),
              u"Найдено записей 3 из 10"_s);
    EXPECT_EQ(l10n::text(l10n::key::exception_errorWithNum, {{u"num"_s, u"000002"_s}}), u"Ошибка #000002"_s);
    // A placeholder without a parameter stays; a parameter without a placeholder changes nothing.
    EXPECT_EQ(l10n::text(l10n::key::exception_errorWithNum, {{u"other"_s, u"1"_s}}), u"Ошибка #@num"_s);
}

TEST(KitTexts, paramsFillInOrderAndLeaveUnknownPlaceholders)
{
    EXPECT_EQ(vw::params(u"Found @count records from @allCount"_s, {{u"count"_s, u"5"_s}, {u"allCount"_s, u"12"_s}}),
              u"Found 5 records from 12"_s);
    EXPECT_EQ(vw::params(u"a @x b"_s, {}), u"a @x b"_s);
    // Parameters are replaced one after another as plain text, with no regard for where a name
    // ends. @num is replaced first, also inside @number, which leaves "1ber" and nothing for the
    // second parameter to match.
    EXPECT_EQ(vw::params(u"@num @number"_s, {{u"num"_s, u"1"_s}, {u"number"_s, u"2"_s}}), u"1 1ber"_s);
    // A later parameter also works on text put in by an earlier one: @a becomes @b, which then
    // becomes z.
    EXPECT_EQ(vw::params(u"@a"_s, {{u"a"_s, u"@b"_s}, {u"b"_s, u"z"_s}}), u"z"_s);
    EXPECT_EQ(vw::params(u"mail@ home"_s, {{u"x"_s, u"1"_s}}), u"mail@ home"_s);
}

} // namespace
} // namespace vm
