#pragma once
// Collects the messages that Qt's logging writes while it lives, for tests
// that check what a component logged. One at a time; restores the previous
// handler when it ends.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace vm::test {

class LogCapture final {
public:
    struct Entry {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::record)) { s_current = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<Entry> &entries() const { return m_entries; }
    // Whether a message of `type` is `text` or begins with `text` and a blank.
    bool has(QtMsgType type, const QString &text) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
            return e.type == type && (e.message == text || e.message.startsWith(text + QLatin1Char(' ')));
        });
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current)
            s_current->m_entries.push_back({type, QString::fromUtf8(context.category), message});
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous;
    std::vector<Entry> m_entries;
};

} // namespace vm::test
