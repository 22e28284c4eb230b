// The bundled demo game directory, as the README's main command uses it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DemoGame.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

TEST(DemoGameTest, DiagnosisShowsOneLinePerChunk) {
  TempDir temp;
  demo::writeGame(temp.path() / "game");
  const SkryResult result = runSkry({"-X", "0"}, (temp.path() / "game").string(), temp.path());
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ("", result.err);
  std::istringstream lines(result.out);
  std::string line;
  int diagnosticLines = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("-- 0x", 0) == 0) ++diagnosticLines;
  }
  // Every record up to the second zero-length entry: 43 records, the last one a Logbook.
  EXPECT_EQ(43, diagnosticLines);
  EXPECT_NE(std::string::npos, result.out.find("-- Chunk legend:\n"));
  EXPECT_NE(std::string::npos, result.out.find("]  Logbook.\n-- Legend:"));
  EXPECT_EQ(0u, result.out.rfind("-- Using slot 0 `", 0));
  EXPECT_EQ("-- Done.\n", result.out.substr(result.out.size() - 9));
}

TEST(DemoGameTest, ExtractionWritesBothQbnImagesFramed) {
  TempDir temp;
  demo::writeGame(temp.path() / "game");
  const SkryResult result = runSkry({"-Q", "0"}, (temp.path() / "game").string(), temp.path());
  ASSERT_EQ(0, result.status) << result.err;

  // The demo's two Qbn images, in file order, each after its 32-bit length.
  Bytes expected;
  for (const Record& image : demo::qbnImages()) {
    ASSERT_EQ(14, image[0]);
    const Bytes length{static_cast<std::uint8_t>(image.size()), 0, 0, 0};
    expected.insert(expected.end(), length.begin(), length.end());
    expected.insert(expected.end(), image.bytes().begin(), image.bytes().end());
  }
  EXPECT_EQ(expected, readFile(temp.path() / "player.qbn"));
}

}  // namespace
