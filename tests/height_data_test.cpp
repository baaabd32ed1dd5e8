// One height tile: its cells per data type and the conversion between types.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/height_data.h"

namespace {

using platform::THeightData;
using platform::THeightDataType;

TEST(HeightData, AllocateGivesZeroCellsOfTheType) {
  THeightData tile(-8, 16, 3, THeightDataType::hdtSingle);
  EXPECT_EQ(tile.XLeft(), -8);
  EXPECT_EQ(tile.YTop(), 16);
  // A tile reports no data bytes until Allocate, and Height reads 0 from an unallocated tile.
  EXPECT_EQ(tile.DataBytes(), 0u);
  EXPECT_EQ(tile.Height(2, 2), 0.0f);

  tile.Allocate(THeightDataType::hdtSmallInt);
  EXPECT_EQ(tile.DataType(), THeightDataType::hdtSmallInt);
  // A side of 3 gives 9 cells; at 2 bytes per small integer, that is 18 bytes.
  EXPECT_EQ(tile.DataBytes(), 9u * 2u);
  tile.SmallIntRow(2)[1] = -7;
  // The row index is y and the array index is x, so SmallIntRow(2)[1] is Height(1, 2).
  EXPECT_EQ(tile.Height(1, 2), -7.0f);

  // Allocating another type starts from zeroed cells; the earlier -7 does not carry over.
  tile.Allocate(THeightDataType::hdtByte);
  EXPECT_EQ(tile.DataBytes(), 9u);
  EXPECT_EQ(tile.Height(1, 2), 0.0f);
}

// Converting a single value to the type in to must give the height in expected.
struct ConversionCase {
  THeightDataType to;
  float single;
  float expected;
};

class HeightDataConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(HeightDataConversion, RoundsHalvesToEvenAndSaturates) {
  const ConversionCase c = GetParam();
  THeightData tile(0, 0, 2, THeightDataType::hdtSingle);
  tile.Allocate(THeightDataType::hdtSingle);
  tile.SingleRow(1)[0] = c.single;
  tile.ConvertToType(c.to);
  EXPECT_EQ(tile.DataType(), c.to);
  EXPECT_EQ(tile.Height(0, 1), c.expected);
  // Only cell (0, 1) is set, so its neighbour must stay 0 after conversion.
  EXPECT_EQ(tile.Height(1, 1), 0.0f);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr auto kSmallInt = THeightDataType::hdtSmallInt;
constexpr auto kByte = THeightDataType::hdtByte;
constexpr auto kSingle = THeightDataType::hdtSingle;

// Halves round to even: 12.5 gives 12, 13.5 gives 14, and -2.5 gives -2. Out-of-range values
// saturate: 40000 becomes 32767 and 300 becomes 255 for bytes, while -3 becomes byte 0. NaN
// becomes 0 in both integer types.
INSTANTIATE_TEST_SUITE_P(Cases, HeightDataConversion,
                         ::testing::Values(ConversionCase{kSmallInt, 12.5f, 12},      //
                                           ConversionCase{kSmallInt, 13.5f, 14},      //
                                           ConversionCase{kSmallInt, -2.5f, -2},      //
                                           ConversionCase{kSmallInt, 40000, 32767},   //
                                           ConversionCase{kSmallInt, -40000, -32768}, //
                                           ConversionCase{kSmallInt, -kInf, -32768},  //
                                           ConversionCase{kSmallInt, kNaN, 0},        //
                                           ConversionCase{kByte, 254.5f, 254},        //
                                           ConversionCase{kByte, 300, 255},           //
                                           ConversionCase{kByte, -3, 0},              //
                                           ConversionCase{kByte, kNaN, 0},            //
                                           ConversionCase{kSingle, 12.5f, 12.5f}));

TEST(HeightData, SmallIntToSingleKeepsEveryValue) {
  THeightData tile(0, 0, 2, THeightDataType::hdtSmallInt);
  tile.Allocate(THeightDataType::hdtSmallInt);
  tile.SmallIntRow(0)[0] = -32768;
  tile.SmallIntRow(0)[1] = 32767;
  tile.SmallIntRow(1)[1] = 12;
  tile.ConvertToType(THeightDataType::hdtSingle);
  EXPECT_EQ(tile.SingleRow(0)[0], -32768.0f);
  EXPECT_EQ(tile.SingleRow(0)[1], 32767.0f);
  EXPECT_EQ(tile.SingleRow(1)[1], 12.0f);
  // Four single cells take 16 bytes, twice the 8 the small integers used.
  EXPECT_EQ(tile.DataBytes(), 4u * 4u);
}

}  // namespace
