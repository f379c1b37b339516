#pragma once

#include <QString>

namespace vm {

// Writes the block-style YAML of the settings, persons and export files: one
// entry per line, nested mappings indented by two spaces, texts always quoted
// (single quotes; double quotes when the text holds a single quote; a literal
// block when it holds a line break), integers, booleans and null plain, LF
// line ends. yaml-cpp reads it back; only the quoting is ours.
class YamlEmitter final {
public:
    YamlEmitter &key(qint64 key);
    YamlEmitter &key(const QString &key);

    // Values complete the entry opened by key().
    void text(const QString &value);
    void integer(qint64 value);
    void boolean(bool value);
    void null();
    // Opens a nested mapping as the value of the current key; endMap() closes it.
    void beginMap();
    void endMap();

    const QString &result() const { return m_out; }

    // The quoted form of a text as it stands after "key: " at the given indent.
    static QString quoted(const QString &value, int indent);

private:
    void scalar(const QString &plain);

    QString m_out;
    int m_indent = 0;
};

} // namespace vm
