#include "export/obj_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "export/atomic_file.h"
#include "export/ordered_blocks.h"

namespace exporting {
namespace {

constexpr const char* kMaterialName = "Landscape";
// Lines a block of text holds: a few megabytes, formed on either core.
constexpr std::size_t kLinesPerBlock = 16384;
// The longest line: a triangle of three corners, each three 10-digit numbers
// and their separators (the longest shortest float, "-1.17549435e-38", is
// shorter than that).
constexpr std::size_t kLongestLine = 1 + 3 * (1 + 3 * 10 + 2) + 1;

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}
char* Put(char* out, std::size_t v) { return std::to_chars(out, out + 24, v).ptr; }

// The shortest texts that read back as exactly the values last formed, by
// their bits. The mesh's x and z and its texture coordinates lie on the grid,
// a few thousand values at most, so nearly all are formed once instead of at
// every vertex; heights and normals repeat too, most of all where the sea lies
// flat (a depth-10 landscape's most common four thousand normal components
// make seven eighths of them).
class RecentTexts {
 public:
  char* Put(char* out, float v) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    Entry& entry = entries_[(bits * 2654435761u) >> (32 - kBits)];
    if (entry.Size == 0 || entry.Bits != bits) {
      entry.Bits = bits;
      entry.Size = static_cast<std::uint8_t>(std::to_chars(entry.Text, entry.Text + sizeof entry.Text, v).ptr - entry.Text);
    }
    std::memcpy(out, entry.Text, sizeof entry.Text);  // the whole entry: the line has room after it
    return out + entry.Size;
  }

 private:
  static constexpr int kBits = 12;
  struct Entry {
    std::uint32_t Bits = 0;
    std::uint8_t Size = 0;  // 0: empty
    char Text[16];          // the longest shortest float, "-1.17549435e-38", has 15 characters
  };
  std::array<Entry, std::size_t{1} << kBits> entries_{};
};

enum class Lines { Vertices, TexCoords, Normals, Triangles };

// A run of lines of one kind; the first of its kind starts with the text
// before that kind.
struct Block {
  Lines Kind;
  std::size_t First, Last;
};

// The blocks of each kind in the file's order, at least one a kind (so that
// the text before it is written even without lines).
std::vector<Block> BlocksOf(const MeshSource& mesh) {
  std::vector<Block> blocks;
  auto add = [&](Lines kind, std::size_t lines) {
    std::size_t first = 0;
    do {
      const std::size_t last = std::min(lines, first + kLinesPerBlock);
      blocks.push_back({kind, first, last});
      first = last;
    } while (first < lines);
  };
  add(Lines::Vertices, mesh.VertexCount());
  if (mesh.Textured()) add(Lines::TexCoords, mesh.VertexCount());
  add(Lines::Normals, mesh.VertexCount());
  add(Lines::Triangles, mesh.TriangleCount());
  return blocks;
}

// Forms blocks of text, with its own room for a block's values from the mesh,
// so that each thread has one.
class BlockFormer {
 public:
  BlockFormer(const MeshSource& mesh, const std::string& mtlName)
      : mesh_(mesh), mtlName_(mtlName), values_(3 * kLinesPerBlock), indices_(3 * kLinesPerBlock) {}

