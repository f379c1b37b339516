#pragma once

// The weighing store over the repository and the service with its real worker thread, talking to a simulated
// indicator through a pseudo-terminal or TCP, with the byte log in a
// temporary folder.

#include "data/source/remote/periphery/weighing/weighing_exception.h"
#include "data/repository/weighing/weighing_repository_impl.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"
#include "domain/store/weighing/weighing_store.h"
#include "device_connection/errors.h"
#include "device_connection/options/options.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "indicator/fixed_port_catalogue.h"
#include "indicator/simulated_indicator.h"
#include "temp_dir.h"
#include "utils/obs.h"
#include "weighing_cases.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vm::test {

inline std::string failureTextOf(const std::exception_ptr &e)
{
    return failureText(e).toStdString();
}

inline bool isStreamProtocol(int id)
{
    return WeigherRDeviceProtocol::fromId(id)->info().subType == DevSubTypes::stream;
}

inline QString optionsText(const WeighingCase &c, int responseMs = 60, int readTimerMs = 25)
{
    Options o;
    o.adr = UByte(1);
    o.mainAdr = UByte(0);
    o.srcIndex = c.srcIndex;
    o.responseTime = std::chrono::milliseconds(responseMs);
    o.readTimerTime = std::chrono::milliseconds(readTimerMs);
    const int optionCount = WeigherRDeviceProtocol::fromId(c.id)->protocolInfo().advancedOptions.count();
    if (optionCount > 0) {
        QList<AdvancedOption> list;
        for (int i = 0; i < optionCount; ++i) {
            auto option = AdvancedOption::fromType(AdvancedOptionTypes::Choice);
            if (i == 0)
                option.setChoice(c.choice0);
            list.append(option);
        }
        o.advancedOptions = list;
    }
    return o.toString();
}

class WeighingServiceTest : public TempDirTest {
protected:
    void TearDown() override
    {
        if (service) {
            service->dispose();
            EXPECT_TRUE(service->join(3000));
        }
    }

    // An indicator of the case's protocol on the line, and settings that name it.
    void makeIndicator(const WeighingCase &c, Line line)
    {
        IndicatorSetup setup;
        setup.protocolId = c.id;
        setup.weight = c.weight;
        setup.adr = 1;
        setup.mainAdr = 0;
        setup.srcIndex = c.srcIndex;
        setup.ci200aFormat = c.choice0.value_or(0);
        indicator = std::make_unique<SimulatedIndicator>(setup);
        configure(c, line);
    }

    void configure(const WeighingCase &c, Line line)
    {
        settings.global.weighingLogPath = logPath();
        settings.weighing.platform = WeighingPlatform::digital;
        settings.weighing.protocolId = c.id;
        settings.weighing.protocolOptions = optionsText(c);
        if (line == Line::tcp) {
            if (!indicator->tcpPort()) {
                ASSERT_TRUE(indicator->listenTcp());
            }
            settings.weighing.connectionType = 1;
            settings.weighing.netIP = QStringLiteral("127.0.0.1");
            settings.weighing.netPort = indicator->tcpPort();
        } else {
            if (indicator->ptyPath().isEmpty()) {
                ASSERT_TRUE(indicator->openPty());
            }
            settings.weighing.connectionType = 0;
            settings.weighing.serialPortPath = indicator->ptyPath();
            settings.weighing.serialPortBaudRate = 9600;
            ports = {indicator->ptyPath()};
        }
    }

    void startService()
    {
        WeighingWorkerEnvironment env{[names = ports] { return std::make_unique<FixedPortCatalogue>(names); }};
        service = std::make_shared<WeighingService>([this] { return settings; }, env);
        store = std::make_unique<WeighingStore>(std::make_shared<WeighingRepositoryImpl>(service));
        weightSub = store->weightStream().subscribe([this](double w) {
            ++weightEvents;
            lastWeight = w;
        });
        statusSub = store->statusStream().subscribe([this](const WeighingConnectionStatus &) { ++statusEvents; });
    }

    // Asks for a weight and waits for its answer; asks again after a failure
    // (a stream protocol has a weight only once its read timer has met a
    // frame), never while an answer is outstanding, so that no late answer of
    // an earlier request is taken for this one.
    bool requestWeight(int timeoutMs = 3000)
    {
        const int before = weightEvents;
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const std::exception_ptr failureBefore = store->lastException();
            store->getWeightRequest();   // completes once handed to the worker
            const bool answered = QTest::qWaitFor(
                [&] { return weightEvents > before || store->lastException() != failureBefore; },
                int(deadline.remainingTime()));
            if (weightEvents > before)
                return true;
            if (!answered)
                return false;
            // A streaming line is asked again once its next frame is out; any
            // other at once.
            if (indicator->streaming()) {
                const qsizetype sent = indicator->sent().size();
                (void)QTest::qWaitFor([&] { return indicator->sent().size() > sent; }, int(deadline.remainingTime()));
            }
        }
        return false;
    }

    bool check(int timeoutMs = 3000)
    {
        const int before = statusEvents;
        store->checkConnectionRequest();
        return QTest::qWaitFor([&] { return statusEvents > before; }, timeoutMs);
    }

    QString logPath() const { return path(QStringLiteral("weighing.log")); }
    QString logText() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // The last failure the worker reported, if it is a weighing failure.
    std::optional<WeighingException> lastWeighingException() const
    {
        if (!store->lastException())
            return std::nullopt;
        try {
            std::rethrow_exception(store->lastException());
        } catch (const WeighingException &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }

    SettingsModel settings = SettingsModel::defaultSettings();
    QStringList ports;
    std::unique_ptr<SimulatedIndicator> indicator;
    std::shared_ptr<WeighingService> service;
    std::unique_ptr<WeighingStore> store;
    Subscription weightSub;
    Subscription statusSub;
    int weightEvents = 0;
    int statusEvents = 0;
    double lastWeight = 0;
};

} // namespace vm::test
