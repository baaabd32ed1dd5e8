#pragma once
// One height tile of the terrain renderer: a square of Size x Size heights whose
// row r holds map row YTop + r and whose element c holds map column XLeft + c.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class THeightDataType { hdtByte, hdtSmallInt, hdtSingle };
enum class THeightDataState { hdsNone, hdsQueued, hdsPreparing, hdsReady };
enum class TTexCoordsMode { tcmWorld, tcmLocal };

class THeightData {
 public:
  THeightData(int left, int top, int size, THeightDataType type);

  // Allocates Size x Size cells of the given type (all 0); the tile's current
  // type becomes that type.
  void Allocate(THeightDataType type);
  // Converts the cells to another type. Values that do not fit the target type
  // saturate at its bounds (bytes 0..255, 16-bit -32768..32767).
  void ConvertToType(THeightDataType type);

  int XLeft() const { return left_; }
  int YTop() const { return top_; }
  int Size() const { return size_; }
  THeightDataType DataType() const { return type_; }
  // Bytes of cell data the tile holds now.
  std::size_t DataBytes() const;

  // Row access for the current type. Expects 0 <= row < Size() and the matching type.
  std::uint8_t* ByteRow(int row);
  std::int16_t* SmallIntRow(int row);
  float* SingleRow(int row);
  const std::uint8_t* ByteRow(int row) const;
  const std::int16_t* SmallIntRow(int row) const;
  const float* SingleRow(int row) const;
  // The height of cell (column x, row y) whatever the current type.
  float Height(int x, int y) const;

  THeightDataState DataState = THeightDataState::hdsNone;
  std::string MaterialName;
  TTexCoordsMode TextureCoordinatesMode = TTexCoordsMode::tcmWorld;
  float TextureCoordinatesScaleS = 1;
  float TextureCoordinatesScaleT = 1;
  float HeightMin = 0;
  float HeightMax = 0;

 private:
  int left_, top_, size_;
  THeightDataType type_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::int16_t> smallInts_;
  std::vector<float> singles_;
};

}  // namespace platform
