#pragma once
// PNG files written through libpng, whole or not at all (atomic_file.h), with
// libpng's own error text in the failure instead of on the terminal.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace exporting {

enum class PngColour { Grey, Rgb, Rgba };

struct PngLayout {
  int Width = 0;
  int Height = 0;
  int BitDepth = 8;  // 8 or 16; 16-bit samples are big-endian, as PNG stores them
  PngColour Colour = PngColour::Rgb;
};

// Bytes of one row of the layout: Width x channels x BitDepth / 8.
std::size_t PngRowBytes(const PngLayout& layout);

// Writes path as a non-interlaced PNG of the layout. fillRow(y, row) is called
// for y = 0 (the top) to Height - 1 and fills the PngRowBytes(layout) bytes of
// row, channels in the order of their names; the engine's yield hook runs
// after each row (and may throw to cancel). Throws WriteError "cannot write
// <path>: <reason>", the reason being libpng's message or the system's (a
// full disk), and leaves no file then; an exception from fillRow is passed on
// and leaves no file either.
void WritePngFile(const std::string& path, const PngLayout& layout,
                  const std::function<void(int y, std::uint8_t* row)>& fillRow);

// The same PNG as WritePngFile writes, as bytes in memory: for a file that
// embeds a picture, or one picture written as several files. Never yields, so
// it may run on a helper thread. A failure throws WriteError naming name; an
// exception from fillRow is passed on.
std::vector<std::uint8_t> EncodePng(const std::string& name, const PngLayout& layout,
                                    const std::function<void(int y, std::uint8_t* row)>& fillRow);

}  // namespace exporting
