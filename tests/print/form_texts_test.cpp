// What a form's failure names: the first line of its text that differs, also
// when its page's bounds line, which comes first, differs too.

#include "form_texts.h"
#include "temp_dir.h"

#include <QFile>

namespace vm::test {
namespace {

// Each test gets its own stored text on disk, written in SetUp, and compares other texts with it
// through checkStoredFormText. The caller's environment is the same after the test as before it.
class FormTextsTest : public TempDirTest {
protected:
    // scripts/pictures runs these with the writing mode set: it is put aside
    // and given back.
    void SetUp() override
    {
        TempDirTest::SetUp();
        // qgetenv returns a null array for an unset variable and an empty one for a variable set
        // to nothing; TearDown relies on that difference. The value has to be read before the
        // variable is removed.
        m_writing = qgetenv("VELLMORA_WRITE_PICTURES");
        qunsetenv("VELLMORA_WRITE_PICTURES");
        // The local QFile is flushed and closed when SetUp returns, so the test body reads a
        // complete file.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(stored.toUtf8());
    }
    void TearDown() override
    {
        if (!m_writing.isNull())
            qputenv("VELLMORA_WRITE_PICTURES", m_writing);
        TempDirTest::TearDown();
    }

    const QString file = path(QStringLiteral("sp9.txt"));
    const QString stored = QStringLiteral("=== page 1, text within x 18-805, y 20-560 pt\n"
                                          "РЕЕСТР № 5\n"
                                          "Дата 10.05.2024\n"
                                          "=== page 2, text within x 18-800, y 20-300 pt\n"
                                          "Итого 3\n");

private:
    QByteArray m_writing;
};

TEST_F(FormTextsTest, aChangedLineAndItsPagesBounds_nameTheLineBesideTheBounds)
{
    const struct {
        const char *name;
        QString made;
        QStringList named;   // what the failure says, each
        QStringList unnamed; // what it does not
    } cases[] = {
        {"a year in two digits narrows the page",
         QStringLiteral("=== page 1, text within x 18-803, y 20-560 pt\nРЕЕСТР № 5\nДата 10.05.24\n"
                        "=== page 2, text within x 18-800, y 20-300 pt\nИтого 3\n"),
         {QStringLiteral("line 3"), QStringLiteral("«Дата 10.05.2024»"), QStringLiteral("«Дата 10.05.24»"),
          QStringLiteral("text within x 18-805")},
         {}},
        {"a line of the second page and its bounds",
         QStringLiteral("=== page 1, text within x 18-805, y 20-560 pt\nРЕЕСТР № 5\nДата 10.05.2024\n"
                        "=== page 2, text within x 18-790, y 20-300 pt\nИтого 4\n"),
         {QStringLiteral("line 5"), QStringLiteral("«Итого 3»"), QStringLiteral("«Итого 4»"),
          QStringLiteral("text within x 18-790")},
         {}},
        {"a line alone is named once",
         QStringLiteral("=== page 1, text within x 18-805, y 20-560 pt\nРЕЕСТР № 6\nДата 10.05.2024\n"
                        "=== page 2, text within x 18-800, y 20-300 pt\nИтого 3\n"),
         {QStringLiteral("line 2"), QStringLiteral("«РЕЕСТР № 5»")},
         {QStringLiteral("its text differs")}},
        {"bounds alone are the bounds line",
         QStringLiteral("=== page 1, text within x 18-806, y 20-560 pt\nРЕЕСТР № 5\nДата 10.05.2024\n"
                        "=== page 2, text within x 18-800, y 20-300 pt\nИтого 3\n"),
         {QStringLiteral("line 1"), QStringLiteral("text within x 18-806")},
         {QStringLiteral("its text differs")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString failure = checkStoredFormText(file, c.made);
        for (const QString &named : c.named)
            EXPECT_TRUE(failure.contains(named)) << named.toStdString() << " in:\n" << failure.toStdString();
        for (const QString &unnamed : c.unnamed)
            EXPECT_FALSE(failure.contains(unnamed)) << unnamed.toStdString() << " in:\n" << failure.toStdString();
    }
    // A matching text gives an empty failure.
    EXPECT_EQ(checkStoredFormText(file, stored), QString());
}

} // namespace
} // namespace vm::test
