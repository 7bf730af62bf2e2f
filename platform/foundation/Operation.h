#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class OperationQueue;

// One unit of work for an OperationQueue. main() runs on a worker thread of the queue;
// long work should check isCancelled() and return early.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    void cancel() { m_cancelled = true; cancelled(); }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // Runs on the worker thread after main() returns (or instead of it, when cancelled
    // before it started).
    void setCompletionBlock(std::function<void()> block) { m_completion = std::move(block); }

protected:
    virtual void main() = 0;
    // Hook for subclasses that must wake their worker on cancel (called on the canceller's thread).
    virtual void cancelled() { }

private:
    friend class OperationQueue;
    void runOnWorker();

    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_executing { false };
    std::atomic<bool> m_finished { false };
    std::function<void()> m_completion;
};

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(std::function<void()> block) : m_block(std::move(block)) {}

protected:
    void main() override { m_block(); }

private:
    std::function<void()> m_block;
};

} // namespace platform
