// The background task runner's promises: one result per job, delivered on the
// runner's thread; cancellation before and during a job; nothing delivered
// once the runner is gone; progress collapsed to the latest value, ahead of
// the result.

#include "backgroundtask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A door a job waits at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return open_; });
    }
    bool isOpen()
    {
        std::lock_guard guard(lock_);
        return open_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// What a job saw and what reached the runner's thread.
struct Log {
    QList<QString> results;
    QList<double> progress;
    QList<QString> order; // "p:<value>" and "r:<result>" as delivered
    bool offThread = false;
};

class TaskRunnerTest : public ::testing::Test {
protected:
    // Delivers everything that was posted.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    // A result callback that records on the test's thread.
    auto record(Log& log)
    {
        return [&log](QString result) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                log.offThread = true;
            log.results << result;
            log.order << QStringLiteral("r:") + result;
        };
    }
    std::function<void(double)> recordProgress(Log& log)
    {
        return [&log](double value) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                log.offThread = true;
            log.progress << value;
            log.order << QStringLiteral("p:%1").arg(value);
        };
    }
};

} // namespace

TEST_F(TaskRunnerTest, EachJobRunsOffTheOwnersThreadAndItsResultArrivesOnceOnIt)
{
    TaskRunner runner(2);
    Log log;
    const QThread* owner = QThread::currentThread();
    for (int i = 0; i < 3; ++i) {
        runner.start(
            [owner, i](TaskContext<double>&) {
                return QStringLiteral("%1%2").arg(i).arg(QThread::currentThread() == owner ? QStringLiteral("-owner")
                                                                                           : QString());
            },
            record(log));
    }
    EXPECT_EQ(runner.activeCount(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.results.size() == 3; }, 30000));
    runner.waitForDone();
    deliver();

    QList<QString> results = log.results;
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, QList<QString>({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(log.offThread);
    EXPECT_EQ(runner.activeCount(), 0);
}

TEST_F(TaskRunnerTest, ACancelledTaskStillRunsItsJobOnceAndDeliversItsResult)
{
    TaskRunner runner(1); // one worker: the second job waits behind the first
    Gate firstMayEnd;
    Log log;
    const TaskHandle first = runner.start(
        [&firstMayEnd](TaskContext<double>& task) {
            firstMayEnd.wait();
            return QStringLiteral("first") + (task.isCancelled() ? QStringLiteral(" cancelled") : QString());
        },
        record(log));
    std::atomic<int> secondRuns{0};
    const TaskHandle second = runner.start(
        [&secondRuns](TaskContext<double>& task) {
            ++secondRuns;
            return QStringLiteral("second") + (task.isCancelled() ? QStringLiteral(" cancelled") : QString());
        },
        record(log));

    second.cancel(); // before a worker took it up
    EXPECT_TRUE(second.isActive());
    firstMayEnd.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.results.size() == 2; }, 30000));
    runner.waitForDone();
    deliver();

    EXPECT_EQ(log.results, QList<QString>({QStringLiteral("first"), QStringLiteral("second cancelled")}));
    EXPECT_EQ(secondRuns.load(), 1);
    EXPECT_FALSE(first.isActive());
    EXPECT_FALSE(second.isActive());
    second.cancel(); // after delivery: nothing happens
    deliver();
    EXPECT_EQ(log.results.size(), 2);
}

