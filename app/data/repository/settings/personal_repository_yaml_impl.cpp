/*
 * Keeps one preset's persons in memory and stores them as YAML in an encrypted file. One table of
 * fields drives both directions: readPersons and write walk it for each person, and a visitor
 * picks the conversion from the member's type. init must run before any other method that reads or
 * changes the file, because it creates the file object they use. Each change writes the complete
 * list anew, as the body is encrypted as a whole.
 */
#include "data/repository/settings/personal_repository_yaml_impl.h"

#include "data/repository/settings/yaml_emitter.h"
#include "data/repository/settings/yaml_values.h"
#include "utils/exceptions.h"

#include <variant>

namespace vm {
namespace {

// The fields of a person's mapping, in file order. Optional fields may be
// null; signSupport may also be absent (files older than the flag).
struct PersonField {
    const char *name;
    std::variant<qint64 PersonModel::*, QString PersonModel::*, std::optional<qint64> PersonModel::*,
                 std::optional<QString> PersonModel::*, bool PersonModel::*>
        member;
    // Only the bool branch of readField looks at this flag; on a member of another type it has no
    // effect.
    bool absentIsFalse = false;
};

// A field added here is both read and written. The order sets the order of keys in the file and
// decides which of several bad fields is reported first. A new flag that older files lack needs
// true as its third value, or those files are refused.
const PersonField kPersonFields[] = {
    {"id", &PersonModel::id},
    {"name", &PersonModel::name},
    {"post", &PersonModel::post},
    {"userId", &PersonModel::userId},
    {"login", &PersonModel::login},
    {"pin", &PersonModel::pin},
    {"signAdmin", &PersonModel::signAdmin},
    {"signDocs", &PersonModel::signDocs},
    {"signMobile", &PersonModel::signMobile},
    {"signSupport", &PersonModel::signSupport, true},
};

// The index is the person's key in the file, counted from 0, so "person 1" is the second one.
[[noreturn]] void badField(qint64 index, const char *name)
{
    throw FormatException(QStringLiteral("persons file: person %1 has no valid \"%2\"").arg(index).arg(QLatin1String(name)));
}

void readField(const PersonField &field, const YAML::Node &node, qint64 index, PersonModel &person)
{
    // The node is const, so looking up a key that is not there does not add it to the document.
    const YAML::Node value = node[field.name];
    // The lambda is compiled once per member type, and if constexpr keeps only the matching
    // conversion in each. The last branch is the bool one; a new type in the variant would land
    // there unless it gets its own branch.
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(person.*member)>;
            if constexpr (std::is_same_v<T, qint64>) {
                const auto v = yaml::integer(value);
                if (!v)
                    badField(index, field.name);
                person.*member = *v;
            } else if constexpr (std::is_same_v<T, QString>) {
                const auto v = yaml::text(value);
                if (!v)
                    badField(index, field.name);
                person.*member = *v;
            } else if constexpr (std::is_same_v<T, std::optional<qint64>>) {
                // Null is tested first and clears the member; a value that is neither null nor an
                // integer is an error, not an empty field.
                if (yaml::isNull(value))
                    person.*member = std::nullopt;
                else if (const auto v = yaml::integer(value))
                    person.*member = *v;
                else
                    badField(index, field.name);
            } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
                if (yaml::isNull(value))
                    person.*member = std::nullopt;
                else if (const auto v = yaml::text(value))
                    person.*member = *v;
                else
                    badField(index, field.name);
            } else {
                if (field.absentIsFalse && yaml::isNull(value))
                    person.*member = false;
                else if (const auto v = yaml::boolean(value))
                    person.*member = *v;
                else
                    badField(index, field.name);
            }
        },
        field.member);
}

