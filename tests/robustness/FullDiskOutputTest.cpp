// Standard output on a full disk (/dev/full): small writes land in the stream's buffer and
// the error shows only when it is flushed, so every run must flush and check it before it
// returns. Each option then reports the failure and ends with status 4.
#include <gtest/gtest.h>

#include "robustness/RobustSlot.h"

namespace {

using fixture::SkryInvocation;
using fixture::SkryResult;

TEST(FullDiskOutputTest, EveryOptionReportsTheFailedOutput) {
  const std::vector<std::vector<std::string>> kRuns = {{"0"},
                                                       {"-l", "0"},
                                                       {"-i", "0"},
                                                       {"-I", "0"},
                                                       {"-X", "0"},
                                                       {"-q", "0"},
                                                       {"-x", "0", "4"},
                                                       {"-Q", "0"},
                                                       {"-R", "0"},
                                                       {"-d", "0"},
                                                       {"-r", "0"},
                                                       {"-gdfkmtu", "0"},
                                                       {"-q", "0", "9=10"},
                                                       {"-p", "0", "gold", "+100"},
                                                       {"-tout.tcl", "0"},
                                                       {"-l", "7"}};
  for (const auto& arguments : kRuns) {
    SCOPED_TRACE(arguments[0]);
    robustness::RobustSlot slot;
    SkryInvocation invocation;
    invocation.outputFile = "/dev/full";
    const SkryResult result = slot.run(arguments, invocation);
    // The usage text's own status stands; every other run turns 0 into 4.
    EXPECT_EQ(arguments.back() == "7" ? 1 : 4, result.status);
    EXPECT_EQ("skry(28) No space left on device\n", result.err);
  }
}

TEST(FullDiskOutputTest, LongOptionsReportTheFailedOutput) {
  robustness::RobustSlot slot;
  SkryInvocation invocation;
  invocation.outputFile = "/dev/full";
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments[0]);
    const SkryResult result = slot.run(arguments, invocation);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ("skry(28) No space left on device\n", result.err);
  }
  // The lines around the document go to the error stream; the failure is reported last.
  const SkryResult result = slot.run({"--json", "0"}, invocation);
  EXPECT_EQ(4, result.status);
  const std::string failure = "skry(28) No space left on device\n";
  ASSERT_GE(result.err.size(), failure.size());
  EXPECT_EQ(failure, result.err.substr(result.err.size() - failure.size()));
}

}  // namespace
