/*
 * Checks a result type that carries either a value or an error. nameOr produces both kinds from
 * plain return statements, a string or a SystemError, and the tests read them back through *, ->,
 * value() and error(). Further tests cover a result without a value, an error type of the caller's
 * own and comparison of results. One test follows a SystemError into the line the reporter writes.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "platform/ErrorReport.h"

namespace {

platform::Result<std::string> nameOr(bool fails) {
  if (fails) return platform::SystemError{EACCES, "SAVE0/SAVETREE.DAT"};
  return std::string("SAVETREE.DAT");
}

TEST(ResultTest, HoldsTheValueOrTheError) {
  const platform::Result<std::string> name = nameOr(false);
  ASSERT_TRUE(name.has_value());
  EXPECT_TRUE(static_cast<bool>(name));
  EXPECT_EQ("SAVETREE.DAT", *name);
  EXPECT_EQ(12u, name->size());
  EXPECT_EQ("SAVETREE.DAT", name.value());

  const platform::Result<std::string> failed = nameOr(true);
  ASSERT_FALSE(failed.has_value());
  EXPECT_FALSE(static_cast<bool>(failed));
  EXPECT_EQ(EACCES, failed.error().number);
  EXPECT_EQ("SAVE0/SAVETREE.DAT", failed.error().path);
}

TEST(ResultTest, WorkWithoutAValueIsDoneOrFailed) {
  // There is no value to return here, so done() stands for success, while a SystemError still
  // converts to a failure.
  const platform::Result<void> done = platform::done();
  EXPECT_TRUE(done.has_value());
  const platform::Result<void> failed = platform::SystemError{ENOSPC, "SKRY.JNL"};
  ASSERT_FALSE(failed);
  EXPECT_EQ(ENOSPC, failed.error().number);
  EXPECT_EQ("SKRY.JNL", failed.error().path);
}

TEST(ResultTest, AnErrorIsReportedAsTheReporterWritesTheSystemsErrors) {
  const platform::SystemError error{EACCES, "SAVE0/SAVETREE.DAT"};
  std::ostringstream out, err;
  platform::ErrorReporter(out, err).report(error);
  // The number and message are looked up at run time because they depend on the platform's C
  // library. errorText gives the same line without the newline that report adds.
  const std::string expected =
      "SAVE0/SAVETREE.DAT(" + std::to_string(EACCES) + ") " + platform::errorMessage(EACCES) + "\n";
  EXPECT_EQ(expected, err.str());
  EXPECT_EQ(expected, platform::errorText(error) + "\n");
  // Under another name: the slot file, for a failure of its new file.
  EXPECT_EQ("SAVETREE.DAT", error.at("SAVETREE.DAT").path);
  EXPECT_EQ(EACCES, error.at("SAVETREE.DAT").number);
}

TEST(ResultTest, AnErrorOfItsOwnTellsTheCallerMore) {
  struct Refusal {
    bool leftBehind;
    platform::SystemError error;
  };
  // Refusal takes the place of SystemError as the error type and wraps one, so the number is
  // reached through error().error.
  const platform::Result<int, Refusal> refused = Refusal{true, {EISDIR, "SKRY.LCK"}};
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().leftBehind);
  EXPECT_EQ(EISDIR, refused.error().error.number);
  const platform::Result<int, Refusal> held = 7;
  ASSERT_TRUE(held);
  EXPECT_EQ(7, *held);
}

TEST(ResultTest, EqualsAValueItHoldsAndAResultOfTheSameValueOrError) {
  // An enum class does not convert to int, so Outcome::Held can only become the value and EACCES
  // only the error.
  enum class Outcome { Held, Busy };
  using Taken = platform::Result<Outcome, int>;
  EXPECT_EQ(Outcome::Held, Taken(Outcome::Held));
  EXPECT_NE(Outcome::Busy, Taken(Outcome::Held));
  EXPECT_NE(Outcome::Held, Taken(EACCES));  // a failure holds no value
  EXPECT_EQ(Taken(EACCES), Taken(EACCES));
  EXPECT_NE(Taken(EACCES), Taken(EPERM));
  EXPECT_NE(Taken(Outcome::Held), Taken(EACCES));
}

}  // namespace