TEST_F(TaskRunnerTest, CancellingARunningJobRunsItsHooksOnceAndOnlyWhileRegistered)
{
    TaskRunner runner;
    Log log;
    Gate started;
    std::atomic<int> hookRuns{0};
    std::atomic<int> lateHookRuns{0};
    std::atomic<int> goneHookRuns{0};
    const TaskHandle task = runner.start(
        [&](TaskContext<double>& context) {
            {
                // A hook whose guard is gone before the cancellation never runs.
                const TaskControl::Hook gone = context.onCancel([&goneHookRuns] { ++goneHookRuns; });
            }
            Gate cancelled;
            const TaskControl::Hook hook = context.onCancel([&] {
                ++hookRuns;
                cancelled.open();
            });
            started.open();
            cancelled.wait(); // a blocking call the hook ends
            // Registered after the cancellation: runs at once.
            const TaskControl::Hook late = context.onCancel([&lateHookRuns] { ++lateHookRuns; });
            return context.isCancelled() ? QStringLiteral("cancelled") : QStringLiteral("finished");
        },
        record(log));
    started.wait();

    task.cancel();
    task.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.results.isEmpty(); }, 30000));
    EXPECT_EQ(log.results, QList<QString>({QStringLiteral("cancelled")}));
    EXPECT_EQ(hookRuns.load(), 1);
    EXPECT_EQ(lateHookRuns.load(), 1);
    EXPECT_EQ(goneHookRuns.load(), 0);
}

TEST_F(TaskRunnerTest, NothingIsDeliveredOnceTheRunnerIsGone)
{
    // Running when the runner goes: the destructor cancels the job and waits
    // for it; its result and progress are dropped.
    {
        Log log;
        std::atomic<bool> returned{false};
        Gate started;
        auto runner = std::make_unique<TaskRunner>();
        runner->start(
            [&](TaskContext<double>& task) {
                Gate cancelled;
                const TaskControl::Hook hook = task.onCancel([&cancelled] { cancelled.open(); });
                task.report(0.5);
                started.open();
                cancelled.wait();
                task.report(0.9);
                returned = true;
                return QStringLiteral("late");
            },
            record(log), recordProgress(log));
        started.wait();
        runner.reset();
        EXPECT_TRUE(returned.load()) << "the destructor waits for the job";
        deliver();
        EXPECT_TRUE(log.order.isEmpty());
    }
    // Ended, its result posted but not yet delivered when the runner goes.
    {
        Log log;
        auto runner = std::make_unique<TaskRunner>();
        runner->start([](TaskContext<double>&) { return QStringLiteral("posted"); }, record(log));
        runner->waitForDone();
        runner.reset();
        deliver();
        EXPECT_TRUE(log.order.isEmpty());
    }
}

TEST_F(TaskRunnerTest, ProgressCollapsesToTheLatestValueAndPrecedesTheResult)
{
    TaskRunner runner;
    Log log;
    // Every report happens while the owner's thread is not delivering.
    runner.start(
        [](TaskContext<double>& task) {
            for (int i = 1; i <= 1000; ++i)
                task.report(i / 1000.0);
            return QStringLiteral("done");
        },
        record(log), recordProgress(log));
    runner.waitForDone();
    deliver();
    EXPECT_EQ(log.order, QList<QString>({QStringLiteral("p:1"), QStringLiteral("r:done")}));

    // Reports spread over time arrive rising, the last one before the result.
    Log spread;
    Gate step;
    std::atomic<int> delivered{0};
    runner.start(
        [&step, &delivered](TaskContext<double>& task) {
            for (int i = 1; i <= 5; ++i) {
                const int before = delivered.load();
                task.report(i / 5.0);
                while (delivered.load() == before && !step.isOpen())
                    QThread::msleep(1);
            }
            return QStringLiteral("done");
        },
        record(spread),
        [&spread, &delivered](double value) {
            spread.progress << value;
            spread.order << QStringLiteral("p:%1").arg(value);
            ++delivered;
        });
    const bool all = QTest::qWaitFor([&] { return !spread.results.isEmpty(); }, 30000);
    step.open();
    ASSERT_TRUE(all);
    EXPECT_EQ(spread.order,
              QList<QString>({QStringLiteral("p:0.2"), QStringLiteral("p:0.4"), QStringLiteral("p:0.6"),
                              QStringLiteral("p:0.8"), QStringLiteral("p:1"), QStringLiteral("r:done")}));
}
