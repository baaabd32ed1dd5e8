#pragma once
// One height tile of the terrain renderer: a square of Size x Size heights whose
// row r holds map row YTop + r and whose element c holds map column XLeft + c.
// The origin may be any pair of integers, negative ones included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class THeightDataType { hdtByte, hdtSmallInt, hdtSingle };
enum class THeightDataState { hdsNone, hdsQueued, hdsPreparing, hdsReady };
// World: texture coordinates follow the ground; local: they start afresh at each
// tile's corner and advance by the tile's scale.
enum class TTexCoordsMode { tcmWorld, tcmLocal };

// A height as a 16-bit tile holds it: rounded to the nearest integer (halves to
// even) and saturated to -32768 ... 32767; not-a-number gives 0.
std::int16_t SmallIntHeight(float h);

class THeightData {
 public:
  // A tile without cells yet; type is the type its requester asked for. A
  // negative size counts as 0.
  THeightData(int left, int top, int size, THeightDataType type);

  // Replaces the cells by Size x Size cells of the given type, all 0; the tile's
  // current type becomes that type.
  void Allocate(THeightDataType type);
  // Converts the cells to another type, keeping their heights. Heights that do
  // not fit the target type saturate at its bounds (bytes 0..255, 16-bit
  // -32768..32767) after rounding to the nearest integer, halves to even; a
  // height that is not a number becomes 0. Converting to the current type does
  // nothing.
  void ConvertToType(THeightDataType type);

  int XLeft() const { return left_; }
  int YTop() const { return top_; }
  int Size() const { return size_; }
  THeightDataType DataType() const { return type_; }
  // Bytes of cell data the tile holds now (0 before Allocate).
  std::size_t DataBytes() const;

  // Row access for the current type. Expects cells allocated in that type and
  // 0 <= row < Size().
  std::uint8_t* ByteRow(int row);
  std::int16_t* SmallIntRow(int row);
  float* SingleRow(int row);
  const std::uint8_t* ByteRow(int row) const;
  const std::int16_t* SmallIntRow(int row) const;
  const float* SingleRow(int row) const;
  // The height of cell (column x, row y) whatever the current type; 0 before
  // Allocate. Expects 0 <= x, y < Size().
  float Height(int x, int y) const;

  THeightDataState DataState = THeightDataState::hdsNone;
  std::string MaterialName;  // empty: drawn with the renderer's own material
  TTexCoordsMode TextureCoordinatesMode = TTexCoordsMode::tcmWorld;
  float TextureCoordinatesScaleS = 1;
  float TextureCoordinatesScaleT = 1;
  float HeightMin = 0;
  float HeightMax = 0;

 private:
  std::size_t CellCount() const { return static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_); }
  std::size_t RowStart(int row) const { return static_cast<std::size_t>(row) * static_cast<std::size_t>(size_); }

  int left_, top_, size_;
  THeightDataType type_;
  // Only the vector of the current type holds cells.
  std::vector<std::uint8_t> bytes_;
  std::vector<std::int16_t> smallInts_;
  std::vector<float> singles_;
};

}  // namespace platform
