#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace TestSupport {

// Puts back, before every case of the program, the process-wide state that its cases change and
// leave behind, so that the cases pass in one process and in any order.
class CaseStartReset : public testing::EmptyTestEventListener {
public:
    explicit CaseStartReset(std::function<void()> reset) : reset_(std::move(reset)) {}

    // Meant for a namespace-scope constant, so that it is in place before the first case.
    static bool install(std::function<void()> reset)
    {
        testing::UnitTest::GetInstance()->listeners().Append(new CaseStartReset(std::move(reset)));
        return true;
    }

    void OnTestStart(const testing::TestInfo &) override { reset_(); }

private:
    std::function<void()> reset_;
};

} // namespace TestSupport
