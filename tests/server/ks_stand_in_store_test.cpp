// The stand-in's store file, as a demonstration keeps it across its runs:
// taken back at the start over what was seeded, and a damaged one kept
// beside it while the server starts from the seed.

#include "file_bytes.h"
#include "ks_server/central_server_stand_in.h"
#include "log_capture.h"
#include "temp_dir.h"

#include "utils/json.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace vm::test {
namespace {

// One seeded order and the site's crew, as the demo's seed has them.
constexpr const char *kSeed = R"({"get_outcome_task_list_v2": [{"_0": 501, "_3": 7, "_": "I"}],
                                  "get_crew": [{"_0": 1, "_1": "Демо Весовщик"}]})";

// A saved store of one earlier run: a shipment the server was sent.
std::string savedStore(const std::string &lastId, const std::string &moreValues = {})
{
    return R"({"last_id": )" + lastId + R"(, "values": {"get_outcome_list": [{"_0": 1001, "_10": "1"}])" + moreValues
           + "}}";
}

// Values nested `levels` deep: [[[...]]].
std::string nested(int levels)
{
    return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

class StandInStoreTest : public TempDirTest {
protected:
    QString storeFile() const { return path(QStringLiteral("server-store.json")); }

    // What a stand-in seeded as the demo is holds before any store is taken back.
    static QByteArray seededOnly()
    {
        CentralServerStore store;
        store.seed(kSeed);
        return store.saved();
    }
};

struct Damage {
    const char *name;
    std::string text;
};

// Each damage a store file may come with: the server starts from its seed,
// the file is kept as it was found in a copy beside it and named in the
// warning, and the server hands out its ids from the seed's on.
TEST_F(StandInStoreTest, damagedStoreFile_isKeptBesideIt_andTheServerStartsFromItsSeed)
{
    const Damage damages[] = {
        {"last id too large for an integer", savedStore("1e300")},
        {"last id beyond 64 bits", savedStore("123456789012345678901234567890")},
        {"last id negative", savedStore("-5")},
        {"last id a fraction", savedStore("1002.5")},
        {"a kind's next number too large", savedStore("1001", R"(, "next_docnum_13_\"РО\"": 1e300)")},
        {"an order numbered past the counts",
         savedStore("1001", R"(, "get_outcome_task_list_v2": [{"_0": 1001, "_1": 13, "_2": "РО", "_3": 9007199254740993}])")},
        {"an order numbered at the largest 64-bit number",
         savedStore("1001",
                    R"(, "get_outcome_task_list_v2": [{"_0": 1001, "_1": 13, "_2": "РО", "_3": 9223372036854775807}])")},
        {"an order numbered below zero",
         savedStore("1001", R"(, "get_outcome_task_list_v2": [{"_0": 1001, "_1": 13, "_2": "РО", "_3": -1}])")},
        {"nested thousands of levels deep", savedStore("1001", R"(, "get_vsd": )" + nested(100000))},
        {"a seeded list saved as something else", savedStore("1001", R"(, "get_crew": {"_0": 1})")},
        {"no values", R"({"last_id": 1001})"},
        {"not JSON", "{\"last_id\": 10"},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        QFile::remove(storeFile());
        QFile::remove(storeFile() + QStringLiteral(".damaged"));
        writeFileBytes(storeFile(), QByteArray::fromStdString(d.text));

        CentralServerStandIn server;
        server.store().seed(kSeed);
        LogCapture log;
        ASSERT_NO_THROW(server.keepStoreIn(storeFile()));

        EXPECT_EQ(server.store().saved(), seededOnly()) << "nothing of the damaged file is taken";
        EXPECT_EQ(readFileBytes(storeFile() + QStringLiteral(".damaged")), QByteArray::fromStdString(d.text));
        EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("the stand-in's store ") + storeFile() + QStringLiteral(" does not read")))
            << (log.entries().empty() ? std::string() : log.entries().back().message.toStdString());
        EXPECT_EQ(server.store().nextId(), 1001) << "the ids go on from the seed's";
    }
}

// A second damaged start keeps the first damaged copy as it is.
TEST_F(StandInStoreTest, aSecondDamagedStart_keepsTheFirstCopyAndMakesAnotherBesideIt)
{
    writeFileBytes(storeFile(), "first damage");
    {
        CentralServerStandIn server;
        server.keepStoreIn(storeFile());
    }
    writeFileBytes(storeFile(), "second damage");
    CentralServerStandIn server;
    server.keepStoreIn(storeFile());
    EXPECT_EQ(readFileBytes(storeFile() + QStringLiteral(".damaged")), QByteArrayLiteral("first damage"));
    EXPECT_EQ(readFileBytes(storeFile() + QStringLiteral(".damaged.1")), QByteArrayLiteral("second damage"));
}

// A sound store is taken back whole; a seeded record its saved list names
// twice is there once, as the seed has it, in the place of the first.
TEST_F(StandInStoreTest, savedListNamingASeededRecordTwice_holdsItOnceAsSeeded)
{
    writeFileBytes(storeFile(), R"({"last_id": 1002, "values": {"get_outcome_task_list_v2": [
        {"_0": 501, "_3": 6, "_": "U"}, {"_0": 1002, "_3": 8, "_": "I"}, {"_0": 501, "_3": 5, "_": "U"}],
        "get_outcome_list": [{"_0": 1001, "_10": "1"}]}})");
    CentralServerStandIn server;
    server.store().seed(kSeed);
    LogCapture log;
    server.keepStoreIn(storeFile());

    const Json orders = server.store().value(QStringLiteral("get_outcome_task_list_v2"));
    EXPECT_EQ(orders, Json::parse(R"([{"_0": 501, "_3": 7, "_": "I"}, {"_0": 1002, "_3": 8, "_": "I"}])"))
        << orders.dump();
    EXPECT_EQ(server.store().value(QStringLiteral("get_outcome_list")), Json::parse(R"([{"_0": 1001, "_10": "1"}])"));
    EXPECT_EQ(server.store().nextId(), 1003);
    EXPECT_FALSE(QFile::exists(storeFile() + QStringLiteral(".damaged")));
    EXPECT_TRUE(log.entries().empty());
}

} // namespace
} // namespace vm::test
