// Every message number of tbcrush with its text, as the error routine writes it: the number
// picks the text, the name part and the exit code stay as they were.
#include <gtest/gtest.h>

#include "archiver/messages.h"
#include "archiver/run_state.h"
#include "platform/terminal.h"
#include "tests/archiver/tbcrush_message_texts.h"

namespace tb::archiver {
namespace {

// The standard error of one fatalError, and the exit code it ends the run with.
std::pair<std::string, int> reportOf(int number, std::optional<std::string_view> name,
                                     bool copyBack = false) {
    HeadlessTerminal terminal(std::deque<int>{}, false);  // the streams go to their fds
    Run run(terminal, CommandLine{});
    run.copyBack = copyBack;
    int code = -1;
    ::testing::internal::CaptureStderr();
    try {
        run.fatalError(static_cast<Message>(number), name);
    } catch (const FatalExit& e) {
        code = e.code;
    }
    return {::testing::internal::GetCapturedStderr(), code};
}

TEST(TbcrushMessages, EveryNumberShowsItsTextThroughTheErrorRoutine) {
    for (int number = 0; number < kMessageCount; ++number) {
        auto [named, code] = reportOf(number, "ARC.LIS");
        EXPECT_EQ(named, testing::fatalReport(number, "ARC.LIS")) << number;
        EXPECT_EQ(code, 2) << number;
        EXPECT_EQ(reportOf(number, std::nullopt).first, testing::fatalReport(number)) << number;
        // Every text says something; only the two questions end in the blank before the answer.
        std::string_view text = messageText(static_cast<Message>(number));
        EXPECT_GT(text.size(), 5u) << number;
        EXPECT_EQ(text.back() == ' ', number == 21 || number == 22) << number;
    }
}

TEST(TbcrushMessages, ACopyBackFailureIsAnnouncedBeforeTheError) {
    auto [report, code] = reportOf(14, "ARC.LIS", true);
    EXPECT_EQ(report, "\n" + testing::messageOf(19) + "\n" + testing::fatalReport(14, "ARC.LIS"));
    EXPECT_EQ(code, 3);
}

TEST(TbcrushMessages, EachEngineFailureIsShownWithItsMessage) {
    using engine::EngineError;
    struct Case {
        EngineError error;
        int number;
    } cases[] = {
        {EngineError::None, 0},      {EngineError::ShortRead, 13},   {EngineError::WriteFailed, 14},
        {EngineError::NoMemory, 15}, {EngineError::Interrupted, 17},
    };
    for (const Case& c : cases) EXPECT_EQ(numberOf(messageFor(c.error)), c.number) << c.number;
}

}  // namespace
}  // namespace tb::archiver
