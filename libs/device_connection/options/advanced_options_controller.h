#pragma once

#include "device_connection/options/options.h"

#include <optional>

namespace vm {

// The editing rules of a protocol's advanced options, without widgets: the
// settings page's editor types into these and they change the option objects
// of the page's Options in place.
class AdvancedOptionsController final {
public:
    // Edits `values` in place. A list that is absent, of another length than
    // the descriptions or with an option of another kind (a hand-edited
    // settings file) is replaced by fresh empty options first.
    AdvancedOptionsController(AdvancedOptions descriptions, std::optional<QList<AdvancedOption>> &values);

    const AdvancedOptions &descriptions() const { return m_descriptions; }
    QList<AdvancedOption> &values() { return **m_values; }
    int count() const { return int((*m_values)->size()); }
    AdvancedOptionTypes typeAt(int i) const { return (**m_values)[i].type(); }
    // Required and still empty.
    bool isMissing(int i) const;

    // The text an option's field starts with.
    static QString initialText(const AdvancedOption &option);
    // What typing leaves in a field of the kind: upper-case hexadecimal for a
    // byte (two characters), digits and "-" for an integer (ten), "x" and
    // upper-case hexadecimal for a blob (1024); a text is kept as typed (1024).
    static QString filterInput(AdvancedOptionTypes type, const QString &typed);

    // A changed text: the option's value follows (empty when unreadable).
    void setText(int i, const QString &text);
    // A blob text: true when it is valid. An invalid text leaves the value
    // empty, so what is saved never differs from what was shown as valid.
    bool setBlobText(int i, const QString &text);
    static bool isValidBlobText(const QString &text);
    // A tap on choice row j: empties the value when j is chosen, else chooses j.
    void tapChoice(int i, int j);

private:
    AdvancedOptions m_descriptions;
    std::optional<QList<AdvancedOption>> *m_values;
};

} // namespace vm
