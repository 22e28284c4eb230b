/*
 * Checks the reading and writing of little-endian values in a byte buffer, above all at its edges.
 * A read past the end gives no error: the bytes out there count as zero, also when part of the
 * value lies inside. Writes are all or nothing and tell by their result whether the value fitted.
 */
#include "savetree/RecordView.h"

#include <gtest/gtest.h>

#include <array>

using namespace savetree;

TEST(RecordViewTest, ReadsLittleEndian) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0xFF, 0xFF};
  const RecordView view(bytes, sizeof bytes);
  EXPECT_EQ(0x1234u, view.u16At(0));
  EXPECT_EQ(0xFFFF1234u, view.u32At(0));
  EXPECT_EQ(-1, view.s16At(2));
}

TEST(RecordViewTest, ReadsZeroPastEnd) {
  const std::uint8_t bytes[] = {0x34, 0x12};
  const RecordView view(bytes, sizeof bytes);
  EXPECT_EQ(0x0012u, view.u16At(1));
  EXPECT_EQ(0u, view.u16At(2));
  // Four bytes from SIZE_MAX - 1 would wrap round to the start of the buffer, so an end computed
  // by plain addition would pass for one inside it.
  EXPECT_EQ(0u, view.u32At(SIZE_MAX - 1));
}

TEST(RecordViewTest, TextsEndAtZeroOrRecordEnd) {
  const std::uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
  const RecordView view(bytes, sizeof bytes);
  EXPECT_EQ("ab", view.textAt(0));
  EXPECT_EQ("cd", view.textAt(3));
  EXPECT_EQ("c", view.textAt(3, 1));
  EXPECT_EQ("", view.textAt(5));
}

TEST(RecordViewTest, PutsNothingThatDoesNotFit) {
  std::vector<std::uint8_t> bytes(3, 0);
  EXPECT_FALSE(putU32At(bytes, 0, 0x01020304));
  EXPECT_FALSE(putU16At(bytes, SIZE_MAX, 1));
  EXPECT_TRUE(putU16At(bytes, 1, 0xABCD));
  // Only the last put wrote: both refused ones left the bytes alone.
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0xCD, 0xAB}), bytes);
}

TEST(RecordViewTest, ValuesRunningPastTheEndKeepTheirBytesInside) {
  const std::uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55};
  const RecordView view(bytes, sizeof bytes);
  EXPECT_EQ(0x55443322u, view.u32At(1));
  EXPECT_EQ(0x00554433u, view.u32At(2));
  EXPECT_EQ(0x00005544u, view.u32At(3));
  EXPECT_EQ(0x00000055u, view.u32At(4));
  EXPECT_EQ(0u, view.u32At(5));
  EXPECT_EQ(0x0055u, view.u16At(4));
  EXPECT_EQ(0x5544u, view.u16At(3));
  EXPECT_EQ(0u, RecordView().u32At(0));
  EXPECT_EQ(0u, view.u16At(SIZE_MAX));
}

TEST(RecordViewTest, ATableOfValuesReadsAsItsValuesOneByOne) {
  const std::uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
  const RecordView view(bytes, sizeof bytes);
  const std::array<std::uint32_t, 2> inside{0x55443322u, 0x99887766u};
  EXPECT_EQ(inside, view.u32sAt<2>(1));
  // Past the end each value reads as u32At reads it: the bytes inside, zeros after.
  const std::array<std::uint32_t, 3> across{0x66554433u, 0x00998877u, 0u};
  EXPECT_EQ(across, view.u32sAt<3>(2));
  const std::array<std::uint32_t, 2> beyond{0u, 0u};
  // The second value's offset, SIZE_MAX - 3 + 4, wraps to 0, where 0x44332211 stands; it must
  // still read as 0.
  EXPECT_EQ(beyond, view.u32sAt<2>(SIZE_MAX - 3));
}