void writeField(const PersonField &field, const PersonModel &person, YamlEmitter &yaml)
{
    // The key is written even when an optional member is empty, with null as its value, so each
    // written person has the full set of keys.
    yaml.key(QString::fromLatin1(field.name));
    std::visit(
        [&](auto member) {
            const auto &value = person.*member;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, qint64>)
                yaml.integer(value);
            else if constexpr (std::is_same_v<T, QString>)
                yaml.text(value);
            else if constexpr (std::is_same_v<T, std::optional<qint64>>)
                value ? yaml.integer(*value) : yaml.null();
            else if constexpr (std::is_same_v<T, std::optional<QString>>)
                value ? yaml.text(*value) : yaml.null();
            else
                yaml.boolean(value);
        },
        field.member);
}

} // namespace

PersonalRepositoryYamlImpl::PersonalRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher, QString folder,
                                                       std::shared_ptr<const FileWriter> writer)
    : m_cipher(std::move(cipher)), m_folder(std::move(folder)), m_writer(std::move(writer))
{
}

void PersonalRepositoryYamlImpl::init(int preset)
{
    m_preset = preset;
    // The file object is replaced before reading, so if read throws, the repository already points
    // to the new preset.
    m_file = std::make_unique<EncryptedSettingsFile>(
        EncryptedSettingsFile::presetPath(m_folder, QString::fromLatin1(kFilePrefix), preset), "1",
        QList<QByteArray>{"1"}, m_cipher, m_writer);
    m_file->reopen();
    read();
}

QString PersonalRepositoryYamlImpl::filePath() const
{
    return m_file ? m_file->path() : QString();
}

void PersonalRepositoryYamlImpl::read()
{
    // Cleared first because readPersons only appends; persons of the previous preset would
    // otherwise stay in front.
    m_persons.clear();
    readPersons(*m_file, m_file->readRaw().value_or(QByteArray()), m_persons);
}

void PersonalRepositoryYamlImpl::readPersons(const EncryptedSettingsFile &file, const QByteArray &raw,
                                             QList<PersonModel> &persons)
{
    const YAML::Node doc = yaml::parse(file.yamlOf(raw));
    const auto entries = yaml::intKeyed(doc);
    const auto countIt = entries.find(-1);
    // A missing or non-integer count reads as 0, and a negative one skips the loop, so none of
    // these yields persons.
    const qint64 count = countIt == entries.end() ? 0 : yaml::integer(countIt->second).value_or(0);
    for (qint64 i = 0; i < count; ++i) {
        const auto it = entries.find(i);
        // The count is binding: with -1 set to 3, keys 0, 1 and 2 must each hold a mapping. Keys
        // from 3 up are ignored.
        if (it == entries.end() || !it->second.IsMap())
            throw FormatException(QStringLiteral("persons file: person %1 is missing").arg(i));
        PersonModel person;
        for (const auto &field : kPersonFields)
            readField(field, it->second, i, person);
        // Appended only after all its fields have been read, so a bad field never leaves a
        // half-filled person in the list.
        persons.append(person);
    }
}

void PersonalRepositoryYamlImpl::write()
{
    YamlEmitter yaml;
    // The count comes from the list itself, so it agrees with the keys that follow: two persons
    // give -1 with 2, then mappings 0 and 1.
    yaml.key(-1).integer(m_persons.size());
    for (qsizetype i = 0; i < m_persons.size(); ++i) {
        yaml.key(i).beginMap();
        for (const auto &field : kPersonFields)
            writeField(field, m_persons[i], yaml);
        yaml.endMap();
    }
    m_file->write(yaml.result());
}

void PersonalRepositoryYamlImpl::addPersonList(const QList<PersonModel> &persons)
{
    m_persons.append(persons);
    write();
}

void PersonalRepositoryYamlImpl::removeAll()
{
    // The file is emptied before the list: if writeRaw throws, the persons in memory stay as they
    // were. The empty content has no version line, so it is next read as the plain form.
    m_file->writeRaw(QByteArray());
    m_persons.clear();
}

void PersonalRepositoryYamlImpl::replaceAll(const QList<PersonModel> &persons)
{
    m_persons = persons;
    write();
}

} // namespace vm
