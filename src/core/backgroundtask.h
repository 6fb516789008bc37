#pragma once
// The one way Parlenta runs work off the GUI thread. A TaskRunner belongs to
// the object that starts the work (its owner) and lives on the owner's thread;
// each job it starts runs on one of the runner's worker threads, may report
// progress and watch for cancellation, and returns one result, which the
// runner hands to the owner's thread.
//
// Guarantees:
// - Every started job runs exactly once, also one cancelled before a worker
//   took it up: it then sees isCancelled() from its first look and is expected
//   to return early with a result that says so.
// - Its result is delivered exactly once, on the runner's thread, while the
//   runner lives; never twice, never lost.
// - Progress collapses: at most one progress delivery waits at a time and it
//   carries the latest value, so a value reported later replaces one not yet
//   delivered. The last value a job reported is delivered before its result,
//   and nothing of a task is delivered after its result.
// - The runner's destructor cancels every task and waits until each job has
//   returned; whatever those jobs yield then is never delivered. A runner that
//   is a member of its owner therefore never calls back into an owner that is
//   gone, and a job never outlives the runner.
//
// Cancellation is cooperative: cancel() sets a flag the job reads with
// isCancelled(), and runs the hooks the job registered with onCancel() (to
// terminate a child process or abort a blocking call). The task's token itself
// (control()) is what a job hands down to the services it calls, so that one
// token reaches every stage of the work. A job must not throw; its failures
// belong in its result.
//
// The runner and the handles are used on the runner's thread; a job's
// TaskContext may be used from any thread while the job runs.

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// The cancellation state one task shares between its owner and its job.
class TaskControl {
public:
    // Unregisters its hook when it goes (see onCancel).
    class [[nodiscard]] Hook {
    public:
        Hook() = default;
        Hook(Hook&& other) noexcept
            : control_(std::exchange(other.control_, nullptr))
            , entry_(other.entry_)
        {
        }
        Hook& operator=(Hook&&) = delete;
        Hook(const Hook&) = delete;
        ~Hook();

    private:
        friend class TaskControl;
        using Entry = std::list<std::function<void()>>::iterator;
        Hook(TaskControl* control, Entry entry)
            : control_(control)
            , entry_(entry)
        {
        }
        TaskControl* control_ = nullptr;
        Entry entry_{};
    };

    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Sets the flag (final) and runs every registered hook once, on the calling
    // thread.
    void cancel();
    // Registers hook to run on cancellation, until the returned Hook goes. On a
    // task already cancelled the hook runs at once. Hooks run under the
    // control's lock: keep them short, and never cancel or register from one.
    Hook onCancel(std::function<void()> hook);

private:
    std::mutex lock_;
    std::atomic<bool> cancelled_{false};
    std::list<std::function<void()>> hooks_; // guarded by lock_
};

// The token as a run's stages share it.
using TaskControlPtr = std::shared_ptr<TaskControl>;

// What a job sees of its task. Progress is of type P (a fraction by default).
template <typename P> class TaskContext {
public:
    using Report = std::function<void(P)>;
    TaskContext(std::shared_ptr<TaskControl> control, Report report)
        : control_(std::move(control))
        , report_(std::move(report))
    {
    }

    bool isCancelled() const { return control_->isCancelled(); }
    TaskControl::Hook onCancel(std::function<void()> hook) { return control_->onCancel(std::move(hook)); }
    // The task's own cancellation token, for the services the job calls
    // (process runner, decoders, recognizer, downloads); the owner's cancel()
    // and the runner's destructor cancel it. Never null.
    const std::shared_ptr<TaskControl>& control() const { return control_; }
    // Any thread, while the job runs.
    void report(P value) const { report_(std::move(value)); }

private:
    std::shared_ptr<TaskControl> control_;
    Report report_;
};

// The owner's handle on one started task; empty when default-made.
class TaskHandle {
public:
    TaskHandle() = default;
    // Requests cancellation; nothing once the result was delivered.
    void cancel() const;
    // Started and its result not yet delivered.
    bool isActive() const;

private:
    friend class TaskRunner;
    struct State {
        TaskControl control;
        bool delivered = false; // runner's thread only
    };
    explicit TaskHandle(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    std::shared_ptr<State> state_;
};

class TaskRunner {
public:
    // At most maxThreads jobs of this runner run at once; later ones wait in
    // start order.
    explicit TaskRunner(int maxThreads = 1);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts job (a callable taking TaskContext<P>& and returning a result R)
    // on a worker. onResult(R) runs once on the runner's thread; onProgress(P),
    // when given, runs there for the reported values as described above.
    template <typename P = double, typename Job, typename OnResult>
    TaskHandle start(Job job, OnResult onResult, std::type_identity_t<std::function<void(P)>> onProgress = {});

    // Cancels every task whose result is not yet delivered.
    void cancelAll();
    // Blocks until every started job has returned. Their results are then
    // waiting for the runner's thread to deliver them.
    void waitForDone();
    // Tasks whose results are not yet delivered.
    int activeCount() const { return int(active_.size()); }

private:
    using StatePtr = std::shared_ptr<TaskHandle::State>;
    // Runs step on the runner's thread, unless the runner is gone by then.
    void post(std::function<void()> step);
    void finish(const StatePtr& state);

    QObject receiver_; // posted deliveries are dropped with it
    QThreadPool pool_;
    std::list<StatePtr> active_;
};

template <typename P, typename Job, typename OnResult>
TaskHandle TaskRunner::start(Job job, OnResult onResult, std::type_identity_t<std::function<void(P)>> onProgress)
{
    using R = std::invoke_result_t<Job&, TaskContext<P>&>;
    static_assert(!std::is_void_v<R>, "a job returns its result");

    auto state = std::make_shared<TaskHandle::State>();
    active_.push_back(state);

    // The latest progress value not yet delivered, and whether a delivery of
    // it is already on its way.
    struct Pending {
        std::mutex lock;
        std::optional<P> value;
        bool posted = false;
    };
    auto pending = std::make_shared<Pending>();
    auto progress = std::make_shared<std::function<void(P)>>(std::move(onProgress));

    auto report = [this, state, pending, progress](P value) {
        if (!*progress)
            return;
        {
            std::lock_guard guard(pending->lock);
            pending->value = std::move(value);
            if (pending->posted)
                return;
            pending->posted = true;
        }
        post([state, pending, progress] {
            std::optional<P> latest;
            {
                std::lock_guard guard(pending->lock);
                latest.swap(pending->value);
                pending->posted = false;
            }
            if (latest && !state->delivered)
                (*progress)(std::move(*latest));
        });
    };

    pool_.start(
        [this, state, job = std::move(job), onResult = std::move(onResult), report = std::move(report)]() mutable {
            // The token shares the task's state, so it stays valid in whatever
            // the job handed it to.
            TaskContext<P> context(std::shared_ptr<TaskControl>(state, &state->control), std::move(report));
            auto result = std::make_shared<std::optional<R>>(job(context));
            post([this, state, result, onResult = std::move(onResult)]() mutable {
                finish(state);
                onResult(std::move(**result));
            });
        });
    return TaskHandle(state);
}
