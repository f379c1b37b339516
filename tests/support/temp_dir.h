#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace vm::test {

// A fresh folder per test, removed afterwards. Tests put real files in it.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()) << qPrintable(m_dir.errorString()); }

    QString dirPath() const { return m_dir.path(); }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace vm::test