  // The text of block into out; returns its end.
  char* operator()(const Block& block, char* out) {
    const std::size_t lines = block.Last - block.First;
    float* values = values_.data();
    switch (block.Kind) {
      case Lines::Vertices:
        if (block.First == 0) out = Put(Put(Put(out, "# Orvanta landscape\nmtllib "), mtlName_), "\no Landscape\n");
        mesh_.Vertices(block.First, block.Last, values, nullptr, nullptr);
        for (std::size_t v = 0; v < lines; ++v, values += 3) {
          out = recent_.Put(Put(out, "v "), values[0]);
          out = recent_.Put(Put(out, " "), values[1]);
          out = recent_.Put(Put(out, " "), values[2]);
          out = Put(out, "\n");
        }
        break;
      case Lines::TexCoords:
        mesh_.Vertices(block.First, block.Last, nullptr, nullptr, values);
        for (std::size_t v = 0; v < lines; ++v, values += 2) {
          out = recent_.Put(Put(out, "vt "), values[0]);
          out = recent_.Put(Put(out, " "), 1.0f - values[1]);
          out = Put(out, "\n");
        }
        break;
      case Lines::Normals:
        mesh_.Vertices(block.First, block.Last, nullptr, values, nullptr);
        for (std::size_t v = 0; v < lines; ++v, values += 3) {
          out = Put(out, "vn");
          for (int k = 0; k < 3; ++k) out = recent_.Put(Put(out, " "), values[k]);
          out = Put(out, "\n");
        }
        break;
      case Lines::Triangles: {
        if (block.First == 0) out = Put(Put(Put(out, "usemtl "), kMaterialName), "\n");
        const std::uint32_t* indices = indices_.data();
        mesh_.Triangles(block.First, block.Last, indices_.data());
        // OBJ counts vertices from 1; each corner names its position, texture
        // coordinate and normal, which share the vertex's number.
        const bool textured = mesh_.Textured();
        const std::string_view separator = textured ? "/" : "//";
        for (std::size_t t = 0; t < lines; ++t) {
          out = Put(out, "f");
          for (int corner = 0; corner < 3; ++corner) {
            // The number once, copied for each of its uses.
            char digits[24];
            const char* end = Put(digits, static_cast<std::size_t>(*indices++) + 1);
            const std::string_view v(digits, static_cast<std::size_t>(end - digits));
            out = Put(Put(Put(out, " "), v), separator);
            if (textured) out = Put(Put(out, v), "/");
            out = Put(out, v);
          }
          out = Put(out, "\n");
        }
        break;
      }
    }
    return out;
  }

 private:
  const MeshSource& mesh_;
  const std::string& mtlName_;
  std::vector<float> values_;           // a block's positions, normals or texture coordinates
  std::vector<std::uint32_t> indices_;  // or its triangles' corners
  RecentTexts recent_;
};

void WriteMaterial(AtomicFile& file, const std::string& textureName) {
  // The texture already carries the light. Illumination model 1 (colour and
  // ambient, no highlights) is the plain textured material that importers
  // take without a warning; model 0 (colour only) makes some of them warn.
  std::string text =
      std::string("# Orvanta landscape\nnewmtl ") + kMaterialName + "\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 1\n";
  if (!textureName.empty()) text += "map_Kd " + textureName + "\n";
  file.Append(text.data(), text.size());
}

}  // namespace

void WriteObj(AtomicFile& file, AtomicFile& material, const std::string& mtlName, const MeshSource& mesh,
              const std::string& textureName) {
  WriteMaterial(material, textureName);
  const std::vector<Block> blocks = BlocksOf(mesh);
  // Room for the lines and the text before the first of a kind.
  const std::size_t blockBytes = kLinesPerBlock * kLongestLine + mtlName.size() + 64;
  struct TextBlock {
    std::unique_ptr<char[]> Bytes;
    std::size_t Size = 0;
  };
  FormBlocksInOrder<TextBlock>(
      blocks.size(),
      [&] {
        return [former = std::make_shared<BlockFormer>(mesh, mtlName), &blocks, blockBytes](std::size_t k,
                                                                                          TextBlock& block) {
          if (!block.Bytes) block.Bytes.reset(new char[blockBytes]);
          block.Size = static_cast<std::size_t>((*former)(blocks[k], block.Bytes.get()) - block.Bytes.get());
        };
      },
      [&](const TextBlock& block) { return file.Append(block.Bytes.get(), block.Size); });
}

void WriteObj(AtomicFile& file, AtomicFile& material, const std::string& mtlName, const TerrainMesh& mesh,
              const std::string& textureName) {
  WriteObj(file, material, mtlName, MeshArrays(mesh), textureName);
}

}  // namespace exporting
