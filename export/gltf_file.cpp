#include "export/gltf_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "export/atomic_file.h"

namespace exporting {
namespace {

constexpr int kArrayBuffer = TINYGLTF_TARGET_ARRAY_BUFFER;
// The binary chunk's data at most, leaving room for the header, the JSON chunk
// and the padding within the format's 32-bit total length.
constexpr std::size_t kLargestBinary = 0xFFFFFFFFu - (16u << 20);
constexpr int kElementArrayBuffer = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;

// The binary chunk's data: the mesh's arrays and the texture's PNG, each at a
// four-byte boundary as glTF asks of every accessor's data. The arrays are
// formed from the mesh's source a block at a time as they are written, and
// the PNG is written from where it is: a copy of tens of megabytes would cost
// more than writing them, most of it in faults on the fresh memory.
class BinaryChunk {
 public:
  enum class Content { Positions, Normals, TexCoords, Indices, Bytes };
  struct Part {
    Content What;
    const void* Data;  // the bytes of Content::Bytes
    std::size_t Size;
  };

  // Places size bytes after the parts so far and returns their offset.
  std::size_t Add(Content what, const void* data, std::size_t size) {
    const std::size_t offset = Padded(size_);
    parts_.push_back({what, data, size});
    size_ = offset + size;
    return offset;
  }
  std::size_t Size() const { return size_; }
  const std::vector<Part>& Parts() const { return parts_; }

  // n rounded up to the four-byte boundary at or after it.
  static std::size_t Padded(std::size_t n) { return (n + 3) / 4 * 4; }

 private:
  std::vector<Part> parts_;
  std::size_t size_ = 0;
};

// Places a part in the binary chunk and returns its new buffer view.
int AddView(tinygltf::Model& model, BinaryChunk& binary, BinaryChunk::Content what, const void* data,
            std::size_t size, int target) {
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = binary.Add(what, data, size);
  view.byteLength = size;
  view.target = target;
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size() - 1);
}

// An accessor of count elements of type (VEC3, VEC2, SCALAR) over a new view
// of one of the mesh's arrays.
int AddAccessor(tinygltf::Model& model, BinaryChunk& binary, BinaryChunk::Content what, std::size_t size, int target,
                int componentType, int type, std::size_t count) {
  tinygltf::Accessor accessor;
  accessor.bufferView = AddView(model, binary, what, nullptr, size, target);
  accessor.componentType = componentType;
  accessor.type = type;
  accessor.count = count;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size() - 1);
}

// The smallest and largest x, y and z of the positions, which glTF requires.
void SetBounds(tinygltf::Accessor& accessor, const MeshSource& mesh) {
  float lowest[3], highest[3];
  mesh.PositionBounds(lowest, highest);
  accessor.minValues.assign(lowest, lowest + 3);
  accessor.maxValues.assign(highest, highest + 3);
}

// The document of the mesh, its buffer views placed in binary (whose PNG part
// points into texturePng). The model's one buffer holds no data: its bytes
// are binary's.
tinygltf::Model LandscapeModel(const MeshSource& mesh, const std::vector<std::uint8_t>* texturePng,
                               BinaryChunk& binary) {
  using Content = BinaryChunk::Content;
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Orvanta";
  model.buffers.emplace_back();

  const std::size_t vertices = mesh.VertexCount();
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.attributes["POSITION"] =
      AddAccessor(model, binary, Content::Positions, 3 * vertices * sizeof(float), kArrayBuffer,
                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  SetBounds(model.accessors.back(), mesh);
  primitive.attributes["NORMAL"] = AddAccessor(model, binary, Content::Normals, 3 * vertices * sizeof(float),
                                               kArrayBuffer, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  const bool textured = texturePng && mesh.Textured();
  if (textured)
    primitive.attributes["TEXCOORD_0"] =
        AddAccessor(model, binary, Content::TexCoords, 2 * vertices * sizeof(float), kArrayBuffer,
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, vertices);
  const std::size_t indices = 3 * mesh.TriangleCount();
  primitive.indices =
      AddAccessor(model, binary, Content::Indices, indices * sizeof(std::uint32_t), kElementArrayBuffer,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices);

  tinygltf::Material material;
  material.name = "Landscape";
  material.pbrMetallicRoughness.metallicFactor = 0;
  material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
  model.extensionsUsed.push_back("KHR_materials_unlit");
  if (textured) {
    tinygltf::Image image;
    image.name = "texture";
    image.mimeType = "image/png";
    image.bufferView = AddView(model, binary, Content::Bytes, texturePng->data(), texturePng->size(), 0);
    model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    sampler.wrapS = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    model.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.sampler = 0;
    texture.source = 0;
    model.textures.push_back(texture);
    material.pbrMetallicRoughness.baseColorTexture.index = 0;
  }
  model.materials.push_back(material);
  primitive.material = 0;

  tinygltf::Mesh gltfMesh;
  gltfMesh.name = "Landscape";
  gltfMesh.primitives.push_back(primitive);
  model.meshes.push_back(gltfMesh);
  tinygltf::Node node;
  node.name = "Landscape";
  node.mesh = 0;
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  return model;
}

// The bytes of the binary chunk's data; throws WriteError naming name when
// they are more than the format can count in its 32 bits (a larger file would
// be cut short).
std::size_t BinaryBytes(const std::string& name, const MeshSource& mesh, const std::vector<std::uint8_t>* texturePng) {
  const std::size_t floatsPerVertex = 3 + 3 + (mesh.Textured() ? 2 : 0);
  const std::size_t binary = mesh.VertexCount() * floatsPerVertex * sizeof(float) +
                             3 * mesh.TriangleCount() * sizeof(std::uint32_t) + (texturePng ? texturePng->size() : 0);
  if (binary > kLargestBinary)
    throw WriteError(name, "the mesh needs more than the 4 GiB a glb file can hold; give it a triangle budget");
  return binary;
}

// The glb container: a header ("glTF", its version, the file's length) and two
// chunks, each its length, its type and its data, all words little-endian.
constexpr std::uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;    // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942;  // "BIN\0"

void AppendWord(AtomicFile& file, std::uint32_t word) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                  static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
  file.Append(bytes, sizeof bytes);
}

// The JSON chunk's text: the model as tinygltf writes it, with the one buffer
// saying the binary chunk's length instead of holding its bytes (tinygltf
// would copy them twice on the way, and embed an empty buffer as a data URI).
std::string DocumentJson(const tinygltf::Model& model, std::size_t binaryBytes, AtomicFile& file) {
  std::ostringstream text;
  tinygltf::TinyGLTF writer;
  if (!writer.WriteGltfSceneToStream(&model, text, false, false)) {
    file.SetFailure("tinygltf could not write the mesh");
    return {};
  }
  nlohmann::json document = nlohmann::json::parse(text.str());
  document["buffers"] = nlohmann::json::array({{{"byteLength", binaryBytes}}});
  return document.dump();
}

// Vertices or triangles a block of an array holds, formed and written at a time.
constexpr std::size_t kElementsPerBlock = 65536;

// One of the mesh's arrays, formed a block at a time into scratch and written.
void AppendArray(AtomicFile& file, const MeshSource& mesh, BinaryChunk::Content what) {
  using Content = BinaryChunk::Content;
  if (what == Content::Indices) {
    const std::size_t count = mesh.TriangleCount();
    std::vector<std::uint32_t> indices(3 * std::min(count, kElementsPerBlock));
    for (std::size_t first = 0; first < count && !file.Failed(); first += kElementsPerBlock) {
      const std::size_t last = std::min(count, first + kElementsPerBlock);
      mesh.Triangles(first, last, indices.data());
      file.Append(indices.data(), 3 * (last - first) * sizeof(std::uint32_t));
    }
    return;
  }
  const std::size_t count = mesh.VertexCount();
  const std::size_t perVertex = what == Content::TexCoords ? 2 : 3;
  std::vector<float> values(perVertex * std::min(count, kElementsPerBlock));
  for (std::size_t first = 0; first < count && !file.Failed(); first += kElementsPerBlock) {
    const std::size_t last = std::min(count, first + kElementsPerBlock);
    float* out = values.data();
    mesh.Vertices(first, last, what == Content::Positions ? out : nullptr, what == Content::Normals ? out : nullptr,
                  what == Content::TexCoords ? out : nullptr);
    file.Append(out, perVertex * (last - first) * sizeof(float));
  }
}

}  // namespace

void WriteGlbInto(AtomicFile& file, const MeshSource& mesh, const std::vector<std::uint8_t>* texturePng) {
  BinaryBytes(file.Path(), mesh, texturePng);
  try {
    BinaryChunk binary;
    const tinygltf::Model model = LandscapeModel(mesh, texturePng, binary);
    const std::string json = DocumentJson(model, binary.Size(), file);
    if (file.Failed()) return;
    const std::size_t jsonChunk = BinaryChunk::Padded(json.size()), binaryChunk = BinaryChunk::Padded(binary.Size());
    AppendWord(file, kGlbMagic);
    AppendWord(file, 2);  // the container's version
    AppendWord(file, static_cast<std::uint32_t>(12 + 8 + jsonChunk + 8 + binaryChunk));
    AppendWord(file, static_cast<std::uint32_t>(jsonChunk));
    AppendWord(file, kJsonChunk);
    file.Append(json.data(), json.size());
    file.Append("   ", jsonChunk - json.size());  // the JSON chunk is padded with spaces
    AppendWord(file, static_cast<std::uint32_t>(binaryChunk));
    AppendWord(file, kBinaryChunk);
    constexpr char kZeros[4] = {};  // the binary chunk with zeros
    std::size_t written = 0;
    for (const BinaryChunk::Part& part : binary.Parts()) {
      file.Append(kZeros, BinaryChunk::Padded(written) - written);
      if (part.What == BinaryChunk::Content::Bytes) {
        file.Append(part.Data, part.Size);
      } else {
        AppendArray(file, mesh, part.What);
      }
      written = BinaryChunk::Padded(written) + part.Size;
    }
    file.Append(kZeros, binaryChunk - written);
  } catch (const std::bad_alloc&) {
    throw WriteError(file.Path(), "out of memory");
  }
}

void WriteGlb(const std::string& path, const MeshSource& mesh, const std::vector<std::uint8_t>* texturePng) {
  BinaryBytes(path, mesh, texturePng);  // refused before a temporary file is made
  AtomicFile file(path);
  WriteGlbInto(file, mesh, texturePng);
  file.Commit();
}

void WriteGlb(const std::string& path, const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng) {
  WriteGlb(path, MeshArrays(mesh), texturePng);
}

}  // namespace exporting
